/*
 * Keeps the history on disk from a dedicated writer thread. Callers on any thread hand records and
 * operator actions to THistoryJournalShared under its mutex; TJournalWriter wakes when a batch is
 * full, the flush interval has passed or a flush or stop is asked, takes everything pending and
 * writes it in one transaction that also fills the FTS5 index and the per-minute id ranges. A
 * failed batch goes back in front of newer items for a retry, a damaged file is renamed aside, and
 * between rounds old or excess records are deleted and the index merged. Done, FailedRounds and
 * the posted TellWritten let WaitForWritten and WhenWritten learn when their items are settled.
 */
#include "history/uHistoryJournal.h"

#include "access/uDMAccessConfig.h"
#include "common/uMonitorSettings.h"
#include "common/uThreading.h"
#include "history/uHistoryDatabase.h"
#include "protocol/uManagerProtocol.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

// What the caller's threads and the journal's thread share, under Mutex. Standard primitives:
// ThreadSanitizer follows their waits, which it takes QWaitCondition's for a lock still held.
struct THistoryJournalShared {
    std::mutex Mutex;
    std::condition_variable Wake;    // to the journal's thread: a full batch, a flush, the stop
    std::condition_variable Settled; // from it: a round ended
    std::vector<THistoryRecord> Records;
    std::vector<THistoryAction> Actions;
    qint64 FirstPendingMs = 0; // when the oldest of what waits was handed over
    quint64 HandedOver = 0;    // records and actions, since the start
    quint64 Done = 0;          // of those, written or given up
    quint64 FailedRounds = 0;
    quint64 Awaited = 0; // one more than the highest HandedOver a WhenWritten waits for; 0: none
    // Tells the journal's owner, on its thread, how many items are written.
    std::function<void(quint64 AWritten)> TellWritten;
    bool FlushAsked = false;
    bool Stopping = false;
};

namespace {
// Passed to TellWritten after a failed round, so every waiting WhenWritten callback runs rather
// than waiting forever.
constexpr quint64 AllItems = std::numeric_limits<quint64>::max();
// 64 rows of 3 parameters make 192 per statement; a remainder under 64 goes one row at a time.
constexpr int RowsPerInsert = 64; // rows of one multi-row insert (3 parameters each)
// How long a failed write waits before the next try, and how long after a failed open the file is
// tried again.
constexpr int RetryMs = 2000;
constexpr int HousekeepingMs = 60000;
constexpr int RetentionChunkRows = 5000;
constexpr int MaxMergeRounds = 25; // of 1000 pages each, per housekeeping round
constexpr qsizetype MaxSummaryChars = 500;

qint64 NowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

// A null text binds as NULL, which the columns refuse (and the whole batch with it): it is kept
// as an empty one.
QString NotNull(const QString &AText) {
    return AText.isNull() ? QStringLiteral("") : AText;
}

// ARows 2 gives "INSERT INTO MONITOR_LOG (arrived, equipment, text) VALUES (?, ?, ?), (?, ?, ?)".
QString InsertRowsStatement(int ARows) {
    QString statement =
        QStringLiteral("INSERT INTO MONITOR_LOG (arrived, equipment, text) VALUES ");
    for (int row = 0; row < ARows; ++row) {
        statement += row == 0 ? QStringLiteral("(?, ?, ?)") : QStringLiteral(", (?, ?, ?)");
    }
    return statement;
}

// The statements of one open file, prepared once.
struct TStatements {
    // All on the writer's connection; they must go before it closes, which is why the writer
    // resets FStatements before each Close.
    explicit TStatements(QSqlDatabase &ADatabase)
        : InsertRows(ADatabase)
        , InsertRow(ADatabase)
        , IndexRows(ADatabase)
        , MarkMinute(ADatabase)
        , InsertAction(ADatabase)
        , IndexAction(ADatabase)
        , AddEquipment(ADatabase)
        , FindEquipment(ADatabase) {}

    // Stops at the first statement that does not prepare; FirstError then finds which one it was.
    bool Prepare() {
        return InsertRows.prepare(InsertRowsStatement(RowsPerInsert)) &&
               InsertRow.prepare(InsertRowsStatement(1)) &&
               IndexRows.prepare(QStringLiteral(
                   "INSERT INTO MONITOR_LOG_FTS (rowid, text, equipment) SELECT id, text, "
                   "equipment FROM MONITOR_LOG WHERE id BETWEEN ? AND ?")) &&
               MarkMinute.prepare(QStringLiteral(
                   "INSERT INTO MONITOR_LOG_MINUTE (minute, first_id, last_id) VALUES (?, ?, ?) "
                   "ON CONFLICT (minute) DO UPDATE SET first_id = min(first_id, "
                   "excluded.first_id), last_id = max(last_id, excluded.last_id)")) &&
               InsertAction.prepare(QStringLiteral(
                   "INSERT INTO MONITOR_AUDIT (at, equipment, command, payload, outcome) "
                   "VALUES (?, ?, ?, ?, ?)")) &&
               IndexAction.prepare(QStringLiteral(
                   "INSERT INTO MONITOR_AUDIT_FTS (rowid, command, payload, outcome) "
                   "VALUES (?, ?, ?, ?)")) &&
               AddEquipment.prepare(
                   QStringLiteral("INSERT INTO MONITOR_EQUIPMENT (manager, name) VALUES (?, ?) "
                                  "ON CONFLICT (manager, name) DO NOTHING")) &&
               FindEquipment.prepare(QStringLiteral(
                   "SELECT id FROM MONITOR_EQUIPMENT WHERE manager = ? AND name = ?"));
    }

