// The journal's file across restarts, crashes, a full disk and damage, its retention, and the
// audit of the operator's actions.
#include "HistoryFixture.h"

#include "history/uHistoryDatabase.h"
#include "history/uHistoryJournal.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QThread>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {
using Fixture = THistoryFixture;

// Runs AStatement on a connection of the test's own and returns the first value of its result.
QVariant Scalar(const QString &AFileName, const QString &AStatement) {
    const QString name = QStringLiteral("test-scalar");
    QVariant value;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(AFileName);
        if (database.open()) {
            QSqlQuery query(database);
            if (query.exec(AStatement) && query.next()) {
                value = query.value(0);
            } else if (query.lastError().isValid()) {
                value = QString(QStringLiteral("error: ") + query.lastError().text());
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

// The index agrees with the table it indexes (FTS5 raises an error otherwise).
bool IndexIntact(const QString &AFileName) {
    // FTS5's integrity-check command fails when the index and its table disagree. Any value not
    // starting with "error" counts as intact, including an invalid one.
    return !Scalar(AFileName, QStringLiteral("INSERT INTO MONITOR_LOG_FTS (MONITOR_LOG_FTS) "
                                             "VALUES ('integrity-check')"))
                .toString()
                .startsWith(QLatin1String("error"));
}

// The texts are "AText 1" to "AText ACount", all on Catraca Norte.
QList<THistoryRecord> Numbered(const QString &AText, int ACount, const QDateTime &AArrived = {}) {
    QList<THistoryRecord> records;
    for (int n = 1; n <= ACount; ++n) {
        records << Fixture::Record(QStringLiteral("Catraca Norte"),
                                   QStringLiteral("%1 %2").arg(AText).arg(n), AArrived);
    }
    return records;
}

#ifdef Q_OS_LINUX
// A disk with no room left under a folder: a small tmpfs filled up when the test may mount one,
// otherwise a file size limit of one byte on this process (SQLite's writes then fail as on a
// full disk, with another error code).
class TFullDisk {
public:
    explicit TFullDisk(const QString &AFolder)
        : FFolder(AFolder)
        , FMount(AFolder, 1024) {}

    bool Fill() {
        if (FMount.IsMounted()) {
            return FillDisk(FFolder);
        }
        // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the
        // signal ignored, the write fails instead.
        std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &FLimit);
        rlimit full = FLimit;
        // Only the soft limit is lowered to one byte; the hard limit stays as it was.
        full.rlim_cur = 1;
        return ::setrlimit(RLIMIT_FSIZE, &full) == 0;
    }
    bool Free() {
        // On the tmpfs, room comes back by removing the filler file; otherwise the saved limit is
        // restored.
        return FMount.IsMounted() ? QFile::remove(FFolder + QStringLiteral("/filler"))
                                  : ::setrlimit(RLIMIT_FSIZE, &FLimit) == 0;
    }

private:
    QString FFolder;
    TScratchMount FMount;
    rlimit FLimit{};
};
#endif

// The child of crashKeepsWhatWasWritten: hands records over, never asks for them to be written,
// says so and waits to be killed.
int RunJournalChild(const QString &AFileName) {
    THistoryJournal journal(AFileName);
    // Nothing here waits for a flush, so the records reach the file only through the journal
    // itself.
    journal.Append(Numbered(QStringLiteral("antes da queda"), 3));
    // The parent waits for this line with waitForReadyRead. Without fflush it could stay in the
    // stdout buffer.
    std::printf("handed over\n");
    std::fflush(stdout);
    // Never returns; the process lives until the parent kills it.
    for (;;) {
        QThread::sleep(1);
    }
}
} // namespace

class TestHistoryJournal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void restartKeepsHistory();
    void crashKeepsWhatWasWritten();
    void damagedJournalIsSetAside_data();
    void damagedJournalIsSetAside();
    void fullDiskReportsOnceAndCatchesUp();
    void auditKeepsOutcomeButNeverTheKey();
    void missingPiecesAreKeptEmpty();
    void whenWrittenCallsBackOnItsThread();
    void retentionByAge();
    void retentionBySize();
};

