/*
 * Holds what the monitor window knows of its paired manager; each setter stores a value and
 * signals only when it differs, except the equipment rows, which signal on every set or clear. The
 * monitored name is kept upper-cased with an all-equipment flag, so filtering a log record needs
 * just one conversion.
 */
#include "monitor/uMonitorState.h"

#include <QLocale>

namespace {
const QString NoCount = QStringLiteral("0");
const QString Unknown = QStringLiteral("...");
} // namespace

TEquipmentRow TEquipmentRow::All() {
    return TEquipmentRow{
        TEquipmentEntry{AllEquipmentHardwareId, AllEquipmentName, Unknown, {}, Unknown, Unknown},
        true};
}

TMonitorState::TMonitorState(QObject *AParent)
    : QObject(AParent)
    , FCounts{NoCount, NoCount} {
    // Fills FMonitoredUpper for the default name, which FMonitorsAll already treats as all
    // equipment.
    UpdateFilter();
}

void TMonitorState::SetManagerOnline(bool AOnline) {
    if (FManagerOnline != AOnline) {
        FManagerOnline = AOnline;
        Q_EMIT ManagerOnlineChanged();
    }
}

void TMonitorState::SetCounts(const TEquipmentCounts &ACounts) {
    if (FCounts.Online != ACounts.Online || FCounts.Offline != ACounts.Offline) {
        FCounts = ACounts;
        Q_EMIT CountsChanged();
    }
}

void TMonitorState::SetAccessMode(TAccessMode AMode) {
    if (FAccessMode != AMode) {
        FAccessMode = AMode;
        Q_EMIT AccessModeChanged();
    }
    // Only a granted mode says whether management is allowed; losing the link does not.
    if (AMode != TAccessMode::amNone) {
        // Any granted mode other than amAdmin turns management off.
        const bool allowed = AMode == TAccessMode::amAdmin;
        if (FManagementAllowed != allowed) {
            FManagementAllowed = allowed;
            Q_EMIT ManagementAllowedChanged();
        }
    }
}

void TMonitorState::ResetLink() {
    SetManagerOnline(false);
    SetCounts(TEquipmentCounts{NoCount, NoCount});
    SetAccessMode(TAccessMode::amNone);
}

const TEquipmentRow *TMonitorState::EquipmentRow(int AIndex) const {
    // The pointer is into FEquipmentRows, so it must not be kept past the next SetEquipmentRows or
    // ClearEquipmentRows.
    return AIndex >= 0 && AIndex < FEquipmentRows.size() ? &FEquipmentRows.at(AIndex) : nullptr;
}

void TMonitorState::SetEquipmentRows(const QList<TEquipmentEntry> &AEquipment, bool AWithAllRow) {
    FEquipmentRows.clear();
    if (AWithAllRow) {
        // With the all row first, picker index 0 is that row and each manager entry sits one index
        // later than in AEquipment.
        FEquipmentRows.append(TEquipmentRow::All());
    }
    for (const TEquipmentEntry &equipment : AEquipment) {
        FEquipmentRows.append(TEquipmentRow{equipment, false});
    }
    Q_EMIT EquipmentRowsChanged();
}

void TMonitorState::ClearEquipmentRows() {
    FEquipmentRows.clear();
    Q_EMIT EquipmentRowsChanged();
}

void TMonitorState::SetMonitoredEquipment(const QString &AName) {
    if (FMonitoredEquipment != AName) {
        FMonitoredEquipment = AName;
        // The filter changes before the signal, so listeners already see Monitors answer for the
        // new name.
        UpdateFilter();
        Q_EMIT MonitoredEquipmentChanged();
    }
}

void TMonitorState::UpdateFilter() {
    // Both names are upper-cased the same way, so "all" is recognised in every locale (a Turkish
    // one upper-cases the "i" of "equipamentos" to a dotted capital).
    const QLocale locale;
    FMonitoredUpper = locale.toUpper(FMonitoredEquipment);
    FMonitorsAll = FMonitoredUpper == locale.toUpper(AllEquipmentName);
}

bool TMonitorState::Monitors(const QString &AEquipmentName) const {
    // E.g. monitored "Catraca 1" and a record from "catraca 1" both upper-case to "CATRACA 1", so
    // the record is shown.
    return FMonitorsAll || FMonitoredUpper == QLocale().toUpper(AEquipmentName);
}
