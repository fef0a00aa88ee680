/*
 * Drives the real monitor window against managers on loopback, and provides TFakeManager, a
 * bare-link manager that answers with canned values. TMonitorFixture owns the window, the
 * simulators started through StartSimulator (kept alive until the fixture ends) and the global
 * data module. Its helpers find controls by object name and press them with synthetic mouse
 * clicks, then wait with QTRY macros for the window to react. Open must come before PickManager
 * and the other lookups, since Find searches inside Window. Connect chains Open, the pick and the
 * waits for the connected state.
 */
#include "MonitorFixture.h"

#include "notifications/FMX.QiraUI.Notifications.h"
#include "resources/uResources.h"
#include "widgets/uRectangle.h"

#include <QAbstractItemView>
#include <QSettings>
#include <QTabBar>

TFakeManager::TFakeManager(const QString &AManagerText)
    : FProfile(&FManager) {
    FManager.Text = ManagerNames::Manager;
    FManager.ManagerText = AManagerText;
    FManager.Password = TMonitorSettings::ManagerPairingPassword();
    FProfile.Text = ManagerNames::CommandProfile;
    FProfile.Group = ManagerNames::ProfileGroup;
    // Publishes the same three resources a real manager offers, all shared.
    for (const QString &name :
         {QString(ManagerResources::LogList), QString(ManagerResources::EquipmentManagerConfig),
          QString(ManagerResources::EquipmentCounts)}) {
        FProfile.AddResource(name, rkShared);
    }
    // Only the log list has replay on connect switched off. The other two keep their default.
    FProfile.Resource(ManagerResources::LogList)->SetReplayOnConnect(false);
    // Records each request as "hint value". It answers only when the hint has a reply name and the
    // test has put a value for it in Replies. For example, with Replies["X"] = "NONE", a request X
    // gets "NONE" back under ReplyOf("X"), sent to its sender only. Otherwise it stays silent.
    FProfile.OnResourceReceived = [this](QObject *, const TRemoteResource &AResource) {
        Received << AResource.Hint + u' ' + AResource.AsString();
        const QString reply = TRequestPayload::ReplyOf(AResource.Hint);
        if (reply.isEmpty() || !Replies.contains(AResource.Hint)) {
            return;
        }
        FProfile.SendString(AResource.Sender, reply, Replies.value(AResource.Hint));
    };
    FManager.SetEnabled(true);
    FProfile.SetEnabled(true);
}

TFakeManager::~TFakeManager() {
    // Disabled in the reverse order of enabling.
    FProfile.SetEnabled(false);
    FManager.SetEnabled(false);
}

// AResource must be one of the three names added in the constructor.
void TFakeManager::Publish(const QString &AResource, const QString &AValue) {
    FProfile.Resource(AResource)->SetValue(AValue);
}

TMonitorFixture::TMonitorFixture()
    : Dialogs(TRecordingDialogService::Install()) {
    // Written before any window exists, so the window reads the alerts as off.
    QSettings().setValue(QStringLiteral("alerts/enabled"), false);
    LoadApplicationFonts();
    DMAccessConfig = new TDMAccessConfig();
}

TMonitorFixture::~TMonitorFixture() {
    // Clears the global form pointer too, so nothing keeps pointing at the deleted window.
    delete Window;
    frmMonitorCatraca = nullptr;
    Simulators.clear();
    delete DMAccessConfig;
    DMAccessConfig = nullptr;
}

TSimOptions TMonitorFixture::DefaultOptions() {
    TSimOptions options;
    // Uses the same password the monitor pairs with, so the simulator accepts the monitor.
    options.Password = TMonitorSettings::ManagerPairingPassword();
    options.LogRate = 0;
    options.Equipment = {
        {.HardwareId = "11",
         .Name = "Catraca Norte",
         .Address = "192.0.2.11:3000",
         .Online = true,
         .Type = "Catraca",
         .Direction = "Entrada"},
        {.HardwareId = "12",
         .Name = "Catraca Sul",
         .Address = "192.0.2.12:3000",
         .Online = false,
         .Type = "Catraca",
         .Direction = "Saída"},
        {.HardwareId = "13",
         .Name = "Torniquete Leste",
         .Address = "192.0.2.13:3000",
         .Online = true,
         .Type = "Torniquete",
         .Direction = "Ambos"},
    };
    options.Keys.Add(AdminKey, TAccessMode::amAdmin);
    options.Keys.Add(LogKey, TAccessMode::amLog);
    options.Keys.Add(NoneKey, TAccessMode::amNone);
    return options;
}

