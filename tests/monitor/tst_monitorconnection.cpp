/*
 * Drives the monitor window through TMonitorFixture to check how it discovers managers, pairs with
 * one using an access key, applies the access mode chosen by the key's permissions reply, and
 * drops the link on remote shutdown, rediscovery and exit. Each test builds its own fixture and
 * starts TManagerSimulator instances or a TFakeManager answering on loopback. It then connects, or
 * opens the window and picks a manager, and inspects banners, the status image, labels and
 * simulator state. QTRY_ macros wait on asynchronous replies, while fixed qWait pauses give an
 * unwanted event time to appear before its absence is checked.
 */
#include "MonitorFixture.h"

#include "widgets/uAniIndicator.h"
#include "widgets/uCalloutPopup.h"
#include "widgets/uRectangle.h"

#include <QLayout>
#include <QTabBar>

// Finding managers, pairing, access modes and the link going away, against simulators and a
// stand-in manager on loopback.
class TestMonitorConnection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void discoveryListsOnlyZelvoraManagers();
    void noZelvoraManagerWarns();
    void shortAdvertisementLeavesEmptyPlaces();
    void pairingAsksForThePermissionsOfTheKey();
    // Each _data slot supplies rows to the slot of the same name without the suffix, and QtTest
    // runs that slot once per row.
    void accessModes_data();
    void accessModes();
    void logModeThenAdmin();
    void noneDisconnectsHalfASecondLater();
    void lateDisconnectAfterCloseTouchesNothing();
    void shutdownOfOtherManagersChangesNothing();
    void statusGlyphReconnectsOnlyWhenOffline();
    void rediscoveryWhileOnlineTearsDown();
    void reconnectingReplaysNoOldRecord();
    void discoveryDuringPairingLeavesNothing();
    void columnsFollowTheWindowWidth_data();
    void columnsFollowTheWindowWidth();
    void sairTearsTheLinkDown();
};

// Three simulators start, and only the one with a different ManagerName is expected to be missing
// from the list, so filtering goes by ManagerName rather than display name. The second drops its
// last equipment entry and changes Database2, so its row differs from the defaults in count and
// database name.
void TestMonitorConnection::discoveryListsOnlyZelvoraManagers() {
    TMonitorFixture fixture;
    TSimOptions first = TMonitorFixture::DefaultOptions();
    first.DisplayName = QStringLiteral("Portaria Central");
    fixture.StartSimulator(first);
    TSimOptions second = TMonitorFixture::DefaultOptions();
    second.DisplayName = QStringLiteral("Bloco B");
    second.Database2 = QStringLiteral("acesso-b");
    second.Equipment.removeLast();
    TManagerSimulator *b = fixture.StartSimulator(second);
    TSimOptions foreign = TMonitorFixture::DefaultOptions();
    foreign.ManagerName = QStringLiteral("outroServiceManager");
    foreign.DisplayName = QStringLiteral("Outro Produto");
    fixture.StartSimulator(foreign);

    fixture.Open(AdminKey);
    // Once candidates are found, Open stops on the manager-selection tab instead of pairing.
    QCOMPARE(fixture.ActiveMainTab(), fixture.Find<QWidget>("TabItemSelecionarServerManager"));
    auto *list = fixture.Find<TListView>("ListViewManagers");
    QCOMPARE(list->Count(), 2);
    QCOMPARE(fixture.RowOf(list, "txtManagerText", "Outro Produto"), -1);
    // The row is looked up by display name because list order is not part of the contract.
    const int row = fixture.RowOf(list, "txtManagerText", "Bloco B");
    QVERIFY(row >= 0);
    const TListViewItem &item = list->Item(row);
    QCOMPARE(item.Text("txtManagerIdentifier"), b->Manager()->Identifier());
    // The address is loopback plus whatever session port the simulator got, so it is built from
    // the simulator rather than fixed.
    QCOMPARE(item.Text("txtIpPorta"),
             QStringLiteral("127.0.0.1:%1").arg(b->Manager()->SessionPort()));
    // The default equipment list minus its last entry leaves the 2 counted here.
    QCOMPARE(item.Text("txtQtdEquipamentosGerenciados"),
             QStringLiteral("Gerenciando 2 equipamento(s)"));
    QCOMPARE(item.Text("txtDatabaseInfo"), QStringLiteral("Banco SQLite - acesso-b"));
    QCOMPARE(item.ImageIndex("imgStatus"), giSignalOnline);
    // No banner is raised when at least one matching manager is found.
    QVERIFY(fixture.Banners().isEmpty());
}

