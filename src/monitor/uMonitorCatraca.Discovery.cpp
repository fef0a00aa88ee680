// Finding Zelvora managers, pairing with the chosen one and keeping the link's state in view.
#include "monitor/uMonitorCatraca.h"

#include "ui_uMonitorCatraca.h"

#include "common/uMonitorSettings.h"
#include "common/uThreading.h"
#include "monitor/uManagerMemory.h"
#include "protocol/uManagerProtocol.h"
#include "protocol/uStringUtils.h"
#include "widgets/uBusyShield.h"

#include <QTimer>

namespace {
// The manager list text when discovery found no Zelvora manager.
const QString NoManagersText = QStringLiteral("NONE");

// The lowercase reason fills the "Não foi possível parear" warning; a value outside these four
// cases gives an empty reason.
QString PairingFailureText(TPairingFailure AFailure) {
    switch (AFailure) {
    case TPairingFailure::pfWrongPassword:
        return QCoreApplication::translate("TfrmMonitorCatraca", "senha incorreta");
    case TPairingFailure::pfRefused:
        return QCoreApplication::translate("TfrmMonitorCatraca", "o gerente recusou");
    case TPairingFailure::pfTimedOut:
        return QCoreApplication::translate("TfrmMonitorCatraca", "tempo esgotado");
    case TPairingFailure::pfNotAManager:
        return QCoreApplication::translate("TfrmMonitorCatraca", "não é um gerente Zelvora");
    }
    return {};
}
} // namespace

void TfrmMonitorCatraca::txtTrocarServidorGerenteClick() {
    // Changing managers: the picker, whichever manager was remembered.
    StartDiscovery({});
}

// PrepareDiscovery runs first, so any pairing is cancelled and the link dropped before the search
// is asked.
void TfrmMonitorCatraca::StartDiscovery(const QString &APreferredManager) {
    PrepareDiscovery(APreferredManager);
    FMonitorManager->DiscoverManagersFiltered({ManagerNames::ProfileGroup},
                                              {ManagerNames::CommandProfile});
}

// Shared with address discovery; the indicator shown here is hidden when discovery ends, fails or
// pairing completes.
void TfrmMonitorCatraca::PrepareDiscovery(const QString &APreferredManager) {
    ShowConnectingIndicator();
    // One pairing at a time: nothing of one under way reaches the window after this.
    FMonitorManager->CancelPairing();
    DisconnectFromManager();
    FPreferredManager = APreferredManager;
    FPairingPreferred = false;
    // Both components are switched on together and only once; before that, DisconnectFromManager
    // has nothing to undo and returns early.
    if (!FMonitorManager->Enabled()) {
        FMonitorManager->SetEnabled(true);
        FMonitorCommand->SetEnabled(true);
    }
    ui->PopupMaisOpcoes->ClosePopup();
}

// A click does nothing while online. During reconnection it tries at once; otherwise it searches,
// preferring the manager remembered for FAccessKey.
void TfrmMonitorCatraca::layoutGerenteStatusClick() {
    if (FState->ManagerOnline()) {
        return;
    }
    if (Reconnecting()) {
        TryReconnect();
    } else {
        StartDiscovery(TManagerMemory::Remembered(FAccessKey));
    }
}

void TfrmMonitorCatraca::ShowManagerStatus() {
    const bool online = FState->ManagerOnline();
    ui->GlyphGerenteStatus->SetImageIndex(online ? giSignalOnlineWhite : giSignalOfflineWhite);
    ui->layoutGerenteStatus->setToolTip(online ? tr("Gerente online")
                                               : tr("Gerente offline, clique para reconectar..."));
}

