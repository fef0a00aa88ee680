/*
 * Keeps and shows a bounded, scrolling log. TLogLinesModel stores lines in a fixed ring addressed
 * from FFirst and formats each row on demand, using a cached time text and an equipment column
 * whose width grows with the longest name. It reports inserts, removals and resets to the view.
 * TLogLineDelegate paints each row's text from a cache of prepared static texts. TLogMemo collects
 * appended lines in FPending and moves them into the model on a single-shot timer paced by the
 * last flush and the last paint, while its scroll bar signals pause and resume that flow.
 */
#include "monitor/uLogMemo.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

namespace {
// Lines are shown at most this often (twice a frame): with a paint of the view well under a
// millisecond, a steady stream of lines costs the window's thread little, and a line still
// reaches the screen within a frame.
constexpr int MinGapMs = 8;
// A view that paints nothing (hidden, covered) still takes new lines at this pace.
constexpr int FrameMs = 16;
// These are the widths of the time column with and without the date, matching the two formats used
// by TimeText.
constexpr int TimeWidth = 8;          // HH:MM:SS
constexpr int TimeWithDateWidth = 19; // dd/MM/yyyy HH:MM:SS
const QString ColumnGap = QStringLiteral("  ");
} // namespace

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
    switch (ARole) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return DisplayText(AIndex.row());
    case TextRole:
        return Line(AIndex.row());
    default:
        return {};
    }
}

const TLogLine &TLogLinesModel::At(int ARow) const {
    // Row 0 is the oldest line: with capacity 5 and FFirst 3, row 3 reads slot (3 + 3) % 5 = 1.
    return FRing[static_cast<size_t>((FFirst + ARow) % Capacity())];
}

bool TLogLinesModel::Today(qint64 AMs) const {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The day bounds are recomputed only when the clock leaves the cached day, and the first call
    // always recomputes them because both bounds start at 0. The cached time text is dropped at
    // that point, since its format depends on the day.
    if (now < FDayStartMs || now >= FDayEndMs) {
        const QDate today = QDate::currentDate();
        FDayStartMs = today.startOfDay().toMSecsSinceEpoch();
        FDayEndMs = today.addDays(1).startOfDay().toMSecsSinceEpoch();
        FTextSecond = -1;
    }
    return AMs >= FDayStartMs && AMs < FDayEndMs;
}