    QSqlError FirstError() const {
        for (const QSqlQuery *query :
             {&InsertRows, &InsertRow, &IndexRows, &MarkMinute, &InsertAction, &IndexAction,
              &AddEquipment, &FindEquipment}) {
            if (query->lastError().isValid()) {
                return query->lastError();
            }
        }
        return {};
    }

    QSqlQuery InsertRows;
    QSqlQuery InsertRow;
    QSqlQuery IndexRows;
    QSqlQuery MarkMinute;
    QSqlQuery InsertAction;
    QSqlQuery IndexAction;
    QSqlQuery AddEquipment;
    QSqlQuery FindEquipment;
};

struct TBatch {
    std::vector<THistoryRecord> Records;
    std::vector<THistoryAction> Actions;

    // Counts records and actions together, in the same units as HandedOver and Done.
    quint64 Size() const { return Records.size() + Actions.size(); }
};

// Runs on the journal's thread: owns the connection and everything prepared on it.
class TJournalWriter {
public:
    TJournalWriter(THistoryJournal *AJournal, THistoryJournalShared &AShared, QString AFileName)
        : FJournal(AJournal)
        , FShared(AShared)
        , FConnection(std::move(AFileName))
        , FRetentionDays(THistoryJournal::RetentionDays())
        , FMaxBytes(THistoryJournal::MaxBytes()) {}

    void Run();

private:
    void WaitForWork(std::unique_lock<std::mutex> &ALock);
    TBatch Take();
    void GiveBack(TBatch &ABatch);
    bool Write(const TBatch &ABatch);
    bool TryWrite(const TBatch &ABatch);
    bool WriteRecords(const std::vector<THistoryRecord> &ARecords);
    bool WriteActions(const std::vector<THistoryAction> &AActions);
    bool EnsureOpen();
    qint64 EquipmentId(const QString &AManager, const QString &AName);
    bool Fail(const QSqlQuery &AQuery);
    bool Fail(const QSqlError &AError);
    void Report(const QString &AMessage);
    void Tell(const QString &AMessage);
    bool SetAside();
    void Housekeep();
    bool RemoveOldRecords();
    bool ShrinkToSize();
    void Compact();
    bool RemoveRecords(qint64 AFirstId, qint64 ALastId, qint64 ABeforeS);
    qint64 BytesInUse();

