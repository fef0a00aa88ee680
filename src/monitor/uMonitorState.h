#pragma once

#include "protocol/uManagerProtocol.h"

#include <QList>
#include <QObject>
#include <QString>

// Caption of the monitored equipment and of the picker row that stands for every piece.
inline const QString AllEquipmentName = QStringLiteral("Todos os equipamentos");

// One row of the equipment picker: a piece of equipment the manager listed, or the row that
// stands for all of them (which is neither online nor offline).
struct TEquipmentRow {
    TEquipmentEntry Equipment;
    bool AllEquipment = false;

    bool Online() const { return !AllEquipment && Equipment.Online(); }
    bool Offline() const { return !AllEquipment && !Equipment.Online(); }
    static TEquipmentRow All();
};

// What the monitor window knows about the manager it is paired with. The window decides from
// this, never from what its controls show; each change is announced so the controls follow.
// Texts are kept as the manager sent them.
class TMonitorState : public QObject {
    Q_OBJECT

public:
    explicit TMonitorState(QObject *AParent = nullptr);

    // The manager is paired and its profiles are known.
    bool ManagerOnline() const { return FManagerOnline; }
    void SetManagerOnline(bool AOnline);

    // The last counts the manager published ("0" and "0" while offline).
    const TEquipmentCounts &Counts() const { return FCounts; }
    void SetCounts(const TEquipmentCounts &ACounts);
    bool ManagesEquipment() const { return !FCounts.NoEquipment(); }

    // The mode the manager granted to the access key; amNone until one is granted.
    TAccessMode AccessMode() const { return FAccessMode; }
    void SetAccessMode(TAccessMode AMode);
    // Whether the "Gerenciar" tab may be used: set by every mode granted, kept while offline.
    bool ManagementAllowed() const { return FManagementAllowed; }

    // Back offline: manager offline, no equipment counted, no access mode.
    void ResetLink();

    // The rows of the equipment picker, in the order shown.
    const QList<TEquipmentRow> &EquipmentRows() const { return FEquipmentRows; }
    // The row at AIndex, or none when there is no such row.
    const TEquipmentRow *EquipmentRow(int AIndex) const;
    // Fills the picker from a list the manager sent, with the all-equipment row first when
    // AWithAllRow.
    void SetEquipmentRows(const QList<TEquipmentEntry> &AEquipment, bool AWithAllRow);
    void ClearEquipmentRows();

    // The name of the monitored equipment, as the manager sent it.
    const QString &MonitoredEquipment() const { return FMonitoredEquipment; }
    void SetMonitoredEquipment(const QString &AName);
    // Whether a log record of the equipment named AEquipmentName is shown: all equipment is
    // monitored, or the names match regardless of letter case.
    bool Monitors(const QString &AEquipmentName) const;

Q_SIGNALS:
    void ManagerOnlineChanged();
    void CountsChanged();
    void AccessModeChanged();
    void ManagementAllowedChanged();
    void EquipmentRowsChanged();
    void MonitoredEquipmentChanged();

private:
    void UpdateFilter();

    bool FManagerOnline = false;
    TEquipmentCounts FCounts;
    TAccessMode FAccessMode = TAccessMode::amNone;
    bool FManagementAllowed = true;
    QList<TEquipmentRow> FEquipmentRows;
    QString FMonitoredEquipment = AllEquipmentName;
    // The monitored name upper-cased by the locale, and whether it stands for all equipment.
    QString FMonitoredUpper;
    bool FMonitorsAll = true;
};