const QString &TLogLinesModel::TimeText(qint64 AArrivedMs) const {
    const bool today = Today(AArrivedMs);
    // Lines of one second come together: the last text serves them all.
    const qint64 second = AArrivedMs / 1000;
    // The cache is keyed by the second alone, because within one second the day, and so the
    // format, stays the same.
    if (second != FTextSecond) {
        FTextSecond = second;
        FTimeText = QDateTime::fromMSecsSinceEpoch(AArrivedMs)
                        .toString(today ? QStringLiteral("HH:mm:ss")
                                        : QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    return FTimeText;
}

QString TLogLinesModel::DisplayText(int ARow) const {
    const TLogLine &line = At(ARow);
    if (!FDetailed) {
        return line.Text;
    }
    // The oldest line decides whether a date shows anywhere: then every time takes its width.
    const bool dates = !Today(At(0).ArrivedMs);
    QString shown =
        TimeText(line.ArrivedMs).rightJustified(dates ? TimeWithDateWidth : TimeWidth) + ColumnGap;
    // FEquipmentWidth stays 0 until a line with an equipment name arrives, and until then the
    // column is left out.
    if (FEquipmentWidth > 0) {
        QString equipment = line.Equipment;
        // A name longer than the column is cut to one less than the width and ends with an
        // ellipsis character; with width 24, a 30-character name keeps 23 characters plus the
        // ellipsis.
        if (equipment.size() > FEquipmentWidth) {
            equipment = equipment.left(FEquipmentWidth - 1) + QChar(0x2026);
        }
        shown += equipment.leftJustified(FEquipmentWidth) + ColumnGap;
    }
    return shown + line.Text;
}

void TLogLinesModel::SetDetailed(bool ADetailed) {
    if (ADetailed == FDetailed) {
        return;
    }
    FDetailed = ADetailed;
    if (FCount > 0) {
        // Only the display roles change, because TextRole returns the bare text either way.
        Q_EMIT dataChanged(index(0), index(FCount - 1), {Qt::DisplayRole, Qt::ToolTipRole});
    }
}

void TLogLinesModel::Append(const std::vector<TLogLine> &ALines) {
    if (ALines.empty()) {
        return;
    }
    const int capacity = Capacity();
    // The ring would drop lines beyond its capacity anyway, so only the newest capacity lines are
    // taken, and skipped counts the older ones left out.
    const int incoming = static_cast<int>(std::min<size_t>(ALines.size(), size_t(capacity)));
    const size_t skipped = ALines.size() - size_t(incoming);
    for (size_t n = skipped; n < ALines.size(); ++n) {
        // The column width grows from kept lines only, and it never shrinks until Clear.
        FEquipmentWidth =
            std::max(FEquipmentWidth, std::min(int(ALines[n].Equipment.size()), MaxEquipmentWidth));
    }
    // A full batch replaces every stored line, so a reset is signalled instead of removing and
    // inserting every row.
    if (incoming == capacity) {
        beginResetModel();
        for (int n = 0; n < capacity; ++n) {
            FRing[static_cast<size_t>(n)] = ALines[skipped + size_t(n)];
        }
        FFirst = 0;
        FCount = capacity;
        endResetModel();
        return;
    }
    // The oldest rows are removed before the new ones are inserted, so the view never sees more
    // rows than the ring holds. With capacity 5, 4 lines stored and 3 arriving, overflow is 2:
    // rows 0 and 1 go, FFirst moves on by 2, and the new lines become rows 2 to 4.
    const int overflow = qMax(0, FCount + incoming - capacity);
    if (overflow > 0) {
        beginRemoveRows({}, 0, overflow - 1);
        FFirst = (FFirst + overflow) % capacity;
        FCount -= overflow;
        endRemoveRows();
    }
    beginInsertRows({}, FCount, FCount + incoming - 1);
    for (int n = 0; n < incoming; ++n) {
        // New lines are written after the last stored one, wrapping around the end of the ring.
        FRing[static_cast<size_t>((FFirst + FCount + n) % capacity)] = ALines[skipped + size_t(n)];
    }
    FCount += incoming;
    endInsertRows();
}

void TLogLinesModel::Clear() {
    beginResetModel();
    // This empties the stored strings as well as the count, so the ring no longer holds the old
    // texts.
    for (TLogLine &line : FRing) {
        line = {};
    }
    FFirst = 0;
    FCount = 0;
    FEquipmentWidth = 0;
    endResetModel();
}

void TLogLineDelegate::paint(QPainter *APainter, const QStyleOptionViewItem &AOption,
                             const QModelIndex &AIndex) const {
    // The style draws the background, selection and focus with the text removed; the text is then
    // drawn from the cache below, in the place where the style would have put it.
    QStyleOptionViewItem option = AOption;
    initStyleOption(&option, AIndex);
    const QString text = option.text;
    option.text.clear();
    const QWidget *view = option.widget;
    QStyle *style = view != nullptr ? view->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &option, APainter, view);

    // This bounds the cache: past 4096 texts it is emptied entirely and refilled by the lines
    // painted next.
    if (FLaidOut.size() > 4096) {
        FLaidOut.clear(); // lines long gone
    }
    auto laidOut = FLaidOut.find(text);
    if (laidOut == FLaidOut.end()) {
        QStaticText fresh(text);
        fresh.setTextFormat(Qt::PlainText);
        fresh.setPerformanceHint(QStaticText::AggressiveCaching);
        // Each text is laid out once against the painter's transform and the item font, then
        // reused on every later paint of the same text.
        fresh.prepare(APainter->transform(), option.font);
        laidOut = FLaidOut.insert(text, fresh);
    }
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &option, view);
    // The palette group follows the item's state: disabled first, then an inactive window,
    // otherwise normal.
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled)  ? QPalette::Disabled
                                       : !(option.state & QStyle::State_Active) ? QPalette::Inactive
                                                                                : QPalette::Normal;
    APainter->save();
    APainter->setFont(option.font);
    APainter->setPen(option.palette.color(
        group, option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    // Where the style would put the text: after its margin, centred in the line's height.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int top = area.top() + (area.height() - QFontMetrics(option.font).height()) / 2;
    APainter->drawStaticText(area.left() + margin, top, *laidOut);
    APainter->restore();
}

TLogMemo::TLogMemo(QWidget *AParent, int ACapacity)
    : QListView(AParent)
    , FModel(ACapacity) {
    setModel(&FModel);
    setItemDelegate(&FDelegate);
    // Every row takes the height of the first, so the view does not need to measure rows as lines
    // are added.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A right-click shows the widget's actions, here Copiar and Selecionar tudo.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *copy = new QAction(tr("Copiar"), this);
    connect(copy, &QAction::triggered, this, &TLogMemo::CopySelection);
    auto *selectAll = new QAction(tr("Selecionar tudo"), this);
    connect(selectAll, &QAction::triggered, this, &QListView::selectAll);
    addActions({copy, selectAll});

    // The timer is single-shot, so each flush is scheduled again by ScheduleFlush or
    // viewportEvent.
    FFlushTimer.setSingleShot(true);
    connect(&FFlushTimer, &QTimer::timeout, this, &TLogMemo::Flush);
    // The timer is started here so that FSinceFlush.elapsed() is valid before the first flush.
    FSinceFlush.start();
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TLogMemo::ScrollMoved);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &TLogMemo::RangeChanged);

    // The bar of a paused view, over the bottom of its lines.
    FPauseBar = new QFrame(viewport());
    FPauseBar->setObjectName(QStringLiteral("PainelNovasLinhas"));
    FPauseBar->setAutoFillBackground(true);
    FPauseBar->setStyleSheet(
        QStringLiteral("#PainelNovasLinhas { background: #29B6C5; border-radius: 4px; } "
                       "#PainelNovasLinhas QLabel { color: #FFFFFF; font-weight: bold; }"));
    FNewLinesLabel = new QLabel(FPauseBar);
    FNewLinesLabel->setObjectName(QStringLiteral("lblNovasLinhas"));
    FNewLinesLabel->setTextFormat(Qt::PlainText);
    FResumeButton = new QPushButton(tr("Retomar"), FPauseBar);
    FResumeButton->setObjectName(QStringLiteral("btnRetomar"));
    FResumeButton->setCursor(Qt::PointingHandCursor);
    connect(FResumeButton, &QPushButton::clicked, this, &TLogMemo::Resume);
    auto *layout = new QHBoxLayout(FPauseBar);
    layout->setContentsMargins(10, 4, 4, 4);
    layout->addWidget(FNewLinesLabel);
    layout->addWidget(FResumeButton);
    // The bar stays hidden until Pause; UpdatePauseBar places it and shows it.
    FPauseBar->hide();
}

