/*
 * Exercises the manage page of the monitor window through a TMonitorFixture: widgets are clicked
 * by object name, and results are read from banners, the active main and monitor tabs, and the
 * commands that a simulator or a TFakeManager recorded. The slots up to
 * beepPickersLeaveOutTheAllEquipmentRow share one connected window and simulator, built in
 * initTestCase and released in cleanupTestCase, so each slot takes counts before acting and checks
 * only what its own clicks added. QtTest runs slots in declaration order, which lets
 * freshWindowSendsItsSettings see the untouched card. The remaining slots each build their own
 * fixture.
 */
#include "MonitorFixture.h"

#include "widgets/uImage.h"
#include "widgets/uNumberBox.h"
#include "widgets/uSwitch.h"

#include <QLayout>
#include <QScrollArea>

// The "Gerenciar" page: the settings card and the seven commands, checked by what the simulator
// received.
class TestMonitorCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void freshWindowSendsItsSettings();
    void settingsValidation_data();
    void settingsValidation();
    void numberBoxes();
    void commands_data();
    void commands();
    void commandSlidesBackToTheLog();
    void beepPickersLeaveOutTheAllEquipmentRow();
    // Tests with a window of their own.
    void freshCardLayout();
    void publishedSettings_data();
    void publishedSettings();
    void withoutEquipment();
    void failedSendsAreReported();
    void failedBeepListLeavesTheAllEquipmentRowIn();
    void notConnected();

private:
    // Opens the "Gerenciar" tab of the shared window and waits for the manager's settings.
    void OpenManagePage();
    // Text of the newest journaled command, or an empty string before any; tests compare whole
    // lines such as the list request followed by the window's profile identifier.
    QString LastReceived() const {
        const QStringList received = TMonitorFixture::Received(FSimulator);
        return received.isEmpty() ? QString() : received.last();
    }
    // The shared simulator's journal grows across all slots, so callers take this count as a
    // baseline before acting and compare against it afterwards.
    qsizetype ReceivedCount() const { return FSimulator->Journal().size(); }

    // Held through unique_ptr so the shared window lives from initTestCase until cleanupTestCase
    // resets it; FSimulator points at the simulator started through it.
    std::unique_ptr<TMonitorFixture> FFixture;
    TManagerSimulator *FSimulator = nullptr;
};

namespace {
// Sets a switch as the operator would, by clicking it when it is not as wanted.
void SetSwitch(TSwitch *ASwitch, bool AOn) {
    // A click toggles the switch, so it is clicked only when its state differs, and the final
    // check confirms that the click landed.
    if (ASwitch->isChecked() != AOn) {
        QTest::mouseClick(ASwitch, Qt::LeftButton, {}, ASwitch->rect().center());
    }
    QCOMPARE(ASwitch->isChecked(), AOn);
}

// Replaces the number in a box by typing, as the operator would.
void Type(TNumberBox *ABox, const QString &AText) {
    // Selecting all and pressing Backspace empties the box; the text is then typed key by key so
    // the box's input filter sees each character, and the final check fails if any was rejected.
    ABox->setFocus();
    ABox->selectAll();
    QTest::keyClick(ABox, Qt::Key_Backspace);
    QTest::keyClicks(ABox, AText);
    QCOMPARE(ABox->text(), AText);
}
} // namespace

// Connecting under the display name "Gerente Compartilhado" and waiting for the administrator
// banner and two online turnstiles lets every shared slot assume admin access and a known
// equipment state.
void TestMonitorCommands::initTestCase() {
    FFixture = std::make_unique<TMonitorFixture>();
    TSimOptions options = TMonitorFixture::DefaultOptions();
    options.DisplayName = QStringLiteral("Gerente Compartilhado");
    FSimulator = FFixture->StartSimulator(options);
    FFixture->Connect(AdminKey, options.DisplayName);
    QTRY_VERIFY(FFixture->HasBanner("Modo de acesso: Administrador"));
    QTRY_COMPARE(FFixture->Find<QLabel>("lblQtdeOnline")->text(), QStringLiteral("2 online"));
}

void TestMonitorCommands::cleanupTestCase() {
    FFixture.reset();
}

