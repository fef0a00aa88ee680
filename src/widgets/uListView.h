#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QHash>
#include <QIcon>
#include <QListView>
#include <functional>

// One row of a TListView: named text and image objects, as the row's appearance places them.
class TListViewItem {
public:
    QString Text(const QString &AName) const { return FTexts.value(AName); }
    void SetText(const QString &AName, const QString &AText) { FTexts.insert(AName, AText); }
    // -1 when the object shows no image.
    int ImageIndex(const QString &AName) const { return FImages.value(AName, -1); }
    void SetImageIndex(const QString &AName, int AIndex) { FImages.insert(AName, AIndex); }
    // The row's position in its list, from 0.
    int Index() const { return FIndex; }

private:
    friend class TListView;
    QHash<QString, QString> FTexts;
    QHash<QString, int> FImages;
    int FIndex = -1;
};

// Where and how one named object of a row is drawn. Left and Top are offsets from the row's
// top-left; a Width of 0 or less stretches to that many pixels before the row's right edge.
// A negative Left counts from the row's right edge.
struct TListItemObject {
    QString Name;
    bool IsImage = false;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 20;
    int PointSize = 10;
    int Weight = 400; // QFont::Weight
    QColor Color = QColor(0x33, 0x33, 0x33);
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool Visible = true;
};

// A list of rows drawn from their named objects. Texts are drawn as plain text. The model keeps
// plain values, so thousands of rows fill quickly.
class TListView : public QListView {
    Q_OBJECT

public:
    explicit TListView(QWidget *AParent = nullptr);

    void SetAppearance(int ARowHeight, QList<TListItemObject> AObjects);
    // Where image objects take their pictures from, by index; a null icon draws nothing.
    void SetImages(std::function<QIcon(int AIndex)> AImages);
    QIcon Image(int AIndex) const { return FImages ? FImages(AIndex) : QIcon(); }

    TListViewItem &AddItem();
    void Clear();
    int Count() const;
    const TListViewItem &Item(int AIndex) const;
    // Updates of several rows at once: one model reset at the end instead of one per row.
    void BeginUpdate();
    void EndUpdate();

    const QList<TListItemObject> &Objects() const { return FObjects; }
    int RowHeight() const { return FRowHeight; }

    // Called with the list and the clicked row.
    std::function<void(QObject *ASender, const TListViewItem &AItem)> OnItemClick;

private:
    class TModel;
    TModel *FModel;
    std::function<QIcon(int)> FImages;
    QList<TListItemObject> FObjects;
    int FRowHeight = 44;
};
