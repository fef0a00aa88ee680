/*
 * Tests the monitor window's log view, equipment counts and equipment picker through
 * TMonitorFixture, fed either by a TManagerSimulator from StartSimulator or by a TFakeManager. A
 * TFakeManager answers each command with the text stored in its Replies map, and its Publish
 * pushes a resource value only when a test calls it. Each test builds its own fixture, connects
 * with a key, then acts through clicks and published values. Updates reach the window
 * asynchronously, so the checks wait with QTRY_* macros. Several tests publish a last record after
 * the value under test and wait for it, so the earlier value has been handled before the labels
 * are compared.
 */
#include "MonitorFixture.h"

#include <QAbstractItemModel>
#include <QScrollBar>

// Log records, their equipment filter, the counts and the equipment picker, fed by a simulator
// or by a stand-in manager that publishes what a test chooses.
class TestMonitorLogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void equipmentPickerRows();
    void filterKeepsOnlyTheMonitoredEquipment();
    void logViewKeepsTheNewestThousandLines();
    void recordValues_data();
    void recordValues();
    void counts_data();
    void counts();
    void emptyEquipmentListClosesThePicker();
    void rowClickWithoutPendingHandlerDoesNothing();
    void pickerNeedsConnection();
    void managerTextShowsOnOneLineAsStored();
    void newLinesRedrawNoEffect();
};

namespace {
// Semicolon-separated advertisement; its first field is the manager name that the fake-manager
// tests pass to Connect.
const QString FakeAdvertisement = QStringLiteral("Gerente Falso;3;SQLite;teste");

// Opens the equipment picker with "Selecionar equipamento" and waits for its rows.
void OpenPicker(TMonitorFixture &AFixture, int ARows) {
    AFixture.Click("RectSelecionarEquipamento");
    QTRY_COMPARE(AFixture.ActiveMainTab(), AFixture.Find<QWidget>("TabItemSelecionarCatraca"));
    QTRY_COMPARE(AFixture.Find<TListView>("ListViewEquipments")->Count(), ARows);
}

// Finds the row by its txtNome text. A negative row means no match, and the test then fails with
// the name as its message.
void PickEquipment(TMonitorFixture &AFixture, const QString &AName) {
    auto *list = AFixture.Find<TListView>("ListViewEquipments");
    const int row = AFixture.RowOf(list, "txtNome", AName);
    QVERIFY2(row >= 0, qPrintable(AName));
    TMonitorFixture::ClickRow(list, row);
}
} // namespace

// The simulator reports 2 online and 1 offline, so the picker holds 4 rows: the all-equipment row
// first, then each equipment.
void TestMonitorLogs::equipmentPickerRows() {
    TMonitorFixture fixture;
    TManagerSimulator *simulator = fixture.StartSimulator();
    fixture.Connect(LogKey);
    QTRY_COMPARE(fixture.Find<QLabel>("lblQtdeOnline")->text(), QStringLiteral("2 online"));
    QCOMPARE(fixture.Find<QLabel>("lblQtdeOffline")->text(), QStringLiteral("1 offline"));
    OpenPicker(fixture, 4);
    auto *list = fixture.Find<TListView>("ListViewEquipments");

    // Row 0 is synthetic: its hardware id is -1, every descriptive field is "...", and its status
    // image index is -1.
    const TListViewItem &all = list->Item(0);
    QCOMPARE(all.Text("txtHardwareId"), QStringLiteral("-1"));
    QCOMPARE(all.Text("txtNome"), QStringLiteral("Todos os equipamentos"));
    for (const char *field : {"txtIpPorta", "txtTipo", "txtSentido"}) {
        QCOMPARE(all.Text(QLatin1String(field)), QStringLiteral("..."));
    }
    QCOMPARE(all.ImageIndex("imgStatus"), -1);

    const TListViewItem &south = list->Item(2);
    QCOMPARE(south.Text("txtHardwareId"), QStringLiteral("12"));
    QCOMPARE(south.Text("txtNome"), QStringLiteral("Catraca Sul"));
    QCOMPARE(south.Text("txtIpPorta"), QStringLiteral("192.0.2.12:3000"));
    QCOMPARE(south.Text("txtTipo"), QStringLiteral("Catraca"));
    QCOMPARE(south.Text("txtSentido"), QStringLiteral("Saída"));
    QCOMPARE(south.ImageIndex("imgStatus"), giSignalOffline);
    // The status image follows the equipment's state: Norte in row 1 is online, Sul in row 2 is
    // offline.
    QCOMPARE(list->Item(1).ImageIndex("imgStatus"), giSignalOnline);
    // The picker asks for the list with the monitor command's own identifier as the profile.
    QCOMPARE(TMonitorFixture::Received(simulator).last(),
             QStringLiteral("GetEquipmentsList PROFILEID#%1")
                 .arg(fixture.Window->monitorCommand()->Identifier()));

    // The back arrow keeps the pending handler: a row picked after reopening the page works.
    fixture.Click("imgVoltarMainInformar");
    // The picker page is reopened with SetActiveTab rather than a click, so no new list request is
    // sent. The pick only works because the handler from the first request is still pending.
    QTRY_COMPARE(fixture.ActiveMainTab(), fixture.MainPage());
    fixture.Find<TPageControl>("TabControlMain")
        ->SetActiveTab(fixture.Find<QWidget>("TabItemSelecionarCatraca"));
    PickEquipment(fixture, QStringLiteral("Catraca Sul"));
    QCOMPARE(fixture.Find<QLabel>("lblEquipamento")->text(), QStringLiteral("Catraca Sul"));
}

