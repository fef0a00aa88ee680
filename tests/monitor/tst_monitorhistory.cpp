// The window's history: every record into the journal whatever the filter shows, the history
// page in the window, the audit of commands, the log view's options in the options popup, a
// journal that cannot be written, and the program killed while records flow.
#include "HistoryFixture.h"
#include "MonitorFixture.h"
#include "uSimTestPeer.h"

#include "history/uHistoryDatabase.h"
#include "monitor/uHistoryPage.h"
#include "widgets/uCalloutPopup.h"
#include "widgets/uTextButton.h"

#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTreeView>

#include <csignal>

// Each slot except the killed-program one builds its own TMonitorFixture and drives the window
// through it against a simulator or a manager process; each _data slot feeds rows to the slot of
// the same name.
class TestMonitorHistory : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyRecordReachesTheJournal();
    void historySurvivesARestart();
    void auditOfCommands_data();
    void auditOfCommands();
    void pauseFromThePopup();
    void plainLinesFromThePopup();
    void exportOfTheLiveView_data();
    void exportOfTheLiveView();
    void journalFaultsShowABanner_data();
    void journalFaultsShowABanner();
    void killedProgramLosesAtMostTheLastSecond();
};

namespace {
// The live view's time column: hh:mm:ss and two spaces, ten characters in all. For "08:15:42
// Catraca Sul  sul 1", cutting the first ten characters leaves "Catraca Sul  sul 1".
const QRegularExpression TodayTime(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d  "));

// Opens the options popup and clicks its item AName, as the operator would.
void ClickOption(TMonitorFixture &AFixture, const char *AName) {
    // QVERIFY and QTRY_VERIFY return only from this helper on failure, so the calling test goes
    // on; the failure is still recorded against it.
    AFixture.Click("LayoutMaisOpcoes");
    QTRY_VERIFY(AFixture.Find<TCalloutPopup>("PopupMaisOpcoes")->IsOpen());
    AFixture.Click(AName);
    // Clicking an item must also close the popup; a popup left open fails here.
    QVERIFY(!AFixture.Find<TCalloutPopup>("PopupMaisOpcoes")->IsOpen());
}

// The caption flips with the state it controls, so the tests read it to see which action the item
// offers next.
QString Caption(TMonitorFixture &AFixture, const char *AName) {
    return AFixture.Find<TTextButton>(AName)->text();
}

// Every row of the journal's records (or actions), newest first, once all handed over is written.
QList<QStringList> Journal(TMonitorFixture &AFixture,
                           THistoryKind AKind = THistoryKind::hkRecords) {
    // Blocks until everything handed to the journal is on disk, so the search below sees every
    // record. On failure it returns one row that says so, and the QCOMPARE that called it prints
    // that row instead of a bare mismatch.
    if (!AFixture.Window->HistoryJournal()->WaitForWritten()) {
        return {{QStringLiteral("the journal was not written")}};
    }
    // Only the kind is set; every other field keeps its default.
    THistoryQuery query;
    query.Kind = AKind;
    QList<QStringList> rows;
    // Reads the journal file at its default path directly, not through the window.
    for (const THistoryRow &row :
         THistoryFixture::Search(THistoryConnection::DefaultFileName(), query)) {
        rows << row.Values;
    }
    return rows;
}

// Opens "Histórico" from the popup and picks the kind of rows it lists.
void OpenHistory(TMonitorFixture &AFixture, int AKind) {
    ClickOption(AFixture, "txtHistorico");
    QTRY_COMPARE(AFixture.ActiveMainTab(), AFixture.Find<QWidget>("TabItemHistorico"));
    // Index 0 lists records and 1 lists actions, as the tests below use them.
    AFixture.Find<QComboBox>("cbxTipo")->setCurrentIndex(AKind);
}

// The last column of every row "Histórico" lists: a record's text, an action's result.
QStringList Listed(TMonitorFixture &AFixture) {
    const QAbstractItemModel *model = AFixture.Find<QTreeView>("lstResultados")->model();
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row) {
        // Always the last column, however many the model has, so the same helper serves both
        // kinds.
        texts << model->index(row, model->columnCount() - 1).data().toString();
    }
    return texts;
}
} // namespace