void TestHistoryJournal::restartKeepsHistory() {
    Fixture fixture;
    const QDateTime arrived = QDateTime::currentDateTime().addSecs(-90);
    // Each Write stands for one start of the program, so the second call reopens a file that
    // already holds history.
    QVERIFY(
        Fixture::Write(fixture.FileName(), {Fixture::Record("Catraca Norte", "primeiro", arrived),
                                            Fixture::Record("Catraca Sul", "segundo", arrived)}));
    QVERIFY(Fixture::Write(fixture.FileName(), {Fixture::Record("Catraca Norte", "terceiro")}));

    const QList<THistoryRow> rows = Fixture::Search(fixture.FileName(), {});
    // The search lists newest first: "terceiro", then "segundo", then "primeiro".
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).Values.last(), QStringLiteral("terceiro"));
    // Values are manager, equipment and text; "Gerente" is the manager Fixture::Record gives.
    QCOMPARE(rows.at(1).Values, (QStringList{"Gerente", "Catraca Sul", "segundo"}));
    QCOMPARE(rows.at(1).AtS, arrived.toSecsSinceEpoch());
    QCOMPARE(rows.at(2).Values.last(), QStringLiteral("primeiro"));

    QCOMPARE(Scalar(fixture.FileName(), "PRAGMA journal_mode").toString(), QStringLiteral("wal"));
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    // Neither group nor others may read or write the history.
    QCOMPARE(QFile::permissions(fixture.FileName()) & others, QFile::Permissions());
}

void TestHistoryJournal::crashKeepsWhatWasWritten() {
    Fixture fixture;
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--journal-child"), fixture.FileName()});
    // Returns once the child has printed "handed over", that is, after Append.
    QVERIFY(child.waitForReadyRead(10000));
    // Nobody asked for a flush: the journal's own timer writes them.
    QTRY_COMPARE_WITH_TIMEOUT(Fixture::Texts(fixture.FileName(), {}).size(), 3, 10000);
    // The kill comes only after all three records are in the file, so the test shows that a crash
    // keeps them.
    child.kill();
    QVERIFY(child.waitForFinished(10000));

    // Opening the same file again after the kill must still work, and new records must go in ahead
    // of the old ones.
    QVERIFY(Fixture::Write(fixture.FileName(), {Fixture::Record("Catraca Sul", "depois")}));
    QCOMPARE(Fixture::Texts(fixture.FileName(), {}),
             (QStringList{"depois", "antes da queda 3", "antes da queda 2", "antes da queda 1"}));
}

void TestHistoryJournal::damagedJournalIsSetAside_data() {
    QTest::addColumn<qsizetype>("damageFrom");
    QTest::addColumn<qsizetype>("damageLength");
    // Overwrites the first 100 bytes, the size of SQLite's file header.
    QTest::newRow("not a database") << qsizetype(0) << qsizetype(100);
    // Overwrites from byte 100 to 4096 (100 + 3996), the rest of a first page of 4096 bytes, where
    // SQLite keeps the schema.
    QTest::newRow("damaged schema") << qsizetype(100) << qsizetype(3996);
}

