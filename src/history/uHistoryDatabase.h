#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

// One connection to the history's SQLite file, used on the thread that made it (Qt SQL's rule)
// and removed with the object.
//
// The file keeps the log records (MONITOR_LOG, with the equipment as a number into
// MONITOR_EQUIPMENT), an external-content FTS5 index of their text and equipment
// (MONITOR_LOG_FTS), the first and last record of every minute (MONITOR_LOG_MINUTE, which turns a
// time range into a range of record numbers), and the operator's actions (MONITOR_AUDIT, with its
// own index MONITOR_AUDIT_FTS).
class THistoryConnection {
public:
    explicit THistoryConnection(QString AFileName);
    ~THistoryConnection();
    THistoryConnection(const THistoryConnection &) = delete;
    THistoryConnection &operator=(const THistoryConnection &) = delete;

    // For the journal's thread: creates the file readable by its owner only, WAL, and the schema.
    bool OpenForWriting();
    // For searches and exports: false, with no error, while the file or its tables do not exist
    // yet.
    bool OpenForReading();
    void Close();

    bool IsOpen() const { return FDatabase.isOpen(); }
    QSqlDatabase &Database() { return FDatabase; }
    const QSqlError &Error() const { return FError; }
    const QString &FileName() const { return FFileName; }

    // Runs AStatement (no parameters); on failure keeps the error in Error().
    bool Execute(const QString &AStatement);

    // Beside the access-key store, in a file of its own.
    static QString DefaultFileName();
    // The file or its index is damaged, or it is not a database at all.
    static bool Damaged(const QSqlError &AError);

private:
    bool Open();
    bool CreateSchema();
    // PRAGMA user_version, -1 when it cannot be read.
    int SchemaFound();

    QString FFileName;
    QString FConnectionName;
    QSqlDatabase FDatabase;
    QSqlError FError;
};
