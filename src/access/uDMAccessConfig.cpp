/*
 * Keeps the access key in a local SQLite file. The constructor opens a named connection and makes
 * sure the single table exists. The save path enciphers the key with TVexaRC4 and then updates the
 * first row or inserts one, while the read path takes the first row back and deciphers it. Every
 * database failure goes through RaiseDatabaseError, which throws EDatabaseError with the
 * operator-facing cause from DatabaseErrorCause. The connection, its query and the connection name
 * are shared by all methods and are released together in DataModuleDestroy.
 */
#include "access/uDMAccessConfig.h"

#include "access/VEXA.Encryption.Util.h"
#include "common/uErrors.h"
#include "common/uMonitorSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlError>
#include <QThreadPool>
#include <QVariant>
#include <algorithm>

// Stays null until the store has been created successfully.
TDMAccessConfig *DMAccessConfig = nullptr;

namespace {

// Column 0 is the rowid, used to update the same row; column 1 is the enciphered key.
const auto SelectStatement = QStringLiteral("select rowid, access_key from MONITOR_ACCESS_CONFIG");

// An empty text passes, and any code unit above U+00FF fails.
bool FitsCipher(const QString &AText) {
    return std::all_of(AText.cbegin(), AText.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
}

} // namespace

QString DatabaseErrorCause(const QSqlError &AError) {
    // Extended result codes carry the primary code in their low byte: SQLITE_IOERR_READ, which is
    // 266, gives 266 & 0xFF = 10 and maps to the disk message.
    switch (AError.nativeErrorCode().toInt() & 0xFF) {
    case 3: // SQLITE_PERM
    case 8: // SQLITE_READONLY
        return QCoreApplication::translate("TDMAccessConfig",
                                           "o arquivo ou a pasta não permite gravação");
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return QCoreApplication::translate("TDMAccessConfig",
                                           "o banco está em uso por outro programa");
    case 10: // SQLITE_IOERR
        return QCoreApplication::translate("TDMAccessConfig",
                                           "erro de leitura ou gravação no disco");
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return QCoreApplication::translate("TDMAccessConfig",
                                           "o arquivo está danificado ou não é um banco de dados");
    case 13: // SQLITE_FULL
        return QCoreApplication::translate("TDMAccessConfig", "o disco está cheio");
    case 14: // SQLITE_CANTOPEN
        return QCoreApplication::translate(
            "TDMAccessConfig",
            "o arquivo não pôde ser aberto nem criado; verifique se a pasta existe e permite "
            "gravação");
    default:
        return QCoreApplication::translate("TDMAccessConfig", "erro do banco de dados");
    }
}

TDMAccessConfig::TDMAccessConfig(QObject *AOwner)
    : QObject(AOwner)
    , FConnectionName(
          QStringLiteral("connectionMonitor-%1").arg(reinterpret_cast<quintptr>(this), 0, 16)) {
    try {
        DataModuleCreate();
    } catch (...) {
        // No destructor runs after a throwing constructor: release the named connection here.
        DataModuleDestroy();
        throw;
    }
}

TDMAccessConfig::~TDMAccessConfig() {
    DataModuleDestroy();
}

void TDMAccessConfig::PreloadDriver() {
    QThreadPool::globalInstance()->start([] {
        // The driver's plugin stays loaded once a connection has used it.
        const QString name = QStringLiteral("preload");
        // The handle that addDatabase returns is dropped at once, so no copy of it remains when
        // the name is removed.
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        QSqlDatabase::removeDatabase(name);
    });
}

QString TDMAccessConfig::ProfileFolder() {
    const QString profile = qEnvironmentVariable("USERPROFILE");
    // cleanPath turns the variable's separators into forward slashes before the path is joined
    // with the relative part.
    return profile.isEmpty() ? QDir::homePath() : QDir::cleanPath(profile);
}

QString TDMAccessConfig::DatabaseFileName() {
    return QDir(ProfileFolder()).filePath(QStringLiteral("Documents/Quorvane/quorvaneconfig.s3db"));
}

void TDMAccessConfig::DataModuleCreate() {
    if (connectionMonitor.isOpen()) {
        connectionMonitor.close();
    }
    // Not checked here: a folder that cannot be made shows up as a failed open below.
    QDir().mkpath(QDir(ProfileFolder()).filePath(QStringLiteral("Documents/Quorvane")));

    // If open fails, the throw reaches the constructor, whose catch removes this connection name
    // again.
    connectionMonitor = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnectionName);
    connectionMonitor.setDatabaseName(DatabaseFileName());
    if (!connectionMonitor.open()) {
        RaiseDatabaseError(tr("abrir o"), connectionMonitor.lastError());
    }
    connectionMonitorAfterConnect();
    // Made last so that the shared query is bound to the opened connection.
    qryMONITOR_ACCESS_CONFIG = QSqlQuery(connectionMonitor);
}

