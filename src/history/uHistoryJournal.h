#pragma once

#include "history/uHistoryTypes.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QThread;
struct THistoryJournalShared;

// The operator's history: every log record received and every action sent, kept in a SQLite file
// of its own (THistoryConnection) by a thread of its own. Handing a record over only queues it
// under a lock; the journal's thread writes what is queued as one transaction at most
// FlushIntervalMs after the first of it arrived (at once when a batch is full), so a crash loses
// at most the records of the last second. Records older than RetentionDays, and the oldest ones
// while the file holds more than MaxBytes, are removed as time goes by.
//
// A journal that cannot be written (disk full, no permission, damaged file) reports it once
// through ErrorOccurred and goes on trying, holding up to MaxPending records meanwhile. A damaged
// file is renamed and a new one started; what was waiting goes into the new one.
class THistoryJournal : public QObject {
    Q_OBJECT

public:
    static constexpr int FlushIntervalMs = 250;
    static constexpr int BatchRows = 50000;
    static constexpr int MaxPending = 500000;

    // Starts the journal's thread, which opens (or creates) AFileName; returns at once.
    explicit THistoryJournal(const QString &AFileName, QObject *AParent = nullptr);
    // Writes what was handed over, then ends the thread.
    ~THistoryJournal() override;

    const QString &FileName() const { return FFileName; }

    // Safe from any thread. A record or action stamped 0 is stamped now.
    void Append(const THistoryRecord &ARecord);
    void Append(const QList<THistoryRecord> &ARecords);
    // Keeps AAction with its payload reduced by PayloadSummary: the access key never gets past
    // this call.
    void Audit(const THistoryAction &AAction);

    // Asks for what was handed over to be written now and waits up to ATimeoutMs; true when all
    // of it was written, false on a failure or the time-out.
    bool WaitForWritten(int ATimeoutMs = 30000);
    // Asks for what was handed over to be written now and returns at once; ADone runs on this
    // thread once it is written or a write failed, unless AContext is gone by then.
    void WhenWritten(QObject *AContext, std::function<void()> ADone);

    // A request payload as the history keeps it: the access key is left out, and the payload of
    // a command this monitor does not know is kept only as its length.
    static QString PayloadSummary(const QString &ACommand, const QString &APayload);

    // Settings "history/retentionDays" (MONITOR_HISTORY_RETENTION_DAYS), default 30, and
    // "history/maxMegabytes" (MONITOR_HISTORY_MAX_MB), default 1024.
    static int RetentionDays();
    static qint64 MaxBytes();

Q_SIGNALS:
    // In Portuguese for the operator; once per spell of failures (a write that works again ends
    // the spell), and once for every damaged file set aside. Delivered through the event loop of
    // the thread that made the journal.
    void ErrorOccurred(const QString &AMessage);

private:
    struct TWaiter {
        quint64 Target = 0; // of the items handed over since the start
        QPointer<QObject> Context;
        std::function<void()> Done;
    };
    // On this thread: the items up to AWritten are written (all waiters go on a failure).
    void RoundEnded(quint64 AWritten);

    QString FFileName;
    std::vector<TWaiter> FWaiters;
    std::unique_ptr<THistoryJournalShared> FShared;
    std::unique_ptr<QThread> FThread;
};
