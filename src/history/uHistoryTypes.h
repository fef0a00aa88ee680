#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// A log record as it reached the monitor.
struct THistoryRecord {
    qint64 ArrivedMs = 0; // ms since the epoch; 0 stamps it when handed to the journal
    QString Manager;
    QString Equipment;
    QString Text;
};

// A command or settings change the operator sent, and what became of it.
struct THistoryAction {
    qint64 AtMs = 0; // ms since the epoch; 0 stamps it when handed to the journal
    QString Manager;
    QString Equipment; // empty when the action addressed the manager as a whole
    QString Command;
    QString Payload; // as sent: the journal keeps only a summary of it
    QString Outcome;
};

enum class THistoryKind { hkRecords, hkActions };

// What the operator looks for. Every filter left empty matches everything.
struct THistoryQuery {
    THistoryKind Kind = THistoryKind::hkRecords;
    QString Text;           // words as typed; no search syntax
    qint64 EquipmentId = 0; // a THistoryEquipment::Id, 0 for all, negative for none
    QDateTime From;         // inclusive; invalid for no lower bound
    QDateTime To;           // inclusive; invalid for no upper bound

    bool operator==(const THistoryQuery &) const = default;
};

// One result row: when, and the texts of its columns after the time (see THistorySearch::Columns).
struct THistoryRow {
    qint64 Id = 0;
    qint64 AtS = 0; // seconds since the epoch
    QStringList Values;
};

// An equipment the journal has seen, with its manager.
struct THistoryEquipment {
    qint64 Id = 0;
    QString Manager;
    QString Name;
};
