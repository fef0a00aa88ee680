// Going back to a manager without the operator: at start to the one the access key last paired
// with, and after a loss to the one that was lost, trying again with a growing wait.
#include "monitor/uMonitorCatraca.h"

#include "ui_uMonitorCatraca.h"

#include "monitor/uLogMemo.h"
#include "monitor/uManagerMemory.h"
#include "protocol/uManagerProtocol.h"

#include <QTimer>

namespace {
// The waits between tries run 1000, 2000, 4000, 8000 and 16000 ms, then 30000 ms from then on,
// since doubling 16000 gives 32000 and is capped.
constexpr int FirstReconnectDelayMs = 1000;
constexpr int LastReconnectDelayMs = 30000;
// How long the gap line waits for the first record after a return before it is written alone.
constexpr int GapLineWaitMs = 1500;
} // namespace

// Three timers are created here. A single-shot one fires each reconnect try, a repeating one
// refreshes the countdown label while reconnecting, and another single-shot one writes the gap
// line alone when no record arrives in time.
void TfrmMonitorCatraca::SetupReconnection() {
    FReconnectTimer = new QTimer(this);
    FReconnectTimer->setSingleShot(true);
    connect(FReconnectTimer, &QTimer::timeout, this, &TfrmMonitorCatraca::TryReconnect);
    FReconnectCountdown = new QTimer(this);
    // Four refreshes a second keep the whole-second countdown close to the timer's remaining time.
    FReconnectCountdown->setInterval(250);
    connect(FReconnectCountdown, &QTimer::timeout, this, &TfrmMonitorCatraca::ShowReconnectState);
    FGapTimer = new QTimer(this);
    FGapTimer->setSingleShot(true);
    connect(FGapTimer, &QTimer::timeout, this, [this] { WritePendingGapLine(); });
    // What the manager kept of the gap comes before the records it sends again.
    FMonitorCommand->OnResumed = [this](QObject *, const TResumeReport &AReport) {
        // Only a resume of the log list from the manager now connected adds its summary to the gap
        // line.
        if (AReport.Resource != ManagerResources::LogList ||
            AReport.Remote.ManagerIdentifier != FRemoteManagerIdentifier) {
            return;
        }
        // WritePendingGapLine writes only while a return is pending, so a report that comes when
        // none is pending is dropped.
        WritePendingGapLine(AReport.Restarted
                                ? tr("o gerente foi reiniciado; %n registro(s) desde o reinício",
                                     nullptr, int(AReport.Recovered))
                                : tr("%1 registro(s) recuperado(s), %2 perdido(s)")
                                      .arg(AReport.Recovered)
                                      .arg(AReport.Lost));
    };
    // A manager is remembered for the key once it grants it something: returning to one that
    // grants nothing would only disconnect again.
    connect(FState, &TMonitorState::AccessModeChanged, this, [this] {
        // An empty identifier is never remembered.
        if (FState->AccessMode() != TAccessMode::amNone && !FRemoteManagerIdentifier.isEmpty()) {
            TManagerMemory::Remember(FAccessKey, FRemoteManagerIdentifier);
        }
    });
    FMonitorManager->OnManagerFound = [this](QObject *ASender,
                                             const TTetheringManagerInfo &AManager) {
        monitorManagerManagerFound(ASender, AManager);
    };
    ShowReconnectState();
}

void TfrmMonitorCatraca::monitorManagerManagerFound(QObject *,
                                                    const TTetheringManagerInfo &AManager) {
    // Pairs only with the preferred manager. No preference, a different identifier, a return
    // already under way or a name failing the manager-name check all leave it alone.
    if (FPreferredManager.isEmpty() || AManager.ManagerIdentifier != FPreferredManager ||
        ReturningToPreferred() || !TManagerAdvertisement::IsZelvoraManager(AManager.ManagerName)) {
        return;
    }
    FRemoteManagerIdentifier = AManager.ManagerIdentifier;
    // Set before pairing so that further finds of the same manager during this discovery do not
    // pair again.
    FPairingPreferred = true;
    FMonitorManager->PairManager(AManager);
}

bool TfrmMonitorCatraca::ReturningToPreferred() const {
    // True while a pairing started by the found handler is pending, or once the window is online
    // with the preferred manager.
    return FPairingPreferred || (!FPreferredManager.isEmpty() && FState->ManagerOnline() &&
                                 FRemoteManagerIdentifier == FPreferredManager);
}

