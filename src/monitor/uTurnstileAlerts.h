#pragma once

#include "protocol/uManagerProtocol.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

// A turnstile whose state differs from the one the manager's previous list gave it.
struct TTurnstileChange {
    QString HardwareId;
    QString Name;        // as the manager sent it
    bool Online = false; // its state now
};

// What the operator is told about one list: the turnstiles that went the same way, in one text.
struct TTurnstileAlert {
    bool Online = false; // they came back online; otherwise they went offline
    QString Text;
};

// The turnstiles' states as the manager last listed them, by hardware id, and what one list
// changes from the one before.
class TTurnstileAlerts {
    Q_DECLARE_TR_FUNCTIONS(TTurnstileAlerts)

public:
    // Remembers AEquipment and returns the turnstiles it lists in another state than the list
    // before, in its order. The first list after Forget() is only remembered; a turnstile new to
    // the list, or gone from it, changed no state. A hardware id listed twice counts once, as
    // first listed.
    QList<TTurnstileChange> Update(const QList<TEquipmentEntry> &AEquipment);
    void Forget() { FKnown.reset(); }
    bool HasList() const { return FKnown.has_value(); }

    // At most two alerts: the turnstiles that went offline, then those that came back. Several
    // going the same way share one text that names the first few.
    static QList<TTurnstileAlert> Alerts(const QList<TTurnstileChange> &AChanges);

    // Names a text lists before it only counts the rest.
    static constexpr int NamedInText = 3;
    // Characters of a name shown before it is cut short.
    static constexpr int NameLength = 48;

private:
    static QString ShownName(const TTurnstileChange &AChange);
    static QString NameList(const QStringList &ANames);

    std::optional<QHash<QString, bool>> FKnown;
};

// Keeps the turnstiles' states current while the operator wants alerts and the manager may be
// asked: the list is asked for when the link becomes ready (to know where things stand) and again
// whenever the published counts change, one request at a time, with changes that follow each
// other closely folded into one list. Each list that changes a known turnstile raises Alerted.
class TTurnstileWatch : public QObject {
    Q_OBJECT

public:
    // Sends the list request; AAnswered is called once the manager acknowledged it, or once it
    // is known that it never will.
    using TRequester = std::function<void(std::function<void()> AAnswered)>;

    explicit TTurnstileWatch(TRequester ARequester, QObject *AParent = nullptr);

    // The operator's choice, kept in the settings (on until switched off). While off nothing is
    // asked and nothing is known; switching on starts from the current list.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AEnabled);
    // Whether the manager may be asked for its list: paired and granted a mode. Each change
    // starts over: what was known belonged to the link before.
    void SetLinkReady(bool AReady);
    // The manager published new counts: the list is asked for once they settle.
    void CountsChanged();

    // A list was asked for and has not come: the next list reply answers it. The manager sends
    // a reply before it acknowledges the request, so a list that comes after that was asked for
    // by someone else (the equipment picker) and is left to them.
    bool AwaitsList() const { return FAwaiting; }
    void ListReceived(const QString &AText);

    // How long the counts must stay put before the list is asked for.
    static constexpr int SettleMs = 250;

Q_SIGNALS:
    void Alerted(const QList<TTurnstileAlert> &AAlerts);

private:
    bool Watching() const { return FEnabled && FLinkReady; }
    void StartOver();
    void Request();

    TRequester FRequester;
    TTurnstileAlerts FAlerts;
    QTimer FSettle;
    bool FEnabled = true;
    bool FLinkReady = false;
    bool FAwaiting = false;
    bool FStale = false;  // the counts changed while a list was on its way
    quint64 FRequest = 0; // the latest request: the outcome of an earlier one changes nothing
};