// Record names are matched without regard to case, but the whole name must match.
void TestMonitorLogs::filterKeepsOnlyTheMonitoredEquipment() {
    TMonitorFixture fixture;
    TManagerSimulator *simulator = fixture.StartSimulator();
    fixture.Connect(LogKey);
    auto *memo = fixture.Find<TLogMemo>("Memo1");
    auto *monitored = fixture.Find<QLabel>("lblEquipamento");
    QCOMPARE(monitored->text(), QStringLiteral("Todos os equipamentos"));
    simulator->PublishLog(QStringLiteral("Catraca Norte"), QStringLiteral("norte 1"));
    simulator->PublishLog(QStringLiteral("Catraca Sul"), QStringLiteral("sul 1"));
    // With all equipment selected, records from every name are shown.
    QTRY_COMPARE(memo->Lines(), (QStringList{"norte 1", "sul 1"}));

    OpenPicker(fixture, 4);
    PickEquipment(fixture, QStringLiteral("Catraca Sul"));
    QCOMPARE(monitored->text(), QStringLiteral("Catraca Sul"));
    // Choosing an equipment clears the lines shown under the previous filter.
    QCOMPARE(memo->LineCount(), 0);
    QTRY_COMPARE(fixture.ActiveMainTab(), fixture.MainPage());

    simulator->PublishLog(QStringLiteral("Catraca Norte"), QStringLiteral("norte 2"));
    // Upper- and lower-case variants pass, "Catraca Sul 2" and Norte do not, so 3 of these 5
    // records are expected.
    simulator->PublishLog(QStringLiteral("CATRACA SUL"), QStringLiteral("sul em maiúsculas"));
    simulator->PublishLog(QStringLiteral("catraca sul"), QStringLiteral("sul em minúsculas"));
    simulator->PublishLog(QStringLiteral("Catraca Sul 2"), QStringLiteral("outra"));
    simulator->PublishLog(QStringLiteral("Catraca Sul"), QStringLiteral("sul 2"));
    QTRY_COMPARE(memo->LineCount(), 3);
    // QTRY on the count would stop as soon as 3 lines arrive. The wait gives a wrongly accepted
    // record time to land before the exact list is compared.
    QTest::qWait(100);
    QCOMPARE(memo->Lines(), (QStringList{"sul em maiúsculas", "sul em minúsculas", "sul 2"}));

    // Back to every equipment: what was dropped stays dropped.
    OpenPicker(fixture, 4);
    // Switching back to all equipment also clears the view, so only the record published
    // afterwards is shown.
    PickEquipment(fixture, QStringLiteral("Todos os equipamentos"));
    QCOMPARE(monitored->text(), QStringLiteral("Todos os equipamentos"));
    simulator->PublishLog(QStringLiteral("Catraca Norte"), QStringLiteral("norte 3"));
    QTRY_COMPARE(memo->Lines(), QStringList{"norte 3"});
}