void TfrmMonitorCatraca::DisconnectFromManager() {
    StopReconnecting();
    if (!FMonitorManager->Enabled()) {
        return;
    }
    FState->ResetLink();
    ui->Memo1->Clear();
    const QList<TTetheringManagerInfo> paired = FMonitorManager->PairedManagers();
    // paired is a local copy taken before the loop, so unpairing cannot disturb the walk. After
    // each unpair, every remote profile's command link is disconnected.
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
    // Read and cleared in one step, so the next discovery counts as foreground unless it is marked
    // again.
    const bool background = std::exchange(FBackgroundDiscovery, false);
    if (ReturningToPreferred()) {
        return;
    }
    if (background) {
        ReconnectTryFailed();
        return;
    }
    HideConnectingIndicator();
    // True only when an address was asked and no Zelvora manager answered; the warning and the
    // main page are already shown then.
    if (AddressDiscoveryEnded(AManagers)) {
        return;
    }
    // Each entry has five '^'-joined fields, and entries are joined by ';'. For example, two
    // managers give "id1^…;id2^…", which FillManagerList splits in the same order for
    // AddManagerItem to read fields 0 to 4.
    QStringList entries;
    for (const TTetheringManagerInfo &manager : AManagers) {
        if (!TManagerAdvertisement::IsZelvoraManager(manager.ManagerName)) {
            continue;
        }
        const TManagerAdvertisement advertised = TManagerAdvertisement::Parse(manager.ManagerText);
        // Joined with quoting, so a "^" or ";" in a manager's own texts cannot shift the fields.
        entries << ListJoin(u'^',
                            {manager.ManagerIdentifier, advertised.DisplayName,
                             TManagerAdvertisement::ConnectionDisplay(manager.ConnectionString),
                             tr("Gerenciando %1 equipamento(s)").arg(advertised.EquipmentCount),
                             tr("Banco %1 - %2").arg(advertised.Database1, advertised.Database2)});
    }
    OpenManagerPicker(
        [this](QObject *AList, const TListViewItem &AItem) { PairSelectedManager(AList, AItem); });
    // With no Zelvora manager the sentinel goes in instead, and FillManagerList turns it into a
    // warning rather than an empty picker.
    FillManagerList(entries.isEmpty() ? NoManagersText : ListJoin(u';', entries));
}

void TfrmMonitorCatraca::OpenManagerPicker(TItemClickEvent AHandler) {
    FOnListViewManagersItemClickEvent = std::move(AHandler);
    ui->TabControlMain->SetActiveTabWithTransition(
        ui->TabItemSelecionarServerManager, TTabTransition::Slide, TTabTransitionDirection::Normal);
}

void TfrmMonitorCatraca::FillManagerList(const QString &AText) {
    ui->ListViewManagers->Clear();
    // Checked before splitting, so the sentinel is never shown as a manager row.
    if (AText == NoManagersText) {
        WarnNoManagersFound();
        return;
    }
    ui->ListViewManagers->BeginUpdate();
    for (const QString &entry : ListSplit(u';', AText)) {
        AddManagerItem(entry);
    }
    ui->ListViewManagers->EndUpdate();
}

// value() gives an empty string for a missing field, so a short entry fills the remaining columns
// with blanks.
void TfrmMonitorCatraca::AddManagerItem(const QString &AEntry) {
    const QStringList fields = ListSplit(u'^', AEntry);
    TListViewItem &item = ui->ListViewManagers->AddItem();
    // The identifier is not shown: it stays as the manager sent it, to be matched when picked.
    item.SetText(QStringLiteral("txtManagerIdentifier"), fields.value(0));
    item.SetText(QStringLiteral("txtManagerText"), DisplayLine(fields.value(1)));
    item.SetText(QStringLiteral("txtIpPorta"), DisplayLine(fields.value(2)));
    item.SetImageIndex(QStringLiteral("imgStatus"), giSignalOnline);
    item.SetText(QStringLiteral("txtQtdEquipamentosGerenciados"), DisplayLine(fields.value(3)));
    item.SetText(QStringLiteral("txtDatabaseInfo"), DisplayLine(fields.value(4)));
}

void TfrmMonitorCatraca::WarnNoManagersFound() {
    ShowWarning(tr("Não foram encontrados gerentes de catracas online"));
    ShowMainPage(TTabTransition::None);
}

void TfrmMonitorCatraca::ListViewManagersItemClick(QObject *ASender, const TListViewItem &AItem) {
    // After the first pick the handler is gone, so further clicks do nothing until the picker is
    // opened again.
    if (!FOnListViewManagersItemClickEvent) {
        return;
    }
    // Cleared before the call: the handler may open the picker again with a new one.
    const TItemClickEvent handler = std::exchange(FOnListViewManagersItemClickEvent, nullptr);
    handler(ASender, AItem);
}

