// Finding Zelvora managers, pairing with the chosen one and keeping the link's state in view.
#include "monitor/uMonitorCatraca.h"

#include "ui_uMonitorCatraca.h"

#include "common/uMonitorSettings.h"
#include "common/uThreading.h"
#include "protocol/uManagerProtocol.h"
#include "protocol/uStringUtils.h"

#include <QEventLoop>

namespace {
constexpr int ImageSignalOnline = 2;
constexpr int ImageSignalOnlineWhite = 4;
constexpr int ImageSignalOfflineWhite = 5;
} // namespace

void TfrmMonitorCatraca::txtTrocarServidorGerenteClick() {
    ShowConnectingIndicator();
    DisconnectFromManager();
    if (!FMonitorManager->Enabled()) {
        FMonitorManager->SetEnabled(true);
        FMonitorCommand->SetEnabled(true);
    }
    FMonitorManager->DiscoverManagersFiltered({ManagerNames::ProfileGroup},
                                              {ManagerNames::CommandProfile});
    ui->PopupMaisOpcoes->ClosePopup();
}

void TfrmMonitorCatraca::layoutGerenteStatusClick() {
    if (ui->GlyphGerenteStatus->ImageIndex() == ImageSignalOfflineWhite) {
        txtTrocarServidorGerenteClick();
    }
}

