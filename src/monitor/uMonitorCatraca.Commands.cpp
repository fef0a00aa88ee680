// The seven management commands of the "Gerenciar" page: three for the manager as a whole, four
// for equipment chosen in the picker.
#include "monitor/uMonitorCatraca.h"

#include "ui_uMonitorCatraca.h"

#include "protocol/uManagerProtocol.h"

namespace {
constexpr int ImageSignalOnline = 2;
constexpr int ImageSignalOffline = 3;
} // namespace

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

void TfrmMonitorCatraca::SendManagerCommand(const QString &ACommand, const QString &ASuccess) {
    const TManagerRequest request{ACommand, QStringLiteral("MESSAGE#")};
    if (!SendRequest(request.Command, request.Payload)) {
        ShowError(QStringLiteral("Falha de comunicação"));
        return;
    }
    ShowSuccess(ASuccess);
    ui->TabControlMonitor->setCurrentWidget(ui->TabItemLogs);
}

void TfrmMonitorCatraca::rectAtualizarEquipamentosClick() {
    if (CheckConnected()) {
        SendManagerCommand(ManagerCommands::UpdateEquipments,
                           QStringLiteral("Atualização de equipamentos requisitado"));
    }
}

void TfrmMonitorCatraca::rectAtualizarBiometriasClick() {
    if (CheckManagedEquipment()) {
        SendManagerCommand(ManagerCommands::UpdateBiometrics,
                           QStringLiteral("Atualização de biometrias requisitado"));
    }
}

void TfrmMonitorCatraca::rectLimparBiometriasClick() {
    if (CheckManagedEquipment()) {
        SendManagerCommand(ManagerCommands::ClearBiometrics,
                           QStringLiteral("Limpeza de biometrias requisitado"));
    }
}

void TfrmMonitorCatraca::OpenEquipmentCommand(bool ABeep, TItemClickEvent AHandler) {
    if (!CheckManagedEquipment()) {
        return;
    }
    if (ABeep) {
        FNoShowListViewEquipmentsItemAllEquipments = true;
    }
    OpenEquipmentPicker(std::move(AHandler));
}

void TfrmMonitorCatraca::rectAtualizarCrachasVisitantesClick() {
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
                                              const QString &ACommand, const QString &ASuccess) {
    if (!CheckManagedEquipment()) {
        return;
    }
    const int icon = AItem.ImageIndex(QStringLiteral("imgStatus"));
    const bool refused = AOnlineOnly ? icon != ImageSignalOnline : icon == ImageSignalOffline;
    if (refused) {
        ShowWarning(QStringLiteral("Equipamento não está conectado"));
    } else {
        const TManagerRequest request{ACommand, QStringLiteral("MESSAGE#") +
                                                    AItem.Text(QStringLiteral("txtHardwareId"))};
        if (SendRequest(request.Command, request.Payload)) {
            ShowSuccess(ASuccess);
            ui->TabControlMonitor->setCurrentWidget(ui->TabItemLogs);
        } else {
            ShowError(QStringLiteral("Falha de comunicação"));
        }
    }
    ui->TabControlMain->SetActiveTabWithTransition(ui->TabItemMain, TTabTransition::Slide,
                                                   TTabTransitionDirection::Reversed);
}

void TfrmMonitorCatraca::UpdateVisitorCardsOnEquipment(QObject *, const TListViewItem &AItem) {
    SendEquipmentCommand(AItem, false, ManagerCommands::UpdateVisitorCards,
                         QStringLiteral("Atualização de crachás de visitantes requisitado"));
}

void TfrmMonitorCatraca::ClearVisitorCardsOnEquipment(QObject *, const TListViewItem &AItem) {
    SendEquipmentCommand(AItem, false, ManagerCommands::ClearVisitorCards,
                         QStringLiteral("Limpeza de crachás de visitantes requisitado"));
}

void TfrmMonitorCatraca::SendBeepAccessGrantedToEquipment(QObject *, const TListViewItem &AItem) {
    SendEquipmentCommand(AItem, true, ManagerCommands::SendBeepAccessGranted,
                         QStringLiteral("Beep de acesso liberado requisitado"));
}

void TfrmMonitorCatraca::SendBeepAccessDeniedToEquipment(QObject *, const TListViewItem &AItem) {
    SendEquipmentCommand(AItem, true, ManagerCommands::SendBeepAccessDenied,
                         QStringLiteral("Beep de acesso negado requisitado"));
}
