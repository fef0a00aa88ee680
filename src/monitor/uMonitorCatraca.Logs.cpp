// What the manager publishes and replies: log lines with their equipment filter, the counts, and
// the equipment picker shared by the log filter and the equipment commands.
#include "monitor/uMonitorCatraca.h"

#include "ui_uMonitorCatraca.h"

#include "protocol/uManagerProtocol.h"
#include "protocol/uStringUtils.h"

#include <QDateTime>

// Dispatches replies by their hint. Anything not from the chosen manager is dropped first, and any
// hint other than the three handled is ignored. The equipment manager configuration can also
// arrive as the mirrored resource, and both routes end in ApplyEquipmentManagerConfig.
void TfrmMonitorCatraca::monitorCommandResourceReceived(QObject *,
                                                        const TRemoteResource &AResource) {
    if (!FromChosenManager(AResource)) {
        return;
    }
    const QString value = AResource.AsString();
    if (AResource.Hint == ManagerReplies::EquipmentsList) {
        FillEquipmentList(value);
    } else if (AResource.Hint == ManagerReplies::EquipmentManagerConfig) {
        ApplyEquipmentManagerConfig(value);
    } else if (AResource.Hint == ManagerReplies::AccessKeyPermissions) {
        ConfigureAccessKeyPermissions(value);
    }
}

// Returns true only when CheckConnected passes and the state reports managed equipment. Only the
// second failure is warned about here, and that warning also sends the window back to the main
// page.
bool TfrmMonitorCatraca::CheckManagedEquipment() {
    if (!CheckConnected()) {
        return false;
    }
    if (FState->ManagesEquipment()) {
        return true;
    }
    WarnNoManagedEquipment();
    return false;
}

// Shared by CheckManagedEquipment and by an empty equipment list, so the picker page is left
// without a slide when there is nothing to pick.
void TfrmMonitorCatraca::WarnNoManagedEquipment() {
    ShowWarning(tr("Servidor não está gerenciando equipamentos"));
    ShowMainPage(TTabTransition::None);
}

// Runs on each CountsChanged and once from ConnectState, so the labels show the state's counts
// before the manager sends any.
void TfrmMonitorCatraca::ShowCounts() {
    // What the manager sent, shown as it is on one line each.
    ui->lblQtdeOnline->setText(DisplayLine(FState->Counts().Online) + tr(" online"));
    ui->lblQtdeOffline->setText(DisplayLine(FState->Counts().Offline) + tr(" offline"));
}

void TfrmMonitorCatraca::OpenEquipmentPicker(TItemClickEvent AHandler) {
    // The handler serves one row click only, because ListViewEquipmentsItemClick takes it out
    // before calling it.
    FOnListViewEquipmentsItemClickEvent = std::move(AHandler);
    ui->TabControlMain->SetActiveTabWithTransition(
        ui->TabItemSelecionarCatraca, TTabTransition::Slide, TTabTransitionDirection::Normal);
    // Rows of an earlier list are dropped before asking, so the picker never shows them while the
    // new list is on its way. The rows are filled again when an EquipmentsList reply reaches
    // monitorCommandResourceReceived.
    FState->ClearEquipmentRows();
    SendRequest(TManagerRequest::GetEquipmentsList(FMonitorCommand->Identifier()),
                [this](const TLinkOutcome &AOutcome) {
                    if (!AOutcome.Executed()) {
                        // No list will come to be filled without the all-equipment row.
                        FNoShowListViewEquipmentsItemAllEquipments = false;
                        ShowMainPage(TTabTransition::None);
                    }
                });
}

// The flag works once. A list received while it is set is built without the all-equipment row, and
// every list, empty or not, clears it again.
void TfrmMonitorCatraca::FillEquipmentList(const QString &AText) {
    const TEquipmentList list = TEquipmentList::Parse(AText);
    if (list.NoEquipment) {
        FState->ClearEquipmentRows();
        WarnNoManagedEquipment();
    } else {
        FState->SetEquipmentRows(list.Entries, !FNoShowListViewEquipmentsItemAllEquipments);
    }
    FNoShowListViewEquipmentsItemAllEquipments = false;
}

