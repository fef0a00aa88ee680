/*
 * Turns the manager's equipment lists into alerts about turnstiles that changed state.
 * TTurnstileAlerts keeps the last states by hardware id and compares each new list with them, and
 * Alerts folds the changes into at most two texts. TTurnstileWatch decides when a list is asked
 * for. A settle timer delays the request after counts change, FAwaiting allows one request at a
 * time, FStale remembers changes made meanwhile, and FRequest numbers requests so that older
 * acknowledgements change nothing. ListReceived feeds each awaited reply in and emits Alerted.
 */
#include "monitor/uTurnstileAlerts.h"

#include "protocol/uStringUtils.h"

#include <QPointer>
#include <QSettings>

namespace {
const QString EnabledKey = QStringLiteral("alerts/enabled");
} // namespace

QList<TTurnstileChange> TTurnstileAlerts::Update(const QList<TEquipmentEntry> &AEquipment) {
    QHash<QString, bool> states;
    QList<TTurnstileChange> changes;
    for (const TEquipmentEntry &equipment : AEquipment) {
        // For a duplicate id the first entry wins; later ones are neither stored nor compared.
        if (states.contains(equipment.HardwareId)) {
            continue;
        }
        states.insert(equipment.HardwareId, equipment.Online());
        // Only ids present in both lists with a different state are changes.
        if (FKnown) {
            const auto known = FKnown->constFind(equipment.HardwareId);
            if (known != FKnown->cend() && *known != equipment.Online()) {
                changes.append({equipment.HardwareId, equipment.Name, equipment.Online()});
            }
        }
    }
    // The new map replaces the old one whole, so a turnstile gone from this list is new if it
    // returns.
    FKnown = std::move(states);
    return changes;
}

QList<TTurnstileAlert> TTurnstileAlerts::Alerts(const QList<TTurnstileChange> &AChanges) {
    QList<TTurnstileAlert> alerts;
    // Offline comes first, which fixes the order of the alerts.
    for (const bool online : {false, true}) {
        QStringList names;
        for (const TTurnstileChange &change : AChanges) {
            if (change.Online == online) {
                names << ShownName(change);
            }
        }
        if (names.isEmpty()) {
            continue;
        }
        QString text;
        if (names.size() == 1) {
            text = online ? tr("Equipamento “%1” voltou a ficar online").arg(names.first())
                          : tr("Equipamento “%1” ficou offline").arg(names.first());
        } else {
            text = online ? tr("%1 equipamentos voltaram a ficar online: %2")
                                .arg(names.size())
                                .arg(NameList(names))
                          : tr("%1 equipamentos ficaram offline: %2")
                                .arg(names.size())
                                .arg(NameList(names));
        }
        alerts.append({online, text});
    }
    return alerts;
}

QString TTurnstileAlerts::ShownName(const TTurnstileChange &AChange) {
    // The manager's text on one line; a piece without a name is known by its id.
    QString name = DisplayLine(AChange.Name).trimmed();
    if (name.isEmpty()) {
        name = DisplayLine(AChange.HardwareId).trimmed();
    }
    // For example, a 60-character name becomes its first 48 characters, trimmed, plus "…".
    if (name.size() > NameLength) {
        name = name.left(NameLength).trimmed() + u'…';
    }
    return name;
}

QString TTurnstileAlerts::NameList(const QStringList &ANames) {
    // Five names give the first three and "e mais 2"; three give "A, B e C". Only lists of two or
    // more names reach this.
    if (ANames.size() > NamedInText) {
        return tr("%1 e mais %2")
            .arg(ANames.first(NamedInText).join(QStringLiteral(", ")))
            .arg(ANames.size() - NamedInText);
    }
    return tr("%1 e %2").arg(ANames.first(ANames.size() - 1).join(QStringLiteral(", ")),
                             ANames.last());
}

TTurnstileWatch::TTurnstileWatch(TRequester ARequester, QObject *AParent)
    : QObject(AParent)
    , FRequester(std::move(ARequester))
    , FEnabled(QSettings().value(EnabledKey, true).toBool()) {
    // CountsChanged never restarts a running timer, so a burst of changes is asked for 250 ms
    // after its first change.
    FSettle.setSingleShot(true);
    FSettle.setInterval(SettleMs);
    connect(&FSettle, &QTimer::timeout, this, &TTurnstileWatch::Request);
}

void TTurnstileWatch::SetEnabled(bool AEnabled) {
    // The choice is stored even when it is unchanged.
    QSettings().setValue(EnabledKey, AEnabled);
    if (FEnabled != AEnabled) {
        FEnabled = AEnabled;
        StartOver();
    }
}

void TTurnstileWatch::SetLinkReady(bool AReady) {
    if (FLinkReady != AReady) {
        FLinkReady = AReady;
        StartOver();
    }
}

void TTurnstileWatch::CountsChanged() {
    if (Watching() && !FSettle.isActive()) {
        FSettle.start();
    }
}

void TTurnstileWatch::StartOver() {
    FSettle.stop();
    // The first reply after this is only a baseline, and bumping FRequest keeps an earlier
    // acknowledgement from clearing the new request.
    FAlerts.Forget();
    FAwaiting = false;
    FStale = false;
    ++FRequest;
    Request();
}

void TTurnstileWatch::Request() {
    if (!Watching()) {
        return;
    }
    // One request at a time: the change is remembered and asked for again once the reply arrives.
    if (FAwaiting) {
        FStale = true;
        return;
    }
    FAwaiting = true;
    FStale = false;
    const quint64 request = ++FRequest;
    const QPointer<TTurnstileWatch> self(this);
    // The QPointer covers a watch deleted before the answer. An acknowledgement that comes without
    // a reply still frees the next request.
    FRequester([self, request] {
        if (self && request == self->FRequest) {
            self->FAwaiting = false;
        }
    });
}

void TTurnstileWatch::ListReceived(const QString &AText) {
    // A reply this watch did not ask for is ignored.
    if (!FAwaiting) {
        return;
    }
    FAwaiting = false;
    const QList<TTurnstileChange> changes = FAlerts.Update(TEquipmentList::Parse(AText).Entries);
    // A change that arrived during the request is asked for again before the alerts are emitted.
    if (FStale) {
        Request();
    }
    if (!changes.isEmpty()) {
        Q_EMIT Alerted(TTurnstileAlerts::Alerts(changes));
    }
}