// With the filter on "Catraca Sul", four records on three equipment arrive: the view shows only
// the two from Sul, while the journal keeps all four.
void TestMonitorHistory::everyRecordReachesTheJournal() {
    TMonitorFixture fixture;
    TManagerSimulator *simulator = fixture.StartSimulator();
    fixture.Connect(LogKey);
    fixture.Click("RectSelecionarEquipamento");
    QTRY_COMPARE(fixture.Find<TListView>("ListViewEquipments")->Count(), 4);
    auto *list = fixture.Find<TListView>("ListViewEquipments");
    TMonitorFixture::ClickRow(list, fixture.RowOf(list, "txtNome", QStringLiteral("Catraca Sul")));
    QTRY_COMPARE(fixture.ActiveMainTab(), fixture.MainPage());

    // Taken in seconds before anything is published, as the lower bound for the newest record's
    // stamp.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    simulator->PublishLog(QStringLiteral("Catraca Norte"), QStringLiteral("norte 1"));
    simulator->PublishLog(QStringLiteral("Catraca Sul"), QStringLiteral("sul 1"));
    simulator->PublishLog(QStringLiteral("Torniquete Leste"), QStringLiteral("leste 1"));
    simulator->PublishLog(QStringLiteral("Catraca Sul"), QStringLiteral("fim"));
    auto *memo = fixture.Find<TLogMemo>("Memo1");
    // Lines() holds the texts alone; the model's display data also carries time and equipment.
    QTRY_COMPARE(memo->Lines(), (QStringList{"sul 1", "fim"}));
    // Time and equipment in columns before the text as it came.
    const QString shown = memo->model()->index(0, 0).data().toString();
    QVERIFY2(TodayTime.match(shown).hasMatch(), qPrintable(shown));
    QCOMPARE(shown.mid(10), QStringLiteral("Catraca Sul  sul 1"));

    const QString manager = QStringLiteral("Zelvora Simulador");
    // Newest first, so the order is the reverse of publishing.
    QCOMPARE(Journal(fixture), (QList<QStringList>{{manager, "Catraca Sul", "fim"},
                                                   {manager, "Torniquete Leste", "leste 1"},
                                                   {manager, "Catraca Sul", "sul 1"},
                                                   {manager, "Catraca Norte", "norte 1"}}));
    THistoryQuery query;
    const QList<THistoryRow> rows =
        THistoryFixture::Search(THistoryConnection::DefaultFileName(), query);
    // A default query; its newest row's AtS must lie between the moment before publishing and now,
    // so the stamp is in seconds since the epoch.
    QVERIFY(rows.first().AtS >= before && rows.first().AtS <= QDateTime::currentSecsSinceEpoch());
}

void TestMonitorHistory::historySurvivesARestart() {
    TMonitorFixture fixture;
    TManagerSimulator *simulator = fixture.StartSimulator();
    fixture.Connect(LogKey);
    simulator->PublishLog(QStringLiteral("Catraca Norte"), QStringLiteral("antes de fechar"));
    QTRY_COMPARE(fixture.Find<TLogMemo>("Memo1")->LineCount(), 1);
    // The program's end: the window goes with what it handed over still unwritten.
    delete fixture.Window;
    fixture.Window = nullptr;
    frmMonitorCatraca = nullptr;

    fixture.Open(LogKey);
    // Back from the picker, unless the window went straight to the manager it remembers.
    if (fixture.ActiveMainTab() != fixture.MainPage()) {
        fixture.Click("Image1");
    }
    QTRY_COMPARE(fixture.ActiveMainTab(), fixture.MainPage());
    OpenHistory(fixture, 0);
    // The one record listed after reopening shows it was written even though the window went
    // before WaitForWritten was called.
    QTRY_COMPARE(Listed(fixture), QStringList{"antes de fechar"});
    fixture.Click("imgVoltarHistorico");
    QTRY_COMPARE(fixture.ActiveMainTab(), fixture.MainPage());
}

void TestMonitorHistory::auditOfCommands_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("button");    // on "Gerenciar"; empty: its handler runs without it
    QTest::addColumn<QString>("equipment"); // picked after the button, when it asks for one
    QTest::addColumn<QStringList>("row");   // manager, equipment, command, content, result
    const QString manager = QStringLiteral("Zelvora Simulador");
    // An ADMIN key clicking the button: the content is "MESSAGE#" with nothing after it, and the
    // result is "executado".
    QTest::newRow("executed") << AdminKey << "rectAtualizarEquipamentos"
                              << ""
                              << QStringList{manager, "", "UpdateEquipments", "MESSAGE#",
                                             "executado"};
    // A LOG key: the handler runs directly, the manager refuses, and the action is still
    // journalled with the refusal's reason as its result.
    QTest::newRow("refused: a LOG key") << LogKey << ""
                                        << ""
                                        << QStringList{manager, "", "UpdateEquipments", "MESSAGE#",
                                                       "recusado: sem permissão de administrador"};
    // The button asks for an equipment, and the journalled row names the one picked afterwards.
    QTest::newRow("on one equipment")
        << AdminKey << "rectBeepNegado"
        << "Torniquete Leste"
        << QStringList{manager, "Torniquete Leste", "SendBeepAccessDenied", "MESSAGE#13",
                       "executado"};
    QTest::newRow("settings") << AdminKey << "txtEnviarConfiguracoes"
                              << ""
                              << QStringList{manager, "", "SetConfigEquipmentManager",
                                             "MESSAGE#1;1;60000;0;120000", "executado"};
}