// Rebuilds every item on each EquipmentRowsChanged, in the state's row order, so an item's Index()
// is the row index that SelectMonitoredEquipment looks up.
void TfrmMonitorCatraca::ShowEquipmentRows() {
    ui->ListViewEquipments->Clear();
    ui->ListViewEquipments->BeginUpdate();
    for (const TEquipmentRow &row : FState->EquipmentRows()) {
        AddEquipmentItem(row);
    }
    ui->ListViewEquipments->EndUpdate();
}

void TfrmMonitorCatraca::AddEquipmentItem(const TEquipmentRow &ARow) {
    const TEquipmentEntry &equipment = ARow.Equipment;
    TListViewItem &item = ui->ListViewEquipments->AddItem();
    // The hardware id is not shown: it travels back to the manager as it came.
    item.SetText(QStringLiteral("txtHardwareId"), equipment.HardwareId);
    item.SetText(QStringLiteral("txtNome"), DisplayLine(equipment.Name));
    item.SetText(QStringLiteral("txtIpPorta"), DisplayLine(equipment.Address));
    // The all-equipment row stands for no single device, so it gets no status image.
    if (!ARow.AllEquipment) {
        item.SetImageIndex(QStringLiteral("imgStatus"),
                           ARow.Online() ? giSignalOnline : giSignalOffline);
    }
    item.SetText(QStringLiteral("txtTipo"), DisplayLine(equipment.Type));
    item.SetText(QStringLiteral("txtSentido"), DisplayLine(equipment.Direction));
}

void TfrmMonitorCatraca::ListViewEquipmentsItemClick(QObject *ASender, const TListViewItem &AItem) {
    if (!FOnListViewEquipmentsItemClickEvent) {
        return;
    }
    // Because the handler is taken out before it runs, a second click finds none and is ignored. A
    // handler that opens the picker again installs a new one, and that one survives.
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
    // An index with no row leaves the monitored equipment as it was. The memo is still cleared and
    // the main page shown.
    if (const TEquipmentRow *row = FState->EquipmentRow(AItem.Index())) {
        FState->SetMonitoredEquipment(row->Equipment.Name);
    }
    ui->Memo1->Clear();
    ShowMainPage(TTabTransition::Slide);
}

void TfrmMonitorCatraca::ShowMonitoredEquipment() {
    ui->lblEquipamento->setText(DisplayLine(FState->MonitoredEquipment()));
}

void TfrmMonitorCatraca::monitorCommandResources0ResourceReceived(
    QObject *, const TRemoteResource &AResource) {
    const QString value = AResource.AsString();
    if (!FromChosenManager(AResource) || value.isEmpty()) {
        return; // an empty value carries no record
    }
    const TLogRecord record = TLogRecord::Parse(value);
    // One arrival time, in milliseconds since the epoch, is stored with the history entry and
    // passed to the memo, so both carry the same instant.
    const qint64 arrivedMs = QDateTime::currentMSecsSinceEpoch();
    // The history keeps every record as it came, whatever the filter shows.
    FHistoryJournal->Append(THistoryRecord{arrivedMs,
                                           HistoryManagerName(AResource.Sender.ManagerIdentifier),
                                           record.EquipmentName, record.Text});
    // Only records whose equipment name the state reports as monitored reach the memo.
    if (FState->Monitors(record.EquipmentName)) {
        // The view shows lines in batches and keeps the newest in view.
        ui->Memo1->Append(DisplayLine(record.Text), DisplayLine(record.EquipmentName), arrivedMs);
    }
}

void TfrmMonitorCatraca::monitorCommandResources2ResourceReceived(
    QObject *, const TRemoteResource &AResource) {
    const QString value = AResource.AsString();
    if (!FromChosenManager(AResource) || value.isEmpty()) {
        return; // no counts: keep the ones shown
    }
    FState->SetCounts(TEquipmentCounts::Parse(value));
    // Counts are stored first, so the labels update even when this check then warns that no
    // equipment is managed and moves to the Logs page. Each such counts update repeats the
    // warning.
    if (!CheckManagedEquipment()) {
        ShowLogsPage(TTabTransition::None);
    }
}
