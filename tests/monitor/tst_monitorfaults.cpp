#include "MonitorFixture.h"
#include "uSimTestPeer.h"

#include "widgets/uCalloutPopup.h"

#include <QTcpSocket>
#include <QTimer>
#include <csignal>

// The monitor window against a manager that dies, freezes, or is swamped by idle connections:
// the operator sees it go offline in time, and the window stays usable.
class TestMonitorFaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void managerGoneMidStream_data();
    void managerGoneMidStream();
    void idleConnectionsDoNotKeepTheMonitorOut();
    void sendToAFrozenManagerKeepsTheWindowTurning();
    void refusalIsShownNotSuccess();
    void pairingFailureIsShown();

private:
    // A manager program on loopback with the test's key file and a steady stream of logs.
    // ASettingsFolder: where it keeps its identifier across restarts; empty, a fresh one.
    std::unique_ptr<TSimProcess> StartManager(const QStringList &AMore = {},
                                              const QString &ASettingsFolder = {});

    QTemporaryDir FFolder;
    QString FKeys;
};

void TestMonitorFaults::initTestCase() {
    QVERIFY(FFolder.isValid());
    FKeys = FFolder.filePath(QStringLiteral("chaves.json"));
    QFile file(FKeys);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral(
                   R"({"keys": [{"key": "%1", "mode": "ADMIN"}, {"key": "%2", "mode": "LOG"}]})")
                   .arg(AdminKey, LogKey)
                   .toUtf8());
}

std::unique_ptr<TSimProcess> TestMonitorFaults::StartManager(const QStringList &AMore,
                                                             const QString &ASettingsFolder) {
    auto manager = std::make_unique<TSimProcess>(
        QStringList{QStringLiteral("--keys"), FKeys, QStringLiteral("--display-name"),
                    QStringLiteral("Gerente Filho"), QStringLiteral("--log-rate"),
                    QStringLiteral("200")} +
            AMore,
        ASettingsFolder);
    if (!manager->WaitReady()) {
        return nullptr;
    }
    return manager;
}

void TestMonitorFaults::managerGoneMidStream_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("killed") << int(SIGKILL);
    QTest::newRow("frozen") << int(SIGSTOP);
}

// The manager killed or frozen mid-stream, then started again: offline in time, the window usable
// meanwhile, and back by itself with the same filter and access mode, the gap marked.
void TestMonitorFaults::managerGoneMidStream() {
    QFETCH(int, signal);
    TMonitorFixture fixture;
    const QString settings = fixture.Profile().Path() + QStringLiteral("/gerente");
    std::unique_ptr<TSimProcess> manager = StartManager({}, settings);
    QVERIFY(manager);
    fixture.Connect(AdminKey, QStringLiteral("Gerente Filho"));
    QTRY_VERIFY(fixture.HasBanner("Modo de acesso: Administrador"));
    fixture.Click("RectSelecionarEquipamento");
    auto *equipment = fixture.Find<TListView>("ListViewEquipments");
    QTRY_VERIFY(equipment->Count() > 1);
    TMonitorFixture::ClickRow(equipment, 1);
    QTRY_COMPARE(fixture.ActiveMainTab(), fixture.MainPage());
    const QString filter = fixture.Find<QLabel>("lblEquipamento")->text();
    QVERIFY(filter != AllEquipmentName);
    auto *memo = fixture.Find<TLogMemo>("Memo1");
    QTRY_VERIFY(memo->LineCount() > 5);

    manager->Signal(signal);
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(fixture.HasBanner("Servidor remoto foi desconectado"), 5000);
    qInfo("offline shown after %lld ms", clock.elapsed());
    QCOMPARE(fixture.StatusImage(), giSignalOfflineWhite);
    QVERIFY(memo->LineCount() > 5);

    // The window answers at once: the options popup opens and closes.
    fixture.Click("LayoutMaisOpcoes");
    auto *popup = fixture.Find<TCalloutPopup>("PopupMaisOpcoes");
    QTRY_VERIFY(popup->IsOpen());
    popup->ClosePopup();

    if (signal == SIGSTOP) {
        manager->Signal(SIGCONT);
    }
    manager.reset();
    manager = StartManager({}, settings);
    QVERIFY(manager);
    QTRY_VERIFY_WITH_TIMEOUT(fixture.HasBanner("Gerente de catracas reconectado"), 20000);
    QCOMPARE(fixture.StatusImage(), giSignalOnlineWhite);
    QTRY_COMPARE(fixture.Find<QLabel>("lblModoAcesso")->text(), QStringLiteral("Administrador"));
    QCOMPARE(fixture.Find<QLabel>("lblEquipamento")->text(), filter);
    QCOMPARE(fixture.ActiveMainTab(), fixture.MainPage());
    // A restarted manager numbers its records anew: the line says so.
    QTRY_VERIFY(memo->Lines().filter(QStringLiteral("— reconectado às")).size() == 1);
    QVERIFY2(memo->Lines()
                 .filter(QStringLiteral("— reconectado às"))
                 .constFirst()
                 .contains(QStringLiteral("o gerente foi reiniciado")),
             qPrintable(memo->Lines().filter(QStringLiteral("— reconectado às")).constFirst()));
}