// Only a manager with another ManagerName runs, so discovery finds nothing listable; the
// ten-second timeout gives discovery time to give up and warn.
void TestMonitorConnection::noZelvoraManagerWarns() {
    TMonitorFixture fixture;
    TSimOptions foreign = TMonitorFixture::DefaultOptions();
    foreign.ManagerName = QStringLiteral("outroServiceManager");
    fixture.StartSimulator(foreign);
    fixture.Open(AdminKey);
    QTRY_VERIFY_WITH_TIMEOUT(fixture.HasBanner("Não foram encontrados gerentes de catracas online"),
                             10000);
    // After the warning the window is back on the main page, the busy indicator is hidden and the
    // glyph shows offline.
    QCOMPARE(fixture.ActiveMainTab(), fixture.MainPage());
    QVERIFY(!fixture.Find<QWidget>("LayoutAniIndicatorConectar")->isVisible());
    QCOMPARE(fixture.StatusImage(), giSignalOfflineWhite);
}

// The advertisement carries only a name and no ';' fields after it, so the count and database
// fields come out empty, which leaves the doubled space and the bare separator in the expected
// texts.
void TestMonitorConnection::shortAdvertisementLeavesEmptyPlaces() {
    TMonitorFixture fixture;
    TFakeManager manager(QStringLiteral("Só o nome"));
    fixture.Open(AdminKey);
    auto *list = fixture.Find<TListView>("ListViewManagers");
    QCOMPARE(list->Count(), 1);
    const TListViewItem &item = list->Item(0);
    QCOMPARE(item.Text("txtManagerText"), QStringLiteral("Só o nome"));
    QCOMPARE(item.Text("txtQtdEquipamentosGerenciados"),
             QStringLiteral("Gerenciando  equipamento(s)"));
    QCOMPARE(item.Text("txtDatabaseInfo"), QStringLiteral("Banco  - "));
}

// TFakeManager answers ADMIN to the permissions command, so one reply must raise both the mode
// banner and the pairing banner and make the status area a clickable online indicator.
void TestMonitorConnection::pairingAsksForThePermissionsOfTheKey() {
    TMonitorFixture fixture;
    TFakeManager manager(QStringLiteral("Gerente Falso;1;SQLite;teste"));
    manager.Replies.insert(ManagerCommands::GetAccessKeyPermissions, QStringLiteral("ADMIN"));
    // A key holding the separator travels as it is.
    fixture.Connect(AdminKey, QStringLiteral("Gerente Falso"));
    QTRY_VERIFY(fixture.HasBanner("Modo de acesso: Administrador"));
    QVERIFY(fixture.HasBanner("Gerente de catracas pareado com sucesso"));
    QCOMPARE(fixture.Find<QWidget>("layoutGerenteStatus")->toolTip(),
             QStringLiteral("Gerente online"));
    QCOMPARE(fixture.Find<QWidget>("layoutGerenteStatus")->cursor().shape(),
             Qt::PointingHandCursor);
    QCOMPARE(fixture.ActiveMainTab(), fixture.MainPage());
    // Received records every command as text, so comparing the whole list also proves that pairing
    // sent nothing but one permissions request, built from the monitor's identifier and the key
    // joined by '#'.
    QCOMPARE(manager.Received,
             QStringList{QStringLiteral("GetAccessKeyPermissions PROFILEID_MESSAGE#%1#%2")
                             .arg(fixture.Window->monitorCommand()->Identifier(), AdminKey)});
}