// Publishes 1001 records. The view drops the oldest, so 1000 lines remain: "linha 2" at index 0
// and "linha 1001" at index 999.
void TestMonitorLogs::logViewKeepsTheNewestThousandLines() {
    TMonitorFixture fixture;
    TManagerSimulator *simulator = fixture.StartSimulator();
    fixture.Connect(LogKey);
    auto *memo = fixture.Find<TLogMemo>("Memo1");
    for (int line = 1; line <= 1001; ++line) {
        simulator->PublishLog(QStringLiteral("Catraca Norte"),
                              QStringLiteral("linha %1").arg(line));
    }
    // The 10 s timeout covers delivery of all 1001 records. Index 999 only holds the last record
    // once the cap has been applied.
    QTRY_COMPARE_WITH_TIMEOUT(memo->Lines().value(999), QStringLiteral("linha 1001"), 10000);
    const QStringList lines = memo->Lines();
    QCOMPARE(lines.size(), 1000);
    QCOMPARE(lines.first(), QStringLiteral("linha 2"));
    // The newest line is in view and the view is at its left edge.
    const QModelIndex last = memo->model()->index(999, 0);
    // The last row's rectangle meeting the viewport shows that the view followed the newest line.
    QVERIFY(memo->viewport()->rect().intersects(memo->visualRect(last)));
    QCOMPARE(memo->horizontalScrollBar()->value(), 0);
}

// A record value is "name;text". Only the text up to the next ';' is shown, and it is shown as
// plain text. A value without ';' gives an empty line, and an empty value adds nothing.
void TestMonitorLogs::recordValues_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("plain") << "Catraca Norte;Acesso liberado" << QStringList{"Acesso liberado"};
    QTest::newRow("text with ; is cut there")
        << "Catraca Norte;Acesso;negado" << QStringList{"Acesso"};
    QTest::newRow("markup stays text")
        << "Catraca Norte;<b>negrito</b>" << QStringList{"<b>negrito</b>"};
    QTest::newRow("no text") << "Catraca Norte" << QStringList{""};
    QTest::newRow("empty value is ignored") << "" << QStringList{};
}

// Records are published in order, so once "fim" is the last line the record under test has already
// been handled.
void TestMonitorLogs::recordValues() {
    QFETCH(QString, value);
    QFETCH(QStringList, lines);
    TMonitorFixture fixture;
    TFakeManager manager(FakeAdvertisement);
    // The LOG permission reply makes the connection a logs-only session.
    manager.Replies.insert(ManagerCommands::GetAccessKeyPermissions, QStringLiteral("LOG"));
    fixture.Connect(LogKey, QStringLiteral("Gerente Falso"));
    manager.Publish(ManagerResources::LogList, value);
    manager.Publish(ManagerResources::LogList, QStringLiteral("Catraca Norte;fim"));
    auto *memo = fixture.Find<TLogMemo>("Memo1");
    // On an empty view value(-1) returns an empty string, so the wait keeps retrying until a line
    // exists.
    QTRY_COMPARE(memo->Lines().value(memo->LineCount() - 1), QStringLiteral("fim"));
    QCOMPARE(memo->Lines(), lines + QStringList{"fim"});
}

// A counts value is "online;offline". With one field the offline number is empty, giving "
// offline". An empty value leaves the earlier "3;1" in place. Only "0;0" raises the warning.
void TestMonitorLogs::counts_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("online");
    QTest::addColumn<QString>("offline");
    QTest::addColumn<bool>("warned");
    QTest::newRow("some") << "5;2"
                          << "5 online"
                          << "2 offline" << false;
    QTest::newRow("only offline") << "0;4"
                                  << "0 online"
                                  << "4 offline" << false;
    QTest::newRow("none") << "0;0"
                          << "0 online"
                          << "0 offline" << true;
    QTest::newRow("one field") << "7"
                               << "7 online"
                               << " offline" << false;
    QTest::newRow("empty value is ignored") << ""
                                            << "3 online"
                                            << "1 offline" << false;
}

// Connects as administrator so the management tab can be opened. The warning's switch to the logs
// tab is only visible from another tab.
void TestMonitorLogs::counts() {
    QFETCH(QString, value);
    QFETCH(QString, online);
    QFETCH(QString, offline);
    QFETCH(bool, warned);
    TMonitorFixture fixture;
    TFakeManager manager(FakeAdvertisement);
    manager.Replies.insert(ManagerCommands::GetAccessKeyPermissions, QStringLiteral("ADMIN"));
    manager.Replies.insert(ManagerCommands::GetEquipmentManagerConfig,
                           QStringLiteral("1;1;60000;0;120000"));
    fixture.Connect(AdminKey, QStringLiteral("Gerente Falso"));
    manager.Publish(ManagerResources::EquipmentCounts, QStringLiteral("3;1"));
    QTRY_COMPARE(fixture.Find<QLabel>("lblQtdeOnline")->text(), QStringLiteral("3 online"));
    fixture.OpenTab(1);
    QTRY_COMPARE(fixture.ActiveMonitorTab(), fixture.Find<QWidget>("TabItemGerenciarCatracas"));

    manager.Publish(ManagerResources::EquipmentCounts, value);
    // The log record is the marker: once "depois" appears, the counts published before it have
    // been applied.
    manager.Publish(ManagerResources::LogList, QStringLiteral("x;depois"));
    QTRY_COMPARE(fixture.Find<TLogMemo>("Memo1")->Lines().value(0), QStringLiteral("depois"));
    QCOMPARE(fixture.Find<QLabel>("lblQtdeOnline")->text(), online);
    QCOMPARE(fixture.Find<QLabel>("lblQtdeOffline")->text(), offline);
    QCOMPARE(fixture.HasBanner("Servidor não está gerenciando equipamentos"), warned);
    // The logs tab becomes active only in the warned case.
    QCOMPARE(fixture.ActiveMonitorTab() == fixture.Find<QWidget>("TabItemLogs"), warned);
}

