#pragma once

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QListView>
#include <QStringList>
#include <QTimer>
#include <vector>

// Lines of a log kept in a fixed ring: adding past the capacity drops the oldest line.
class TLogLinesModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit TLogLinesModel(int ACapacity, QObject *AParent = nullptr);

    int rowCount(const QModelIndex &AParent = {}) const override;
    QVariant data(const QModelIndex &AIndex, int ARole) const override;

    void Append(const QStringList &ALines);
    void Clear();
    const QString &Line(int ARow) const;
    int Capacity() const { return static_cast<int>(FRing.size()); }

private:
    std::vector<QString> FRing;
    int FFirst = 0;
    int FCount = 0;
};

// The read-only log view: the newest line in view, at most Capacity lines. Lines handed in
// are shown together once per event-loop turn (at most every 16 ms), so a burst of records
// costs one repaint instead of one per line. Lines can be selected and copied.
class TLogMemo : public QListView {
    Q_OBJECT

public:
    explicit TLogMemo(QWidget *AParent = nullptr, int ACapacity = 1000);

    void Append(const QString &ALine);
    void Clear();
    // Everything shown or about to be, oldest first.
    QStringList Lines();
    int LineCount();

    // Shows the lines handed in so far at once.
    void Flush();

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;

private:
    void CopySelection();

    TLogLinesModel FModel;
    QStringList FPending;
    QTimer FFlushTimer;
    QElapsedTimer FSinceFlush;
};