void TestHistoryJournal::damagedJournalIsSetAside() {
    QFETCH(qsizetype, damageFrom);
    QFETCH(qsizetype, damageLength);
    Fixture fixture;
    QVERIFY(Fixture::Write(fixture.FileName(), Numbered(QStringLiteral("antes"), 10)));
    QByteArray damaged = FileBytes(fixture.FileName());
    damaged.replace(damageFrom, damageLength, QByteArray(damageLength, '\xA5'));
    {
        QFile file(fixture.FileName());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(damaged), damaged.size());
    }

    THistoryJournal journal(fixture.FileName());
    QSignalSpy errors(&journal, &THistoryJournal::ErrorOccurred);
    // Two appends, each waited for, show that the journal keeps working on a new file once the
    // damaged one is set aside.
    journal.Append(Fixture::Record("Catraca Sul", "depois 1"));
    QVERIFY(journal.WaitForWritten());
    journal.Append(Fixture::Record("Catraca Sul", "depois 2"));
    QVERIFY(journal.WaitForWritten());

    // Damage is reported once only, although two batches were written.
    QTRY_COMPARE(errors.size(), 1);
    const QString message = errors.at(0).at(0).toString();
    QVERIFY2(message.contains(QStringLiteral("danificado")), qPrintable(message));
    const QStringList aside =
        QDir(fixture.Folder()).entryList({QStringLiteral("historico.danificado-*.s3db")});
    QCOMPARE(aside.size(), 1);
    // The message must name the file the damaged journal was moved to, and that file must hold the
    // damaged bytes unchanged.
    QVERIFY2(message.contains(aside.first()), qPrintable(message));
    QCOMPARE(FileBytes(QDir(fixture.Folder()).filePath(aside.first())), damaged);
    QCOMPARE(Fixture::Texts(fixture.FileName(), {}), (QStringList{"depois 2", "depois 1"}));
}

void TestHistoryJournal::fullDiskReportsOnceAndCatchesUp() {
#ifdef Q_OS_LINUX
    Fixture fixture;
    TFullDisk disk(fixture.Folder());
    THistoryJournal journal(fixture.FileName());
    QSignalSpy errors(&journal, &THistoryJournal::ErrorOccurred);
    // A first batch is written before the disk fills, so the file and its pages already exist.
    journal.Append(Numbered(QStringLiteral("com espaço"), 100));
    QVERIFY(journal.WaitForWritten());

    QVERIFY(disk.Fill());
    for (int round = 1; round <= 3; ++round) {
        journal.Append(Numbered(QStringLiteral("sem espaço %1").arg(round), 100));
        // Each round must fail to reach the file within 10 s while the disk stays full.
        QVERIFY(!journal.WaitForWritten(10000));
    }
    // Three failed rounds still give a single error.
    QTRY_COMPARE(errors.size(), 1);
    QVERIFY(disk.Free());

    // What waited meanwhile is written once there is room again, in order, and nothing more is
    // reported.
    QVERIFY(journal.WaitForWritten());
    const QStringList texts = Fixture::Texts(fixture.FileName(), {});
    // 100 + 3 × 100 records: all that waited during the full disk is kept.
    QCOMPARE(texts.size(), 400);
    QCOMPARE(texts.first(), QStringLiteral("sem espaço 3 100"));
    // Newest first, so index 100 is the last record of round 2, right after the 100 of round 3.
    QCOMPARE(texts.at(100), QStringLiteral("sem espaço 2 100"));
    QCOMPARE(texts.last(), QStringLiteral("com espaço 1"));
    // Gives a late second error a chance to arrive before the count is checked.
    QTest::qWait(50);
    QCOMPARE(errors.size(), 1);
    QVERIFY(IndexIntact(fixture.FileName()));
#else
    QSKIP("needs a Linux tmpfs or file size limits");
#endif
}

