#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

// The local store of the access key: one SQLite file under the profile folder with one table of
// one column, holding the key only in its enciphered form.
class TDMAccessConfig : public QObject {
    Q_OBJECT

public:
    // Creates the folder when needed and opens the database; throws EDatabaseError naming the
    // path when the database cannot be opened or is not a database.
    explicit TDMAccessConfig(QObject *AOwner = nullptr);
    ~TDMAccessConfig() override;

    // Stores the encryption of AAccessKey, or clears the stored key when it is empty. Throws
    // when the database refuses the write or the key has characters the cipher cannot carry.
    void SaveMONITOR_ACCESS_CONFIG(const QString &AAccessKey);

    // The stored key in plain text; empty when none is stored or the connection is not open.
    // Throws EConvertError when the stored value is not hexadecimal text.
    QString ReadStoredAccessKey();

    // Loads the SQLite driver on a pool thread, so that the store, created later on the
    // user-interface thread, finds it loaded. Call once the application object exists.
    static void PreloadDriver();

    // "USERPROFILE" when set, otherwise the home folder.
    static QString ProfileFolder();
    static QString DatabaseFileName();

    bool IsConnected() const { return connectionMonitor.isOpen(); }

private:
    void DataModuleCreate();
    void DataModuleDestroy();
    void connectionMonitorAfterConnect();
    [[noreturn]] void RaiseDatabaseError(const QString &AAction, const QSqlError &AError) const;

    QSqlDatabase connectionMonitor;
    QSqlQuery qryMONITOR_ACCESS_CONFIG;
    QString FConnectionName;
};

// The operator's reading of SQLite's primary result code behind AError, in Portuguese; the
// driver's own English text is for whoever has to dig deeper.
QString DatabaseErrorCause(const QSqlError &AError);

// The single store of the run, created at start-up after the authentication window.
extern TDMAccessConfig *DMAccessConfig;