// Leaving for tab 0 and coming back to tab 1 makes the page be entered anew, which sends exactly
// one GetEquipmentManagerConfig request carrying this window's profile identifier.
void TestMonitorCommands::OpenManagePage() {
    const qsizetype before = ReceivedCount();
    FFixture->OpenTab(0);
    FFixture->OpenTab(1);
    QTRY_COMPARE(FFixture->ActiveMonitorTab(), FFixture->Find<QWidget>("TabItemGerenciarCatracas"));
    QTRY_COMPARE(ReceivedCount(), before + 1);
    QCOMPARE(LastReceived(), QStringLiteral("GetEquipmentManagerConfig PROFILEID#%1")
                                 .arg(FFixture->Window->monitorCommand()->Identifier()));
}

// The payload fields are, in order, log files, reconnect, reconnect interval, biometrics and
// biometrics interval; the untouched card sends 1;1;60000;0;120000, which holds only because this
// slot runs before settingsValidation changes the shared card.
void TestMonitorCommands::freshWindowSendsItsSettings() {
    OpenManagePage();
    FFixture->Click("txtEnviarConfiguracoes");
    QTRY_COMPARE(LastReceived(),
                 QStringLiteral("SetConfigEquipmentManager MESSAGE#1;1;60000;0;120000"));
    QTRY_VERIFY(FFixture->HasBanner("Configurações enviadas"));
    QCOMPARE(FFixture->ActiveMonitorTab(), FFixture->Find<QWidget>("TabItemGerenciarCatracas"));
}

// The reconnect interval must be at least 10000 ms and the biometrics interval at least 60000 ms,
// each checked only while its switch is on: 9999 and 59999 are refused, 10000 and 60000 are sent,
// an empty reconnect box counts as too small, and with both switches off even 0 and 5 go out.
void TestMonitorCommands::settingsValidation_data() {
    QTest::addColumn<bool>("reconnect");
    QTest::addColumn<QString>("reconnectInterval");
    QTest::addColumn<bool>("biometrics");
    QTest::addColumn<QString>("biometricsInterval");
    QTest::addColumn<QString>("banner");
    QTest::addColumn<QString>("payload"); // empty: nothing sent

    const QString offline = QStringLiteral("Tempo de checagem offline mínimo é 10000 ms");
    const QString biometrics = QStringLiteral("Tempo de integração biometrias mínimo é 60000 ms");
    const QString sent = QStringLiteral("Configurações enviadas");
    QTest::newRow("reconnect 9999") << true << "9999" << false << "120000" << offline << "";
    QTest::newRow("reconnect 10000")
        << true << "10000" << false << "120000" << sent << "MESSAGE#1;1;10000;0;120000";
    QTest::newRow("reconnect empty") << true << "" << false << "120000" << offline << "";
    QTest::newRow("biometrics 59999") << true << "60000" << true << "59999" << biometrics << "";
    QTest::newRow("biometrics 60000")
        << true << "60000" << true << "60000" << sent << "MESSAGE#1;1;60000;1;60000";
    QTest::newRow("both broken, first told") << true << "1" << true << "1" << offline << "";
    QTest::newRow("intervals of switches off go unchecked")
        << false << "0" << false << "5" << sent << "MESSAGE#1;0;0;0;5";
}