// Row tags double as the permission word the simulator reports; accessModes rebuilds the expected
// journal outcome from the tag, so renaming a row breaks that check.
void TestMonitorConnection::accessModes_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("banner");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("manage");
    QTest::newRow("ADMIN") << AdminKey << "Modo de acesso: Administrador"
                           << "Administrador" << true;
    QTest::newRow("LOG") << LogKey << "Modo de acesso: Logs"
                         << "Somente logs" << false;
}

void TestMonitorConnection::accessModes() {
    QFETCH(QString, key);
    QFETCH(QString, banner);
    QFETCH(QString, mode);
    QFETCH(bool, manage);
    TMonitorFixture fixture;
    TManagerSimulator *simulator = fixture.StartSimulator();
    fixture.Connect(key);
    QTRY_VERIFY(fixture.HasBanner(banner));
    QCOMPARE(fixture.Find<QLabel>("lblModoAcesso")->text(), mode);
    // The management page and index 1 of TabControlMonitor are the same tab, so both must agree:
    // enabled for ADMIN, disabled for LOG.
    QCOMPARE(fixture.Find<QWidget>("TabItemGerenciarCatracas")->isEnabled(), manage);
    QCOMPARE(fixture.Find<QTabWidget>("TabControlMonitor")->isTabEnabled(1), manage);
    // The simulator journals one entry per command, and pairing alone must produce exactly the
    // permissions request.
    QCOMPARE(simulator->Journal().size(), 1);
    QCOMPARE(simulator->Journal().first().Command, ManagerCommands::GetAccessKeyPermissions);
    QCOMPARE(simulator->Journal().first().Outcome,
             QStringLiteral("respondido: ") + QString::fromLatin1(QTest::currentDataTag()));
}

// Starts in log mode, then shows that ConfigureAccessKeyPermissions opens the management tab only
// for the exact word ADMIN, so case and spacing variants and an empty string are all ignored.
void TestMonitorConnection::logModeThenAdmin() {
    TMonitorFixture fixture;
    TFakeManager manager(QStringLiteral("Gerente Falso;1;SQLite;teste"));
    manager.Replies.insert(ManagerCommands::GetAccessKeyPermissions, QStringLiteral("LOG"));
    fixture.Connect(LogKey, QStringLiteral("Gerente Falso"));
    auto *tabs = fixture.Find<QTabWidget>("TabControlMonitor");
    QTRY_VERIFY(!tabs->isTabEnabled(1));

    // A word in lower case, or any other word, changes nothing.
    for (const QString &word : {QStringLiteral("admin"), QStringLiteral("Admin "), QString()}) {
        fixture.Window->ConfigureAccessKeyPermissions(word);
    }
    QVERIFY(!tabs->isTabEnabled(1));
    QCOMPARE(fixture.Find<QLabel>("lblModoAcesso")->text(), QStringLiteral("Somente logs"));
    // The ignored words raise no further mode banner, so the log banner is still counted once.
    QCOMPARE(fixture.Banners().count(QStringLiteral("Modo de acesso: Logs")), 1);

    // A reconnection alone leaves the tab as it was; a later "ADMIN" opens it.
    manager.Replies.insert(ManagerCommands::GetAccessKeyPermissions, QStringLiteral("ADMIN "));
    fixture.Window->txtTrocarServidorGerenteClick();
    fixture.WaitForPicker();
    fixture.PickManager(QStringLiteral("Gerente Falso"));
    // The second received command is the reconnection's permissions request; the 200 ms pause lets
    // its reply be handled before the tab is checked.
    QTRY_COMPARE(manager.Received.size(), 2);
    QTest::qWait(200);
    QVERIFY(!tabs->isTabEnabled(1));
    fixture.Window->ConfigureAccessKeyPermissions(QStringLiteral("ADMIN"));
    QVERIFY(tabs->isTabEnabled(1));
    QCOMPARE(fixture.Find<QLabel>("lblModoAcesso")->text(), QStringLiteral("Administrador"));
}