void TDMAccessConfig::connectionMonitorAfterConnect() {
    QSqlQuery create(connectionMonitor);
    if (!create.exec(
            QStringLiteral("CREATE TABLE IF NOT EXISTS MONITOR_ACCESS_CONFIG (access_key TEXT)"))) {
        // The error is taken before close, so the message reports the statement that failed.
        const QSqlError error = create.lastError();
        connectionMonitor.close();
        RaiseDatabaseError(tr("abrir o"), error);
    }
}

void TDMAccessConfig::DataModuleDestroy() {
    // The query and the handle are cleared before removeDatabase, which expects no object still to
    // be using the connection.
    qryMONITOR_ACCESS_CONFIG = QSqlQuery();
    if (connectionMonitor.isValid()) {
        connectionMonitor.close();
    }
    connectionMonitor = QSqlDatabase();
    QSqlDatabase::removeDatabase(FConnectionName);
}

void TDMAccessConfig::RaiseDatabaseError(const QString &AAction, const QSqlError &AError) const {
    throw EDatabaseError(tr("Não foi possível %1 banco de configuração \"%2\": %3. (%4)")
                             .arg(AAction, QDir::toNativeSeparators(DatabaseFileName()),
                                  DatabaseErrorCause(AError), AError.text().trimmed()));
}

void TDMAccessConfig::SaveMONITOR_ACCESS_CONFIG(const QString &AAccessKey) {
    if (!FitsCipher(AAccessKey)) {
        // Above U+00FF the cipher writes more than two digits per character and the key would
        // not come back as typed: refuse it rather than store something unreadable.
        throw Exception(
            tr("A chave de acesso contém caracteres não suportados. Use apenas letras, números e "
               "símbolos do alfabeto latino."));
    }
    const QString value =
        AAccessKey.isEmpty()
            ? QString()
            : TVexaRC4::Encrypt(TMonitorSettings::AccessKeyCipherKey(), AAccessKey);

    QSqlQuery &query = qryMONITOR_ACCESS_CONFIG;
    if (!query.exec(SelectStatement)) {
        RaiseDatabaseError(tr("ler o"), query.lastError());
    }
    // Only the first row is looked at: if it exists it is overwritten by rowid, and if not a row
    // is inserted, so repeated saves reuse the same row.
    const bool hasRow = query.next();
    const QVariant rowId = hasRow ? query.value(0) : QVariant();
    // The select is finished before the write, so no read statement stays active on the connection
    // while the write runs.
    query.finish();

    QSqlQuery write(connectionMonitor);
    if (hasRow) {
        write.prepare(
            QStringLiteral("update MONITOR_ACCESS_CONFIG set access_key = ? where rowid = ?"));
        // A cleared key is written as an empty string, not NULL, and ReadStoredAccessKey treats
        // that as no key.
        write.addBindValue(value.isNull() ? QStringLiteral("") : value);
        write.addBindValue(rowId);
    } else {
        write.prepare(QStringLiteral("insert into MONITOR_ACCESS_CONFIG (access_key) values (?)"));
        write.addBindValue(value.isNull() ? QStringLiteral("") : value);
    }
    if (!write.exec()) {
        RaiseDatabaseError(tr("gravar a chave de acesso no"), write.lastError());
    }
}

QString TDMAccessConfig::ReadStoredAccessKey() {
    if (!connectionMonitor.isOpen()) {
        return {};
    }
    QSqlQuery &query = qryMONITOR_ACCESS_CONFIG;
    // Clears any result left from an earlier call before the select runs again.
    query.finish();
    if (!query.exec(SelectStatement)) {
        RaiseDatabaseError(tr("ler o"), query.lastError());
    }
    const QString stored = query.next() ? query.value(1).toString() : QString();
    query.finish();
    if (stored.isEmpty()) {
        return {};
    }
    return TVexaRC4::Decrypt(TMonitorSettings::AccessKeyCipherKey(), stored);
}