void TestMonitorCommands::settingsValidation() {
    QFETCH(bool, reconnect);
    QFETCH(QString, reconnectInterval);
    QFETCH(bool, biometrics);
    QFETCH(QString, biometricsInterval);
    QFETCH(QString, banner);
    QFETCH(QString, payload);
    OpenManagePage();
    SetSwitch(FFixture->Find<TSwitch>("SwitchReconectarOfflineAuto"), reconnect);
    SetSwitch(FFixture->Find<TSwitch>("SwitchBiometriasAuto"), biometrics);
    Type(FFixture->Find<TNumberBox>("nbTempoReconectarOffline"), reconnectInterval);
    Type(FFixture->Find<TNumberBox>("nbTempoSincronizarBiometrias"), biometricsInterval);
    // Baseline for proving that a refused setting sends nothing.
    const qsizetype before = ReceivedCount();
    // Exactly the expected banner is added: when both rules break, only the first one speaks.
    const QStringList outcomes{QStringLiteral("Tempo de checagem offline mínimo é 10000 ms"),
                               QStringLiteral("Tempo de integração biometrias mínimo é 60000 ms"),
                               QStringLiteral("Configurações enviadas")};
    QVERIFY(outcomes.contains(banner));
    // Banners from earlier rows and slots stay in the shared window, so each outcome's count is
    // taken before the click.
    QList<int> counts;
    for (const QString &outcome : outcomes) {
        counts << FFixture->Banners().count(outcome);
    }

    FFixture->Click("txtEnviarConfiguracoes");
    // "Configurações enviadas" waits for the manager to have applied them.
    QTRY_COMPARE(FFixture->Banners().count(banner), counts.at(outcomes.indexOf(banner)) + 1);
    // The other two outcomes must keep their counts, so a refusal cannot also send and a send
    // cannot also warn.
    for (qsizetype i = 0; i < outcomes.size(); ++i) {
        QCOMPARE(FFixture->Banners().count(outcomes.at(i)),
                 counts.at(i) + (outcomes.at(i) == banner ? 1 : 0));
    }
    if (payload.isEmpty()) {
        // The wait gives a send that should not happen the chance to reach the simulator before
        // the count is checked.
        QTest::qWait(100);
        QCOMPARE(ReceivedCount(), before);
    } else {
        QTRY_COMPARE(LastReceived(), QStringLiteral("SetConfigEquipmentManager ") + payload);
    }
}

void TestMonitorCommands::numberBoxes() {
    OpenManagePage();
    auto *box = FFixture->Find<TNumberBox>("nbTempoReconectarOffline");
    auto *clear = FFixture->Find<TImage>("imgClearOffline");
    Type(box, QStringLiteral("45000"));
    // The clear icon shows only while the box holds text.
    QVERIFY(clear->isVisible());
    box->clear();
    QVERIFY(!clear->isVisible());
    // Only whole numbers within the range are typed in.
    QTest::keyClicks(box, QStringLiteral("1a2.5-"));
    QCOMPARE(box->text(), QStringLiteral("125"));
    Type(box, QStringLiteral("1000000000"));
    QTest::keyClicks(box, QStringLiteral("0"));
    QCOMPARE(box->text(), QStringLiteral("1000000000"));

    // Entering the box selects its whole number; the clear icon writes 0 and stays.
    FFixture->Find<QWidget>("txtEnviarConfiguracoes")->setFocus();
    box->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(box->selectedText(), QStringLiteral("1000000000"));
    QTest::mouseClick(clear, Qt::LeftButton, {}, clear->rect().center());
    // The icon stays visible because "0" is still text in the box.
    QCOMPARE(box->text(), QStringLiteral("0"));
    QVERIFY(clear->isVisible());
}

// An empty row means a manager-wide command that opens no picker; an empty received means the
// command is refused and nothing beyond the list request goes out. The all-equipment row sends -1
// and a turnstile row sends its number, such as 11 for Catraca Norte and 13 for Torniquete Leste,
// while Catraca Sul, offline, is refused.
void TestMonitorCommands::commands_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("row"); // empty: a manager command, no picker
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("banner");

    QTest::newRow("update equipment") << "rectAtualizarEquipamentos"
                                      << ""
                                      << "UpdateEquipments MESSAGE#"
                                      << "Atualização de equipamentos requisitado";
    QTest::newRow("update biometrics") << "rectAtualizarBiometrias"
                                       << ""
                                       << "UpdateBiometrics MESSAGE#"
                                       << "Atualização de biometrias requisitado";
    QTest::newRow("clear biometrics") << "rectLimparBiometrias"
                                      << ""
                                      << "ClearBiometrics MESSAGE#"
                                      << "Limpeza de biometrias requisitado";
    QTest::newRow("visitor cards, all") << "rectAtualizarCrachasVisitantes"
                                        << "Todos os equipamentos"
                                        << "UpdateVisitorCards MESSAGE#-1"
                                        << "Atualização de crachás de visitantes requisitado";
    QTest::newRow("visitor cards, online row")
        << "rectAtualizarCrachasVisitantes"
        << "Catraca Norte"
        << "UpdateVisitorCards MESSAGE#11"
        << "Atualização de crachás de visitantes requisitado";
    QTest::newRow("clear visitor cards, online row")
        << "rectLimparCrachasVisitantes"
        << "Torniquete Leste"
        << "ClearVisitorCards MESSAGE#13"
        << "Limpeza de crachás de visitantes requisitado";
    QTest::newRow("clear visitor cards, offline row refused") << "rectLimparCrachasVisitantes"
                                                              << "Catraca Sul"
                                                              << ""
                                                              << "Equipamento não está conectado";
    QTest::newRow("beep granted") << "rectBeepLiberado"
                                  << "Catraca Norte"
                                  << "SendBeepAccessGranted MESSAGE#11"
                                  << "Beep de acesso liberado requisitado";
    QTest::newRow("beep denied") << "rectBeepNegado"
                                 << "Torniquete Leste"
                                 << "SendBeepAccessDenied MESSAGE#13"
                                 << "Beep de acesso negado requisitado";
    QTest::newRow("beep to an offline row refused") << "rectBeepNegado"
                                                    << "Catraca Sul"
                                                    << ""
                                                    << "Equipamento não está conectado";
}