void TLogMemo::Append(const QString &ALine) {
    Append(ALine, QString());
}

void TLogMemo::Append(const QString &AText, const QString &AEquipment, qint64 AArrivedMs) {
    // Lines wait in FPending until a flush moves them into the model.
    FPending.push_back(
        {AText, AEquipment, AArrivedMs != 0 ? AArrivedMs : QDateTime::currentMSecsSinceEpoch()});
    const size_t capacity = size_t(FModel.Capacity());
    // Trimming waits until the queue reaches twice the capacity, so erasing from the front happens
    // at most once per capacity lines; with capacity 1000, the 2000th waiting line drops the
    // oldest 1000.
    if (FPending.size() >= 2 * capacity) {
        // Lines that would be pushed out before anyone sees them are not kept.
        FPending.erase(FPending.begin(), FPending.end() - qsizetype(capacity));
    }
    // A paused view only counts the line and schedules nothing; Resume flushes whatever has
    // waited.
    if (FPaused) {
        ++FNewLines;
        UpdatePauseBar();
        Q_EMIT NewLinesChanged(FNewLines);
        return;
    }
    ScheduleFlush();
}

void TLogMemo::ScheduleFlush() {
    // A flush that is already due will take this line along.
    if (FFlushTimer.isActive()) {
        return;
    }
    // Idle: at the next turn of the event loop, so lines handed in together come together.
    // Still painting the last ones: when that paint ends (see viewportEvent).
    const qint64 due = FAwaitingPaint ? FrameMs : MinGapMs;
    // The delay counts from the last flush. Three ms after a flush, an idle view waits 5 ms and a
    // view waiting for a paint waits 13 ms; once the due time has passed, the flush starts at
    // once.
    FFlushTimer.start(qMax<qint64>(0, due - FSinceFlush.elapsed()));
}

void TLogMemo::Flush() {
    // This stops any timeout still due, so a direct call is not repeated by that timeout.
    FFlushTimer.stop();
    if (FPending.empty() || FPaused) {
        return;
    }
    FSinceFlush.restart();
    const size_t capacity = size_t(FModel.Capacity());
    // The model would keep only the newest capacity lines anyway, and trimming here first means no
    // more than that are copied.
    if (FPending.size() > capacity) {
        FPending.erase(FPending.begin(), FPending.end() - qsizetype(capacity));
    }
    FModel.Append(FPending);
    FPending.clear();
    // Until the viewport paints these lines, further lines are held for up to FrameMs (see
    // ScheduleFlush).
    FAwaitingPaint = true;
    ShowNewest();
}

bool TLogMemo::viewportEvent(QEvent *AEvent) {
    const bool handled = QListView::viewportEvent(AEvent);
    // Once the base class has handled the paint, the lines it showed count as painted, and any
    // waiting lines are rescheduled for MinGapMs after the last flush, replacing a longer FrameMs
    // wait.
    if (AEvent->type() == QEvent::Paint) {
        FAwaitingPaint = false;
        if (!FPending.empty() && !FPaused) {
            FFlushTimer.start(qMax<qint64>(0, MinGapMs - FSinceFlush.elapsed()));
        }
    }
    return handled;
}