void TfrmMonitorCatraca::SetManagerStatus(bool AOnline) {
    ui->GlyphGerenteStatus->SetImageIndex(AOnline ? ImageSignalOnlineWhite
                                                  : ImageSignalOfflineWhite);
    ui->layoutGerenteStatus->setToolTip(
        AOnline ? QStringLiteral("Gerente online")
                : QStringLiteral("Gerente offline, clique para reconectar..."));
    ui->layoutGerenteStatus->setCursor(AOnline ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void TfrmMonitorCatraca::ResetIndicators() {
    SetManagerStatus(false);
    ui->lblQtdeOnline->setText(QStringLiteral("0 online"));
    ui->lblQtdeOffline->setText(QStringLiteral("0 offline"));
    ui->lblModoAcesso->setText(QStringLiteral("Sem acesso"));
}

void TfrmMonitorCatraca::DisconnectFromManager() {
    if (!FMonitorManager->Enabled()) {
        return;
    }
    ResetIndicators();
    ui->Memo1->Clear();
    const QList<TTetheringManagerInfo> paired = FMonitorManager->PairedManagers();
    for (auto manager = paired.crbegin(); manager != paired.crend(); ++manager) {
        FMonitorManager->UnPairManager(*manager);
        for (const TTetheringProfileInfo &profile : FMonitorManager->RemoteProfiles()) {
            FMonitorCommand->Disconnect(profile);
        }
    }
}

void TfrmMonitorCatraca::ShowConnectingIndicator() {
    PlaceConnectingIndicator();
    ui->LayoutAniIndicatorConectar->show();
    ui->AniIndicator1->show();
    ui->AniIndicator1->SetEnabled(true);
}

void TfrmMonitorCatraca::HideConnectingIndicator() {
    ui->AniIndicator1->SetEnabled(false);
    ui->AniIndicator1->hide();
    ui->LayoutAniIndicatorConectar->hide();
}

void TfrmMonitorCatraca::monitorManagerEndManagersDiscovery(
    QObject *, const QList<TTetheringManagerInfo> &AManagers) {
    HideConnectingIndicator();
    QStringList entries;
    for (const TTetheringManagerInfo &manager : AManagers) {
        if (!TManagerAdvertisement::IsZelvoraManager(manager.ManagerName)) {
            continue;
        }
        const TManagerAdvertisement advertised = TManagerAdvertisement::Parse(manager.ManagerText);
        // Joined with quoting, so a "^" or ";" in a manager's own texts cannot shift the fields.
        entries << ListJoin(
            u'^',
            {manager.ManagerIdentifier, advertised.DisplayName,
             TManagerAdvertisement::ConnectionDisplay(manager.ConnectionString),
             QStringLiteral("Gerenciando %1 equipamento(s)").arg(advertised.EquipmentCount),
             QStringLiteral("Banco %1 - %2").arg(advertised.Database1, advertised.Database2)});
    }
    OpenManagerPicker([this](QObject *ASender, const TListViewItem &AItem) {
        PairSelectedManager(ASender, AItem);
    });
    FillManagerList(entries.isEmpty() ? QStringLiteral("NONE") : ListJoin(u';', entries));
}

void TfrmMonitorCatraca::OpenManagerPicker(TItemClickEvent AHandler) {
    FOnListViewManagersItemClickEvent = std::move(AHandler);
    ui->TabControlMain->SetActiveTabWithTransition(
        ui->TabItemSelecionarServerManager, TTabTransition::Slide, TTabTransitionDirection::Normal);
}

void TfrmMonitorCatraca::FillManagerList(const QString &AText) {
    ui->ListViewManagers->Clear();
    if (AText == QLatin1String("NONE")) {
        WarnNoManagersFound();
        return;
    }
    ui->ListViewManagers->BeginUpdate();
    for (const QString &entry : ListSplit(u';', AText)) {
        AddManagerItem(entry);
    }
    ui->ListViewManagers->EndUpdate();
}

void TfrmMonitorCatraca::AddManagerItem(const QString &AEntry) {
    const QStringList fields = ListSplit(u'^', AEntry);
    TListViewItem &item = ui->ListViewManagers->AddItem();
    item.SetText(QStringLiteral("txtManagerIdentifier"), fields.value(0));
    item.SetText(QStringLiteral("txtManagerText"), fields.value(1));
    item.SetText(QStringLiteral("txtIpPorta"), fields.value(2));
    item.SetImageIndex(QStringLiteral("imgStatus"), ImageSignalOnline);
    item.SetText(QStringLiteral("txtQtdEquipamentosGerenciados"), fields.value(3));
    item.SetText(QStringLiteral("txtDatabaseInfo"), fields.value(4));
}

void TfrmMonitorCatraca::WarnNoManagersFound() {
    ShowWarning(QStringLiteral("Não foram encontrados gerentes de catracas online"));
    if (ui->TabControlMain->ActiveTab() != ui->TabItemMain) {
        ui->TabControlMain->SetActiveTab(ui->TabItemMain);
    }
}

void TfrmMonitorCatraca::ListViewManagersItemClick(QObject *ASender, const TListViewItem &AItem) {
    if (!FOnListViewManagersItemClickEvent) {
        return;
    }
    // Cleared before the call: the handler may open the picker again with a new one.
    const TItemClickEvent handler = std::exchange(FOnListViewManagersItemClickEvent, nullptr);
    handler(ASender, AItem);
}

void TfrmMonitorCatraca::PairSelectedManager(QObject *, const TListViewItem &AItem) {
    FRemoteManagerIdentifier = AItem.Text(QStringLiteral("txtManagerIdentifier"));
    for (const TTetheringManagerInfo &manager : FMonitorManager->RemoteManagers()) {
        if (manager.ManagerIdentifier == FRemoteManagerIdentifier) {
            FMonitorManager->PairManager(manager);
            ui->TabControlMain->SetActiveTabWithTransition(ui->TabItemMain, TTabTransition::Slide,
                                                           TTabTransitionDirection::Reversed);
            return;
        }
    }
}

void TfrmMonitorCatraca::monitorManagerRequestManagerPassword(QObject *, const QString &,
                                                              QString &APassword) {
    APassword = TMonitorSettings::ManagerPairingPassword();
}

void TfrmMonitorCatraca::monitorManagerEndProfilesDiscovery(
    QObject *, const QList<TTetheringProfileInfo> &AProfiles) {
    ShowSuccess(QStringLiteral("Gerente de catracas pareado com sucesso"));
    SetManagerStatus(true);
    for (const TTetheringProfileInfo &profile : AProfiles) {
        if (profile.ProfileText == ManagerNames::CommandProfile) {
            FMonitorCommand->Connect(profile);
        }
    }
    const int showing = FShowCount;
    TTask::QueueAfter(0, this, [this, showing] {
        if (showing == FShowCount) {
            RequestAccessKeyPermissions();
        }
    });
}

void TfrmMonitorCatraca::RequestAccessKeyPermissions() {
    if (!CheckConnected()) {
        return;
    }
    const TManagerRequest request =
        TManagerRequest::GetAccessKeyPermissions(FMonitorCommand->Identifier(), FAccessKey);
    if (!SendRequest(request.Command, request.Payload)) {
        ShowError(QStringLiteral("Falha de comunicação"));
    }
}

bool TfrmMonitorCatraca::SendRequest(const QString &ACommand, const QString &APayload) {
    const QList<TTetheringProfileInfo> connected = FMonitorCommand->ConnectedProfiles();
    if (connected.isEmpty()) {
        return false;
    }
    QEventLoop wait;
    bool executed = false;
    FMonitorCommand->SendStream(connected.first(), ACommand, APayload.toUtf8(),
                                [&](const TLinkOutcome &AOutcome) {
                                    executed = AOutcome.Executed();
                                    wait.quit();
                                });
    wait.exec();
    return executed;
}

bool TfrmMonitorCatraca::CheckConnected() {
    if (!FMonitorCommand->ConnectedProfiles().isEmpty()) {
        return true;
    }
    ShowError(QStringLiteral("Não conectado ao servidor"));
    return false;
}

void TfrmMonitorCatraca::monitorManagerRemoteManagerShutdown(QObject *,
                                                             const QString &AManagerIdentifier) {
    if (AManagerIdentifier != FRemoteManagerIdentifier) {
        return;
    }
    FRemoteManagerIdentifier.clear();
    ShowWarning(QStringLiteral("Servidor remoto foi desconectado"));
    ResetIndicators();
    if (ui->TabControlMain->ActiveTab() != ui->TabItemMain) {
        ui->TabControlMain->SetActiveTabWithTransition(ui->TabItemMain, TTabTransition::Slide,
                                                       TTabTransitionDirection::Reversed);
    }
    if (ui->TabControlMonitor->currentWidget() != ui->TabItemLogs) {
        ui->TabControlMonitor->setCurrentWidget(ui->TabItemLogs);
    }
}