void TestMonitorHistory::auditOfCommands() {
    QFETCH(QString, key);
    QFETCH(QString, button);
    QFETCH(QString, equipment);
    QFETCH(QStringList, row);
    TMonitorFixture fixture;
    fixture.StartSimulator();
    fixture.Connect(key);
    if (button.isEmpty()) {
        // Its tab is closed to a LOG key: what the button would run, as it would run it.
        fixture.Window->rectAtualizarEquipamentosClick();
    } else {
        fixture.OpenTab(1);
        // The click goes only once "Gerenciar" is the active monitor tab, so the named button is
        // on screen.
        QTRY_COMPARE(fixture.ActiveMonitorTab(), fixture.Find<QWidget>("TabItemGerenciarCatracas"));
        fixture.Click(qPrintable(button));
    }
    if (!equipment.isEmpty()) {
        auto *list = fixture.Find<TListView>("ListViewEquipments");
        // The list fills after the button is clicked; RowOf is negative until the row is there, so
        // the test waits before taking its index.
        QTRY_VERIFY(fixture.RowOf(list, "txtNome", equipment) >= 0);
        TMonitorFixture::ClickRow(list, fixture.RowOf(list, "txtNome", equipment));
    }
    // The shield going away marks the command as finished, before the journal is read.
    QTRY_VERIFY(!fixture.Find<QWidget>("BusyShield")->isVisible());
    // Exactly one action row: the command is journalled once, whatever its outcome.
    QTRY_COMPARE(Journal(fixture, THistoryKind::hkActions), QList<QStringList>{row});
    // Under its own kind in "Histórico", from the log page's options.
    QTRY_COMPARE(fixture.ActiveMainTab(), fixture.MainPage());
    fixture.OpenTab(0);
    // The popup is opened only after the pages stop sliding.
    QTRY_VERIFY(!fixture.MonitorPagesSliding());
    OpenHistory(fixture, 1);
    // Only the result column is compared, since Listed returns each row's last column.
    QTRY_COMPARE(Listed(fixture), QStringList{row.last()});
}

void TestMonitorHistory::pauseFromThePopup() {
    TMonitorFixture fixture;
    TManagerSimulator *simulator = fixture.StartSimulator();
    fixture.Connect(LogKey);
    auto *memo = fixture.Find<TLogMemo>("Memo1");
    const auto publish = [simulator](int AFirst, int ALast) {
        for (int line = AFirst; line <= ALast; ++line) {
            simulator->PublishLog(QStringLiteral("Catraca Norte"),
                                  QStringLiteral("linha %1").arg(line));
        }
    };
    publish(1, 3);
    QTRY_COMPARE(memo->LineCount(), 3);
    QCOMPARE(Caption(fixture, "txtPausarLogs"), QStringLiteral("Pausar"));

    ClickOption(fixture, "txtPausarLogs");
    QVERIFY(memo->Paused());
    QCOMPARE(Caption(fixture, "txtPausarLogs"), QStringLiteral("Retomar"));
    // While paused, the five new records are counted but not added: the model stays at 3 rows. The
    // 50 ms wait gives a stray row time to appear before that is checked, and the journal still
    // holds all 8.
    publish(4, 8);
    QTRY_COMPARE(memo->NewLines(), 5);
    QTest::qWait(50);
    QCOMPARE(memo->model()->rowCount(), 3);
    QCOMPARE(fixture.Find<QLabel>("lblNovasLinhas")->text(), QStringLiteral("5 novas linhas"));
    QCOMPARE(Journal(fixture).size(), 8);

    ClickOption(fixture, "txtPausarLogs");
    QVERIFY(!memo->Paused());
    QCOMPARE(Caption(fixture, "txtPausarLogs"), QStringLiteral("Pausar"));
    QStringList all;
    for (int line = 1; line <= 8; ++line) {
        all << QStringLiteral("linha %1").arg(line);
    }
    // Resuming adds the held lines in order, scrolls so the eighth row (index 7) is in the
    // viewport, and hides the new-lines panel.
    QCOMPARE(memo->Lines(), all);
    QCOMPARE(memo->model()->rowCount(), 8);
    QVERIFY(memo->viewport()->rect().intersects(memo->visualRect(memo->model()->index(7, 0))));
    QVERIFY(!fixture.Find<QWidget>("PainelNovasLinhas")->isVisible());
}