// Only a manager still present in RemoteManagers is paired. If it has vanished, the pending
// pairing is still cancelled but nothing else happens and the page stays.
void TfrmMonitorCatraca::PairSelectedManager(QObject *, const TListViewItem &AItem) {
    FMonitorManager->CancelPairing();
    FRemoteManagerIdentifier = AItem.Text(QStringLiteral("txtManagerIdentifier"));
    for (const TTetheringManagerInfo &manager : FMonitorManager->RemoteManagers()) {
        if (manager.ManagerIdentifier == FRemoteManagerIdentifier) {
            ShowConnectingIndicator();
            FMonitorManager->PairManager(manager);
            ShowMainPage(TTabTransition::Slide);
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
    HideConnectingIndicator();
    // Reaching here means pairing completed. A return to the manager being reconnected is noted
    // quietly; any other pairing gets the success banner.
    FPairingPreferred = false;
    if (Reconnecting() && FRemoteManagerIdentifier == FReconnectTarget) {
        NoteReturn();
    } else {
        ShowSuccess(tr("Gerente de catracas pareado com sucesso"));
    }
    FState->SetManagerOnline(true);
    // Only the command profile gets a command link; any other profile received is ignored.
    for (const TTetheringProfileInfo &profile : AProfiles) {
        if (profile.ProfileText == ManagerNames::CommandProfile) {
            FMonitorCommand->Connect(profile);
        }
    }
    // The permission request waits until the current event is done and is skipped if FShowCount
    // has changed by then.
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
    SendRequest(
        TManagerRequest::GetAccessKeyPermissions(FMonitorCommand->Identifier(), FAccessKey));
}

// The outcome always arrives later, never inside this call. If AHoldInput is set, the shield is
// held here and released once in finish, before the banners and ADone.
void TfrmMonitorCatraca::SendRequest(const TManagerRequest &ARequest, TRequestDone ADone,
                                     bool AHoldInput) {
    const QList<TTetheringProfileInfo> connected = FMonitorCommand->ConnectedProfiles();
    if (AHoldInput) {
        FBusyShield->Hold();
    }
    const QPointer<TfrmMonitorCatraca> self(this);
    const auto finish = [self, ADone, AHoldInput](const TLinkOutcome &AOutcome) {
        // If the window is gone before the outcome, nothing runs, ADone included.
        if (!self) {
            return;
        }
        if (AHoldInput) {
            self->FBusyShield->Release();
        }
        if (AOutcome.Kind == TLinkOutcome::okRefused) {
            self->ShowWarning(
                tr("O gerente recusou o pedido: %1").arg(DisplayLine(AOutcome.Reason)));
        } else if (AOutcome.Kind == TLinkOutcome::okFailed) {
            self->ShowError(tr("Falha de comunicação"));
        }
        if (ADone) {
            ADone(AOutcome);
        }
    };
    if (connected.isEmpty()) {
        // Told as every other outcome: after the caller is done.
        QTimer::singleShot(0, this,
                           [finish] { finish(TLinkOutcome::Failure(tr("sem perfil conectado"))); });
        return;
    }
    // Requests go to the first connected profile only.
    FMonitorCommand->SendStream(connected.first(), ARequest.Command, ARequest.Stream(), finish);
}

bool TfrmMonitorCatraca::CheckConnected() {
    if (!FMonitorCommand->ConnectedProfiles().isEmpty()) {
        return true;
    }
    ShowError(tr("Não conectado ao servidor"));
    return false;
}

void TfrmMonitorCatraca::monitorManagerPairingFailed(QObject *, const QString &AManagerIdentifier,
                                                     TPairingFailure AFailure) {
    // Failures from managers other than the one picked, such as a pairing cancelled earlier, are
    // ignored.
    if (AManagerIdentifier != FRemoteManagerIdentifier) {
        return;
    }
    FPairingPreferred = false;
    if (Reconnecting()) {
        // Quiet while trying: the next try follows (after the discovery, if one still runs).
        if (!FBackgroundDiscovery) {
            ReconnectTryFailed();
        }
        return;
    }
    HideConnectingIndicator();
    ShowWarning(tr("Não foi possível parear com o gerente: %1").arg(PairingFailureText(AFailure)));
}

bool TfrmMonitorCatraca::FromChosenManager(const TRemoteResource &AResource) {
    // With no chosen manager, every resource is rejected and counted in FDroppedValues.
    if (!FRemoteManagerIdentifier.isEmpty() &&
        AResource.Sender.ManagerIdentifier == FRemoteManagerIdentifier) {
        return true;
    }
    ++FDroppedValues;
    return false;
}

void TfrmMonitorCatraca::monitorManagerRemoteManagerShutdown(QObject *,
                                                             const QString &AManagerIdentifier) {
    if (AManagerIdentifier != FRemoteManagerIdentifier) {
        return;
    }
    // Cleared first, so FromChosenManager drops anything later from this manager until it is
    // paired again. The old identifier is passed to BeginReconnecting from the argument.
    FRemoteManagerIdentifier.clear();
    ShowWarning(tr("Servidor remoto foi desconectado"));
    FState->ResetLink();
    ShowMainPage(TTabTransition::Slide);
    ShowLogsPage(TTabTransition::Slide);
    BeginReconnecting(AManagerIdentifier);
}
