#include "MonitorFixture.h"

#include "widgets/uCalloutPopup.h"

#include <QDirIterator>
#include <QRegularExpression>

// Going back to a manager without the operator: the one the key last paired with at the next
// showing, and the one lost while online, by itself.
class TestMonitorReturn : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rememberedManagerNeedsNoPicker();
    void lostSessionComesBackByItself();
    void stoppedManagerIsTriedAgainWithGrowingWaits();
    void changingManagersShowsThePicker();
};

namespace {
// Counts the times the manager picker was shown.
void WatchPicker(TMonitorFixture &AFixture, int &AShown) {
    auto *pages = AFixture.Find<TPageControl>("TabControlMain");
    QWidget *picker = AFixture.Find<QWidget>("TabItemSelecionarServerManager");
    QObject::connect(pages, &TPageControl::activeTabChanged, pages,
                     [picker, &AShown](QWidget *ATab) { AShown += ATab == picker ? 1 : 0; });
}

TSimOptions Named(const QString &AName) {
    TSimOptions options = TMonitorFixture::DefaultOptions();
    options.DisplayName = AName;
    return options;
}

// Every byte of the settings kept under AFolder.
QByteArray SettingsBytes(const QString &AFolder) {
    QByteArray all;
    QDirIterator files(AFolder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        all += FileBytes(files.next());
    }
    return all;
}

const QRegularExpression
    GapLine(QStringLiteral("^— reconectado às \\d\\d:\\d\\d:\\d\\d, desconectado por \\d+ s"));
} // namespace

void TestMonitorReturn::rememberedManagerNeedsNoPicker() {
    TMonitorFixture fixture;
    TManagerSimulator *mine = fixture.StartSimulator(Named(QStringLiteral("Meu Gerente")));
    fixture.StartSimulator();
    fixture.Connect(AdminKey, QStringLiteral("Meu Gerente"));
    fixture.Window->close();

    int pickerShown = 0;
    WatchPicker(fixture, pickerShown);
    fixture.Window->SetAccessKey(AdminKey);
    fixture.Window->show();
    QTRY_COMPARE(fixture.Find<QLabel>("lblModoAcesso")->text(), QStringLiteral("Administrador"));
    QCOMPARE(fixture.Window->monitorManager()->PairedManagers().constFirst().ManagerIdentifier,
             mine->Manager()->Identifier());
    // Past the end of the discovery: still no picker, still online.
    QTest::qWait(3500);
    QCOMPARE(pickerShown, 0);
    QCOMPARE(fixture.ActiveMainTab(), fixture.MainPage());
    QCOMPARE(fixture.StatusImage(), giSignalOnlineWhite);
    // Neither the key nor anything that names it in the clear is in the settings.
    QVERIFY(!SettingsBytes(fixture.Profile().SettingsPath()).contains(AdminKey.toUtf8()));
    QVERIFY(SettingsBytes(fixture.Profile().SettingsPath())
                .contains(mine->Manager()->Identifier().toUtf8()));

    // Another key has nothing remembered: the picker, as before.
    fixture.Window->close();
    fixture.Open(LogKey);
    QTRY_COMPARE(pickerShown, 1);
    QCOMPARE(fixture.StatusImage(), giSignalOfflineWhite);
}

