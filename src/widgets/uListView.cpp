/*
 * Shows rows of TListViewItem values in a QListView. The private TModel holds the items and
 * reports only row counts. TListItemDelegate paints each row by reading its item straight from the
 * view. For every visible TListItemObject it draws at the rectangle ObjectRect works out.
 * BeginUpdate and EndUpdate nest and wrap many additions in one model reset. Clicks reach
 * OnItemClick with a copy of the row.
 */
#include "widgets/uListView.h"

#include <QPainter>
#include <QStyledItemDelegate>

class TListView::TModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &AParent) const override {
        return AParent.isValid() ? 0 : static_cast<int>(FItems.size());
    }
    // Rows carry no model data; the delegate reads FItems through the view instead.
    QVariant data(const QModelIndex &, int) const override { return {}; }

    TListViewItem &Add() {
        // Inside BeginUpdate the pending reset already covers the new row, so no insert signals
        // are sent.
        if (FUpdating > 0) {
            FItems.append(TListViewItem());
            return FItems.last();
        }
        const int row = static_cast<int>(FItems.size());
        beginInsertRows({}, row, row);
        FItems.append(TListViewItem());
        endInsertRows();
        return FItems.last();
    }
    void Clear() {
        beginResetModel();
        FItems.clear();
        endResetModel();
    }
    void BeginUpdate() {
        // Only the outermost BeginUpdate starts a reset, and only the matching last EndUpdate ends
        // it. Extra EndUpdate calls do nothing.
        if (FUpdating++ == 0) {
            beginResetModel();
        }
    }
    void EndUpdate() {
        if (FUpdating > 0 && --FUpdating == 0) {
            endResetModel();
        }
    }

    QList<TListViewItem> FItems;
    int FUpdating = 0;
};

namespace {

QRect ObjectRect(const TListItemObject &AObject, const QRect &ARow) {
    // Example in a row from x 0 to 399: Left -60 starts at 339, and Width 0 then stretches to 60.
    // Left 16 with Width -10 gives a width of 373.
    const int left = AObject.Left >= 0 ? ARow.left() + AObject.Left : ARow.right() + AObject.Left;
    const int width = AObject.Width > 0 ? AObject.Width : ARow.right() + AObject.Width - left;
    // A negative computed width is clamped to 0.
    return {left, ARow.top() + AObject.Top, qMax(0, width), AObject.Height};
}

class TListItemDelegate : public QStyledItemDelegate {
public:
    explicit TListItemDelegate(TListView *AView)
        : QStyledItemDelegate(AView)
        , FView(AView) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override {
        // Only the height is used, so every row is RowHeight tall.
        return {0, FView->RowHeight()};
    }

    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption,
               const QModelIndex &AIndex) const override {
        const TListViewItem &item = FView->Item(AIndex.row());
        const QRect row = AOption.rect;
        APainter->save();
        APainter->setRenderHint(QPainter::Antialiasing);
        // Hover tints the row; the mouse tracking set in the constructor keeps hover state
        // following the pointer.
        APainter->fillRect(row, (AOption.state & QStyle::State_MouseOver) ? QColor(0xF1, 0xF8, 0xFA)
                                                                          : QColor(Qt::white));
        APainter->setPen(QColor(0xE6, 0xE6, 0xE6));
        APainter->drawLine(row.bottomLeft(), row.bottomRight());
        for (const TListItemObject &object : FView->Objects()) {
            if (!object.Visible) {
                continue;
            }
            const QRect box = ObjectRect(object, row);
            if (object.IsImage) {
                // ImageIndex gives -1 for a name never set. The image source decides what that
                // shows, and a null icon draws nothing.
                const QIcon icon = FView->Image(item.ImageIndex(object.Name));
                if (!icon.isNull()) {
                    icon.paint(APainter, box, Qt::AlignCenter);
                }
                continue;
            }
            QFont font = AOption.font;
            font.setPointSize(object.PointSize);
            font.setWeight(static_cast<QFont::Weight>(object.Weight));
            APainter->setFont(font);
            APainter->setPen(object.Color);
            const QString text =
                QFontMetrics(font).elidedText(item.Text(object.Name), Qt::ElideRight, box.width());
            APainter->drawText(box, static_cast<int>(object.Alignment), text);
        }
        APainter->restore();
    }

private:
    TListView *FView;
};

} // namespace

TListView::TListView(QWidget *AParent)
    : QListView(AParent)
    , FModel(new TModel(this)) {
    setModel(FModel);
    setItemDelegate(new TListItemDelegate(this));
    setUniformItemSizes(true);
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QListView::clicked, this, [this](const QModelIndex &AIndex) {
        if (OnItemClick && AIndex.isValid() && AIndex.row() < Count()) {
            // A copy: the handler may clear the list under the reference.
            const TListViewItem item = Item(AIndex.row());
            OnItemClick(this, item);
        }
    });
}

void TListView::SetAppearance(int ARowHeight, QList<TListItemObject> AObjects) {
    FRowHeight = ARowHeight;
    FObjects = std::move(AObjects);
    // doItemsLayout re-reads the row height for every row.
    doItemsLayout();
}

void TListView::SetImages(std::function<QIcon(int)> AImages) {
    FImages = std::move(AImages);
    viewport()->update();
}

TListViewItem &TListView::AddItem() {
    TListViewItem &item = FModel->Add();
    // The index is the new last position. The returned reference may not outlive a later AddItem
    // or Clear.
    item.FIndex = Count() - 1;
    return item;
}

void TListView::Clear() {
    FModel->Clear();
}

int TListView::Count() const {
    return static_cast<int>(FModel->FItems.size());
}

const TListViewItem &TListView::Item(int AIndex) const {
    // AIndex must name an existing row.
    return FModel->FItems.at(AIndex);
}

void TListView::BeginUpdate() {
    FModel->BeginUpdate();
}

void TListView::EndUpdate() {
    FModel->EndUpdate();
}
