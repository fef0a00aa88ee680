#include "monitor/uLogMemo.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QScrollBar>

namespace {
constexpr int FlushIntervalMs = 16;
}

TLogLinesModel::TLogLinesModel(int ACapacity, QObject *AParent)
    : QAbstractListModel(AParent)
    , FRing(static_cast<size_t>(qMax(1, ACapacity))) {}

int TLogLinesModel::rowCount(const QModelIndex &AParent) const {
    return AParent.isValid() ? 0 : FCount;
}

QVariant TLogLinesModel::data(const QModelIndex &AIndex, int ARole) const {
    if (!AIndex.isValid() || AIndex.row() >= FCount) {
        return {};
    }
    if (ARole == Qt::DisplayRole || ARole == Qt::ToolTipRole) {
        return Line(AIndex.row());
    }
    return {};
}

const QString &TLogLinesModel::Line(int ARow) const {
    return FRing[static_cast<size_t>((FFirst + ARow) % Capacity())];
}

void TLogLinesModel::Append(const QStringList &ALines) {
    if (ALines.isEmpty()) {
        return;
    }
    const int capacity = Capacity();
    const int incoming = static_cast<int>(qMin<qsizetype>(ALines.size(), capacity));
    const int skipped = static_cast<int>(ALines.size()) - incoming;
    if (incoming == capacity) {
        beginResetModel();
        for (int n = 0; n < capacity; ++n) {
            FRing[static_cast<size_t>(n)] = ALines.at(skipped + n);
        }
        FFirst = 0;
        FCount = capacity;
        endResetModel();
        return;
    }
    const int overflow = qMax(0, FCount + incoming - capacity);
    if (overflow > 0) {
        beginRemoveRows({}, 0, overflow - 1);
        FFirst = (FFirst + overflow) % capacity;
        FCount -= overflow;
        endRemoveRows();
    }
    beginInsertRows({}, FCount, FCount + incoming - 1);
    for (int n = 0; n < incoming; ++n) {
        FRing[static_cast<size_t>((FFirst + FCount + n) % capacity)] = ALines.at(skipped + n);
    }
    FCount += incoming;
    endInsertRows();
}

void TLogLinesModel::Clear() {
    beginResetModel();
    for (QString &line : FRing) {
        line.clear();
    }
    FFirst = 0;
    FCount = 0;
    endResetModel();
}

TLogMemo::TLogMemo(QWidget *AParent, int ACapacity)
    : QListView(AParent)
    , FModel(ACapacity) {
    setModel(&FModel);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *copy = new QAction(QStringLiteral("Copiar"), this);
    connect(copy, &QAction::triggered, this, &TLogMemo::CopySelection);
    auto *selectAll = new QAction(QStringLiteral("Selecionar tudo"), this);
    connect(selectAll, &QAction::triggered, this, &QListView::selectAll);
    addActions({copy, selectAll});

    FFlushTimer.setSingleShot(true);
    connect(&FFlushTimer, &QTimer::timeout, this, &TLogMemo::Flush);
    FSinceFlush.start();
}

void TLogMemo::Append(const QString &ALine) {
    FPending << ALine;
    if (FPending.size() > FModel.Capacity()) {
        // Lines that would be pushed out before anyone sees them are not kept.
        FPending.remove(0, FPending.size() - FModel.Capacity());
    }
    if (!FFlushTimer.isActive()) {
        FFlushTimer.start(qMax<qint64>(0, FlushIntervalMs - FSinceFlush.elapsed()));
    }
}

void TLogMemo::Flush() {
    FFlushTimer.stop();
    FSinceFlush.restart();
    if (FPending.isEmpty()) {
        return;
    }
    FModel.Append(FPending);
    FPending.clear();
    scrollToBottom();
    horizontalScrollBar()->setValue(0);
}

void TLogMemo::Clear() {
    FPending.clear();
    FFlushTimer.stop();
    FModel.Clear();
}

QStringList TLogMemo::Lines() {
    Flush();
    QStringList lines;
    lines.reserve(FModel.rowCount());
    for (int row = 0; row < FModel.rowCount(); ++row) {
        lines << FModel.Line(row);
    }
    return lines;
}

int TLogMemo::LineCount() {
    Flush();
    return FModel.rowCount();
}

void TLogMemo::keyPressEvent(QKeyEvent *AEvent) {
    if (AEvent->matches(QKeySequence::Copy)) {
        CopySelection();
        return;
    }
    QListView::keyPressEvent(AEvent);
}

void TLogMemo::CopySelection() {
    QModelIndexList rows = selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end());
    QStringList lines;
    for (const QModelIndex &row : rows) {
        lines << FModel.Line(row.row());
    }
    if (!lines.isEmpty()) {
        QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
    }
}