void TestMonitorHistory::plainLinesFromThePopup() {
    TMonitorFixture fixture;
    TManagerSimulator *simulator = fixture.StartSimulator();
    fixture.Connect(LogKey);
    simulator->PublishLog(QStringLiteral("Catraca Norte"), QStringLiteral("Acesso liberado"));
    auto *memo = fixture.Find<TLogMemo>("Memo1");
    QTRY_COMPARE(memo->LineCount(), 1);
    // The same index is read again after each toggle: the row's text changes in place, with no
    // rows added.
    const QModelIndex line = memo->model()->index(0, 0);
    QVERIFY(line.data().toString().endsWith(QLatin1String("Catraca Norte  Acesso liberado")));
    QCOMPARE(Caption(fixture, "txtFormatoLinhas"), QStringLiteral("Mostrar só o texto"));

    ClickOption(fixture, "txtFormatoLinhas");
    QCOMPARE(line.data().toString(), QStringLiteral("Acesso liberado"));
    QCOMPARE(Caption(fixture, "txtFormatoLinhas"), QStringLiteral("Mostrar hora e equipamento"));
    ClickOption(fixture, "txtFormatoLinhas");
    QVERIFY(TodayTime.match(line.data().toString()).hasMatch());
    QCOMPARE(Caption(fixture, "txtFormatoLinhas"), QStringLiteral("Mostrar só o texto"));
}

void TestMonitorHistory::exportOfTheLiveView_data() {
    QTest::addColumn<QString>("chosen"); // under the test's folder; empty: cancelled
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("banner"); // how it starts
    // A name with no extension is saved with ".csv" added.
    QTest::newRow("saved, .csv added") << "logs"
                                       << "logs.csv"
                                       << "Exportação concluída: 2 linhas em ";
    // An empty answer acts as a cancelled dialog: no file is written and no banner is added.
    QTest::newRow("cancelled") << ""
                               << ""
                               << "";
    // The chosen folder does not exist, so no file is written and the failure banner appears.
    QTest::newRow("folder missing") << "falta/logs.csv"
                                    << ""
                                    << "Não foi possível gravar ";
}

