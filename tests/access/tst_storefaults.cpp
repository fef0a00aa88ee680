// The store when the disk lets it down: a folder it may not write, a damaged file, a full disk.
// Each must end in a Portuguese error naming the file, and the key stored before must survive.
#include "access/uDMAccessConfig.h"
#include "common/uErrors.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <functional>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

namespace {

const QString OldKey = QStringLiteral("chave-antiga-0001");
const QString NewKey = QStringLiteral("chave-nova-0002");

QString NativeDatabaseFileName() {
    return QDir::toNativeSeparators(TDMAccessConfig::DatabaseFileName());
}

// Runs AAction, which must fail with an EDatabaseError whose message names the database file
// and gives ACause in Portuguese.
void ExpectDatabaseError(const std::function<void()> &AAction, const QString &ACause) {
    try {
        AAction();
    } catch (const EDatabaseError &error) {
        QVERIFY2(error.Message().contains(NativeDatabaseFileName()), qPrintable(error.Message()));
        QVERIFY2(error.Message().contains(ACause), qPrintable(error.Message()));
        return;
    } catch (const std::exception &error) {
        QFAIL(qPrintable(QStringLiteral("unexpected error: ") + ExceptionMessage(error)));
    }
    QFAIL("the store reported success");
}

QString ReadBackWithFreshStore() {
    TDMAccessConfig store;
    return store.ReadStoredAccessKey();
}

#ifdef Q_OS_LINUX
// Takes write access away from the profile folder and gives it back. Root ignores permission
// bits, so as root the folder is a tmpfs remounted read-only instead.
class TProfileWriteLock {
public:
    explicit TProfileWriteLock(const QString &APath)
        : FPath(APath) {
        if (::geteuid() == 0) {
            FMount = std::make_unique<TScratchMount>(APath, 1024);
        }
    }
    QString Error() const { return FMount && !FMount->IsMounted() ? FMount->Error() : QString(); }

    bool SetLocked(bool ALocked) {
        if (FMount) {
            return FMount->SetReadOnly(ALocked);
        }
        const auto mode = ALocked ? QFile::ReadOwner | QFile::ExeOwner
                                  : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        bool ok = true;
        for (const QString &folder :
             {QStringLiteral("/Documents/Quorvane"), QStringLiteral("/Documents"), QString()}) {
            if (QFile::exists(FPath + folder)) {
                ok = QFile::setPermissions(FPath + folder, mode) && ok;
            }
        }
        return ok;
    }

private:
    QString FPath;
    std::unique_ptr<TScratchMount> FMount;
};
#endif

} // namespace

class TestStoreFaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unwritableFolderAtFirstStart() {
#ifdef Q_OS_LINUX
        TTemporaryProfile profile;
        TProfileWriteLock lock(profile.Path());
        if (!lock.Error().isEmpty()) {
            QSKIP(qPrintable(lock.Error()));
        }
        QVERIFY(lock.SetLocked(true));
        ExpectDatabaseError([] { TDMAccessConfig store; }, QStringLiteral("permite gravação"));
        QVERIFY(!QFile::exists(TDMAccessConfig::DatabaseFileName()));
        QVERIFY(lock.SetLocked(false));
#else
        QSKIP("needs Linux permissions and mounts");
#endif
    }

    void unwritableFolderRefusesSaveAndKeepsKey() {
#ifdef Q_OS_LINUX
        TTemporaryProfile profile;
        TProfileWriteLock lock(profile.Path());
        if (!lock.Error().isEmpty()) {
            QSKIP(qPrintable(lock.Error()));
        }
        {
            TDMAccessConfig store;
            store.SaveMONITOR_ACCESS_CONFIG(OldKey);
        }
        QVERIFY(lock.SetLocked(true));
        {
            // The key can still be read, so the operator gets in; only the change is refused.
            TDMAccessConfig store;
            QCOMPARE(store.ReadStoredAccessKey(), OldKey);
            ExpectDatabaseError([&store] { store.SaveMONITOR_ACCESS_CONFIG(NewKey); },
                                QStringLiteral("permite gravação"));
            ExpectDatabaseError([&store] { store.SaveMONITOR_ACCESS_CONFIG(QString()); },
                                QStringLiteral("permite gravação"));
            QCOMPARE(store.ReadStoredAccessKey(), OldKey);
        }
        QVERIFY(lock.SetLocked(false));
        QCOMPARE(ReadBackWithFreshStore(), OldKey);
#else
        QSKIP("needs Linux permissions and mounts");
#endif
    }

    void corruptDatabaseFile_data() {
        QTest::addColumn<qsizetype>("keep");
        QTest::addColumn<qsizetype>("damageFrom");
        QTest::addColumn<qsizetype>("damageLength");
        QTest::newRow("garbage header") << qsizetype(-1) << qsizetype(0) << qsizetype(100);
        QTest::newRow("truncated header") << qsizetype(50) << qsizetype(0) << qsizetype(0);
        QTest::newRow("truncated table") << qsizetype(4096) << qsizetype(0) << qsizetype(0);
        QTest::newRow("damaged table page") << qsizetype(-1) << qsizetype(4096) << qsizetype(4096);
    }

    void corruptDatabaseFile() {
        QFETCH(qsizetype, keep);
        QFETCH(qsizetype, damageFrom);
        QFETCH(qsizetype, damageLength);
        TTemporaryProfile profile;
        const QString fileName = TDMAccessConfig::DatabaseFileName();
        {
            TDMAccessConfig store;
            store.SaveMONITOR_ACCESS_CONFIG(OldKey);
        }
        QByteArray damaged = FileBytes(fileName);
        QVERIFY(damaged.size() >= 8192);
        if (keep >= 0) {
            damaged.truncate(keep);
        }
        damaged.replace(damageFrom, damageLength, QByteArray(damageLength, '\xA5'));
        {
            QFile file(fileName);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(damaged), damaged.size());
        }

        // Whether the open or the first read finds the damage, the operator learns which file
        // is broken, and neither a read nor a save rewrites it: it stays there to be rescued.
        // A store that failed to open leaves no connection behind.
        const QStringList connections = QSqlDatabase::connectionNames();
        const QString cause = QStringLiteral("danificado");
        ExpectDatabaseError(
            [&cause] {
                TDMAccessConfig store;
                ExpectDatabaseError([&store] { store.ReadStoredAccessKey(); }, cause);
                store.SaveMONITOR_ACCESS_CONFIG(NewKey);
            },
            cause);
        QCOMPARE(FileBytes(fileName), damaged);
        QCOMPARE(QSqlDatabase::connectionNames(), connections);
    }

    void fullDiskAtFirstStart() {
#ifdef Q_OS_LINUX
        TTemporaryProfile profile;
        TScratchMount disk(profile.Path(), 256);
        if (!disk.IsMounted()) {
            QSKIP(qPrintable(disk.Error()));
        }
        QVERIFY(QDir().mkpath(profile.Path() + "/Documents/Quorvane"));
        QVERIFY(FillDisk(profile.Path()));
        ExpectDatabaseError([] { TDMAccessConfig store; }, QStringLiteral("disco está cheio"));
#else
        QSKIP("needs a Linux tmpfs");
#endif
    }

    void fullDiskRefusesSaveAndKeepsKey() {
#ifdef Q_OS_LINUX
        TTemporaryProfile profile;
        TScratchMount disk(profile.Path(), 256);
        if (!disk.IsMounted()) {
            QSKIP(qPrintable(disk.Error()));
        }
        TDMAccessConfig store;
        store.SaveMONITOR_ACCESS_CONFIG(OldKey);
        QVERIFY(FillDisk(profile.Path()));

        ExpectDatabaseError([&store] { store.SaveMONITOR_ACCESS_CONFIG(NewKey); },
                            QStringLiteral("disco está cheio"));
        QCOMPARE(store.ReadStoredAccessKey(), OldKey);
        QCOMPARE(ReadBackWithFreshStore(), OldKey);

        // Once space is freed the same store saves again, without a restart.
        QVERIFY(QFile::remove(profile.Path() + "/filler"));
        store.SaveMONITOR_ACCESS_CONFIG(NewKey);
        QCOMPARE(ReadBackWithFreshStore(), NewKey);
#else
        QSKIP("needs a Linux tmpfs");
#endif
    }
};

MONITOR_TEST_MAIN(TestStoreFaults)
#include "tst_storefaults.moc"