TManagerSimulator *TMonitorFixture::StartSimulator(TSimOptions AOptions) {
    // A simulator that fails to start aborts the whole run through qFatal. The returned pointer is
    // owned by Simulators and stays valid until the fixture is destroyed.
    auto simulator = std::make_unique<TManagerSimulator>(std::move(AOptions));
    QString error;
    if (!simulator->Start(error)) {
        qFatal("simulator: %s", qUtf8Printable(error));
    }
    Simulators.push_back(std::move(simulator));
    return Simulators.back().get();
}

void TMonitorFixture::Open(const QString &AKey) {
    // The window is built once and reused by later calls, each of which only sets the key and
    // shows it again.
    if (Window == nullptr) {
        Window = new TfrmMonitorCatraca();
        frmMonitorCatraca = Window;
    }
    TMonitorApplication::Instance()->SetMainForm(Window);
    Window->SetAccessKey(AKey);
    Window->show();
    WaitForPicker();
}

void TMonitorFixture::WaitForPicker() {
    // The busy card goes when discovery ends, with the picker or with the warning.
    QTRY_VERIFY_WITH_TIMEOUT(!Find<QWidget>("LayoutAniIndicatorConectar")->isVisible(), 10000);
}

void TMonitorFixture::PickManager(const QString &ADisplayName) {
    auto *list = Find<TListView>("ListViewManagers");
    // A missing name fails the test. QVERIFY2 returns from this helper, not from the caller.
    const int row = RowOf(list, "txtManagerText", ADisplayName);
    QVERIFY2(row >= 0, qPrintable(ADisplayName));
    ClickRow(list, row);
}

void TMonitorFixture::Connect(const QString &AKey, const QString &ADisplayName) {
    Open(AKey);
    PickManager(ADisplayName);
    // Waits for the online glyph, then for the access mode to be known. Either a real mode or the
    // no-permission banner ends the wait, so a key without access also completes Connect.
    QTRY_COMPARE_WITH_TIMEOUT(StatusImage(), giSignalOnlineWhite, 10000);
    auto *mode = Find<QLabel>("lblModoAcesso");
    QTRY_VERIFY_WITH_TIMEOUT(mode->text() != QLatin1String("Sem acesso") ||
                                 HasBanner("Chave de acesso sem permissões nesse servidor"),
                             10000);
}

void TMonitorFixture::ClickRow(TListView *AList, int ARow) {
    const QModelIndex index = AList->model()->index(ARow, 0);
    // Scrolls first so that visualRect lies inside the viewport, where the click lands.
    AList->scrollTo(index);
    QTest::mouseClick(AList->viewport(), Qt::LeftButton, {}, AList->visualRect(index).center());
}

// Gives -1 when no row shows AText in the item object AObject.
int TMonitorFixture::RowOf(TListView *AList, const QString &AObject, const QString &AText) const {
    for (int row = 0; row < AList->Count(); ++row) {
        if (AList->Item(row).Text(AObject) == AText) {
            return row;
        }
    }
    return -1;
}

QStringList TMonitorFixture::Banners() const {
    QStringList texts;
    // Gives an empty list when the window has no notification area. Window must already exist.
    if (TQiraNotification *area = Window->Notifications()) {
        for (const auto *message : area->Messages()) {
            texts << message->Message();
        }
    }
    return texts;
}

QStringList TMonitorFixture::Received(const TManagerSimulator *ASimulator) {
    QStringList lines;
    for (const TSimJournalEntry &entry : ASimulator->Journal()) {
        lines << entry.Command + u' ' + entry.Payload;
    }
    return lines;
}

QWidget *TMonitorFixture::MainPage() const {
    return Find<QWidget>("TabItemMain");
}

void TMonitorFixture::Click(const char *AName) const {
    QWidget *control = Find<QWidget>(AName);
    QVERIFY2(control->isVisible(), AName);
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
}

void TMonitorFixture::ClickOnScreen(const char *AName) const {
    QWidget *control = Find<QWidget>(AName);
    QVERIFY2(control->isVisible(), AName);
    // The centre is mapped into top-level coordinates, because the click is delivered to the
    // window handle and not to the control.
    QWidget *top = control->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {},
                      control->mapTo(top, control->rect().center()));
}

void TMonitorFixture::OpenTab(int AIndex) const {
    QTabBar *bar = Find<QTabWidget>("TabControlMonitor")->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(AIndex).center());
}

int TMonitorFixture::StatusImage() const {
    return Find<TGlyph>("GlyphGerenteStatus")->ImageIndex();
}

bool TMonitorFixture::MonitorPagesSliding() const {
    // The cover is looked up among the children of the pages' parent. No cover, or a hidden one,
    // means no slide.
    const QWidget *pages = Find<QWidget>("TabItemLogs")->parentWidget();
    const auto *cover = pages->findChild<QWidget *>(QStringLiteral("TabSlideCover"));
    return cover != nullptr && cover->isVisible();
}