void TestMonitorFaults::idleConnectionsDoNotKeepTheMonitorOut() {
    TMonitorFixture fixture;
    std::unique_ptr<TSimProcess> manager = StartManager();
    QVERIFY(manager);
    const quint16 port = manager->Info().ConnectionString.section(u'$', -1).toUShort();
    QVERIFY(port > 0);
    // Connections that never start their handshake, as a scan or a stuck client leaves them.
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int index = 0; index < 40; ++index) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(socket->waitForConnected(2000));
        idle.push_back(std::move(socket));
    }
    QElapsedTimer clock;
    clock.start();
    fixture.Connect(AdminKey, QStringLiteral("Gerente Filho"));
    QTRY_VERIFY(fixture.HasBanner("Modo de acesso: Administrador"));
    qInfo("connected and admitted %lld ms after the window showed, with 40 idle connections",
          clock.elapsed());
}

// A command sent to a manager that froze: the window paints and answers while it waits, holds
// off a second action, and tells the failure when the session is given up.
void TestMonitorFaults::sendToAFrozenManagerKeepsTheWindowTurning() {
    TMonitorFixture fixture;
    std::unique_ptr<TSimProcess> manager = StartManager();
    QVERIFY(manager);
    fixture.Connect(AdminKey, QStringLiteral("Gerente Filho"));
    QTRY_VERIFY(fixture.HasBanner("Modo de acesso: Administrador"));
    fixture.OpenTab(1);
    auto *shield = fixture.Find<QWidget>("BusyShield");
    QVERIFY(!shield->isVisible());

    manager->Signal(SIGSTOP);
    int turns = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&turns] { ++turns; });
    ticker.start(10);
    QElapsedTimer clock;
    clock.start();
    fixture.Click("rectAtualizarEquipamentos");
    QVERIFY2(clock.elapsed() < 100, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(shield->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(fixture.HasBanner("Falha de comunicação"), 10000);
    qInfo("failure told after %lld ms, %d timer turns meanwhile", clock.elapsed(), turns);
    QVERIFY(turns > clock.elapsed() / 40);
    QVERIFY(!shield->isVisible());
    QVERIFY(!fixture.HasBanner("Atualização de equipamentos requisitado"));
    manager->Signal(SIGCONT);
}

// A LOG monitor beside the ADMIN window on the same manager neither gains nor costs anything:
// its command is refused, the window's runs. A command the manager refuses shows its reason,
// never the success banner.
void TestMonitorFaults::refusalIsShownNotSuccess() {
    const QString equipment = FFolder.filePath(QStringLiteral("equipamentos.json"));
    const auto write = [&equipment](const QByteArray &AText) {
        QFile file(equipment);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(AText) > 0;
    };
    QVERIFY(write(R"({"equipment": [{"hardwareId": "7", "name": "Recepção", "online": true}]})"));
    TMonitorFixture fixture;
    std::unique_ptr<TSimProcess> manager = StartManager({QStringLiteral("--equipment"), equipment});
    QVERIFY(manager);
    TSimTestMonitor log;
    QVERIFY(log.PairAndConnect(manager->Info()));
    QVERIFY(log.Send(TManagerRequest::GetAccessKeyPermissions(log.Profile.Identifier(), LogKey))
                .Executed());
    QCOMPARE(log.Send(TManagerRequest::UpdateEquipments()).Kind, TLinkOutcome::okRefused);

    fixture.Connect(AdminKey, QStringLiteral("Gerente Filho"));
    fixture.OpenTab(1);
    fixture.Click("rectAtualizarEquipamentos");
    QTRY_VERIFY(fixture.HasBanner("Atualização de equipamentos requisitado"));

    QVERIFY(write("{ quebrado"));
    fixture.OpenTab(1);
    fixture.Click("rectAtualizarEquipamentos");
    const auto refused = [&fixture] {
        const QStringList banners = fixture.Banners();
        return std::any_of(banners.cbegin(), banners.cend(), [](const QString &ABanner) {
            return ABanner.startsWith(QLatin1String("O gerente recusou o pedido: "));
        });
    };
    QTRY_VERIFY(refused());
    QCOMPARE(fixture.Banners().count("Atualização de equipamentos requisitado"), 1);
}

void TestMonitorFaults::pairingFailureIsShown() {
    TMonitorFixture fixture;
    std::unique_ptr<TSimProcess> manager = StartManager({QStringLiteral("--refuse-pairing")});
    QVERIFY(manager);
    fixture.Open(AdminKey);
    fixture.PickManager(QStringLiteral("Gerente Filho"));
    QTRY_VERIFY_WITH_TIMEOUT(
        fixture.HasBanner("Não foi possível parear com o gerente: senha incorreta"), 10000);
    QCOMPARE(fixture.StatusImage(), giSignalOfflineWhite);
    QVERIFY(!fixture.Find<QWidget>("LayoutAniIndicatorConectar")->isVisible());
}

MONITOR_TEST_MAIN(TestMonitorFaults)
#include "tst_monitorfaults.moc"
