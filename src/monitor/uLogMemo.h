#pragma once

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QHash>
#include <QListView>
#include <QStaticText>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTimer>
#include <vector>

class QFrame;
class QLabel;
class QPushButton;

// One line of the log: the record's text, the equipment it came from and when it arrived.
struct TLogLine {
    QString Text;
    QString Equipment;
    qint64 ArrivedMs = 0; // ms since the epoch
};

// Lines of a log kept in a fixed ring: adding past the capacity drops the oldest line. Shown
// detailed, a line starts with the time it arrived (HH:MM:SS, with the date when not today) and
// its equipment, in columns (the view's font is fixed-width), then the text as it came.
class TLogLinesModel : public QAbstractListModel {
    Q_OBJECT

public:
    // The record's text alone, whatever is shown.
    static constexpr int TextRole = Qt::UserRole;
    static constexpr int MaxEquipmentWidth = 24;

    explicit TLogLinesModel(int ACapacity, QObject *AParent = nullptr);

    int rowCount(const QModelIndex &AParent = {}) const override;
    QVariant data(const QModelIndex &AIndex, int ARole) const override;

    void Append(const std::vector<TLogLine> &ALines);
    void Clear();
    const QString &Line(int ARow) const { return At(ARow).Text; }
    const TLogLine &Entry(int ARow) const { return At(ARow); }
    // The row as shown.
    QString DisplayText(int ARow) const;
    int Capacity() const { return static_cast<int>(FRing.size()); }

    bool Detailed() const { return FDetailed; }
    void SetDetailed(bool ADetailed);

private:
    const TLogLine &At(int ARow) const;
    bool Today(qint64 AMs) const;
    const QString &TimeText(qint64 AArrivedMs) const;

    std::vector<TLogLine> FRing;
    int FFirst = 0;
    int FCount = 0;
    bool FDetailed = true;
    int FEquipmentWidth = 0; // the longest name since the last Clear, up to MaxEquipmentWidth
    // Today, and the time text of the last second asked for.
    mutable qint64 FDayStartMs = 0;
    mutable qint64 FDayEndMs = 0;
    mutable qint64 FTextSecond = -1;
    mutable QString FTimeText;
};

// Paints a log line from a cache of laid out texts: shaping a line's text costs far more than
// drawing it, and a line is painted many times while it is shown. Always plain text.
class TLogLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption,
               const QModelIndex &AIndex) const override;

private:
    mutable QHash<QString, QStaticText> FLaidOut;
};

// The read-only log view: the newest line in view, at most Capacity lines. A line handed in is
// shown at once when the view is idle; while it still paints earlier lines, the next ones wait
// for that paint to end (or a frame, when it does not paint) and come together, so a burst costs
// one repaint instead of one per line, and never more than one every few milliseconds. Lines can
// be selected and copied.
//
// Paused (Pause, or scrolled up from the bottom) it holds still: lines handed in wait, the
// newest Capacity of them, and a bar over its bottom counts them ("N novas linhas") beside
// "Retomar". Resume (the button, or scrolling back to the bottom) shows them and the newest.
class TLogMemo : public QListView {
    Q_OBJECT

public:
    explicit TLogMemo(QWidget *AParent = nullptr, int ACapacity = 1000);

    // A record that arrived now, from no equipment in particular.
    void Append(const QString &ALine);
    // AArrivedMs 0: now.
    void Append(const QString &AText, const QString &AEquipment, qint64 AArrivedMs = 0);
    void Clear();
    // The records shown or waiting to be, oldest first (at most Capacity of them).
    std::vector<TLogLine> Entries() const;
    // Their texts.
    QStringList Lines() const;
    int LineCount() const;

    // Shows the lines handed in so far at once (unless paused).
    void Flush();

    // Time and equipment before each text (the default), or the texts alone.
    bool Detailed() const { return FModel.Detailed(); }
    void SetDetailed(bool ADetailed);

    void Pause();
    void Resume();
    bool Paused() const { return FPaused; }
    // Lines handed in since the view paused.
    qint64 NewLines() const { return FNewLines; }

Q_SIGNALS:
    void PausedChanged(bool APaused);
    void NewLinesChanged(qint64 ANewLines);

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;
    bool viewportEvent(QEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void CopySelection();
    void ScheduleFlush();
    void ScrollMoved(int AValue);
    void RangeChanged();
    void ShowNewest();
    void UpdatePauseBar();

    TLogLinesModel FModel;
    TLogLineDelegate FDelegate;
    std::vector<TLogLine> FPending;
    QTimer FFlushTimer;
    QElapsedTimer FSinceFlush;
    bool FAwaitingPaint = false; // the last lines shown have not been painted yet
    bool FScrolling = false;     // the view moves itself: not the operator scrolling
    bool FPaused = false;
    qint64 FNewLines = 0;
    QFrame *FPauseBar = nullptr;
    QLabel *FNewLinesLabel = nullptr;
    QPushButton *FResumeButton = nullptr;
};
