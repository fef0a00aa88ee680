#include "MonitorFixture.h"

#include "monitor/uTrayStatus.h"
#include "monitor/uTurnstileAlerts.h"
#include "widgets/uSwitch.h"

#include <QSettings>
#include <QSystemTrayIcon>

// Turnstiles going offline and coming back on a simulator over the real link: the banner, the
// desktop message while the window is not in front, the tray icon's text and the switch that
// turns the alerts off.
class TestMonitorAlerts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bannerOncePerChangeAndTrayWhileAway();
    void switchTurnsAlertsOff();
};

namespace {
struct TDesktopMessage {
    QString Title;
    QString Text;
    QSystemTrayIcon::MessageIcon Icon;
};

// Lists asked for by the window, as the simulator saw them.
qsizetype ListRequests(const TManagerSimulator *ASimulator) {
    return TMonitorFixture::Received(ASimulator).filter(QStringLiteral("GetEquipmentsList")).size();
}

// Connects to ASimulator with the alerts on and waits until the window knows its turnstiles'
// states.
void ConnectAndWatch(TMonitorFixture &AFixture, const TManagerSimulator *ASimulator) {
    QSettings().setValue(QStringLiteral("alerts/enabled"), true);
    AFixture.Connect(LogKey);
    QTRY_COMPARE(ListRequests(ASimulator), 1);
}
} // namespace

void TestMonitorAlerts::bannerOncePerChangeAndTrayWhileAway() {
    TMonitorFixture fixture;
    TManagerSimulator *simulator = fixture.StartSimulator();
    ConnectAndWatch(fixture, simulator);
    auto *tray = fixture.Window->findChild<TTrayStatus *>();
    QVERIFY(tray != nullptr);
    QList<TDesktopMessage> messages;
    tray->SetMessageSink([&messages](const QString &ATitle, const QString &AText,
                                     QSystemTrayIcon::MessageIcon AIcon) {
        messages.append({ATitle, AText, AIcon});
    });
    const QString north = QStringLiteral("Equipamento “Catraca Norte” ficou offline");
    const QString south = QStringLiteral("Equipamento “Catraca Sul” voltou a ficar online");
    const QString east = QStringLiteral("Equipamento “Torniquete Leste” ficou offline");
    QTRY_COMPARE(tray->TrayIcon()->toolTip(),
                 QStringLiteral("Monitor de Catracas\nGerente online\n1 equipamento offline"));

    // In front: a banner only.
    fixture.Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(fixture.Window));
    simulator->SetOnline(QStringLiteral("11"), false);
    QTRY_VERIFY(fixture.HasBanner(north));
    QCOMPARE(tray->TrayIcon()->toolTip(),
             QStringLiteral("Monitor de Catracas\nGerente online\n2 equipamentos offline"));

    // Minimised: the desktop message too. The list that brings it would repeat the first alert
    // if the window had not kept what it already told.
    fixture.Window->showMinimized();
    QTRY_VERIFY(fixture.Window->isMinimized());
    simulator->SetOnline(QStringLiteral("12"), true);
    QTRY_VERIFY(fixture.HasBanner(south));
    QCOMPARE(fixture.Banners().count(north), 1);
    QCOMPARE(fixture.Banners().count(south), 1);

    // Behind another window: the desktop message as well.
    fixture.Window->showNormal();
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    simulator->SetOnline(QStringLiteral("13"), false);
    QTRY_VERIFY(fixture.HasBanner(east));

    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.at(0).Title, QStringLiteral("Alerta de equipamentos"));
    QCOMPARE(messages.at(0).Text, south);
    QCOMPARE(messages.at(0).Icon, QSystemTrayIcon::Information);
    QCOMPARE(messages.at(1).Text, east);
    QCOMPARE(messages.at(1).Icon, QSystemTrayIcon::Warning);
    QCOMPARE(fixture.Banners().count(north), 1);

    // The lists the alerts asked for were theirs: the picker still gets its own, all-row first.
    fixture.Click("RectSelecionarEquipamento");
    auto *list = fixture.Find<TListView>("ListViewEquipments");
    QTRY_COMPARE(list->Count(), 4);
    QCOMPARE(list->Item(0).Text("txtNome"), AllEquipmentName);
    QCOMPARE(list->Item(1).ImageIndex("imgStatus"), giSignalOffline);
}

void TestMonitorAlerts::switchTurnsAlertsOff() {
    TMonitorFixture fixture;
    TManagerSimulator *simulator = fixture.StartSimulator();
    ConnectAndWatch(fixture, simulator);
    auto *alertsSwitch = fixture.Find<TSwitch>("SwitchAlertasCatracas");
    QVERIFY(alertsSwitch->isChecked());
    fixture.Click("LayoutMaisOpcoes");
    fixture.Click("SwitchAlertasCatracas");
    QVERIFY(!alertsSwitch->isChecked());
    QCOMPARE(QSettings().value(QStringLiteral("alerts/enabled")).toBool(), false);

    // Off: a change is not asked about and raises nothing.
    simulator->SetOnline(QStringLiteral("11"), false);
    QTRY_COMPARE(fixture.Find<QLabel>("lblQtdeOffline")->text(), QStringLiteral("2 offline"));
    QTest::qWait(4 * TTurnstileWatch::SettleMs);
    QCOMPARE(ListRequests(simulator), 1);

    // On again: the window learns where things stand without telling the change it missed.
    fixture.Click("SwitchAlertasCatracas");
    QTRY_COMPARE(ListRequests(simulator), 2);
    simulator->SetOnline(QStringLiteral("13"), false);
    QTRY_VERIFY(fixture.HasBanner("Equipamento “Torniquete Leste” ficou offline"));
    QVERIFY(!fixture.Banners().join(u'\n').contains(QStringLiteral("Catraca Norte")));

    // The choice outlives the window.
    fixture.Click("SwitchAlertasCatracas");
    TfrmMonitorCatraca later;
    QVERIFY(!later.findChild<TSwitch *>(QStringLiteral("SwitchAlertasCatracas"))->isChecked());
}

MONITOR_TEST_MAIN(TestMonitorAlerts)
#include "tst_monitoralerts.moc"
