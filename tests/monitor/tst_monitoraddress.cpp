#include "MonitorFixture.h"

#include "widgets/uCalloutPopup.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

// Managers that discovery's broadcast (127.0.0.1 here) does not reach, as the operator finds them:
// "Conectar por endereço" in the window, a simulator listening on 127.0.0.2 only. Names are
// looked up in the test's own table: the system's resolver would ask name servers off this
// machine.
namespace {
const QString NoneFound = QStringLiteral("Não foram encontrados gerentes de catracas online");

// A simulator that only a query sent to 127.0.0.2 reaches.
TManagerSimulator *StartFarSimulator(TMonitorFixture &AFixture) {
    const TEnvironment listen("MONITOR_LINK_LISTEN_ADDRESS", "127.0.0.2");
    return AFixture.StartSimulator();
}

// Types AText in the address dialog and closes it with AButton ("mbOK" or "mbCancel").
void AnswerAddressDialog(TMonitorFixture &AFixture, const QString &AText,
                         const char *AButton = "mbOK") {
    QLineEdit *edit = nullptr;
    QTRY_VERIFY((edit = AFixture.Window->findChild<QLineEdit *>(
                     QStringLiteral("edtEnderecoGerente"))) != nullptr);
    QWidget *dialog = edit->window();
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Conectar por endereço"));
    edit->clear();
    QTest::keyClicks(edit, AText);
    auto *button = dialog->findChild<QPushButton *>(QLatin1String(AButton));
    QVERIFY(button != nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(AFixture.Window->findChild<QLineEdit *>(QStringLiteral("edtEnderecoGerente")) ==
                nullptr);
}

QStringList KnownAddresses() {
    return QSettings().value(QStringLiteral("discovery/knownAddresses")).toStringList();
}
} // namespace

class TestMonitorAddress : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Nothing answers the broadcast; the operator gives the address, the manager there is listed
    // and pairs, and its address is asked at the next discovery.
    void managerFoundAtItsAddressPairsAndIsRemembered() {
        TMonitorFixture fixture;
        TManagerSimulator *far = StartFarSimulator(fixture);
        fixture.Open(AdminKey);
        QTRY_VERIFY(fixture.HasBanner(NoneFound));
        QCOMPARE(fixture.ActiveMainTab(), fixture.MainPage());

        fixture.ClickOnScreen("LayoutMaisOpcoes");
        QTRY_VERIFY(fixture.Find<TCalloutPopup>("PopupMaisOpcoes")->IsOpen());
        fixture.ClickOnScreen("txtConectarPorEndereco");
        AnswerAddressDialog(fixture, QStringLiteral("  127.0.0.2 "));
        QVERIFY(fixture.Find<QWidget>("LayoutAniIndicatorConectar")->isVisible());
        fixture.WaitForPicker();
        QCOMPARE(fixture.ActiveMainTab(), fixture.Find<QWidget>("TabItemSelecionarServerManager"));
        auto *list = fixture.Find<TListView>("ListViewManagers");
        QCOMPARE(list->Count(), 1);
        QCOMPARE(list->Item(0).Text("txtIpPorta"),
                 QStringLiteral("127.0.0.2:%1").arg(far->Manager()->SessionPort()));
        fixture.PickManager(QStringLiteral("Zelvora Simulador"));
        QTRY_COMPARE_WITH_TIMEOUT(fixture.StatusImage(), giSignalOnlineWhite, 10000);
        QTRY_COMPARE(fixture.Find<QLabel>("lblModoAcesso")->text(),
                     QStringLiteral("Administrador"));
        QCOMPARE(KnownAddresses(), QStringList{QStringLiteral("127.0.0.2")});

        fixture.Window->txtTrocarServidorGerenteClick();
        fixture.WaitForPicker();
        QCOMPARE(list->Count(), 1);
        QCOMPARE(list->Item(0).Text("txtManagerIdentifier"), far->Manager()->Identifier());
    }