void TestHistoryJournal::auditKeepsOutcomeButNeverTheKey() {
    Fixture fixture;
    const QString key = QStringLiteral("chave-secreta-9F3A");
    const qint64 at = QDateTime::currentMSecsSinceEpoch();
    QVERIFY(Fixture::Write(
        fixture.FileName(), {Fixture::Record("Catraca Sul", "Beep de acesso negado")},
        {{at, "Gerente", "", "GetAccessKeyPermissions", "PROFILEID_MESSAGE#perfil-1#" + key,
          "executado"},
         {at, "Gerente", "Catraca Sul", "SendBeepAccessDenied", "MESSAGE#12",
          "recusado: equipamento desconectado"},
         {at, "Gerente", "Catraca Norte", "ComandoEstranho", "segredo " + key, "executado"}}));

    THistoryQuery query;
    query.Kind = THistoryKind::hkActions;
    const QList<THistoryRow> rows = Fixture::Search(fixture.FileName(), query);
    QCOMPARE(rows.size(), 3);
    // Actions that share a time come back newest first, so the unknown command written last is row
    // 0. Its argument is kept only as its length: "segredo " (8) plus the 18-character key gives
    // 26.
    QCOMPARE(rows.at(0).Values, (QStringList{"Gerente", "Catraca Norte", "ComandoEstranho",
                                             "(26 caracteres)", "executado"}));
    QCOMPARE(rows.at(1).Values, (QStringList{"Gerente", "Catraca Sul", "SendBeepAccessDenied",
                                             "MESSAGE#12", "recusado: equipamento desconectado"}));
    QCOMPARE(rows.at(2).Values,
             (QStringList{"Gerente", "", "GetAccessKeyPermissions",
                          "PROFILEID_MESSAGE#perfil-1#(chave de acesso omitida)", "executado"}));
    // The row time is in seconds, with the milliseconds cut off.
    QCOMPARE(rows.at(1).AtS, at / 1000);

    // The audit's own filters: words of the outcome, and the equipment.
    query.Text = QStringLiteral("recusado");
    QCOMPARE(Fixture::Search(fixture.FileName(), query).size(), 1);
    query.Text.clear();
    query.EquipmentId = Fixture::EquipmentId(fixture.FileName(), "Catraca Sul");
    // For actions, Texts gives the outcome column.
    QCOMPARE(Fixture::Texts(fixture.FileName(), query),
             QStringList{"recusado: equipamento desconectado"});

    // Not in the file in any form.
    for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
        const QByteArray bytes = FileBytes(fixture.FileName() + suffix);
        QVERIFY(!bytes.contains(key.toUtf8()));
        // Also searches for the key as UTF-16 in the machine's byte order.
        QVERIFY(!bytes.contains(
            QByteArray(reinterpret_cast<const char *>(key.utf16()), key.size() * 2)));
    }
}

// A record without text or equipment, an action without anything: kept, with what came after.
void TestHistoryJournal::missingPiecesAreKeptEmpty() {
    Fixture fixture;
    QVERIFY(Fixture::Write(fixture.FileName(),
                           {THistoryRecord{0, QString(), QString(), QString()},
                            Fixture::Record("Catraca Sul", "depois")},
                           {THistoryAction{}}));
    // The empty record is older than "depois", so it is row 1. Its manager, equipment and text are
    // all empty strings.
    QCOMPARE(Fixture::Search(fixture.FileName(), {}).at(1).Values, (QStringList{"", "", ""}));
    QCOMPARE(Fixture::Texts(fixture.FileName(), {}), (QStringList{"depois", ""}));
    THistoryQuery actions;
    actions.Kind = THistoryKind::hkActions;
    // An empty argument is shown by its length, 0.
    QCOMPARE(Fixture::Search(fixture.FileName(), actions).value(0).Values,
             (QStringList{"", "", "", "(0 caracteres)", ""}));
}

// The history page asks to be told once what arrived so far is in the file, without waiting.
void TestHistoryJournal::whenWrittenCallsBackOnItsThread() {
    Fixture fixture;
    THistoryJournal journal(fixture.FileName());
    QObject context;
    int empty = 0;
    // With nothing pending, the callback runs once without any Append.
    journal.WhenWritten(&context, [&empty] { ++empty; });
    QTRY_COMPARE(empty, 1);

    journal.Append(Numbered(QStringLiteral("linha"), 100));
    QStringList seen;
    journal.WhenWritten(&context, [&] {
        // A failing QCOMPARE here returns only from the lambda, but the failure is still recorded.
        QCOMPARE(QThread::currentThread(), context.thread());
        seen = Fixture::Texts(fixture.FileName(), {});
    });
    // A callback whose context object is destroyed before the write ends must never run.
    auto gone = std::make_unique<QObject>();
    bool called = false;
    journal.WhenWritten(gone.get(), [&called] { called = true; });
    gone.reset();
    QTRY_COMPARE(seen.size(), 100);
    QTest::qWait(50);
    QVERIFY(!called);
    // The first callback runs once only; later writes do not call it again.
    QCOMPARE(empty, 1);
}