void TestMonitorReturn::lostSessionComesBackByItself() {
    TMonitorFixture fixture;
    TManagerSimulator *simulator = fixture.StartSimulator();
    fixture.Connect(AdminKey);
    QTRY_COMPARE(fixture.Find<QLabel>("lblQtdeOnline")->text(), QStringLiteral("2 online"));
    fixture.Click("RectSelecionarEquipamento");
    auto *equipment = fixture.Find<TListView>("ListViewEquipments");
    QTRY_VERIFY(equipment->Count() > 1);
    TMonitorFixture::ClickRow(equipment, fixture.RowOf(equipment, "txtNome", "Catraca Norte"));
    QTRY_COMPARE(fixture.ActiveMainTab(), fixture.MainPage());
    auto *monitored = fixture.Find<QLabel>("lblEquipamento");
    const QString filter = monitored->text();
    simulator->PublishLog(QStringLiteral("Catraca Norte"), QStringLiteral("Antes da queda"));
    auto *memo = fixture.Find<TLogMemo>("Memo1");
    QTRY_COMPARE(memo->LineCount(), 1);
    int pickerShown = 0;
    WatchPicker(fixture, pickerShown);

    TLinkFaultSeam::AbortSessions(*simulator->Manager());
    QTRY_VERIFY_WITH_TIMEOUT(fixture.HasBanner("Servidor remoto foi desconectado"), 5000);
    // Published while the monitor is away: kept by the manager and sent again on the return.
    for (const char *text : {"Durante 1", "Durante 2", "Durante 3"}) {
        simulator->PublishLog(QStringLiteral("Catraca Norte"), QString::fromLatin1(text));
    }
    auto *state = fixture.Find<QLabel>("lblReconexao");
    QVERIFY2(state->text().startsWith(QStringLiteral("Sem conexão. Nova tentativa em")),
             qPrintable(state->text()));
    fixture.Click("LayoutMaisOpcoes");
    QTRY_VERIFY(state->isVisible());
    fixture.Find<TCalloutPopup>("PopupMaisOpcoes")->ClosePopup();

    QTRY_VERIFY_WITH_TIMEOUT(fixture.HasBanner("Gerente de catracas reconectado"), 10000);
    QTRY_COMPARE(fixture.Find<QLabel>("lblModoAcesso")->text(), QStringLiteral("Administrador"));
    QCOMPARE(fixture.StatusImage(), giSignalOnlineWhite);
    QCOMPARE(monitored->text(), filter);
    QTRY_COMPARE(fixture.Find<QLabel>("lblQtdeOnline")->text(), QStringLiteral("2 online"));
    QCOMPARE(pickerShown, 0);
    QVERIFY(!state->isVisibleTo(fixture.Window));
    QTRY_COMPARE(memo->LineCount(), 5);
    const QStringList lines = memo->Lines();
    QCOMPARE(lines.constFirst(), QStringLiteral("Antes da queda"));
    QVERIFY2(GapLine.match(lines.at(1)).hasMatch(), qPrintable(lines.at(1)));
    QVERIFY2(lines.at(1).endsWith(QStringLiteral("; 3 registro(s) recuperado(s), 0 perdido(s) —")),
             qPrintable(lines.at(1)));
    QCOMPARE(lines.mid(2), (QStringList{QStringLiteral("Durante 1"), QStringLiteral("Durante 2"),
                                        QStringLiteral("Durante 3")}));
    // The filter still applies after the return.
    simulator->PublishLog(QStringLiteral("Catraca Sul"), QStringLiteral("De outra catraca"));
    simulator->PublishLog(QStringLiteral("Catraca Norte"), QStringLiteral("Depois da volta"));
    QTRY_COMPARE(memo->LineCount(), 6);
    QCOMPARE(memo->Lines().constLast(), QStringLiteral("Depois da volta"));
}

void TestMonitorReturn::stoppedManagerIsTriedAgainWithGrowingWaits() {
    TMonitorFixture fixture;
    TManagerSimulator *simulator = fixture.StartSimulator();
    fixture.Connect(AdminKey);
    simulator->Stop();
    QTRY_VERIFY_WITH_TIMEOUT(fixture.HasBanner("Servidor remoto foi desconectado"), 5000);
    auto *state = fixture.Find<QLabel>("lblReconexao");
    // First wait 1 s, the try finds nothing, then 2 s.
    QTRY_COMPARE_WITH_TIMEOUT(state->text(), QStringLiteral("Reconectando ao gerente..."), 3000);
    QTRY_COMPARE_WITH_TIMEOUT(state->text(), QStringLiteral("Sem conexão. Nova tentativa em 2 s"),
                              5000);
    QCOMPARE(fixture.StatusImage(), giSignalOfflineWhite);

    // The same manager back (same identifier, new session port): found at the next try.
    QString error;
    QVERIFY2(simulator->Start(error), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(fixture.HasBanner("Gerente de catracas reconectado"), 15000);
    QTRY_COMPARE(fixture.Find<QLabel>("lblModoAcesso")->text(), QStringLiteral("Administrador"));
}

// "Trocar de servidor gerente" is the way to the picker, whatever was remembered, and it stops
// the tries.
void TestMonitorReturn::changingManagersShowsThePicker() {
    TMonitorFixture fixture;
    TManagerSimulator *simulator = fixture.StartSimulator();
    fixture.Connect(AdminKey);
    simulator->Stop();
    QTRY_VERIFY_WITH_TIMEOUT(fixture.HasBanner("Servidor remoto foi desconectado"), 5000);
    QString error;
    QVERIFY2(simulator->Start(error), qPrintable(error));
    fixture.Click("LayoutMaisOpcoes");
    QTRY_VERIFY(fixture.Find<TCalloutPopup>("PopupMaisOpcoes")->IsOpen());
    fixture.ClickOnScreen("txtTrocarServidorGerente");
    fixture.WaitForPicker();
    QCOMPARE(fixture.ActiveMainTab(), fixture.Find<QWidget>("TabItemSelecionarServerManager"));
    QVERIFY(!fixture.Find<QLabel>("lblReconexao")->isVisibleTo(fixture.Window));
    QTest::qWait(2000);
    QCOMPARE(fixture.StatusImage(), giSignalOfflineWhite);
}

MONITOR_TEST_MAIN(TestMonitorReturn)
#include "tst_monitorreturn.moc"