void TestMonitorHistory::exportOfTheLiveView() {
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QFETCH(QString, banner);
    QTemporaryDir folder;
    TMonitorFixture fixture;
    TManagerSimulator *simulator = fixture.StartSimulator();
    fixture.Connect(LogKey);
    simulator->PublishLog(QStringLiteral("Catraca Norte"), QStringLiteral("=1+1 \"entrada\""));
    simulator->PublishLog(QStringLiteral("Catraca Sul"), QStringLiteral("saída"));
    QTRY_COMPARE(fixture.Find<TLogMemo>("Memo1")->LineCount(), 2);
    // Sets in advance what the next open-file dialog answers; the empty string stands for cancel.
    fixture.Dialogs->NextOpenFileName = chosen.isEmpty() ? QString() : folder.filePath(chosen);

    const QStringList before = fixture.Banners();
    ClickOption(fixture, "txtExportarLogs");
    // Exactly one dialog per click, with the title the test expects.
    QCOMPARE(fixture.Dialogs->OpenDialogs.size(), 1);
    QCOMPARE(fixture.Dialogs->OpenDialogs.first().Title, QStringLiteral("Exportar logs"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
             written.isEmpty() ? QStringList() : QStringList{written});
    // The banners added, whatever came and went before.
    QStringList banners = fixture.Banners();
    for (const QString &old : before) {
        // removeOne drops a single copy for each old banner, so a banner shown again by the export
        // is still counted.
        banners.removeOne(old);
    }
    QCOMPARE(banners.size(), banner.isEmpty() ? 0 : 1);
    QVERIFY2(banner.isEmpty() || banners.first().startsWith(banner), qPrintable(banners.value(0)));
    if (written.isEmpty()) {
        return;
    }
    const QByteArray bytes = FileBytes(folder.filePath(written));
    // The file starts with the UTF-8 byte order mark, which is skipped before decoding.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    // Header, two records, and an empty string after the final CRLF: 4 parts.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0), QStringLiteral("Data/hora;Gerente;Equipamento;Texto"));
    const QRegularExpression time(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d;"));
    QVERIFY2(time.match(lines.at(1)).hasMatch(), qPrintable(lines.at(1)));
    // "dd/mm/yyyy hh:mm:ss" is 19 characters and the separator makes 20, so mid(20) starts at the
    // manager. The first text begins with "=" and holds quotes: the expected field is quoted, its
    // quotes are doubled, and a ' is put before the "=".
    QCOMPARE(lines.at(1).mid(20),
             QStringLiteral("Zelvora Simulador;Catraca Norte;\"'=1+1 \"\"entrada\"\"\""));
    QCOMPARE(lines.at(2).mid(20), QStringLiteral("Zelvora Simulador;Catraca Sul;saída"));
    QCOMPARE(lines.at(3), QString());
}

void TestMonitorHistory::journalFaultsShowABanner_data() {
    QTest::addColumn<bool>("fullDisk");  // else a damaged file
    QTest::addColumn<QString>("banner"); // how it starts
    QTest::newRow("damaged file") << false << "O histórico de logs estava danificado";
    QTest::newRow("full disk") << true << "Não foi possível gravar o histórico de logs";
}

void TestMonitorHistory::journalFaultsShowABanner() {
    QFETCH(bool, fullDisk);
    QFETCH(QString, banner);
    TMonitorFixture fixture;
    const QString folder = QFileInfo(THistoryConnection::DefaultFileName()).absolutePath();
#ifdef Q_OS_LINUX
    std::unique_ptr<TScratchMount> disk;
    if (fullDisk) {
        // On Linux, a small scratch mount over the journal's folder stands in for a full disk; the
        // test is skipped with the mount's error if it cannot be made.
        disk = std::make_unique<TScratchMount>(folder, 1024);
        if (!disk->IsMounted()) {
            QSKIP(qPrintable(disk->Error()));
        }
    }
#else
    if (fullDisk) {
        // Other platforms skip the full-disk row only; the damaged-file row still runs.
        QSKIP("needs a Linux tmpfs");
    }
#endif
    if (!fullDisk) {
        // 8192 bytes of 'x' at the journal's path, written before the simulator starts and the key
        // connects.
        QFile damaged(THistoryConnection::DefaultFileName());
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        QVERIFY(damaged.write(QByteArray(8192, 'x')) > 0);
    }
    TManagerSimulator *simulator = fixture.StartSimulator();
    fixture.Connect(LogKey);
    simulator->PublishLog(QStringLiteral("Catraca Norte"), QStringLiteral("antes"));
    auto *memo = fixture.Find<TLogMemo>("Memo1");
    QTRY_COMPARE(memo->LineCount(), 1);
#ifdef Q_OS_LINUX
    if (fullDisk) {
        // "antes" is written first and only then is the disk filled, so only later writes fail.
        QVERIFY(fixture.Window->HistoryJournal()->WaitForWritten());
        QVERIFY(FillDisk(folder));
    }
#endif
    simulator->PublishLog(QStringLiteral("Catraca Norte"), QStringLiteral("durante"));
    const auto told = [&] {
        const QStringList banners = fixture.Banners();
        // The expected start is escaped, so the banner text is matched literally.
        return banners.filter(QRegularExpression(u'^' + QRegularExpression::escape(banner)))
                   .size() == 1;
    };
    QTRY_VERIFY_WITH_TIMEOUT(told(), 10000);
    // The live view goes on.
    simulator->PublishLog(QStringLiteral("Catraca Norte"), QStringLiteral("depois"));
    QTRY_COMPARE(memo->Lines(), (QStringList{"antes", "durante", "depois"}));
    // Still exactly one banner after another record arrives: the fault is told once, not for each
    // record.
    QVERIFY(told());
}

void TestMonitorHistory::killedProgramLosesAtMostTheLastSecond() {
#ifdef Q_OS_LINUX
    QTemporaryDir folder;
    const QString keys = folder.filePath(QStringLiteral("chaves.json"));
    {
        QFile file(keys);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            QStringLiteral(R"({"keys": [{"key": "%1", "mode": "ADMIN"}]})").arg(AdminKey).toUtf8());
    }
    TTemporaryProfile profile;
    // Stores the ADMIN key in the temporary profile that the monitor program then starts with.
    TDMAccessConfig(nullptr).SaveMONITOR_ACCESS_CONFIG(AdminKey);
    TSimProcess manager({QStringLiteral("--keys"), keys, QStringLiteral("--display-name"),
                         QStringLiteral("Gerente Queda"), QStringLiteral("--log-rate"),
                         QStringLiteral("200")});
    QVERIFY(manager.WaitReady());

    // The program with the stored key goes straight to the monitor; the probe picks the manager
    // and reports the log view's newest line as it changes.
    QProcess monitor;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_GENERIC_PLUGINS makes Qt load the probe plugin into the monitor process, found
    // through QT_PLUGIN_PATH.
    environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("monitorprobe"));
    environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(PROBE_PLUGIN_DIR));
    monitor.setProcessEnvironment(environment);
    monitor.start(QStringLiteral(MONITOR_PROGRAM));
    QVERIFY(monitor.waitForStarted());
    QList<QPair<qint64, qint64>> shown; // when, the record's number
    // A probe line: "shown", a tab, a time in milliseconds, a tab, then text ending " #n", the
    // record's number.
    const QRegularExpression line(QStringLiteral("^shown\\t(\\d+)\\t.* #(\\d+)$"));
    const auto read = [&] {
        while (monitor.canReadLine()) {
            const QRegularExpressionMatch match =
                line.match(QString::fromUtf8(monitor.readLine()).trimmed());
            if (match.hasMatch()) {
                shown.append({match.captured(1).toLongLong(), match.captured(2).toLongLong()});
            }
        }
        // Done once at least two lines span 2.5 seconds or more of shown records.
        return shown.size() >= 2 && shown.last().first - shown.first().first >= 2500;
    };
    QVERIFY2(QTest::qWaitFor(read, 30000), qPrintable(QString::number(shown.size())));

    // Taken before the kill; the probe's times are compared with it, so both are read as
    // milliseconds since the epoch.
    const qint64 killedMs = QDateTime::currentMSecsSinceEpoch();
    // On Unix QProcess::kill sends SIGKILL, so the program cannot flush anything, and the exit is
    // a crash.
    monitor.kill();
    QVERIFY(monitor.waitForFinished(5000));
    QCOMPARE(monitor.exitStatus(), QProcess::CrashExit);
    // Drains the lines still buffered from the killed process.
    read();
    // The newest record the window showed a second before it was killed.
    qint64 required = 0;
    // shown is in arrival order, so required ends as the last number shown at least 1000 ms before
    // the kill. With #40 at killedMs-1500 and #52 at killedMs-900, required is 40.
    for (const auto &[atMs, number] : shown) {
        if (atMs <= killedMs - 1000) {
            required = number;
        }
    }
    QVERIFY(required > 0);

    const QString name = QStringLiteral("crash-check");
    qint64 newest = 0;
    qint64 oldest = 0;
    qint64 count = 0;
    QString integrity;
    {
        // A named connection in its own block: the database and query handles are gone before
        // removeDatabase, as Qt requires.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(THistoryConnection::DefaultFileName());
        QVERIFY(database.open());
        QSqlQuery query(database);
        QVERIFY(query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next());
        integrity = query.value(0).toString();
        QVERIFY(query.exec(QStringLiteral("SELECT text FROM MONITOR_LOG")));
        // Only texts ending in " #n" count; other rows are skipped.
        const QRegularExpression numbered(QStringLiteral(" #(\\d+)$"));
        while (query.next()) {
            const QRegularExpressionMatch match = numbered.match(query.value(0).toString());
            if (match.hasMatch()) {
                const qint64 number = match.captured(1).toLongLong();
                newest = std::max(newest, number);
                // Zero means no number has been seen yet, so the first match sets oldest.
                oldest = oldest == 0 ? number : std::min(oldest, number);
                ++count;
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    QCOMPARE(integrity, QStringLiteral("ok"));
    QVERIFY2(newest >= required, qPrintable(QStringLiteral("journal ends at #%1, the window showed "
                                                           "#%2 a second before the kill")
                                                .arg(newest)
                                                .arg(required)));
    // As many numbered rows as the span from oldest to newest: with each number stored once, none
    // in between is missing.
    QCOMPARE(count, newest - oldest + 1);
    qInfo("killed at #%lld shown; the journal kept #%lld..#%lld",
          shown.isEmpty() ? 0 : shown.last().second, oldest, newest);
#else
    QSKIP("needs POSIX signals");
#endif
}

MONITOR_TEST_MAIN(TestMonitorHistory)
#include "tst_monitorhistory.moc"
