// The seven management commands of the "Gerenciar" page: three for the manager as a whole, four
// for equipment chosen in the picker.
#include "monitor/uMonitorCatraca.h"

#include "ui_uMonitorCatraca.h"

#include "protocol/uManagerProtocol.h"

// Connects the seven buttons of the "Gerenciar" page to their handlers. Equipment refresh and the
// two biometric commands build their request at once and hand it to SendCommand. The visitor-card
// and beep commands open the equipment picker through OpenEquipmentCommand, and the row the
// operator picks reaches SendEquipmentCommand. That method checks the row and then also ends in
// SendCommand. SendCommand holds input while the request is out and journals it through Audited.
// The refusal and failure banners come from SendRequest.
void TfrmMonitorCatraca::SetupCommands() {
    connect(ui->rectAtualizarEquipamentos, &TRectButton::clicked, this,
            &TfrmMonitorCatraca::rectAtualizarEquipamentosClick);
    connect(ui->rectAtualizarCrachasVisitantes, &TRectButton::clicked, this,
            &TfrmMonitorCatraca::rectAtualizarCrachasVisitantesClick);
    connect(ui->rectLimparCrachasVisitantes, &TRectButton::clicked, this,
            &TfrmMonitorCatraca::rectLimparCrachasVisitantesClick);
    connect(ui->rectAtualizarBiometrias, &TRectButton::clicked, this,
            &TfrmMonitorCatraca::rectAtualizarBiometriasClick);
    connect(ui->rectLimparBiometrias, &TRectButton::clicked, this,
            &TfrmMonitorCatraca::rectLimparBiometriasClick);
    connect(ui->rectBeepLiberado, &TRectButton::clicked, this,
            &TfrmMonitorCatraca::rectBeepLiberadoClick);
    connect(ui->rectBeepNegado, &TRectButton::clicked, this,
            &TfrmMonitorCatraca::rectBeepNegadoClick);
}

// AEquipment goes into the journal entry: it is empty for commands to the manager as a whole. The
// final true makes SendRequest hold the busy shield until the outcome arrives.
void TfrmMonitorCatraca::SendCommand(const TManagerRequest &ARequest, const QString &ASuccess,
                                     const QString &AEquipment) {
    // Success only for a command the manager ran.
    SendRequest(ARequest,
                Audited(ARequest, AEquipment,
                        [this, ASuccess](const TLinkOutcome &AOutcome) {
                            if (AOutcome.Executed()) {
                                ShowSuccess(ASuccess);
                                // Refused or failed commands leave the page as it is; only an
                                // executed one moves to the logs.
                                ShowLogsPage(TTabTransition::Slide);
                            }
                        }),
                true);
}

void TfrmMonitorCatraca::rectAtualizarEquipamentosClick() {
    // Only a connected profile is asked for here, while the biometric and equipment commands go
    // through CheckManagedEquipment.
    if (CheckConnected()) {
        SendCommand(TManagerRequest::UpdateEquipments(),
                    tr("Atualização de equipamentos requisitado"));
    }
}

void TfrmMonitorCatraca::rectAtualizarBiometriasClick() {
    if (CheckManagedEquipment()) {
        SendCommand(TManagerRequest::UpdateBiometrics(),
                    tr("Atualização de biometrias requisitado"));
    }
}

void TfrmMonitorCatraca::rectLimparBiometriasClick() {
    if (CheckManagedEquipment()) {
        SendCommand(TManagerRequest::ClearBiometrics(), tr("Limpeza de biometrias requisitado"));
    }
}

void TfrmMonitorCatraca::OpenEquipmentCommand(bool ABeep, TItemClickEvent AHandler) {
    if (!CheckManagedEquipment()) {
        return;
    }
    // Only the beep commands set FNoShowListViewEquipmentsItemAllEquipments before the picker
    // opens; the visitor-card commands leave it untouched, and nothing here clears it.
    if (ABeep) {
        FNoShowListViewEquipmentsItemAllEquipments = true;
    }
    OpenEquipmentPicker(std::move(AHandler));
}

void TfrmMonitorCatraca::rectAtualizarCrachasVisitantesClick() {
    // The handler runs only when the operator picks a row, not when the picker opens.
    OpenEquipmentCommand(false, [this](QObject *ASender, const TListViewItem &AItem) {
        UpdateVisitorCardsOnEquipment(ASender, AItem);
    });
}

void TfrmMonitorCatraca::rectLimparCrachasVisitantesClick() {
    OpenEquipmentCommand(false, [this](QObject *ASender, const TListViewItem &AItem) {
        ClearVisitorCardsOnEquipment(ASender, AItem);
    });
}

void TfrmMonitorCatraca::rectBeepLiberadoClick() {
    OpenEquipmentCommand(true, [this](QObject *ASender, const TListViewItem &AItem) {
        SendBeepAccessGrantedToEquipment(ASender, AItem);
    });
}

void TfrmMonitorCatraca::rectBeepNegadoClick() {
    OpenEquipmentCommand(true, [this](QObject *ASender, const TListViewItem &AItem) {
        SendBeepAccessDeniedToEquipment(ASender, AItem);
    });
}

void TfrmMonitorCatraca::SendEquipmentCommand(const TListViewItem &AItem, bool AOnlineOnly,
                                              TEquipmentRequest ARequest, const QString &ASuccess) {
    // Checked again at pick time, because the picker may have stayed open while the link changed.
    if (!CheckManagedEquipment()) {
        return;
    }
    // Null when no row matches the picked index, which the check below treats as refused.
    const TEquipmentRow *row = FState->EquipmentRow(AItem.Index());
    // The all-equipment row is neither online nor offline: fit for the visitor cards, not for a
    // beep.
    const bool refused = row == nullptr || (AOnlineOnly ? !row->Online() : row->Offline());
    // For the all-equipment row, which reports neither state, a beep (AOnlineOnly true) is refused
    // because Online() is false, while visitor cards (false) are sent because Offline() is false.
    if (refused) {
        ShowWarning(tr("Equipamento não está conectado"));
    } else {
        // The all-equipment row addresses the manager as a whole.
        SendCommand(ARequest(row->Equipment.HardwareId), ASuccess,
                    row->AllEquipment ? QString() : row->Equipment.Name);
    }
    // The picker closes whether the command was sent or refused; an executed command later moves
    // on to the logs page.
    ShowMainPage(TTabTransition::Slide);
}

void TfrmMonitorCatraca::UpdateVisitorCardsOnEquipment(QObject *, const TListViewItem &AItem) {
    // Visitor cards accept any row that is not offline, the all-equipment row included.
    SendEquipmentCommand(AItem, false, &TManagerRequest::UpdateVisitorCards,
                         tr("Atualização de crachás de visitantes requisitado"));
}

void TfrmMonitorCatraca::ClearVisitorCardsOnEquipment(QObject *, const TListViewItem &AItem) {
    SendEquipmentCommand(AItem, false, &TManagerRequest::ClearVisitorCards,
                         tr("Limpeza de crachás de visitantes requisitado"));
}

void TfrmMonitorCatraca::SendBeepAccessGrantedToEquipment(QObject *, const TListViewItem &AItem) {
    SendEquipmentCommand(AItem, true, &TManagerRequest::SendBeepAccessGranted,
                         tr("Beep de acesso liberado requisitado"));
}

void TfrmMonitorCatraca::SendBeepAccessDeniedToEquipment(QObject *, const TListViewItem &AItem) {
    SendEquipmentCommand(AItem, true, &TManagerRequest::SendBeepAccessDenied,
                         tr("Beep de acesso negado requisitado"));
}