    THistoryJournal *FJournal;
    THistoryJournalShared &FShared;
    THistoryConnection FConnection;
    std::unique_ptr<TStatements> FStatements;
    // Equipment numbers by (manager, name), valid only while the transaction that made them is not
    // rolled back.
    QHash<QPair<QString, QString>, qint64> FEquipment;
    QSqlError FLastError;
    int FRetentionDays;
    qint64 FMaxBytes;
    // Set by the first failed round and cleared by a success: the operator is told once per run of
    // failures, and a full batch no longer wakes the thread early.
    bool FFailing = false;
    // True while SetAside runs, so a new file that is also damaged is not set aside again in a
    // loop.
    bool FSettingAside = false;
    bool FRemoved = false; // records went since the index was last merged
    // Before this time a failed batch is not retried; 0 after a success.
    qint64 FRetryAtMs = 0;
    // When Housekeep is next due; while the file is closed, when the next open is tried.
    qint64 FHousekeepAtMs = 0;
};

void TJournalWriter::Run() {
    for (;;) {
        TBatch batch;
        bool stopping = false;
        {
            std::unique_lock lock(FShared.Mutex);
            WaitForWork(lock);
            // Read under the lock together with the batch, so the round that sees the stop is the
            // last one.
            stopping = FShared.Stopping;
            // Cleared here: a flush asked after this lock is released waits for the next round.
            FShared.FlushAsked = false;
            batch = Take();
        }
        // An empty batch still opens the file (and so tells of a file that cannot be opened).
        const bool written = Write(batch);
        // Runs after the write and outside the lock, so callers can keep appending during
        // housekeeping.
        if (FConnection.IsOpen() && NowMs() >= FHousekeepAtMs) {
            Housekeep();
        } else if (!FConnection.IsOpen()) {
            FHousekeepAtMs = NowMs() + RetryMs; // the next try to open it
        }
        std::unique_lock lock(FShared.Mutex);
        if (written) {
            FShared.Done += batch.Size();
        } else {
            ++FShared.FailedRounds;
            // On stop there is no later round, so a failed batch is counted as done and dropped
            // rather than kept.
            if (stopping) {
                FShared.Done += batch.Size(); // the last try: given up
            } else {
                GiveBack(batch);
            }
        }
        // Tells the owner once what it awaits is done or a round fails: with Awaited 11, Done
        // reaching 10 makes waiters up to HandedOver 10 due; a failure passes AllItems so all of
        // them run.
        if (FShared.Awaited != 0 && (!written || FShared.Done >= FShared.Awaited - 1)) {
            FShared.Awaited = 0;
            FShared.TellWritten(written ? FShared.Done : AllItems);
        }
        // Wakes every WaitForWritten, each of which checks Done and FailedRounds itself.
        FShared.Settled.notify_all();
        if (stopping) {
            return;
        }
    }
}

// Under the lock: returns when there is something to do.
void TJournalWriter::WaitForWork(std::unique_lock<std::mutex> &ALock) {
    for (;;) {
        // A flush or stop is served at once, even with nothing pending.
        if (FShared.Stopping || FShared.FlushAsked) {
            return;
        }
        const bool pending = !FShared.Records.empty() || !FShared.Actions.empty();
        // A full batch wakes the writer early only while writes succeed; after a failure it waits
        // for FRetryAtMs like the rest.
        if (pending && FShared.Records.size() >= size_t(THistoryJournal::BatchRows) && !FFailing) {
            return;
        }
        // With items waiting, due is the later of the flush interval and the retry time; with
        // none, the next housekeeping, so an idle writer still cleans up and retries a closed
        // file.
        const qint64 due =
            pending
                ? std::max(FShared.FirstPendingMs + THistoryJournal::FlushIntervalMs, FRetryAtMs)
                : FHousekeepAtMs;
        const qint64 now = NowMs();
        if (now >= due) {
            return;
        }
        // Appenders notify when the first item arrives or a batch fills, which cuts this wait
        // short; a spurious wake simply loops.
        FShared.Wake.wait_for(ALock, std::chrono::milliseconds(due - now));
    }
}

TBatch TJournalWriter::Take() {
    TBatch batch;
    // Swapping leaves the shared vectors empty and keeps the time under the lock short.
    batch.Records.swap(FShared.Records);
    batch.Actions.swap(FShared.Actions);
    return batch;
}

// Under the lock: a batch that could not be written waits again in front of what came since,
// within MaxPending (the oldest records beyond it are given up).
void TJournalWriter::GiveBack(TBatch &ABatch) {
    ABatch.Records.insert(ABatch.Records.end(), std::make_move_iterator(FShared.Records.begin()),
                          std::make_move_iterator(FShared.Records.end()));
    ABatch.Actions.insert(ABatch.Actions.end(), std::make_move_iterator(FShared.Actions.begin()),
                          std::make_move_iterator(FShared.Actions.end()));
    // Keeps at most MaxPending records: with MaxPending + 300 waiting, the oldest 300 are dropped
    // and counted as done so waiters are not held up by them; actions are never dropped.
    const size_t overflow = ABatch.Records.size() > size_t(THistoryJournal::MaxPending)
                                ? ABatch.Records.size() - size_t(THistoryJournal::MaxPending)
                                : 0;
    ABatch.Records.erase(ABatch.Records.begin(), ABatch.Records.begin() + qsizetype(overflow));
    FShared.Done += overflow;
    FShared.Records = std::move(ABatch.Records);
    FShared.Actions = std::move(ABatch.Actions);
    // The flush interval restarts now, and FRetryAtMs holds the retry off for RetryMs.
    FShared.FirstPendingMs = NowMs();
    FRetryAtMs = NowMs() + RetryMs;
}

bool TJournalWriter::Write(const TBatch &ABatch) {
    if (TryWrite(ABatch)) {
        FFailing = false;
        FRetryAtMs = 0;
        return true;
    }
    // A damaged file is set aside and the batch goes into a new one.
    if (THistoryConnection::Damaged(FLastError) && !FSettingAside && SetAside() &&
        TryWrite(ABatch)) {
        FFailing = false;
        FRetryAtMs = 0;
        return true;
    }
    // Report tells the operator only at the first failure of a run; the message names the file,
    // the cause and the last SQL error.
    Report(QCoreApplication::translate(
               "THistoryJournal",
               "Não foi possível gravar o histórico de logs \"%1\": %2. O monitoramento "
               "continua; a gravação será tentada de novo. (%3)")
               .arg(QDir::toNativeSeparators(FConnection.FileName()),
                    DatabaseErrorCause(FLastError), FLastError.text().trimmed()));
    return false;
}

bool TJournalWriter::TryWrite(const TBatch &ABatch) {
    if (!EnsureOpen()) {
        return false;
    }
    QSqlDatabase &database = FConnection.Database();
    // Records and actions commit together or not at all.
    if (!database.transaction()) {
        return Fail(database.lastError());
    }
    if (WriteRecords(ABatch.Records) && WriteActions(ABatch.Actions)) {
        if (database.commit()) {
            return true;
        }
        Fail(database.lastError());
    }
    database.rollback();
    FEquipment.clear(); // numbers given out in the rolled back transaction are void
    return false;
}

bool TJournalWriter::EnsureOpen() {
    if (FConnection.IsOpen()) {
        return true;
    }
    // A closed connection voids everything prepared on it and the equipment numbers cached for it.
    FStatements.reset();
    FEquipment.clear();
    if (!FConnection.OpenForWriting()) {
        const QSqlError error = FConnection.Error();
        // A corrupt file or one that is not a database is set aside once; other open errors are
        // kept for the report.
        if (THistoryConnection::Damaged(error) && !FSettingAside) {
            return SetAside();
        }
        return Fail(error);
    }
    FStatements = std::make_unique<TStatements>(FConnection.Database());
    if (!FStatements->Prepare()) {
        const QSqlError error = FStatements->FirstError();
        FStatements.reset();
        FConnection.Close();
        return Fail(error);
    }
    FHousekeepAtMs = 0; // right after opening
    return true;
}

bool TJournalWriter::WriteRecords(const std::vector<THistoryRecord> &ARecords) {
    if (ARecords.empty()) {
        return true;
    }
    const qint64 now = NowMs();
    // Every equipment number is resolved before the first record insert; a 0 fails the whole
    // batch, which TryWrite then rolls back.
    std::vector<qint64> equipment(ARecords.size());
    for (size_t n = 0; n < ARecords.size(); ++n) {
        equipment[n] = EquipmentId(ARecords[n].Manager, ARecords[n].Equipment);
        if (equipment[n] == 0) {
            return false;
        }
    }
    // Whole seconds of arrival; a record with no arrival time is dated now.
    const auto arrivedS = [now](const THistoryRecord &ARecord) {
        return (ARecord.ArrivedMs != 0 ? ARecord.ArrivedMs : now) / 1000;
    };
    qint64 lastId = 0;
    size_t next = 0;
    while (next < ARecords.size()) {
        // Blocks of 64 while at least 64 remain, then single rows: 130 records take two 64-row
        // inserts and two single ones.
        const bool many = ARecords.size() - next >= size_t(RowsPerInsert);
        QSqlQuery &insert = many ? FStatements->InsertRows : FStatements->InsertRow;
        const int rows = many ? RowsPerInsert : 1;
        for (int row = 0; row < rows; ++row, ++next) {
            insert.bindValue(row * 3, arrivedS(ARecords[next]));
            insert.bindValue(row * 3 + 1, equipment[next]);
            insert.bindValue(row * 3 + 2, NotNull(ARecords[next].Text));
        }
        if (!insert.exec()) {
            return Fail(insert);
        }
        // Only the last row's id is kept; the earlier ones are derived from it below.
        lastId = insert.lastInsertId().toLongLong();
    }
    // The only writer, in one transaction: the batch's numbers follow each other.
    const qint64 firstId = lastId - qint64(ARecords.size()) + 1;
    // The index is external-content, so the new rows are copied into it by id range here: lastId
    // 500 and 130 records index ids 371 to 500.
    QSqlQuery &index = FStatements->IndexRows;
    index.bindValue(0, firstId);
    index.bindValue(1, lastId);
    if (!index.exec()) {
        return Fail(index);
    }
    // First and last number of every minute the batch touches.
    QSqlQuery &mark = FStatements->MarkMinute;
    size_t start = 0;
    // Groups runs of records in the same minute: arrivals at 119, 120 and 121 s mark minute 1 with
    // firstId and minute 2 with firstId + 1 to firstId + 2. Out-of-order arrivals only split a
    // minute into several marks, which the upsert merges into one min-to-max range.
    while (start < ARecords.size()) {
        const qint64 minute = arrivedS(ARecords[start]) / 60;
        size_t end = start + 1;
        while (end < ARecords.size() && arrivedS(ARecords[end]) / 60 == minute) {
            ++end;
        }
        mark.bindValue(0, minute);
        mark.bindValue(1, firstId + qint64(start));
        mark.bindValue(2, firstId + qint64(end) - 1);
        if (!mark.exec()) {
            return Fail(mark);
        }
        start = end;
    }
    return true;
}

bool TJournalWriter::WriteActions(const std::vector<THistoryAction> &AActions) {
    QSqlQuery &insert = FStatements->InsertAction;
    QSqlQuery &index = FStatements->IndexAction;
    for (const THistoryAction &action : AActions) {
        const qint64 equipment = EquipmentId(action.Manager, action.Equipment);
        if (equipment == 0) {
            return false;
        }
        // Audit has already dated the action; now is only a fallback.
        insert.bindValue(0, (action.AtMs != 0 ? action.AtMs : NowMs()) / 1000);
        insert.bindValue(1, equipment);
        insert.bindValue(2, NotNull(action.Command));
        insert.bindValue(3, NotNull(action.Payload));
        insert.bindValue(4, NotNull(action.Outcome));
        if (!insert.exec()) {
            return Fail(insert);
        }
        // The action's index entry takes the new row's id, in the same transaction.
        index.bindValue(0, insert.lastInsertId());
        index.bindValue(1, NotNull(action.Command));
        index.bindValue(2, NotNull(action.Payload));
        index.bindValue(3, NotNull(action.Outcome));
        if (!index.exec()) {
            return Fail(index);
        }
    }
    return true;
}

// The equipment's number, made on first sight; 0 on a failure.
qint64 TJournalWriter::EquipmentId(const QString &AManager, const QString &AName) {
    const QPair<QString, QString> key(AManager, AName);
    const auto found = FEquipment.constFind(key);
    if (found != FEquipment.cend()) {
        return *found;
    }
    // Adds the pair if it is new and leaves an existing one, then reads its id either way, so both
    // cases give a number.
    QSqlQuery &add = FStatements->AddEquipment;
    add.bindValue(0, NotNull(AManager));
    add.bindValue(1, NotNull(AName));
    if (!add.exec()) {
        Fail(add);
        return 0;
    }
    QSqlQuery &find = FStatements->FindEquipment;
    find.bindValue(0, NotNull(AManager));
    find.bindValue(1, NotNull(AName));
    if (!find.exec() || !find.next()) {
        Fail(find);
        return 0;
    }
    const qint64 id = find.value(0).toLongLong();
    // Ends the read so the statement can be bound and run again for the next equipment.
    find.finish();
    FEquipment.insert(key, id);
    return id;
}

bool TJournalWriter::Fail(const QSqlQuery &AQuery) {
    return Fail(AQuery.lastError());
}

bool TJournalWriter::Fail(const QSqlError &AError) {
    FLastError = AError;
    return false;
}

void TJournalWriter::Report(const QString &AMessage) {
    // Only the first failure of a run tells; a later success clears FFailing in Write.
    if (!FFailing) {
        FFailing = true;
        Tell(AMessage);
    }
}

// On the journal's owner's thread, once the owner's events run (so also after a report made
// before anyone could connect to the journal).
void TJournalWriter::Tell(const QString &AMessage) {
    TThread::Post(FJournal,
                  [journal = FJournal, AMessage] { Q_EMIT journal->ErrorOccurred(AMessage); });
}

// Renames the damaged file (with its -wal and -shm, which belong to it) and opens a new one.
bool TJournalWriter::SetAside() {
    FSettingAside = true;
    // Cleared on every return, including the early one after a failed rename.
    const auto done = qScopeGuard([this] { FSettingAside = false; });
    FStatements.reset();
    FConnection.Close();
    const QFileInfo file(FConnection.FileName());
    // Same folder, the base name, a marker and the local time to the second, then the original
    // suffix, so each set-aside file gets its own name.
    const QString aside = file.dir().filePath(
        QStringLiteral("%1.danificado-%2.%3")
            .arg(file.completeBaseName(),
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")),
                 file.suffix()));
    // If the main file cannot be renamed nothing is changed, and Write goes on to report the
    // error.
    if (!QFile::rename(file.filePath(), aside)) {
        return false;
    }
    for (const char *companion : {"-wal", "-shm"}) {
        const QString name = file.filePath() + QLatin1String(companion);
        if (QFile::exists(name) && !QFile::rename(name, aside + QLatin1String(companion))) {
            QFile::remove(name); // never left to be taken for the new file's
        }
    }
    // Told once per damaged file, whatever follows.
    Tell(QCoreApplication::translate(
             "THistoryJournal",
             "O histórico de logs estava danificado e foi guardado como \"%1\"; um "
             "novo histórico foi iniciado.")
             .arg(QDir::toNativeSeparators(aside)));
    // Opens a new file under the original name; FSettingAside keeps it from being set aside in
    // turn.
    return EnsureOpen();
}

void TJournalWriter::Housekeep() {
    // Scheduled first, so a housekeeping round that fails still waits a full minute before the
    // next one.
    FHousekeepAtMs = NowMs() + HousekeepingMs;
    QSqlDatabase &database = FConnection.Database();
    const bool removedOld = RemoveOldRecords();
    // A failure may come inside one of its transactions; the rollback leaves the connection free
    // for the next step.
    if (!removedOld) {
        database.rollback();
    }
    const bool shrunk = ShrinkToSize();
    if (!shrunk) {
        database.rollback();
    }
    Compact();
}

// Past the size limit the oldest records go, as many as should bring the file to 90 % of it (so
// this does not run again at the next round). The share is reckoned on the whole file: the
// index shrinks with the records once Compact has merged away what they left in it.
bool TJournalWriter::ShrinkToSize() {
    const qint64 inUse = BytesInUse();
    if (inUse <= FMaxBytes) {
        return true;
    }
    QSqlDatabase &database = FConnection.Database();
    QSqlQuery range(database);
    if (!range.exec(QStringLiteral("SELECT min(id), max(id) FROM MONITOR_LOG")) || !range.next()) {
        return Fail(range);
    }
    // min and max of id give the span the share is taken from; an empty table yields NULL and
    // nothing to do.
    if (range.value(0).isNull()) {
        return true;
    }
    const qint64 first = range.value(0).toLongLong();
    const qint64 rows = range.value(1).toLongLong() - first + 1;
    range.finish();
    // With a 1000 MB limit and 1200 MB in use, excess is 1200 - 900 = 300 MB, a quarter of the
    // file, so the oldest quarter of the id span goes: 250000 ids of 1000000.
    const qint64 excess = inUse - FMaxBytes * 9 / 10;
    const qint64 last = first + qint64(double(rows) * double(excess) / double(inUse));
    // 5000 ids per transaction, so a large cut never holds one long write; minute marks wholly
    // inside the removed ids go with them.
    for (qint64 from = first; from <= last; from += RetentionChunkRows) {
        const qint64 to = std::min(last, from + RetentionChunkRows - 1);
        QSqlQuery minutes(database);
        minutes.prepare(QStringLiteral("DELETE FROM MONITOR_LOG_MINUTE WHERE last_id <= ?"));
        minutes.addBindValue(to);
        if (!database.transaction() || !RemoveRecords(from, to, 0) || !minutes.exec() ||
            !database.commit()) {
            return false;
        }
    }
    // Tells Compact the index now holds deletion marks to merge.
    FRemoved = true;
    return true;
}

// Removed records leave marks in the index until its segments are merged: merged here, a
// bounded amount of work at a time.
void TJournalWriter::Compact() {
    // Runs only after something was removed, and clears the flag for the next round.
    if (!std::exchange(FRemoved, false)) {
        return;
    }
    QSqlQuery merge(FConnection.Database());
    QSqlQuery changes(FConnection.Database());
    for (int round = 0; round < MaxMergeRounds; ++round) {
        if (!changes.exec(QStringLiteral("SELECT total_changes()")) || !changes.next()) {
            return;
        }
        const qint64 before = changes.value(0).toLongLong();
        // Each merge command does a bounded amount of work; total_changes read before and after
        // shows whether it found anything to do.
        if (!merge.exec(QStringLiteral(
                "INSERT INTO MONITOR_LOG_FTS (MONITOR_LOG_FTS, rank) VALUES ('merge', -1000)")) ||
            !changes.exec(QStringLiteral("SELECT total_changes()")) || !changes.next()) {
            return;
        }
        // FTS5 counts fewer than two changes when it found nothing left to merge.
        if (changes.value(0).toLongLong() - before < 2) {
            return;
        }
    }
}

// Records (and actions) that arrived before the retention period.
bool TJournalWriter::RemoveOldRecords() {
    // Cutoff in seconds: 30 days before now is now minus 2592000.
    const qint64 beforeS = NowMs() / 1000 - qint64(FRetentionDays) * 86400;
    QSqlDatabase &database = FConnection.Database();
    QSqlQuery bounds(database);
    bounds.prepare(
        QStringLiteral("SELECT (SELECT min(id) FROM MONITOR_LOG), "
                       "(SELECT max(last_id) FROM MONITOR_LOG_MINUTE WHERE minute < ?)"));
    bounds.addBindValue(beforeS / 60);
    if (!bounds.exec() || !bounds.next()) {
        return Fail(bounds);
    }
    const qint64 first = bounds.value(0).toLongLong();
    const qint64 last = bounds.value(1).toLongLong();
    // Either value NULL (no records, or no minute before the cutoff) means nothing to remove.
    const bool any = !bounds.value(0).isNull() && !bounds.value(1).isNull();
    bounds.finish();
    FRemoved = FRemoved || (any && first <= last);
    for (qint64 from = first; any && from <= last; from += RetentionChunkRows) {
        // Each chunk is its own transaction, and the arrival test is repeated per row, so a record
        // in the id range that arrived later stays.
        if (!database.transaction() ||
            !RemoveRecords(from, std::min(last, from + RetentionChunkRows - 1), beforeS) ||
            !database.commit()) {
            return false;
        }
    }
    // Old minute marks and old actions, with the actions' index entries, go together in one last
    // transaction.
    if (!database.transaction()) {
        return false;
    }
    QSqlQuery minutes(database);
    minutes.prepare(QStringLiteral("DELETE FROM MONITOR_LOG_MINUTE WHERE minute < ?"));
    minutes.addBindValue(beforeS / 60);
    QSqlQuery unindex(database);
    // The index is external-content: its entries are removed by passing the old values with
    // 'delete', so this runs before the rows it reads are deleted.
    unindex.prepare(
        QStringLiteral("INSERT INTO MONITOR_AUDIT_FTS (MONITOR_AUDIT_FTS, rowid, command, "
                       "payload, outcome) SELECT 'delete', id, command, payload, outcome FROM "
                       "MONITOR_AUDIT WHERE at < ?"));
    unindex.addBindValue(beforeS);
    QSqlQuery actions(database);
    actions.prepare(QStringLiteral("DELETE FROM MONITOR_AUDIT WHERE at < ?"));
    actions.addBindValue(beforeS);
    return minutes.exec() && unindex.exec() && actions.exec() && database.commit();
}

// Removes the records numbered AFirstId to ALastId (those that arrived before ABeforeS only,
// when given) from the table and its index, inside the caller's transaction.
bool TJournalWriter::RemoveRecords(qint64 AFirstId, qint64 ALastId, qint64 ABeforeS) {
    // ABeforeS 0 drops the age test, which ShrinkToSize uses to remove by id alone.
    const QString condition = ABeforeS > 0 ? QStringLiteral("id BETWEEN ? AND ? AND arrived < ?")
                                           : QStringLiteral("id BETWEEN ? AND ?");
    QSqlQuery unindex(FConnection.Database());
    unindex.prepare(QStringLiteral("INSERT INTO MONITOR_LOG_FTS (MONITOR_LOG_FTS, rowid, text, "
                                   "equipment) SELECT 'delete', id, text, equipment FROM "
                                   "MONITOR_LOG WHERE ") +
                    condition);
    QSqlQuery remove(FConnection.Database());
    remove.prepare(QStringLiteral("DELETE FROM MONITOR_LOG WHERE ") + condition);
    // Index entries first: the 'delete' reads the rows' text and equipment, which are gone once
    // DELETE has run.
    for (QSqlQuery *query : {&unindex, &remove}) {
        query->addBindValue(AFirstId);
        query->addBindValue(ALastId);
        if (ABeforeS > 0) {
            query->addBindValue(ABeforeS);
        }
        if (!query->exec()) {
            return Fail(*query);
        }
    }
    return true;
}

qint64 TJournalWriter::BytesInUse() {
    QSqlQuery pages(FConnection.Database());
    // Pages in use times page size: pages on the free list are left out, so space freed by earlier
    // deletes does not count.
    if (!pages.exec(QStringLiteral("SELECT (SELECT page_count FROM pragma_page_count()) - "
                                   "(SELECT freelist_count FROM pragma_freelist_count()), "
                                   "(SELECT page_size FROM pragma_page_size())")) ||
        !pages.next()) {
        // 0 on failure, which ShrinkToSize takes for within the limit.
        return 0;
    }
    return pages.value(0).toLongLong() * pages.value(1).toLongLong();
}
} // namespace