void TfrmMonitorCatraca::BeginReconnecting(const QString &AManagerIdentifier) {
    FReconnectTarget = AManagerIdentifier;
    FOfflineFor.start();
    // Zero makes the first ScheduleReconnect pick 1000 ms. A gap line still pending from an
    // earlier return is dropped unwritten, and its timer then finds nothing to write.
    FReconnectDelayMs = 0;
    FGapPending = false;
    ScheduleReconnect();
}

void TfrmMonitorCatraca::StopReconnecting() {
    FReconnectTarget.clear();
    // Clearing the background flag lets a later try run, since TryReconnect returns while the flag
    // is set.
    FBackgroundDiscovery = false;
    FReconnectTimer->stop();
    ShowReconnectState();
}

void TfrmMonitorCatraca::ScheduleReconnect() {
    FReconnectDelayMs = FReconnectDelayMs == 0 ? FirstReconnectDelayMs
                                               : qMin(FReconnectDelayMs * 2, LastReconnectDelayMs);
    FReconnectTimer->start(FReconnectDelayMs);
    ShowReconnectState();
}

void TfrmMonitorCatraca::TryReconnect() {
    // A try under way is not started again; its end schedules the next one.
    if (!Reconnecting() || FBackgroundDiscovery) {
        return;
    }
    // Stopped in case this runs while the timer is still counting down.
    FReconnectTimer->stop();
    FMonitorManager->CancelPairing();
    FPairingPreferred = false;
    // The lost manager becomes the preferred one, so monitorManagerManagerFound pairs with it when
    // this discovery finds it.
    FPreferredManager = FReconnectTarget;
    FBackgroundDiscovery = true;
    FMonitorManager->DiscoverManagersFiltered({ManagerNames::ProfileGroup},
                                              {ManagerNames::CommandProfile});
    ShowReconnectState();
}

void TfrmMonitorCatraca::ReconnectTryFailed() {
    if (Reconnecting()) {
        ScheduleReconnect();
    }
}

void TfrmMonitorCatraca::ShowReconnectState() {
    const bool reconnecting = Reconnecting();
    // Started or stopped only when the state changes, so a call made while reconnecting does not
    // restart the running countdown.
    if (reconnecting != FReconnectCountdown->isActive()) {
        reconnecting ? FReconnectCountdown->start() : FReconnectCountdown->stop();
    }
    ui->lblReconexao->setVisible(reconnecting);
    if (!reconnecting) {
        return;
    }
    // During a try, or between tries with no timer running, there is no wait to count down.
    if (FBackgroundDiscovery || !FReconnectTimer->isActive()) {
        ui->lblReconexao->setText(tr("Reconectando ao gerente..."));
        return;
    }
    // Rounds up. With 1500 ms left it shows 2 s, with 1000 ms it shows 1 s, and with 1 ms it shows
    // 1 s, so 0 s is never shown while the timer runs.
    const int seconds = (FReconnectTimer->remainingTime() + 999) / 1000;
    ui->lblReconexao->setText(tr("Sem conexão. Nova tentativa em %n s", nullptr, seconds));
}

void TfrmMonitorCatraca::NoteReturn() {
    // Rounded to the nearest second: 2499 ms gives 2 and 2500 ms gives 3.
    FGapSeconds = (FOfflineFor.elapsed() + 500) / 1000;
    FReturnedAt = QTime::currentTime();
    FGapPending = true;
    // Whichever comes first writes the line: the first record, a resume report, or this timer
    // after 1500 ms.
    FGapTimer->start(GapLineWaitMs);
    StopReconnecting();
    ShowSuccess(tr("Gerente de catracas reconectado"));
}

void TfrmMonitorCatraca::WritePendingGapLine(const QString &ACounts) {
    // Clearing the flag here means one line per return, because the two paths that come later find
    // nothing pending.
    if (!std::exchange(FGapPending, false)) {
        return;
    }
    FGapTimer->stop();
    const QString at = FReturnedAt.toString(QStringLiteral("HH:mm:ss"));
    // Without counts, only the return time and the seconds offline are written. With counts, the
    // resume summary follows them.
    ui->Memo1->Append(
        ACounts.isEmpty()
            ? tr("— reconectado às %1, desconectado por %2 s —").arg(at).arg(FGapSeconds)
            : tr("— reconectado às %1, desconectado por %2 s; %3 —")
                  .arg(at)
                  .arg(FGapSeconds)
                  .arg(ACounts));
}