void TestHistoryJournal::retentionByAge() {
    Fixture fixture;
    // Records older than 30 days are removed at the next start.
    TEnvironment days("MONITOR_HISTORY_RETENTION_DAYS", "30");
    // 31 and 29 days sit on either side of the 30-day limit.
    const QDateTime old = QDateTime::currentDateTime().addDays(-31);
    const QDateTime recent = QDateTime::currentDateTime().addDays(-29);
    QVERIFY(Fixture::Write(
        fixture.FileName(),
        Numbered(QStringLiteral("antigo"), 5, old) + Numbered(QStringLiteral("recente"), 2, recent),
        {{old.toMSecsSinceEpoch(), "Gerente", "", "UpdateEquipments", "MESSAGE#", "antiga"},
         {recent.toMSecsSinceEpoch(), "Gerente", "", "UpdateEquipments", "MESSAGE#", "nova"}}));

    // At the next start.
    QVERIFY(Fixture::Write(fixture.FileName(), {Fixture::Record("Catraca Sul", "hoje")}));
    QCOMPARE(Fixture::Texts(fixture.FileName(), {}),
             (QStringList{"hoje", "recente 2", "recente 1"}));
    THistoryQuery actions;
    actions.Kind = THistoryKind::hkActions;
    QCOMPARE(Fixture::Texts(fixture.FileName(), actions), QStringList{"nova"});
    THistoryQuery word;
    word.Text = QStringLiteral("antigo");
    // The removed records must be gone from the word index as well, not only from the table.
    QCOMPARE(Fixture::Texts(fixture.FileName(), word), QStringList());
    QVERIFY(IndexIntact(fixture.FileName()));
}

void TestHistoryJournal::retentionBySize() {
    Fixture fixture;
    const int count = 30000;
    {
        // The generous limit holds only in this scope, so the first write keeps all 30000 records.
        TEnvironment megabytes("MONITOR_HISTORY_MAX_MB", "100");
        QVERIFY(Fixture::Write(
            fixture.FileName(),
            Numbered(QStringLiteral("Acesso liberado - crachá 123456 - registro"), count)));
    }
    const auto inUse = [&fixture] {
        // Pages in use are the page count minus the free pages. The byte count assumes a page size
        // of 4096.
        return Scalar(fixture.FileName(),
                      "SELECT (SELECT page_count FROM pragma_page_count()) - (SELECT "
                      "freelist_count FROM pragma_freelist_count())")
                   .toLongLong() *
               4096;
    };
    QVERIFY(inUse() > 1024 * 1024);

    // At the next start, with a limit of 1 MiB.
    TEnvironment megabytes("MONITOR_HISTORY_MAX_MB", "1");
    // With the environment now at 1, this start must trim the file to at most 1 MiB.
    QVERIFY(Fixture::Write(fixture.FileName(), {Fixture::Record("Catraca Sul", "hoje")}));
    QVERIFY2(inUse() <= 1024 * 1024, qPrintable(QString::number(inUse())));
    const QStringList texts = Fixture::Texts(fixture.FileName(), {});
    // Only the oldest records go: more than 1000 remain, but fewer than 30000.
    QVERIFY(texts.size() > 1000 && texts.size() < count);
    QCOMPARE(texts.at(0), QStringLiteral("hoje"));
    // The newest old record, number 30000, follows today's record, so trimming starts from the
    // oldest end.
    QCOMPARE(texts.at(1),
             QStringLiteral("Acesso liberado - crachá 123456 - registro %1").arg(count));
    QVERIFY(IndexIntact(fixture.FileName()));
}

int main(int argc, char *argv[]) {
    // The child of crashKeepsWhatWasWritten runs with a plain QCoreApplication and never returns.
    if (argc == 3 && qstrcmp(argv[1], "--journal-child") == 0) {
        QCoreApplication app(argc, argv);
        return RunJournalChild(QString::fromLocal8Bit(argv[2]));
    }
    TMonitorApplication app(argc, argv);
    TestHistoryJournal test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_historyjournal.moc"