// A command on equipment first switches the main tabs to the picker, which asks for the equipment
// list; clicking the named row then sends or refuses the command. Either way exactly one banner is
// added and the main page comes back.
void TestMonitorCommands::commands() {
    QFETCH(QString, button);
    QFETCH(QString, row);
    QFETCH(QString, received);
    QFETCH(QString, banner);
    OpenManagePage();
    const int banners = FFixture->Banners().count(banner);
    const qsizetype before = ReceivedCount();
    FFixture->Click(qPrintable(button));
    if (!row.isEmpty()) {
        QTRY_COMPARE(FFixture->ActiveMainTab(),
                     FFixture->Find<QWidget>("TabItemSelecionarCatraca"));
        auto *list = FFixture->Find<TListView>("ListViewEquipments");
        // At least 3 rows, because a beep list leaves out the all-equipment row while the other
        // lists have 4.
        QTRY_VERIFY(list->Count() >= 3);
        QCOMPARE(LastReceived(), QStringLiteral("GetEquipmentsList PROFILEID#%1")
                                     .arg(FFixture->Window->monitorCommand()->Identifier()));
        const int index = FFixture->RowOf(list, "txtNome", row);
        QVERIFY(index >= 0);
        TMonitorFixture::ClickRow(list, index);
    }
    QTRY_COMPARE(FFixture->Banners().count(banner), banners + 1);
    QTRY_COMPARE(FFixture->ActiveMainTab(), FFixture->MainPage());
    // A focus on a page left behind (the "Gerenciar" page, the picker's list) is not handed on
    // to the log page or the tabs, where it would leave a focus frame.
    QTRY_VERIFY(!FFixture->Find<TPageControl>("TabControlMain")->IsTransitioning());
    const QWidget *focus = FFixture->Window->focusWidget();
    QVERIFY2(focus == nullptr || !FFixture->MainPage()->isAncestorOf(focus) ||
                 FFixture->Find<QWidget>("TabItemGerenciarCatracas")->isAncestorOf(focus),
             qPrintable(focus != nullptr ? focus->objectName() : QString()));
    // A refused command leaves only the list request in the journal and keeps the manage page; a
    // sent one switches the monitor tabs to the log once the manager ran it.
    if (received.isEmpty()) {
        QCOMPARE(ReceivedCount(), before + 1); // the list request only
        QCOMPARE(FFixture->ActiveMonitorTab(), FFixture->Find<QWidget>("TabItemGerenciarCatracas"));
    } else {
        QTRY_COMPARE(LastReceived(), received);
        QTRY_COMPARE(FFixture->ActiveMonitorTab(), FFixture->Find<QWidget>("TabItemLogs"));
    }
}