    // From the picker's own control: what goes wrong is told, nothing is remembered, and the
    // window is free again.
    void addressProblemsAreTold_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: nothing is told
        QTest::addColumn<bool>("toMainPage");
        QTest::newRow("nobody there") << "127.0.0.3"
                                      << "Nenhum gerente respondeu em 127.0.0.3." << true;
        QTest::newRow("bad port") << "127.0.0.2:0"
                                  << "Porta inválida: 0" << false;
        QTest::newRow("not an address") << "gerente/1"
                                        << "Endereço inválido: gerente/1" << false;
        QTest::newRow("empty") << ""
                               << "Informe o endereço do gerente." << false;
        QTest::newRow("unknown name") << "gerente.inexistente"
                                      << "O nome gerente.inexistente não foi encontrado." << false;
        QTest::newRow("cancelled") << "127.0.0.2"
                                   << "" << false;
    }
    void addressProblemsAreTold() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(bool, toMainPage);
        TMonitorFixture fixture;
        fixture.StartSimulator();
        StartFarSimulator(fixture);
        fixture.Open(AdminKey);
        TLinkFaultSeam::SetNameLookup(
            *fixture.Window->monitorManager(),
            [](const QString &, QObject *AContext, TNameLookupDone ADone) {
                QTimer::singleShot(0, AContext, [ADone] { ADone({}, {}); });
            });
        QWidget *picker = fixture.Find<QWidget>("TabItemSelecionarServerManager");
        QCOMPARE(fixture.ActiveMainTab(), picker);

        fixture.Click("btnConectarPorEndereco");
        AnswerAddressDialog(fixture, typed, message.isEmpty() ? "mbCancel" : "mbOK");
        fixture.WaitForPicker();
        if (message.isEmpty()) {
            QTest::qWait(300);
            QVERIFY(fixture.Banners().isEmpty());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(fixture.HasBanner(message), 10000);
            QCOMPARE(fixture.Banners().size(), 1);
        }
        QCOMPARE(fixture.ActiveMainTab(), toMainPage ? fixture.MainPage() : picker);
        QCOMPARE(KnownAddresses(), QStringList());
        // Free again: the next click opens the dialog, with what was typed.
        if (toMainPage) {
            fixture.ClickOnScreen("LayoutMaisOpcoes");
            QTRY_VERIFY(fixture.Find<TCalloutPopup>("PopupMaisOpcoes")->IsOpen());
            fixture.ClickOnScreen("txtConectarPorEndereco");
        } else {
            fixture.Click("btnConectarPorEndereco");
        }
        QTRY_VERIFY(fixture.Window->findChild<QLineEdit *>(QStringLiteral("edtEnderecoGerente")));
        QCOMPARE(
            fixture.Window->findChild<QLineEdit *>(QStringLiteral("edtEnderecoGerente"))->text(),
            message.isEmpty() ? QString() : typed.trimmed());
    }

    // A discovery started just before, and ending first, is not taken for the one by address:
    // its manager is not remembered under the address, and the address's silence is told.
    void otherDiscoveryIsNotTakenForTheAddress() {
        TMonitorFixture fixture;
        fixture.StartSimulator();
        fixture.Open(AdminKey);
        fixture.Window->txtTrocarServidorGerenteClick();
        fixture.Click("btnConectarPorEndereco");
        AnswerAddressDialog(fixture, QStringLiteral("127.0.0.3"));
        QTRY_VERIFY_WITH_TIMEOUT(fixture.HasBanner("Nenhum gerente respondeu em 127.0.0.3."),
                                 10000);
        QVERIFY(!fixture.HasBanner(NoneFound));
        QCOMPARE(KnownAddresses(), QStringList());
    }

    // The addresses kept, in the setting or in the environment, are asked at every discovery.
    void knownAddressesAreAskedAtDiscovery_data() {
        QTest::addColumn<QByteArray>("environment");
        QTest::newRow("setting") << QByteArray();
        QTest::newRow("environment") << QByteArray("127.0.0.9:x, 127.0.0.2");
    }
    void knownAddressesAreAskedAtDiscovery() {
        QFETCH(QByteArray, environment);
        const TEnvironment known("MONITOR_KNOWN_ADDRESSES", environment);
        TMonitorFixture fixture; // settings of its own, empty
        if (environment.isEmpty()) {
            QSettings().setValue(QStringLiteral("discovery/knownAddresses"),
                                 QStringList{QStringLiteral("127.0.0.2")});
        }
        TManagerSimulator *far = StartFarSimulator(fixture);
        fixture.Open(AdminKey);
        QCOMPARE(fixture.ActiveMainTab(), fixture.Find<QWidget>("TabItemSelecionarServerManager"));
        auto *list = fixture.Find<TListView>("ListViewManagers");
        QCOMPARE(list->Count(), 1);
        QCOMPARE(list->Item(0).Text("txtManagerIdentifier"), far->Manager()->Identifier());
        QVERIFY(!fixture.HasBanner(NoneFound));
    }
};

MONITOR_TEST_MAIN(TestMonitorAddress)
#include "tst_monitoraddress.moc"
