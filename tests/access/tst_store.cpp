/*
 * Tests TDMAccessConfig against a temporary profile. The database file sits under the profile's
 * Documents folder and is created with its table on first construction. Saves keep one encrypted
 * row, and reads take the first row. A NULL or empty value means no key. A stored value that is
 * not hex throws EConvertError, and a key above Latin-1 is refused. A locked database or an
 * unusable path throws EDatabaseError. StoredRows and Execute open connections of their own, by
 * name, to inspect or seed the table without going through the store.
 */
#include "access/VEXA.Encryption.Util.h"
#include "access/uDMAccessConfig.h"
#include "common/uErrors.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

const QString FixedKey = QStringLiteral("%Lqe8#Wz3!Kd$Rm-Pj7&Xn2Ya!4C");

// Reads the table behind the store's back, through a connection of its own.
QStringList StoredRows(const QString &AFileName) {
    QStringList rows;
    {
        // A named connection stays apart from the default connection and from the other named
        // ones.
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(AFileName);
        if (db.open()) {
            QSqlQuery query(QStringLiteral("select access_key from MONITOR_ACCESS_CONFIG"), db);
            while (query.next()) {
                // NULL shows as "<null>" so it can be told apart from an empty string.
                rows << (query.value(0).isNull() ? QStringLiteral("<null>")
                                                 : query.value(0).toString());
            }
        }
    }
    // The connection is removed only after the inner block has destroyed the database handle and
    // the query. Removing it while they exist would leave it in use.
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return rows;
}

void Execute(const QString &AFileName, const QStringList &AStatements) {
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
        db.setDatabaseName(AFileName);
        QVERIFY(db.open());
        for (const QString &statement : AStatements) {
            QSqlQuery query(db);
            QVERIFY2(query.exec(statement), qPrintable(statement));
        }
    }
    // As in StoredRows, removal waits until the block's handles are gone.
    QSqlDatabase::removeDatabase(QStringLiteral("writer"));
}

} // namespace

class TestStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstStartCreatesFolderFileAndTable() {
        TTemporaryProfile profile;
        const QString file = profile.Path() + "/Documents/Quorvane/quorvaneconfig.s3db";
        QVERIFY(!QFile::exists(file));
        TDMAccessConfig store;
        // Constructing the store creates the file at that path. It starts with an empty table, and
        // reading it gives a null string.
        QCOMPARE(TDMAccessConfig::DatabaseFileName(), file);
        QVERIFY(QFile::exists(file));
        QCOMPARE(store.ReadStoredAccessKey(), QString());
        QCOMPARE(StoredRows(file), QStringList());
    }

    void savesKeepOneEncryptedRow() {
        TTemporaryProfile profile;
        const QString file = TDMAccessConfig::DatabaseFileName();
        TDMAccessConfig store;
        store.SaveMONITOR_ACCESS_CONFIG(QStringLiteral("abc"));
        // "582E84" is the text the cipher test expects for "abc" under its fixed key, so the row
        // holds the encrypted key and not the plain one.
        QCOMPARE(StoredRows(file), QStringList{"582E84"});
        for (int n = 0; n < 5; ++n) {
            store.SaveMONITOR_ACCESS_CONFIG(QStringLiteral("key %1").arg(n));
        }
        store.SaveMONITOR_ACCESS_CONFIG(QStringLiteral(" ADMIN-KEY-0001 "));
        // Seven saves still leave one row: each save replaces the value instead of adding a row.
        QCOMPARE(StoredRows(file).size(), 1);
        // Leading and trailing spaces survive the round trip.
        QCOMPARE(store.ReadStoredAccessKey(), QStringLiteral(" ADMIN-KEY-0001 "));

        // An empty save keeps the row and empties it; the read then finds no key.
        store.SaveMONITOR_ACCESS_CONFIG(QString());
        QCOMPARE(StoredRows(file), QStringList{""});
        QCOMPARE(store.ReadStoredAccessKey(), QString());
    }

    void keySurvivesRestart() {
        TTemporaryProfile profile;
        {
            TDMAccessConfig store;
            store.SaveMONITOR_ACCESS_CONFIG(QStringLiteral("#key#with#hash"));
        }
        // Reopening runs the table statement again without harm to the row.
        TDMAccessConfig store;
        QCOMPARE(store.ReadStoredAccessKey(), QStringLiteral("#key#with#hash"));
        QCOMPARE(StoredRows(TDMAccessConfig::DatabaseFileName()).size(), 1);
    }

    void severalRowsUseTheFirst() {
        TTemporaryProfile profile;
        const QString file = TDMAccessConfig::DatabaseFileName();
        { TDMAccessConfig creator; }
        Execute(file, {"insert into MONITOR_ACCESS_CONFIG values ('582E84')",
                       "insert into MONITOR_ACCESS_CONFIG values (NULL)",
                       "insert into MONITOR_ACCESS_CONFIG values ('CD09367C53')"});
        TDMAccessConfig store;
        // The read uses the first row, which decrypts to "abc". The save rewrites only that row,
        // leaving the NULL and the third row as they were.
        QCOMPARE(store.ReadStoredAccessKey(), QStringLiteral("abc"));
        store.SaveMONITOR_ACCESS_CONFIG(QStringLiteral("ADMIN-KEY-0001"));
        QCOMPARE(StoredRows(file),
                 (QStringList{"7808AAB4BE81A46FB1E0570DE8B3", "<null>", "CD09367C53"}));
    }

    void nullRowMeansNoKey() {
        TTemporaryProfile profile;
        { TDMAccessConfig creator; }
        Execute(TDMAccessConfig::DatabaseFileName(),
                {"insert into MONITOR_ACCESS_CONFIG values (NULL)"});
        TDMAccessConfig store;
        // A NULL value reads as no key rather than as an error.
        QCOMPARE(store.ReadStoredAccessKey(), QString());
    }

    void badStoredValueRaisesConversionError() {
        TTemporaryProfile profile;
        { TDMAccessConfig creator; }
        Execute(TDMAccessConfig::DatabaseFileName(),
                {"insert into MONITOR_ACCESS_CONFIG values ('G1')"});
        TDMAccessConfig store;
        // The conversion error from decrypting "G1" comes out of ReadStoredAccessKey unchanged.
        QVERIFY_THROWS_EXCEPTION(EConvertError, store.ReadStoredAccessKey());
    }

    void keyAboveLatin1IsRefusedAndNothingWritten() {
        TTemporaryProfile profile;
        TDMAccessConfig store;
        store.SaveMONITOR_ACCESS_CONFIG(QStringLiteral("abc"));
        // The euro sign is above Latin-1, so the save throws. The key saved before is still read
        // back.
        QVERIFY_THROWS_EXCEPTION(Exception, store.SaveMONITOR_ACCESS_CONFIG(u"chave\u20ac"_qs));
        QCOMPARE(store.ReadStoredAccessKey(), QStringLiteral("abc"));
    }

    void refusedWriteIsReported() {
        TTemporaryProfile profile;
        TDMAccessConfig store;
        store.SaveMONITOR_ACCESS_CONFIG(QStringLiteral("abc"));
        // Another writer holds the database exclusively: the save must fail loudly.
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
        db.setDatabaseName(TDMAccessConfig::DatabaseFileName());
        QVERIFY(db.open());
        {
            QSqlQuery lock(db);
            QVERIFY(lock.exec(QStringLiteral("begin exclusive")));
            // While the other connection holds an exclusive transaction, the save must throw
            // EDatabaseError.
            QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                                     store.SaveMONITOR_ACCESS_CONFIG(QStringLiteral("other")));
            QVERIFY(lock.exec(QStringLiteral("rollback")));
        }
        db.close();
        // Dropping the last handle before removeDatabase leaves nothing using the "locker"
        // connection.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("locker"));
        // The refused save left the earlier key in place.
        QCOMPARE(store.ReadStoredAccessKey(), QStringLiteral("abc"));
    }

    void unusableFolderOrFileNamesThePath() {
        TTemporaryProfile profile;
        // "Documents" is a file, so the folder cannot be made.
        QFile blocker(profile.Path() + "/Documents");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        try {
            TDMAccessConfig store;
            QFAIL("store opened without its folder");
        } catch (const EDatabaseError &error) {
            // The error message must name the database path, written with native separators.
            QVERIFY2(error.Message().contains(
                         QDir::toNativeSeparators(TDMAccessConfig::DatabaseFileName())),
                     qPrintable(error.Message()));
        }
    }

    void fileThatIsNotADatabase() {
        TTemporaryProfile profile;
        // The folder is made first, so only the file itself is at fault.
        QDir().mkpath(profile.Path() + "/Documents/Quorvane");
        QFile file(TDMAccessConfig::DatabaseFileName());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' do not make a database file, so constructing the store must throw
        // EDatabaseError.
        file.write(QByteArray(4096, 'x'));
        file.close();
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, TDMAccessConfig());
    }
};

MONITOR_TEST_MAIN(TestStore)
#include "tst_store.moc"