void TestMonitorCommands::commandSlidesBackToTheLog() {
    auto *pages = FFixture->Find<TPageControl>("TabControlMain");
    OpenManagePage();
    pages->SetTransitionDuration(3000); // the log page's slide lasts as long
    FFixture->Click("rectAtualizarEquipamentos");
    // Once the manager ran the command.
    QTRY_COMPARE(FFixture->ActiveMonitorTab(), FFixture->Find<QWidget>("TabItemLogs"));
    // The slide to the log is still running when checked, the 5000 ms wait covers the 3000 ms
    // slide, and 250 is set back for the slots that follow.
    pages->SetTransitionDuration(250);
    QVERIFY(FFixture->MonitorPagesSliding());
    QTRY_VERIFY_WITH_TIMEOUT(!FFixture->MonitorPagesSliding(), 5000);
    QVERIFY(FFixture->HasBanner("Atualização de equipamentos requisitado"));
}

void TestMonitorCommands::beepPickersLeaveOutTheAllEquipmentRow() {
    auto *list = FFixture->Find<TListView>("ListViewEquipments");
    auto *pages = FFixture->Find<TPageControl>("TabControlMain");
    // A beep asks for a list without the all-equipment row; the next list has it again.
    for (const char *button : {"rectBeepLiberado", "rectAtualizarCrachasVisitantes"}) {
        OpenManagePage();
        FFixture->Click(button);
        QTRY_COMPARE(FFixture->ActiveMainTab(),
                     FFixture->Find<QWidget>("TabItemSelecionarCatraca"));
        const bool beep = qstrcmp(button, "rectBeepLiberado") == 0;
        QTRY_COMPARE(list->Count(), beep ? 3 : 4);
        QCOMPARE(FFixture->RowOf(list, "txtNome", "Todos os equipamentos") >= 0, !beep);
        FFixture->Click("imgVoltarMainInformar");
        QTRY_COMPARE(pages->ActiveTab(), FFixture->MainPage());
    }
}

void TestMonitorCommands::freshCardLayout() {
    TMonitorFixture fixture;
    TFakeManager manager(QStringLiteral("Gerente Falso;3;SQLite;teste"));
    // Only the permission query is answered, with ADMIN, so the window connects in administrator
    // mode.
    manager.Replies.insert(ManagerCommands::GetAccessKeyPermissions, QStringLiteral("ADMIN"));
    fixture.Connect(AdminKey, QStringLiteral("Gerente Falso"));
    fixture.OpenTab(1); // asks for the settings, left unanswered: the card stays as it started
    QTRY_COMPARE(fixture.ActiveMonitorTab(), fixture.Find<QWidget>("TabItemGerenciarCatracas"));

    // Both interval rows show, though the biometrics switch starts off.
    QVERIFY(!fixture.Find<TSwitch>("SwitchBiometriasAuto")->isChecked());
    // A group height of 72 is its two 36-pixel rows, so both interval rows are laid out.
    for (const char *group : {"GridPanelLayout1", "GridPanelLayout3"}) {
        QTRY_COMPARE(fixture.Find<QWidget>(group)->height(), 72);
    }
    for (const char *row : {"GridPanelLayout1Row2", "GridPanelLayout3Row2"}) {
        QCOMPARE(fixture.Find<QWidget>(row)->height(), 36);
    }
    // Each label has the left 62 % of its row, room enough for the shorter ones on one line.
    for (const char *name : {"lblSwitchReconectarOfflineAuto", "lblnbTempoReconectarOffline",
                             "lblSwitchGerarLogArquivos", "lblSwitchBiometriasAuto",
                             "lblnbTempoSincronizarBiometrias"}) {
        const auto *label = fixture.Find<QLabel>(name);
        const QWidget *row = label->parentWidget();
        // A 400-pixel row with 6 pixels of spacing gives 394 × 62 / 100 = 244 after integer
        // division; one pixel of slack allows for the layout's rounding.
        const int share = (row->width() - row->layout()->spacing()) * 62 / 100;
        QVERIFY2(
            qAbs(label->width() - share) <= 1,
            qPrintable(
                QStringLiteral("%1: %2 of %3").arg(name).arg(label->width()).arg(row->width())));
        QCOMPARE(label->x(), 0);
    }
    const auto *logs = fixture.Find<QLabel>("lblSwitchGerarLogArquivos");
    // The log-files label must fit its whole text on one line at its width.
    QVERIFY(logs->fontMetrics().horizontalAdvance(logs->text()) <= logs->width());
}