// A key with no permissions gets its banner while still online, and the disconnect banner follows
// later. The 350 ms floor sits below the half second in the name, leaving slack for timer jitter.
void TestMonitorConnection::noneDisconnectsHalfASecondLater() {
    TMonitorFixture fixture;
    TManagerSimulator *simulator = fixture.StartSimulator();
    fixture.Connect(NoneKey);
    QTRY_VERIFY(fixture.HasBanner("Chave de acesso sem permissões nesse servidor"));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(fixture.StatusImage(), giSignalOnlineWhite);
    QVERIFY(!fixture.HasBanner("Você foi desconectado"));
    QTRY_VERIFY(fixture.HasBanner("Você foi desconectado"));
    QVERIFY2(clock.elapsed() >= 350, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(fixture.StatusImage(), giSignalOfflineWhite);
    // After the delayed disconnect, neither the command side nor the manager side holds a
    // connection, and the simulator is polled until it sees the session close.
    QVERIFY(fixture.Window->monitorCommand()->ConnectedProfiles().isEmpty());
    QVERIFY(fixture.Window->monitorManager()->PairedManagers().isEmpty());
    QTRY_VERIFY(simulator->CommandProfile()->ConnectedRemoteProfiles().isEmpty());
}

void TestMonitorConnection::lateDisconnectAfterCloseTouchesNothing() {
    TMonitorFixture fixture;
    fixture.StartSimulator();
    fixture.Connect(NoneKey);
    QTRY_VERIFY(fixture.HasBanner("Chave de acesso sem permissões nesse servidor"));
    // Closed and shown again before the half second is over: the late work belongs to the
    // earlier showing and must not reach the new one's banners.
    fixture.Window->close();
    QVERIFY(fixture.Window->Notifications() == nullptr);
    fixture.Window->show();
    // 900 ms outlasts the half-second delay with room to spare, so a late disconnect banner would
    // already be visible.
    QTest::qWait(900);
    QVERIFY(!fixture.HasBanner("Você foi desconectado"));
}

// Two simulators run but only the chosen one is paired. Stopping the other must leave the glyph
// and banners alone, while stopping the chosen one raises the remote-disconnect banner, resets
// counts and mode, and returns the monitor pages to logs.
void TestMonitorConnection::shutdownOfOtherManagersChangesNothing() {
    TMonitorFixture fixture;
    TSimOptions mine = TMonitorFixture::DefaultOptions();
    mine.DisplayName = QStringLiteral("Meu Gerente");
    TManagerSimulator *chosen = fixture.StartSimulator(mine);
    TManagerSimulator *other = fixture.StartSimulator();
    fixture.Connect(AdminKey, QStringLiteral("Meu Gerente"));
    chosen->PublishLog(QStringLiteral("Catraca Norte"), QStringLiteral("Acesso liberado"));
    auto *memo = fixture.Find<TLogMemo>("Memo1");
    QTRY_COMPARE(memo->LineCount(), 1);
    fixture.OpenTab(1);
    // Opening the management tab first gives the disconnect a page to slide back from.
    QTRY_COMPARE(fixture.ActiveMonitorTab(), fixture.Find<QWidget>("TabItemGerenciarCatracas"));

    other->Stop();
    QTest::qWait(500);
    QCOMPARE(fixture.StatusImage(), giSignalOnlineWhite);
    QVERIFY(!fixture.HasBanner("Servidor remoto foi desconectado"));

    // TabControlMain's transition is stretched to three seconds before the chosen manager stops,
    // and the following waits allow five seconds.
    fixture.Find<TPageControl>("TabControlMain")->SetTransitionDuration(3000);
    chosen->Stop();
    QTRY_VERIFY_WITH_TIMEOUT(fixture.HasBanner("Servidor remoto foi desconectado"), 5000);
    // Back to the log page with a slide.
    QCOMPARE(fixture.ActiveMonitorTab(), fixture.Find<QWidget>("TabItemLogs"));
    QVERIFY(fixture.MonitorPagesSliding());
    QTRY_VERIFY_WITH_TIMEOUT(!fixture.MonitorPagesSliding(), 5000);
    QCOMPARE(fixture.StatusImage(), giSignalOfflineWhite);
    QCOMPARE(fixture.Find<QLabel>("lblQtdeOnline")->text(), QStringLiteral("0 online"));
    QCOMPARE(fixture.Find<QLabel>("lblQtdeOffline")->text(), QStringLiteral("0 offline"));
    QCOMPARE(fixture.Find<QLabel>("lblModoAcesso")->text(), QStringLiteral("Sem acesso"));
    QTRY_COMPARE(fixture.ActiveMonitorTab(), fixture.Find<QWidget>("TabItemLogs"));
    // A remote disconnect keeps the lines already logged; only switching manager clears the memo,
    // as the next tests check.
    QCOMPARE(memo->Lines(), QStringList{QStringLiteral("Acesso liberado")});
}

// Clicking the glyph while online starts nothing: no busy indicator, and no second journal entry
// after 300 ms. Once offline, the same click shows the busy indicator and pairs again with the
// earlier manager without showing the picker.
void TestMonitorConnection::statusGlyphReconnectsOnlyWhenOffline() {
    TMonitorFixture fixture;
    TManagerSimulator *simulator = fixture.StartSimulator();
    fixture.Connect(AdminKey);
    auto *busy = fixture.Find<QWidget>("LayoutAniIndicatorConectar");
    fixture.Click("layoutGerenteStatus");
    QVERIFY(!busy->isVisible());
    QTest::qWait(300);
    QCOMPARE(fixture.StatusImage(), giSignalOnlineWhite);
    QCOMPARE(simulator->Journal().size(), 1);

    fixture.Window->DisconnectFromManager();
    QCOMPARE(fixture.StatusImage(), giSignalOfflineWhite);
    fixture.Click("layoutGerenteStatus");
    QVERIFY(busy->isVisible());
    QVERIFY(fixture.Find<TAniIndicator>("AniIndicator1")->isVisible());
    // The manager this key paired with is paired with again as soon as it answers.
    QTRY_COMPARE(fixture.StatusImage(), giSignalOnlineWhite);
    QVERIFY(!busy->isVisible());
    QCOMPARE(fixture.ActiveMainTab(), fixture.MainPage());
    QTRY_COMPARE(simulator->Journal().size(), 2);
}

// Switching manager from the options popup while online closes the popup and clears the memo,
// counts and mode before the picker lists the simulator again.
void TestMonitorConnection::rediscoveryWhileOnlineTearsDown() {
    TMonitorFixture fixture;
    TManagerSimulator *simulator = fixture.StartSimulator();
    fixture.Connect(AdminKey);
    simulator->PublishLog(QStringLiteral("Catraca Norte"), QStringLiteral("Acesso liberado"));
    auto *memo = fixture.Find<TLogMemo>("Memo1");
    QTRY_COMPARE(memo->LineCount(), 1);
    QTRY_COMPARE(fixture.Find<QLabel>("lblQtdeOnline")->text(), QStringLiteral("2 online"));

    fixture.ClickOnScreen("LayoutMaisOpcoes");
    auto *popup = fixture.Find<TCalloutPopup>("PopupMaisOpcoes");
    QTRY_VERIFY(popup->IsOpen());
    fixture.ClickOnScreen("txtTrocarServidorGerente");
    QVERIFY(!popup->IsOpen());
    QCOMPARE(memo->LineCount(), 0);
    QCOMPARE(fixture.StatusImage(), giSignalOfflineWhite);
    QCOMPARE(fixture.Find<QLabel>("lblQtdeOnline")->text(), QStringLiteral("0 online"));
    QCOMPARE(fixture.Find<QLabel>("lblModoAcesso")->text(), QStringLiteral("Sem acesso"));
    // PairedManagers is already empty right after the click, while the simulator side is polled
    // because the closed session reaches it later.
    QVERIFY(fixture.Window->monitorManager()->PairedManagers().isEmpty());
    QTRY_VERIFY(simulator->CommandProfile()->ConnectedRemoteProfiles().isEmpty());
    fixture.WaitForPicker();
    QCOMPARE(fixture.Find<TListView>("ListViewManagers")->Count(), 1);
}

// The counts come back at once; the last record does not come back as a new line. Nobody can
// open a session to the monitor nor find it: it listens nowhere.
void TestMonitorConnection::reconnectingReplaysNoOldRecord() {
    TMonitorFixture fixture;
    TManagerSimulator *simulator = fixture.StartSimulator();
    fixture.Connect(AdminKey);
    QCOMPARE(fixture.Window->monitorManager()->SessionPort(), 0);
    QCOMPARE(fixture.Window->monitorManager()->DiscoveryPort(), 0);
    simulator->PublishLog(QStringLiteral("Catraca Norte"), QStringLiteral("Acesso liberado"));
    auto *memo = fixture.Find<TLogMemo>("Memo1");
    QTRY_COMPARE(memo->LineCount(), 1);

    // Switching clears the memo at once, before any new pairing.
    fixture.Window->txtTrocarServidorGerenteClick();
    QCOMPARE(memo->LineCount(), 0);
    fixture.WaitForPicker();
    fixture.PickManager(QStringLiteral("Zelvora Simulador"));
    QTRY_COMPARE(fixture.Find<QLabel>("lblModoAcesso")->text(), QStringLiteral("Administrador"));
    QTRY_COMPARE(fixture.Find<QLabel>("lblQtdeOnline")->text(), QStringLiteral("2 online"));
    // The pause gives a replayed record time to arrive before the count is taken, so only the
    // newly published record may add a line.
    QTest::qWait(300);
    QCOMPARE(memo->LineCount(), 0);
    simulator->PublishLog(QStringLiteral("Catraca Norte"), QStringLiteral("Acesso negado"));
    QTRY_COMPARE(memo->LineCount(), 1);
    QVERIFY(memo->Lines().constLast().endsWith(QLatin1String("Acesso negado")));
}

// A discovery started while a pairing is under way cancels it: no late success, no online
// glyph over the new picker, and a pick there pairs with that manager alone.
void TestMonitorConnection::discoveryDuringPairingLeavesNothing() {
    TMonitorFixture fixture;
    TManagerSimulator *first = fixture.StartSimulator();
    TSimOptions options = TMonitorFixture::DefaultOptions();
    options.DisplayName = QStringLiteral("Segundo Gerente");
    TManagerSimulator *second = fixture.StartSimulator(options);
    fixture.Open(AdminKey);
    // The pick starts a pairing, and the switch on the next line runs before any reply is
    // processed.
    fixture.PickManager(QStringLiteral("Zelvora Simulador"));
    fixture.Window->txtTrocarServidorGerenteClick(); // in the same turn: the pairing is under way
    fixture.WaitForPicker();
    QVERIFY(!fixture.HasBanner("Gerente de catracas pareado com sucesso"));
    QCOMPARE(fixture.StatusImage(), giSignalOfflineWhite);
    QVERIFY(fixture.Window->monitorManager()->PairedManagers().isEmpty());

    fixture.PickManager(QStringLiteral("Segundo Gerente"));
    QTRY_COMPARE(fixture.Find<QLabel>("lblModoAcesso")->text(), QStringLiteral("Administrador"));
    QCOMPARE(fixture.Banners().count("Gerente de catracas pareado com sucesso"), 1);
    QCOMPARE(fixture.Window->monitorManager()->PairedManagers().size(), 1);
    // The first simulator's session closes asynchronously, so it is polled, while the second must
    // hold exactly the monitor's one session.
    QTRY_VERIFY(first->CommandProfile()->ConnectedRemoteProfiles().isEmpty());
    QCOMPARE(second->CommandProfile()->ConnectedRemoteProfiles().size(), 1);
    // Both simulators publish, and after the 200 ms settle only the second one's line exists,
    // which shows that the first one's log feed was dropped along with its pairing.
    first->PublishLog(QStringLiteral("Catraca Norte"), QStringLiteral("do primeiro"));
    second->PublishLog(QStringLiteral("Catraca Norte"), QStringLiteral("do segundo"));
    auto *memo = fixture.Find<TLogMemo>("Memo1");
    QTRY_COMPARE(memo->LineCount(), 1);
    QTest::qWait(200);
    QCOMPARE(memo->LineCount(), 1);
    QVERIFY(memo->Lines().constFirst().endsWith(QLatin1String("do segundo")));
}

// Widths straddle 500: 501 still centres and 500 does not, so the switch happens only above 500.
void TestMonitorConnection::columnsFollowTheWindowWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("centred");
    QTest::newRow("opening width") << 960 << true;
    QTest::newRow("just above the limit") << 501 << true;
    QTest::newRow("at the limit") << 500 << false;
    QTest::newRow("narrow") << 420 << false;
}