THistoryJournal::THistoryJournal(const QString &AFileName, QObject *AParent)
    : QObject(AParent)
    , FFileName(AFileName)
    , FShared(std::make_unique<THistoryJournalShared>()) {
    // Called by the writer under the mutex; posting moves RoundEnded to this object's thread,
    // where FWaiters is used without the mutex.
    FShared->TellWritten = [this](quint64 AWritten) {
        TThread::Post(this, [this, AWritten] { RoundEnded(AWritten); });
    };
    FThread.reset(QThread::create([this] {
#ifdef Q_OS_LINUX
        // Qt's LowPriority does nothing for Linux's default scheduler, which gives every thread a
        // nice value of its own: on busy cores this one yields to the window's and the link's,
        // and catches up when they idle (what waits meanwhile is bounded by MaxPending).
        ::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), 5);
#endif
        // The writer lives on the thread's stack and returns only after the round that sees
        // Stopping.
        TJournalWriter(this, *FShared, FFileName).Run();
    }));
    FThread->setObjectName(QStringLiteral("historyJournal"));
    FThread->start(QThread::LowPriority);
}

THistoryJournal::~THistoryJournal() {
    {
        std::unique_lock lock(FShared->Mutex);
        // Set under the mutex so the writer cannot miss the wake between its check and its wait.
        FShared->Stopping = true;
        FShared->Wake.notify_all();
    }
    // Waits for the final round, which tries once more to write everything pending.
    FThread->wait();
}