// The settings reply 0;1;20000;1;80000 sets the card first, then a published value changes it; a
// group is 72 pixels while its switch is on and 36 when off. An empty value changes nothing, "1;0"
// sets only the first two fields and keeps 20000, on and 80000, and in "x;2;abc;1;90000" x and abc
// leave their controls, 2 leaves the reconnect switch on, and 1 and 90000 apply.
void TestMonitorCommands::publishedSettings_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("shown"); // log files, reconnect, interval, biometrics, interval
    QTest::addColumn<int>("reconnectHeight");
    QTest::addColumn<int>("biometricsHeight");
    QTest::newRow("all on") << "1;1;15000;1;70000" << QStringList{"1", "1", "15000", "1", "70000"}
                            << 72 << 72;
    QTest::newRow("reconnect off collapses its row")
        << "1;0;15000;0;70000" << QStringList{"1", "0", "15000", "0", "70000"} << 36 << 36;
    QTest::newRow("empty value is ignored")
        << "" << QStringList{"0", "1", "20000", "1", "80000"} << 72 << 72;
    QTest::newRow("missing fields leave the rest")
        << "1;0" << QStringList{"1", "0", "20000", "1", "80000"} << 36 << 72;
    QTest::newRow("fields that are not numbers leave their control")
        << "x;2;abc;1;90000" << QStringList{"0", "1", "20000", "1", "90000"} << 72 << 72;
}

void TestMonitorCommands::publishedSettings() {
    QFETCH(QString, value);
    QFETCH(QStringList, shown);
    QFETCH(int, reconnectHeight);
    QFETCH(int, biometricsHeight);
    TMonitorFixture fixture;
    TFakeManager manager(QStringLiteral("Gerente Falso;3;SQLite;teste"));
    manager.Replies.insert(ManagerCommands::GetAccessKeyPermissions, QStringLiteral("ADMIN"));
    manager.Replies.insert(ManagerCommands::GetEquipmentManagerConfig,
                           QStringLiteral("0;1;20000;1;80000"));
    fixture.Connect(AdminKey, QStringLiteral("Gerente Falso"));
    fixture.OpenTab(1);
    auto *interval = fixture.Find<TNumberBox>("nbTempoReconectarOffline");
    QTRY_COMPARE(interval->text(), QStringLiteral("20000"));

    // The log line published after the settings serves as a marker: once it shows in Memo1, the
    // card is read.
    manager.Publish(ManagerResources::EquipmentManagerConfig, value);
    manager.Publish(ManagerResources::LogList, QStringLiteral("x;depois"));
    QTRY_COMPARE(fixture.Find<TLogMemo>("Memo1")->LineCount(), 1);
    auto bit = [&](const char *AName) {
        return fixture.Find<TSwitch>(AName)->isChecked() ? QStringLiteral("1")
                                                         : QStringLiteral("0");
    };
    QCOMPARE((QStringList{bit("SwitchGerarLogArquivos"), bit("SwitchReconectarOfflineAuto"),
                          interval->text(), bit("SwitchBiometriasAuto"),
                          fixture.Find<TNumberBox>("nbTempoSincronizarBiometrias")->text()}),
             shown);
    QTRY_COMPARE(fixture.Find<QWidget>("GridPanelLayout1")->height(), reconnectHeight);
    QTRY_COMPARE(fixture.Find<QWidget>("GridPanelLayout3")->height(), biometricsHeight);
    // A collapsed reconnect group hides its interval box completely.
    QCOMPARE(interval->visibleRegion().isEmpty(), reconnectHeight == 36);
}

