#include "MonitorFixture.h"
#include "uSimTestPeer.h"

#include "widgets/uCalloutPopup.h"

#include <QTcpSocket>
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

private:
    // A manager program on loopback with the test's key file and a steady stream of logs.
    std::unique_ptr<TSimProcess> StartManager();

    QTemporaryDir FFolder;
    QString FKeys;
};

void TestMonitorFaults::initTestCase() {
    QVERIFY(FFolder.isValid());
    FKeys = FFolder.filePath(QStringLiteral("chaves.json"));
    QFile file(FKeys);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        QStringLiteral(R"({"keys": [{"key": "%1", "mode": "ADMIN"}]})").arg(AdminKey).toUtf8());
}

std::unique_ptr<TSimProcess> TestMonitorFaults::StartManager() {
    auto manager = std::make_unique<TSimProcess>(QStringList{
        QStringLiteral("--keys"), FKeys, QStringLiteral("--display-name"),
        QStringLiteral("Gerente Filho"), QStringLiteral("--log-rate"), QStringLiteral("200")});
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

void TestMonitorFaults::managerGoneMidStream() {
    QFETCH(int, signal);
    TMonitorFixture fixture;
    std::unique_ptr<TSimProcess> manager = StartManager();
    QVERIFY(manager);
    fixture.Connect(AdminKey, QStringLiteral("Gerente Filho"));
    QTRY_VERIFY(fixture.HasBanner("Modo de acesso: Administrador"));
    auto *memo = fixture.Find<TLogMemo>("Memo1");
    QTRY_VERIFY(memo->LineCount() > 20);

    manager->Signal(signal);
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(fixture.HasBanner("Servidor remoto foi desconectado"), 5000);
    qInfo("offline shown after %lld ms", clock.elapsed());
    QCOMPARE(fixture.StatusImage(), giSignalOfflineWhite);
    QVERIFY(memo->LineCount() > 20);

    // The window answers at once: the options popup opens and closes.
    fixture.Click("LayoutMaisOpcoes");
    auto *popup = fixture.Find<TCalloutPopup>("PopupMaisOpcoes");
    QTRY_VERIFY(popup->IsOpen());
    popup->ClosePopup();

    if (signal == SIGSTOP) {
        manager->Signal(SIGCONT);
    }
    manager.reset();
    manager = StartManager();
    QVERIFY(manager);
    fixture.Click("layoutGerenteStatus");
    fixture.WaitForPicker();
    fixture.PickManager(QStringLiteral("Gerente Filho"));
    QTRY_COMPARE_WITH_TIMEOUT(fixture.StatusImage(), giSignalOnlineWhite, 10000);
    QTRY_VERIFY(fixture.Find<QLabel>("lblModoAcesso")->text() == QLatin1String("Administrador"));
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

MONITOR_TEST_MAIN(TestMonitorFaults)
#include "tst_monitorfaults.moc"
