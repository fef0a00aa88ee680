// What the manager publishes and replies: log lines with their equipment filter, the counts, and
// the equipment picker shared by the log filter and the equipment commands.
#include "monitor/uMonitorCatraca.h"

#include "ui_uMonitorCatraca.h"

#include "protocol/uManagerProtocol.h"
#include "protocol/uStringUtils.h"

#include <QLocale>

namespace {
constexpr int ImageSignalOnline = 2;
constexpr int ImageSignalOffline = 3;
const QString AllEquipment = QStringLiteral("Todos os equipamentos");
} // namespace

void TfrmMonitorCatraca::monitorCommandResourceReceived(QObject *,
                                                        const TRemoteResource &AResource) {
    const QString value = AResource.AsString();
    if (AResource.Hint == ManagerReplies::EquipmentsList) {
        FillEquipmentList(value);
    } else if (AResource.Hint == ManagerReplies::EquipmentManagerConfig) {
        ApplyEquipmentManagerConfig(value);
    } else if (AResource.Hint == ManagerReplies::AccessKeyPermissions) {
        ConfigureAccessKeyPermissions(value);
    }
}

bool TfrmMonitorCatraca::CheckManagedEquipment() {
    if (!CheckConnected()) {
        return false;
    }
    if (ui->lblQtdeOnline->text() != QLatin1String("0 online") ||
        ui->lblQtdeOffline->text() != QLatin1String("0 offline")) {
        return true;
    }
    WarnNoManagedEquipment();
    return false;
}

void TfrmMonitorCatraca::WarnNoManagedEquipment() {
    ShowWarning(QStringLiteral("Servidor não está gerenciando equipamentos"));
    if (ui->TabControlMain->ActiveTab() != ui->TabItemMain) {
        ui->TabControlMain->SetActiveTab(ui->TabItemMain);
    }
}

void TfrmMonitorCatraca::OpenEquipmentPicker(TItemClickEvent AHandler) {
    FOnListViewEquipmentsItemClickEvent = std::move(AHandler);
    ui->TabControlMain->SetActiveTabWithTransition(
        ui->TabItemSelecionarCatraca, TTabTransition::Slide, TTabTransitionDirection::Normal);
    ui->ListViewEquipments->Clear();
    const TManagerRequest request =
        TManagerRequest::GetEquipmentsList(FMonitorCommand->Identifier());
    if (!SendRequest(request.Command, request.Payload)) {
        ShowError(QStringLiteral("Falha de comunicação"));
        ui->TabControlMain->SetActiveTab(ui->TabItemMain);
    }
}

void TfrmMonitorCatraca::FillEquipmentList(const QString &AText) {
    ui->ListViewEquipments->Clear();
    if (AText == NoEquipmentText) {
        WarnNoManagedEquipment();
    } else {
        ui->ListViewEquipments->BeginUpdate();
        if (!FNoShowListViewEquipmentsItemAllEquipments) {
            TListViewItem &all = ui->ListViewEquipments->AddItem();
            all.SetText(QStringLiteral("txtHardwareId"), AllEquipmentHardwareId);
            all.SetText(QStringLiteral("txtNome"), AllEquipment);
            all.SetText(QStringLiteral("txtIpPorta"), QStringLiteral("..."));
            all.SetText(QStringLiteral("txtTipo"), QStringLiteral("..."));
            all.SetText(QStringLiteral("txtSentido"), QStringLiteral("..."));
        }
        for (const QString &entry : ListSplit(u';', AText)) {
            AddEquipmentItem(entry);
        }
        ui->ListViewEquipments->EndUpdate();
    }
    FNoShowListViewEquipmentsItemAllEquipments = false;
}

void TfrmMonitorCatraca::AddEquipmentItem(const QString &AEntry) {
    const TEquipmentEntry equipment = TEquipmentEntry::Parse(AEntry);
    TListViewItem &item = ui->ListViewEquipments->AddItem();
    item.SetText(QStringLiteral("txtHardwareId"), equipment.HardwareId);
    item.SetText(QStringLiteral("txtNome"), equipment.Name);
    item.SetText(QStringLiteral("txtIpPorta"), equipment.Address);
    item.SetImageIndex(QStringLiteral("imgStatus"),
                       equipment.Online() ? ImageSignalOnline : ImageSignalOffline);
    item.SetText(QStringLiteral("txtTipo"), equipment.Type);
    item.SetText(QStringLiteral("txtSentido"), equipment.Direction);
}

void TfrmMonitorCatraca::ListViewEquipmentsItemClick(QObject *ASender, const TListViewItem &AItem) {
    if (!FOnListViewEquipmentsItemClickEvent) {
        return;
    }
    const TItemClickEvent handler = std::exchange(FOnListViewEquipmentsItemClickEvent, nullptr);
    handler(ASender, AItem);
}

void TfrmMonitorCatraca::RectSelecionarEquipamentoClick() {
    if (CheckManagedEquipment()) {
        OpenEquipmentPicker([this](QObject *ASender, const TListViewItem &AItem) {
            SelectMonitoredEquipment(ASender, AItem);
        });
    }
}

void TfrmMonitorCatraca::SelectMonitoredEquipment(QObject *, const TListViewItem &AItem) {
    ui->lblEquipamento->setText(AItem.Text(QStringLiteral("txtNome")));
    ui->Memo1->Clear();
    ui->TabControlMain->SetActiveTabWithTransition(ui->TabItemMain, TTabTransition::Slide,
                                                   TTabTransitionDirection::Reversed);
}

void TfrmMonitorCatraca::monitorCommandResources0ResourceReceived(
    QObject *, const TRemoteResource &AResource) {
    const QString value = AResource.AsString();
    if (value.isEmpty()) {
        return; // an empty value carries no record
    }
    const QLocale locale;
    const QString monitored = locale.toUpper(ui->lblEquipamento->text());
    if (monitored != QLatin1String("TODOS OS EQUIPAMENTOS") &&
        monitored != locale.toUpper(GetToken(u';', value, 1))) {
        return;
    }
    // The view shows lines in batches and keeps the newest in view.
    ui->Memo1->Append(GetToken(u';', value, 2));
}

void TfrmMonitorCatraca::monitorCommandResources2ResourceReceived(
    QObject *, const TRemoteResource &AResource) {
    const QString value = AResource.AsString();
    if (value.isEmpty()) {
        return; // no counts: keep the ones shown
    }
    ui->lblQtdeOnline->setText(GetToken(u';', value, 1) + QStringLiteral(" online"));
    ui->lblQtdeOffline->setText(GetToken(u';', value, 2) + QStringLiteral(" offline"));
    if (!CheckManagedEquipment() && ui->TabControlMonitor->currentWidget() != ui->TabItemLogs) {
        ui->TabControlMonitor->setCurrentWidget(ui->TabItemLogs);
    }
}