// With the simulator's equipment cleared, the manager reports that it manages none. Each equipment
// command adds that warning again and sends nothing about biometrics, while the equipment update
// is still sent.
void TestMonitorCommands::withoutEquipment() {
    TMonitorFixture fixture;
    TSimOptions options = TMonitorFixture::DefaultOptions();
    options.Equipment.clear();
    TManagerSimulator *simulator = fixture.StartSimulator(options);
    fixture.Connect(AdminKey);
    QTRY_VERIFY(fixture.HasBanner("Servidor não está gerenciando equipamentos"));
    fixture.OpenTab(1);
    QTRY_COMPARE(fixture.ActiveMonitorTab(), fixture.Find<QWidget>("TabItemGerenciarCatracas"));
    const int warnings = fixture.Banners().count("Servidor não está gerenciando equipamentos");
    for (const char *button :
         {"rectAtualizarBiometrias", "rectLimparBiometrias", "rectBeepNegado"}) {
        fixture.Click(button);
    }
    QCOMPARE(fixture.Banners().count("Servidor não está gerenciando equipamentos"), warnings + 3);
    QVERIFY(!TMonitorFixture::Received(simulator).join(u'\n').contains("Biometrics"));
    fixture.Click("rectAtualizarEquipamentos");
    QTRY_COMPARE(TMonitorFixture::Received(simulator).last(),
                 QStringLiteral("UpdateEquipments MESSAGE#"));
    QTRY_VERIFY(fixture.HasBanner("Atualização de equipamentos requisitado"));
}

void TestMonitorCommands::failedSendsAreReported() {
    // A 300 ms send timeout with acknowledgements dropped turns each request into a "Falha de
    // comunicação" banner quickly; failures() counts them, and each step waits for the count to
    // grow by exactly one.
    const TEnvironment timeout("MONITOR_SEND_TIMEOUT_MS", "300");
    TMonitorFixture fixture;
    TSimOptions options = TMonitorFixture::DefaultOptions();
    options.Faults.DropAcks = true;
    TManagerSimulator *simulator = fixture.StartSimulator(options);
    const auto failures = [&fixture] {
        return fixture.Banners().count(QStringLiteral("Falha de comunicação"));
    };
    fixture.Open(AdminKey);
    fixture.PickManager(QStringLiteral("Zelvora Simulador"));
    // The permissions request already goes unacknowledged.
    QTRY_COMPARE_WITH_TIMEOUT(failures(), 1, 10000);
    QTRY_COMPARE(fixture.Find<QLabel>("lblQtdeOnline")->text(), QStringLiteral("2 online"));

    // Opening the page asks for the settings, and that fails too; the page stays.
    fixture.OpenTab(1);
    QTRY_COMPARE(failures(), 2);
    QCOMPARE(fixture.ActiveMonitorTab(), fixture.Find<QWidget>("TabItemGerenciarCatracas"));
    fixture.Click("txtEnviarConfiguracoes");
    QTRY_COMPARE(failures(), 3);
    fixture.Click("rectAtualizarEquipamentos");
    QTRY_COMPARE(failures(), 4);
    QCOMPARE(fixture.ActiveMonitorTab(), fixture.Find<QWidget>("TabItemGerenciarCatracas"));

    // The list request of an equipment command fails: back to the main page at once.
    auto *list = fixture.Find<TListView>("ListViewEquipments");
    fixture.Click("rectAtualizarCrachasVisitantes");
    QTRY_COMPARE(failures(), 5);
    // The failed list request returns to the main page at once, but the manager still answers it,
    // so the list fills; the picker is then opened by hand to click a row.
    QCOMPARE(fixture.ActiveMainTab(), fixture.MainPage());
    // The manager still answers it.
    QTRY_COMPARE(list->Count(), 4);

    // The visitor-card command, run on a row of that list, fails as well.
    fixture.Find<TPageControl>("TabControlMain")
        ->SetActiveTab(fixture.Find<QWidget>("TabItemSelecionarCatraca"));
    TMonitorFixture::ClickRow(list, fixture.RowOf(list, "txtNome", "Catraca Norte"));
    QTRY_COMPARE(failures(), 6);
    QTRY_COMPARE(TMonitorFixture::Received(simulator).last(),
                 QStringLiteral("UpdateVisitorCards MESSAGE#11"));
    // Each failure was a request that went out.
    QStringList commands;
    for (const TSimJournalEntry &entry : simulator->Journal()) {
        commands << entry.Command;
    }
    QCOMPARE(
        commands,
        (QStringList{ManagerCommands::GetAccessKeyPermissions,
                     ManagerCommands::GetEquipmentManagerConfig,
                     ManagerCommands::SetConfigEquipmentManager, ManagerCommands::UpdateEquipments,
                     ManagerCommands::GetEquipmentsList, ManagerCommands::UpdateVisitorCards}));
    QTRY_COMPARE(fixture.ActiveMainTab(), fixture.MainPage());
    QCOMPARE(fixture.ActiveMonitorTab(), fixture.Find<QWidget>("TabItemGerenciarCatracas"));
    // No success banner appears for any of the three sends.
    for (const char *success : {"Configurações enviadas", "Atualização de equipamentos requisitado",
                                "Atualização de crachás de visitantes requisitado"}) {
        QVERIFY2(!fixture.HasBanner(QString::fromUtf8(success)), success);
    }
}