void THistoryJournal::Append(const THistoryRecord &ARecord) {
    std::unique_lock lock(FShared->Mutex);
    // The first item of an empty queue starts the flush interval and wakes a writer that may be
    // sleeping until its housekeeping time.
    if (FShared->Records.empty() && FShared->Actions.empty()) {
        FShared->FirstPendingMs = NowMs();
        FShared->Wake.notify_all(); // starts the interval
    }
    FShared->Records.push_back(ARecord);
    if (ARecord.ArrivedMs == 0) {
        // Dated on hand-over, so records written after a delay keep the time they came.
        FShared->Records.back().ArrivedMs = NowMs();
    }
    ++FShared->HandedOver;
    // Equality, not >=, wakes once when a batch fills rather than on every later append.
    if (FShared->Records.size() == size_t(BatchRows)) {
        FShared->Wake.notify_all();
    }
}

void THistoryJournal::Append(const QList<THistoryRecord> &ARecords) {
    if (ARecords.isEmpty()) {
        return;
    }
    const qint64 now = NowMs();
    std::unique_lock lock(FShared->Mutex);
    const bool wasEmpty = FShared->Records.empty() && FShared->Actions.empty();
    if (wasEmpty) {
        FShared->FirstPendingMs = now;
    }
    const size_t before = FShared->Records.size();
    FShared->Records.insert(FShared->Records.end(), ARecords.cbegin(), ARecords.cend());
    for (size_t n = before; n < FShared->Records.size(); ++n) {
        if (FShared->Records[n].ArrivedMs == 0) {
            FShared->Records[n].ArrivedMs = now;
        }
    }
    FShared->HandedOver += quint64(ARecords.size());
    // A list wakes the writer when the queue was empty or when it carries the queue across
    // BatchRows.
    if (wasEmpty || (before < size_t(BatchRows) && FShared->Records.size() >= size_t(BatchRows))) {
        FShared->Wake.notify_all();
    }
}

