// Alerts when a turnstile goes offline or comes back, and the monitor's icon in the system tray.
#include "monitor/uMonitorCatraca.h"

#include "ui_uMonitorCatraca.h"

#include "monitor/uTrayStatus.h"
#include "monitor/uTurnstileAlerts.h"
#include "protocol/uManagerProtocol.h"

void TfrmMonitorCatraca::SetupTurnstileAlerts() {
    FTurnstileWatch = new TTurnstileWatch(
        [this](std::function<void()> AAnswered) { RequestTurnstileList(std::move(AAnswered)); },
        this);
    FTrayStatus = new TTrayStatus(this);

    ui->SwitchAlertasCatracas->setChecked(FTurnstileWatch->Enabled());
    connect(ui->SwitchAlertasCatracas, &TSwitch::toggled, FTurnstileWatch,
            &TTurnstileWatch::SetEnabled);
    connect(FTurnstileWatch, &TTurnstileWatch::Alerted, this,
            &TfrmMonitorCatraca::ShowTurnstileAlerts);
    connect(FState, &TMonitorState::ManagerOnlineChanged, this,
            &TfrmMonitorCatraca::FollowTurnstileLink);
    connect(FState, &TMonitorState::AccessModeChanged, this,
            &TfrmMonitorCatraca::FollowTurnstileLink);
    connect(FState, &TMonitorState::CountsChanged, FTurnstileWatch,
            &TTurnstileWatch::CountsChanged);
    connect(FState, &TMonitorState::ManagerOnlineChanged, this,
            &TfrmMonitorCatraca::ShowTrayStatus);
    connect(FState, &TMonitorState::CountsChanged, this, &TfrmMonitorCatraca::ShowTrayStatus);

    // Replies are not matched to requests, but the manager answers in order: the list that comes
    // while the watch waits is its own, and the equipment picker's comes after it.
    auto route = std::move(FMonitorCommand->OnResourceReceived);
    FMonitorCommand->OnResourceReceived = [this, route](QObject *ASender,
                                                        const TRemoteResource &AResource) {
        if (AResource.Hint == ManagerReplies::EquipmentsList && FTurnstileWatch->AwaitsList()) {
            if (FromChosenManager(AResource)) {
                FTurnstileWatch->ListReceived(AResource.AsString());
            }
            return;
        }
        route(ASender, AResource);
    };
    ShowTrayStatus();
}

void TfrmMonitorCatraca::FollowTurnstileLink() {
    FTurnstileWatch->SetLinkReady(FState->ManagerOnline() &&
                                  FState->AccessMode() != TAccessMode::amNone);
}

void TfrmMonitorCatraca::RequestTurnstileList(std::function<void()> AAnswered) {
    // Asked in the background: a failure only leaves the watch to ask again, with no banner.
    const QList<TTetheringProfileInfo> connected = FMonitorCommand->ConnectedProfiles();
    if (connected.isEmpty()) {
        AAnswered();
        return;
    }
    const TManagerRequest request =
        TManagerRequest::GetEquipmentsList(FMonitorCommand->Identifier());
    FMonitorCommand->SendStream(
        connected.first(), request.Command, request.Stream(),
        [AAnswered = std::move(AAnswered)](const TLinkOutcome &) { AAnswered(); });
}

void TfrmMonitorCatraca::ShowTurnstileAlerts(const QList<TTurnstileAlert> &AAlerts) {
    QStringList texts;
    bool offline = false;
    for (const TTurnstileAlert &alert : AAlerts) {
        if (alert.Online) {
            ShowSuccess(alert.Text);
        } else {
            ShowWarning(alert.Text);
            offline = true;
        }
        texts << alert.Text;
    }
    FTrayStatus->Notify(tr("Alerta de equipamentos"), texts.join(u'\n'),
                        offline ? QSystemTrayIcon::Warning : QSystemTrayIcon::Information);
}

void TfrmMonitorCatraca::ShowTrayStatus() {
    // The count as the manager sent it; one that is not a number is not shown.
    bool number = false;
    const int offline = FState->Counts().Offline.toInt(&number);
    FTrayStatus->SetLinkState(FState->ManagerOnline(), number && offline >= 0 ? offline : -1);
}