// A "NONE" reply to the equipment list shows the warning banner, leaves the main page active and
// fills no rows.
void TestMonitorLogs::emptyEquipmentListClosesThePicker() {
    TMonitorFixture fixture;
    TFakeManager manager(FakeAdvertisement);
    manager.Replies.insert(ManagerCommands::GetAccessKeyPermissions, QStringLiteral("LOG"));
    manager.Replies.insert(ManagerCommands::GetEquipmentsList, QStringLiteral("NONE"));
    fixture.Connect(LogKey, QStringLiteral("Gerente Falso"));
    manager.Publish(ManagerResources::EquipmentCounts, QStringLiteral("1;0"));
    QTRY_COMPARE(fixture.Find<QLabel>("lblQtdeOnline")->text(), QStringLiteral("1 online"));
    fixture.Click("RectSelecionarEquipamento");
    QTRY_VERIFY(fixture.HasBanner("Servidor não está gerenciando equipamentos"));
    QCOMPARE(fixture.ActiveMainTab(), fixture.MainPage());
    QCOMPARE(fixture.Find<TListView>("ListViewEquipments")->Count(), 0);
}

// A pick consumes the pending handler. Showing the same list again without a request makes a later
// row click change nothing.
void TestMonitorLogs::rowClickWithoutPendingHandlerDoesNothing() {
    TMonitorFixture fixture;
    fixture.StartSimulator();
    fixture.Connect(LogKey);
    QTRY_COMPARE(fixture.Find<QLabel>("lblQtdeOnline")->text(), QStringLiteral("2 online"));
    OpenPicker(fixture, 4);
    PickEquipment(fixture, QStringLiteral("Catraca Norte"));
    QCOMPARE(fixture.Find<QLabel>("lblEquipamento")->text(), QStringLiteral("Catraca Norte"));

    // The same list, shown again without a new request: a click finds no pending handler.
    auto *pages = fixture.Find<TPageControl>("TabControlMain");
    pages->SetActiveTab(fixture.Find<QWidget>("TabItemSelecionarCatraca"));
    PickEquipment(fixture, QStringLiteral("Catraca Sul"));
    QCOMPARE(fixture.Find<QLabel>("lblEquipamento")->text(), QStringLiteral("Catraca Norte"));
    // The click is ignored entirely: the label keeps the earlier name and the picker page stays
    // open.
    QCOMPARE(fixture.ActiveMainTab(), fixture.Find<QWidget>("TabItemSelecionarCatraca"));
}

// Open shows the window without a manager to reach, so asking for the picker only raises the
// not-connected banner.
void TestMonitorLogs::pickerNeedsConnection() {
    TMonitorFixture fixture;
    fixture.Open(LogKey);
    QTRY_VERIFY(fixture.HasBanner("Não foram encontrados gerentes de catracas online"));
    fixture.Click("RectSelecionarEquipamento");
    QVERIFY(fixture.HasBanner("Não conectado ao servidor"));
    QCOMPARE(fixture.ActiveMainTab(), fixture.MainPage());
}