void THistoryJournal::Audit(const THistoryAction &AAction) {
    THistoryAction action = AAction;
    // Summarised before storage, so the audit never keeps a profile message's access key and at
    // most MaxSummaryChars of another known payload.
    action.Payload = PayloadSummary(AAction.Command, AAction.Payload);
    if (action.AtMs == 0) {
        action.AtMs = NowMs();
    }
    std::unique_lock lock(FShared->Mutex);
    if (FShared->Records.empty() && FShared->Actions.empty()) {
        FShared->FirstPendingMs = NowMs();
        FShared->Wake.notify_all();
    }
    // Unlike Append, an action never wakes the writer for a full batch; it goes with the round the
    // interval or records bring.
    FShared->Actions.push_back(std::move(action));
    ++FShared->HandedOver;
}

bool THistoryJournal::WaitForWritten(int ATimeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ATimeoutMs);
    std::unique_lock lock(FShared->Mutex);
    // Waits for everything handed over so far; gives up at the first failed round after this call
    // or at the deadline, whichever comes first.
    const quint64 target = FShared->HandedOver;
    const quint64 failedRounds = FShared->FailedRounds;
    FShared->FlushAsked = true;
    FShared->Wake.notify_all();
    while (FShared->Done < target && FShared->FailedRounds == failedRounds) {
        if (FShared->Settled.wait_until(lock, deadline) == std::cv_status::timeout) {
            return false;
        }
    }
    // True only if all was written with no failed round in between.
    return FShared->Done >= target && FShared->FailedRounds == failedRounds;
}

