/*
 * Opens the history's SQLite file through Qt SQL in one of two modes. OpenForWriting makes the
 * folder and an owner-only file, switches the connection to WAL with full syncing and creates the
 * schema once, recording SchemaVersion in user_version. OpenForReading opens an existing file in
 * query-only mode and gives up unless that version is already there. Both go through Open, which
 * first closes any earlier connection; each failure keeps its error for Error() and leaves the
 * object closed, so either can simply be called again.
 */
#include "history/uHistoryDatabase.h"

#include "access/uDMAccessConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <atomic>

namespace {
constexpr int SchemaVersion = 1;
constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// unicode61 with remove_diacritics 2: "cracha" finds "crachá", "ACESSO" finds "acesso".
// columnsize=0: nothing here ranks results, so the per-row token counts are not kept.
const char *const Schema[] = {
    "CREATE TABLE IF NOT EXISTS MONITOR_EQUIPMENT (id INTEGER PRIMARY KEY, manager TEXT NOT NULL, "
    "name TEXT NOT NULL, UNIQUE (manager, name))",
    "CREATE TABLE IF NOT EXISTS MONITOR_LOG (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "arrived INTEGER NOT NULL, equipment INTEGER NOT NULL, text TEXT NOT NULL)",
    "CREATE VIRTUAL TABLE IF NOT EXISTS MONITOR_LOG_FTS USING fts5(text, equipment, "
    "content='MONITOR_LOG', content_rowid='id', columnsize=0, "
    "tokenize='unicode61 remove_diacritics 2')",
    "CREATE TABLE IF NOT EXISTS MONITOR_LOG_MINUTE (minute INTEGER PRIMARY KEY, "
    "first_id INTEGER NOT NULL, last_id INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS MONITOR_AUDIT (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "at INTEGER NOT NULL, equipment INTEGER NOT NULL, command TEXT NOT NULL, "
    "payload TEXT NOT NULL, outcome TEXT NOT NULL)",
    "CREATE VIRTUAL TABLE IF NOT EXISTS MONITOR_AUDIT_FTS USING fts5(command, payload, outcome, "
    "content='MONITOR_AUDIT', content_rowid='id', columnsize=0, "
    "tokenize='unicode61 remove_diacritics 2')",
};

// Synchronous FULL: every commit reaches the disk, and commits come at most a few times a second.
const char *const WriterPragmas[] = {
    "PRAGMA journal_mode = WAL",
    "PRAGMA synchronous = FULL",
    "PRAGMA journal_size_limit = 67108864",
    "PRAGMA cache_size = -32768",
    "PRAGMA temp_store = MEMORY",
};

// Qt keys connections by name across the whole process, so each object takes its own
// (monitorHistory-1, monitorHistory-2, ...); the counter is atomic because connections are made on
// several threads.
QString NextConnectionName() {
    static std::atomic<quint64> next{0};
    return QStringLiteral("monitorHistory-%1").arg(++next);
}
} // namespace

THistoryConnection::THistoryConnection(QString AFileName)
    : FFileName(std::move(AFileName))
    , FConnectionName(NextConnectionName()) {}

THistoryConnection::~THistoryConnection() {
    Close();
}

QString THistoryConnection::DefaultFileName() {
    return QFileInfo(TDMAccessConfig::DatabaseFileName())
        .dir()
        .filePath(QStringLiteral("quorvanehistorico.s3db"));
}

bool THistoryConnection::Damaged(const QSqlError &AError) {
    // Only the low byte of an extended result code is the primary code, e.g. 267 & 0xFF = 11; a
    // code that is not a number reads as 0 and counts as undamaged.
    const int primary = AError.nativeErrorCode().toInt() & 0xFF;
    return primary == 11 /* SQLITE_CORRUPT */ || primary == 26 /* SQLITE_NOTADB */;
}

bool THistoryConnection::Open() {
    Close();
    FError = QSqlError();
    FDatabase = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnectionName);
    FDatabase.setDatabaseName(FFileName);
    // A statement waits up to five seconds for a lock held by another connection before failing as
    // busy.
    FDatabase.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!FDatabase.open()) {
        FError = FDatabase.lastError();
        Close();
        return false;
    }
    return true;
}

bool THistoryConnection::OpenForWriting() {
    QDir().mkpath(QFileInfo(FFileName).absolutePath());
    QFile file(FFileName);
    if (!file.exists() && file.open(QIODevice::WriteOnly)) {
        // An empty file is a new database to SQLite; made here so that it, and the -wal and
        // -shm files SQLite gives the same permissions, are the owner's only from the start.
        file.close();
    }
    // Applied whether or not the file was just made, so an existing file is narrowed to its owner
    // too.
    file.setPermissions(OwnerOnly);
    if (!Open()) {
        return false;
    }
    for (const char *pragma : WriterPragmas) {
        if (!Execute(QLatin1String(pragma))) {
            Close();
            return false;
        }
    }
    if (!CreateSchema()) {
        Close();
        return false;
    }
    return true;
}

bool THistoryConnection::OpenForReading() {
    // Cleared here because the early return below skips Open, which would otherwise clear it.
    FError = QSqlError();
    if (!QFileInfo(FFileName).isFile()) {
        return false;
    }
    // query_only makes any write through this connection fail, so searches and exports cannot
    // change the file.
    if (!Open() || !Execute(QStringLiteral("PRAGMA query_only = 1"))) {
        Close();
        return false;
    }
    // A file the journal has only just made has no tables yet: nothing to read, no error.
    if (SchemaFound() != SchemaVersion) {
        // An unknown nonzero version also ends here without an error; only an unreadable version
        // leaves one.
        Close();
        return false;
    }
    return true;
}

int THistoryConnection::SchemaFound() {
    QSqlQuery version(FDatabase);
    if (!version.exec(QStringLiteral("PRAGMA user_version")) || !version.next()) {
        FError = version.lastError();
        return -1;
    }
    return version.value(0).toInt();
}

bool THistoryConnection::CreateSchema() {
    const int found = SchemaFound();
    if (found < 0) {
        return false;
    }
    if (found == SchemaVersion) {
        return true;
    }
    if (found != 0) {
        FError = QSqlError(QStringLiteral("unknown history schema %1").arg(found), QString(),
                           QSqlError::UnknownError);
        return false;
    }
    // All tables and the version go in one transaction: a failure part way leaves version 0 and no
    // tables, so the next open starts over.
    if (!FDatabase.transaction()) {
        FError = FDatabase.lastError();
        return false;
    }
    for (const char *statement : Schema) {
        if (!Execute(QLatin1String(statement))) {
            FDatabase.rollback();
            return false;
        }
    }
    if (!Execute(QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion)) ||
        !FDatabase.commit()) {
        if (!FError.isValid()) {
            FError = FDatabase.lastError();
        }
        FDatabase.rollback();
        return false;
    }
    return true;
}

bool THistoryConnection::Execute(const QString &AStatement) {
    QSqlQuery query(FDatabase);
    if (query.exec(AStatement)) {
        return true;
    }
    FError = query.lastError();
    return false;
}

void THistoryConnection::Close() {
    if (FDatabase.isValid()) {
        FDatabase.close();
    }
    // The handle is dropped before removeDatabase, since Qt warns that a connection is still in
    // use while any QSqlDatabase copy refers to it.
    FDatabase = QSqlDatabase();
    if (QSqlDatabase::contains(FConnectionName)) {
        QSqlDatabase::removeDatabase(FConnectionName);
    }
}