void TLogMemo::ShowNewest() {
    // FScrolling tells ScrollMoved that this move is the view's own, so it neither pauses nor
    // resumes the view.
    FScrolling = true;
    scrollToBottom();
    // Each flush also scrolls back to the start of the line.
    horizontalScrollBar()->setValue(0);
    FScrolling = false;
}

void TLogMemo::ScrollMoved(int AValue) {
    if (FScrolling) {
        return;
    }
    // The operator moved the view: up from the bottom holds it, back to the bottom resumes.
    if (AValue < verticalScrollBar()->maximum()) {
        if (!FPaused) {
            Pause();
        }
    } else if (FPaused) {
        Resume();
    }
}

void TLogMemo::RangeChanged() {
    // The lines or the size changed (the view lays itself out late): a live view stays on the
    // newest line; a paused one stays where it is.
    if (!FPaused) {
        FScrolling = true;
        // FScrolling keeps this move from reaching ScrollMoved as an operator scroll.
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        FScrolling = false;
    }
}

void TLogMemo::Pause() {
    if (FPaused) {
        return;
    }
    FPaused = true;
    // The count restarts from 0, so the bar first reads "Pausado".
    FNewLines = 0;
    // Waiting lines stay in FPending, and Append keeps adding to them.
    FFlushTimer.stop();
    UpdatePauseBar();
    Q_EMIT PausedChanged(true);
}

void TLogMemo::Resume() {
    if (!FPaused) {
        return;
    }
    // FPaused is cleared before Flush, because Flush does nothing while paused.
    FPaused = false;
    FNewLines = 0;
    UpdatePauseBar();
    Flush();
    // This scrolls to the newest line even when nothing was waiting and Flush returned early.
    ShowNewest();
    Q_EMIT NewLinesChanged(0);
    Q_EMIT PausedChanged(false);
}

void TLogMemo::UpdatePauseBar() {
    FPauseBar->setVisible(FPaused);
    if (!FPaused) {
        return;
    }
    FNewLinesLabel->setText(FNewLines == 0   ? tr("Pausado")
                            : FNewLines == 1 ? tr("1 nova linha")
                                             : tr("%1 novas linhas").arg(FNewLines));
    FPauseBar->adjustSize();
    // The bar sits 8 pixels from the viewport's right and bottom edges, and resizeEvent calls this
    // again so it follows the view's size.
    FPauseBar->move(viewport()->width() - FPauseBar->width() - 8,
                    viewport()->height() - FPauseBar->height() - 8);
    FPauseBar->raise();
}

void TLogMemo::resizeEvent(QResizeEvent *AEvent) {
    QListView::resizeEvent(AEvent);
    UpdatePauseBar();
}

void TLogMemo::SetDetailed(bool ADetailed) {
    FModel.SetDetailed(ADetailed);
}

void TLogMemo::Clear() {
    FPending.clear();
    FFlushTimer.stop();
    FModel.Clear();
    // A paused view is resumed after clearing, so the cleared view is live again.
    if (FPaused) {
        FNewLines = 0;
        Resume();
    }
}

// Model rows come first, then lines still waiting; only the newest capacity entries are returned,
// which is the same count LineCount reports.
std::vector<TLogLine> TLogMemo::Entries() const {
    std::vector<TLogLine> entries;
    for (int row = 0; row < FModel.rowCount(); ++row) {
        entries.push_back(FModel.Entry(row));
    }
    entries.insert(entries.end(), FPending.cbegin(), FPending.cend());
    const size_t capacity = size_t(FModel.Capacity());
    if (entries.size() > capacity) {
        entries.erase(entries.begin(), entries.end() - qsizetype(capacity));
    }
    return entries;
}

QStringList TLogMemo::Lines() const {
    QStringList lines;
    for (const TLogLine &line : Entries()) {
        lines << line.Text;
    }
    return lines;
}

int TLogMemo::LineCount() const {
    // This counts what Entries would return without building the list.
    return static_cast<int>(
        std::min<size_t>(size_t(FModel.rowCount()) + FPending.size(), size_t(FModel.Capacity())));
}

void TLogMemo::keyPressEvent(QKeyEvent *AEvent) {
    // The standard copy shortcut goes to CopySelection, so the copied text matches what is shown.
    if (AEvent->matches(QKeySequence::Copy)) {
        CopySelection();
        return;
    }
    QListView::keyPressEvent(AEvent);
}

void TLogMemo::CopySelection() {
    QModelIndexList rows = selectionModel()->selectedRows();
    // selectedRows need not be in row order, so sorting makes the copy list lines oldest first.
    std::sort(rows.begin(), rows.end());
    QStringList lines;
    for (const QModelIndex &row : rows) {
        // DisplayText copies what the row shows, including the time and equipment when the view is
        // detailed.
        lines << FModel.DisplayText(row.row());
    }
    if (!lines.isEmpty()) {
        QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
    }
}