void THistoryJournal::WhenWritten(QObject *AContext, std::function<void()> ADone) {
    quint64 target = 0;
    {
        std::unique_lock lock(FShared->Mutex);
        target = FShared->HandedOver;
        // Awaited keeps the highest target, so one tell covers every waiter queued before it.
        FShared->Awaited = std::max(FShared->Awaited, target + 1);
        FShared->FlushAsked = true;
        FShared->Wake.notify_all();
    }
    // The waiter stays queued until RoundEnded reports a count of at least its target.
    FWaiters.push_back({target, AContext, std::move(ADone)});
}

void THistoryJournal::RoundEnded(quint64 AWritten) {
    std::vector<TWaiter> due;
    for (auto waiter = FWaiters.begin(); waiter != FWaiters.end();) {
        // Due waiters are moved out before any runs, so a callback may call WhenWritten again
        // without disturbing this loop.
        if (waiter->Target <= AWritten) {
            due.push_back(std::move(*waiter));
            waiter = FWaiters.erase(waiter);
        } else {
            ++waiter;
        }
    }
    for (const TWaiter &waiter : due) {
        // A waiter whose context tests false is dropped without its callback.
        if (waiter.Context) {
            waiter.Done();
        }
    }
}

QString THistoryJournal::PayloadSummary(const QString &ACommand, const QString &APayload) {
    const std::optional<TPayloadKind> kind = TRequestPayload::KindOf(ACommand);
    const std::optional<TRequestPayload> parsed =
        kind ? TRequestPayload::Parse(*kind, APayload) : std::nullopt;
    if (!parsed) {
        // A payload that cannot be read is kept only as its length, e.g. "(42 caracteres)".
        return QStringLiteral("(%1 caracteres)").arg(APayload.size());
    }
    if (parsed->Kind == TPayloadKind::pkProfileMessage) {
        // Keeps what comes before the message, taken as the payload's tail, and puts a note that
        // the access key was left out in its place.
        return APayload.left(APayload.size() - parsed->Message.size()) +
               QStringLiteral("(chave de acesso omitida)");
    }
    // Any other known payload is cut to its first 500 characters.
    return APayload.left(MaxSummaryChars);
}

int THistoryJournal::RetentionDays() {
    // Never below 1 day, however it is set.
    return std::max(1, TMonitorSettings::Integer("history/retentionDays",
                                                 "MONITOR_HISTORY_RETENTION_DAYS", 30));
}

qint64 THistoryJournal::MaxBytes() {
    // Megabytes to bytes, at least 1 MB: 1024 MB gives 1073741824 bytes.
    return qint64(std::max(1, TMonitorSettings::Integer("history/maxMegabytes",
                                                        "MONITOR_HISTORY_MAX_MB", 1024))) *
           1024 * 1024;
}