void TestMonitorCommands::failedBeepListLeavesTheAllEquipmentRowIn() {
    const TEnvironment timeout("MONITOR_SEND_TIMEOUT_MS", "300");
    TMonitorFixture fixture;
    TFakeManager manager(QStringLiteral("Gerente Falso;3;SQLite;teste"));
    manager.Replies.insert(ManagerCommands::GetAccessKeyPermissions, QStringLiteral("ADMIN"));
    fixture.Connect(AdminKey, QStringLiteral("Gerente Falso"));
    // Published counts of 1;0 show as 1 online.
    manager.Publish(ManagerResources::EquipmentCounts, QStringLiteral("1;0"));
    QTRY_COMPARE(fixture.Find<QLabel>("lblQtdeOnline")->text(), QStringLiteral("1 online"));
    fixture.OpenTab(1); // asks for the settings, left unanswered
    // The permission query and the settings request make two.
    QTRY_COMPARE(manager.Received.size(), 2);

    // The beep's list request goes unacknowledged and unanswered.
    TLinkFaults faults;
    faults.DropAcks = true;
    manager.SetFaults(faults);
    fixture.Click("rectBeepNegado");
    QTRY_VERIFY(fixture.HasBanner("Falha de comunicação"));
    QCOMPARE(fixture.ActiveMainTab(), fixture.MainPage());
    QTRY_COMPARE(manager.Received.size(), 3);
    QCOMPARE(manager.Received.last(), QStringLiteral("GetEquipmentsList PROFILEID#%1")
                                          .arg(fixture.Window->monitorCommand()->Identifier()));

    // The next list, for the log filter, has its all-equipment row.
    manager.SetFaults({});
    manager.Replies.insert(ManagerCommands::GetEquipmentsList,
                           QStringLiteral("7^Catraca^10.0.0.7:3000^1^Catraca^Entrada"));
    fixture.OpenTab(0);
    fixture.Click("RectSelecionarEquipamento");
    auto *list = fixture.Find<TListView>("ListViewEquipments");
    QTRY_COMPARE(list->Count(), 2);
    QCOMPARE(list->Item(0).Text("txtNome"), QStringLiteral("Todos os equipamentos"));
}

// The window is opened without picking a manager, so commands are refused with "Não conectado ao
// servidor". After the click on Image1 the main page is active; opening the manage page is refused
// and the monitor tab falls back to the log. Each handler called directly adds one more banner and
// keeps the main page.
void TestMonitorCommands::notConnected() {
    TMonitorFixture fixture;
    fixture.Open(AdminKey);
    fixture.Click("Image1");
    QTRY_COMPARE(fixture.ActiveMainTab(), fixture.MainPage());
    fixture.OpenTab(1);
    QVERIFY(fixture.HasBanner("Não conectado ao servidor"));
    QTRY_COMPARE(fixture.ActiveMonitorTab(), fixture.Find<QWidget>("TabItemLogs"));
    const int errors = fixture.Banners().count("Não conectado ao servidor");
    fixture.Window->txtEnviarConfiguracoesClick();
    fixture.Window->rectAtualizarEquipamentosClick();
    fixture.Window->rectBeepLiberadoClick();
    QCOMPARE(fixture.Banners().count("Não conectado ao servidor"), errors + 3);
    QCOMPARE(fixture.ActiveMainTab(), fixture.MainPage());
}

MONITOR_TEST_MAIN(TestMonitorCommands)
#include "tst_monitorcommands.moc"