// Manager-sent text is shown on one line. Bidirectional formatting characters are dropped, and
// each line-break character (\n, \r, U+2028, U+2029) becomes a space. For example, a count field
// of "2\r\n" shows as "2" followed by two spaces.
void TestMonitorLogs::managerTextShowsOnOneLineAsStored() {
    TMonitorFixture fixture;
    // Names a right-to-left override would show reversed, or a line break spread over two rows.
    TFakeManager manager(u"Gerente \u202EetsoP\nB;2\r\n;SQL\u2066ite;t\u2029este"_qs);
    manager.Replies.insert(ManagerCommands::GetAccessKeyPermissions, QStringLiteral("LOG"));
    const QString reversed = u"Catraca \u202EetroN"_qs;
    const QString broken = u"Catraca\nSul"_qs;
    manager.Replies.insert(
        ManagerCommands::GetEquipmentsList,
        TEquipmentList::Text(
            {{"1", reversed, u"10.0.0.1:1\u2028x"_qs, "1", "Cat\nraca", "Ent\rrada"},
             {"2\n", broken, "10.0.0.2:1", "0", "Catraca", "Sa\u202Bída"}}));
    fixture.Open(LogKey);
    const TListViewItem &managerRow = fixture.Find<TListView>("ListViewManagers")->Item(0);
    QCOMPARE(managerRow.Text("txtManagerText"), u"Gerente etsoP B"_qs);
    // The two spaces come from the "\r\n" in the count field, one for each character.
    QCOMPARE(managerRow.Text("txtQtdEquipamentosGerenciados"), u"Gerenciando 2  equipamento(s)"_qs);
    QCOMPARE(managerRow.Text("txtDatabaseInfo"), u"Banco SQLite - t este"_qs);
    fixture.PickManager(u"Gerente etsoP B"_qs);
    QTRY_COMPARE(fixture.Find<QLabel>("lblModoAcesso")->text(), QStringLiteral("Somente logs"));

    manager.Publish(ManagerResources::EquipmentCounts, u"1\n;\u202E1"_qs);
    QTRY_COMPARE(fixture.Find<QLabel>("lblQtdeOnline")->text(), u"1  online"_qs);
    QCOMPARE(fixture.Find<QLabel>("lblQtdeOffline")->text(), u"1 offline"_qs);
    OpenPicker(fixture, 3);
    auto *list = fixture.Find<TListView>("ListViewEquipments");
    const TListViewItem &north = list->Item(1);
    QCOMPARE(north.Text("txtNome"), u"Catraca etroN"_qs);
    QCOMPARE(north.Text("txtIpPorta"), u"10.0.0.1:1 x"_qs);
    QCOMPARE(north.Text("txtTipo"), u"Cat raca"_qs);
    QCOMPARE(north.Text("txtSentido"), u"Ent rada"_qs);
    const TListViewItem &south = list->Item(2);
    QCOMPARE(south.Text("txtNome"), u"Catraca Sul"_qs);
    QCOMPARE(south.Text("txtSentido"), u"Saída"_qs);
    // The hardware id is kept exactly as sent, including its line break, because it is used for
    // matching rather than display.
    QCOMPARE(south.Text("txtHardwareId"), u"2\n"_qs); // not shown, kept as sent

    // The label shows the name on one line; the filter still goes by the name as sent.
    PickEquipment(fixture, u"Catraca Sul"_qs);
    QCOMPARE(fixture.Find<QLabel>("lblEquipamento")->text(), u"Catraca Sul"_qs);
    // The filter compares against the raw name "Catraca\nSul". The look-alike "Catraca Sul" is
    // dropped, while the record under the broken name is shown with its text put on one line.
    manager.Publish(ManagerResources::LogList, u"Catraca Sul;look-alike"_qs);
    manager.Publish(ManagerResources::LogList, broken + u";linha\nquebrada \u202Eoãn"_qs);
    auto *memo = fixture.Find<TLogMemo>("Memo1");
    QTRY_COMPARE(memo->LineCount(), 1);
    QCOMPARE(memo->Lines(), QStringList{u"linha quebrada oãn"_qs});
}

void TestMonitorLogs::newLinesRedrawNoEffect() {
    TMonitorFixture fixture;
    fixture.Open(LogKey);
    // The card shadow must be on screen, so the walk below checks a layout that really contains
    // it.
    QVERIFY(fixture.Find<QWidget>("MemoCardShadow")->isVisible());
    // A graphics effect on the log view, on what holds it, or on what lies under it would be
    // rendered off screen and blurred again for every batch of new lines.
    for (QWidget *widget = fixture.Find<QWidget>("Memo1"); widget != nullptr;
         widget = widget->parentWidget()) {
        QVERIFY2(widget->graphicsEffect() == nullptr, qPrintable(widget->objectName()));
        if (QWidget *parent = widget->parentWidget()) {
            // Children come in stacking order: those before it lie under it.
            for (auto *sibling : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (sibling == widget) {
                    break;
                }
                // A sibling passes if it has no effect, is hidden, or does not overlap the widget
                // being checked.
                QVERIFY2(sibling->graphicsEffect() == nullptr || !sibling->isVisible() ||
                             !sibling->geometry().intersects(widget->geometry()),
                         qPrintable(sibling->objectName()));
            }
        }
    }
}

MONITOR_TEST_MAIN(TestMonitorLogs)
#include "tst_monitorlogs.moc"