void TestMonitorConnection::columnsFollowTheWindowWidth() {
    QFETCH(int, width);
    QFETCH(bool, centred);
    TMonitorFixture fixture;
    fixture.Open(AdminKey);
    fixture.Window->resize(width, 698);
    QTRY_COMPARE(fixture.Window->width(), width);
    // Centred: a column 468 wide in the middle; otherwise the whole width of the layout.
    const auto room = [](QWidget *AWidget) {
        return AWidget->parentWidget()->layout()->contentsRect();
    };
    auto *button = fixture.Find<QWidget>("RectSelecionarEquipamento");
    // Centred, the button is 468 wide; otherwise it fills the contents rect of its parent's
    // layout. In both cases its left edge must equal that rect's left.
    QTRY_COMPARE(button->width(), centred ? 468 : room(button).width());
    QCOMPARE(button->x(), room(button).left());

    // The equipment tab is activated so the list is shown and laid out before its geometry is
    // read.
    fixture.Find<TPageControl>("TabControlMain")
        ->SetActiveTab(fixture.Find<QWidget>("TabItemSelecionarCatraca"));
    auto *list = fixture.Find<QWidget>("ListViewEquipments");
    QTRY_VERIFY(list->isVisible());
    QTRY_COMPARE(list->width(), centred ? 468 : room(list).width());
    // A one-pixel tolerance on the centres absorbs an odd leftover when the room is split around
    // the column.
    QVERIFY(qAbs(list->geometry().center().x() - room(list).center().x()) <= 1);
    // The two tabs share the bottom edge equally.
    QTabBar *tabs = fixture.Find<QTabWidget>("TabControlMonitor")->tabBar();
    // Each tab takes width / 2 with integer division, so 501 gives 250 for both and the odd pixel
    // goes to neither; the height stays 49 at every width.
    QTRY_COMPARE(tabs->tabRect(0).width(), width / 2);
    QCOMPARE(tabs->tabRect(1).width(), width / 2);
    QCOMPARE(tabs->tabRect(0).height(), 49);
}

// The popup's txtSair item hides the window, disables the manager object and marks the application
// terminated, and the simulator then loses the monitor's session.
void TestMonitorConnection::sairTearsTheLinkDown() {
    TMonitorFixture fixture;
    TManagerSimulator *simulator = fixture.StartSimulator();
    fixture.Connect(AdminKey);
    QTRY_COMPARE(simulator->CommandProfile()->ConnectedRemoteProfiles().size(), 1);
    fixture.ClickOnScreen("LayoutMaisOpcoes");
    QTRY_VERIFY(fixture.Find<TCalloutPopup>("PopupMaisOpcoes")->IsOpen());
    fixture.ClickOnScreen("txtSair");
    QVERIFY(!fixture.Window->isVisible());
    QVERIFY(!fixture.Window->monitorManager()->Enabled());
    QVERIFY(TMonitorApplication::Instance()->Terminated());
    QTRY_VERIFY(simulator->CommandProfile()->ConnectedRemoteProfiles().isEmpty());
}

// The moc include that follows is needed because the Q_OBJECT class is declared in this source
// file rather than in a header.
MONITOR_TEST_MAIN(TestMonitorConnection)
#include "tst_monitorconnection.moc"
