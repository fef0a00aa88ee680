#pragma once

#include "link/uTethering.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

class QUdpSocket;

// Discovery datagrams: each is one CBOR map, with no length prefix, whose "t" names its kind.
// A query is padded so that an answer never needs to be larger than the query that drew it:
// a spoofed source address gains no amplification.
constexpr qsizetype CDiscoveryQuerySize = 512;
constexpr qsizetype CDiscoveryNonceSize = 16;
// What is read of a datagram at most.
constexpr qint64 CMaxDiscoveryDatagram = 8192;

// Sent by the side looking for managers, to every target and every discovery port.
struct TDiscoveryQuery {
    QByteArray Nonce;   // new for every discovery; each answer carries it back
    QStringList Groups; // profile groups sought; empty: any
    QStringList Texts;  // profile texts sought; empty: any

    // At least ASize bytes (one more where the padding's length prefix cannot land exactly).
    QByteArray Write(qsizetype ASize = CDiscoveryQuerySize) const;
    // Nothing for anything but a query of this protocol version.
    static std::optional<TDiscoveryQuery> Read(const QByteArray &ADatagram);
};

// A manager's answer, sent back to the query's source. The manager's address is the source of
// this datagram, never a field of it.
struct TDiscoveryAnnounce {
    QByteArray Nonce;
    QString Identifier;
    QString Name;
    QString Text;
    quint16 Port = 0; // of its sessions

    QByteArray Write() const;
    // Nothing for anything but an answer of this protocol version with a usable identifier and
    // port.
    static std::optional<TDiscoveryAnnounce> Read(const QByteArray &ADatagram);
};

// The answers to one query. Several answers may name one manager identifier from different
// endpoints (a forged one among them): all are kept, and only a completed pairing tells which
// one is real.
class TDiscoveryAnswers {
public:
    TDiscoveryAnswers(const QByteArray &ANonce, const QString &AOwnIdentifier);

    enum TAdded {
        adDropped,    // answers another query, names this side, repeats an endpoint, or too many
        adNewManager, // the first answer of that identifier
        adNewEndpoint // another endpoint for an identifier already kept
    };
    // Keeps an answer from ASource unless it answers another query, names this side, or repeats
    // an endpoint already kept.
    TAdded Add(const TDiscoveryAnnounce &AAnnounce, const QHostAddress &ASource);
    // One record per manager identifier in the order they first answered, with that first
    // answer's endpoint as its ConnectionString.
    const QList<TTetheringManagerInfo> &Managers() const { return FManagers; }
    // Every endpoint ("address$port") seen for each identifier, in arrival order.
    const QHash<QString, QStringList> &Endpoints() const { return FEndpoints; }

private:
    QByteArray FNonce;
    QString FOwnIdentifier;
    QList<TTetheringManagerInfo> FManagers;
    QHash<QString, QStringList> FEndpoints;
};

// Where one discovery sends its query: an address and the discovery ports asked there.
struct TDiscoveryTarget {
    QHostAddress Address;
    QList<quint16> Ports;
};

// One discovery on the asking side: the query goes to every target at once and again at set
// moments, and the answers are collected until the time is up. Targets may join while it runs
// (a name looked up meanwhile); each is sent the query at once and with the repeats to come.
// Ends once, then goes.
class TDiscoveryRound : public QObject {
public:
    TDiscoveryRound(const TDiscoveryQuery &AQuery, const QString &AOwnIdentifier, QObject *AParent);

    // A manager's first answer in this round, as soon as it arrives.
    std::function<void(const TTetheringManagerInfo &AManager)> OnManagerFound;
    // The end: one record per manager, and every endpoint seen for each.
    std::function<void(const QList<TTetheringManagerInfo> &AManagers,
                       const QHash<QString, QStringList> &AEndpoints)>
        OnEnded;

    // Ends after ATimeoutMs in any case; false, with AError, when no socket could be bound to
    // send the query from (the round then ends empty).
    bool Start(const QList<TDiscoveryTarget> &ATargets, int ATimeoutMs, QString &AError);
    void AddTargets(const QList<TDiscoveryTarget> &ATargets);

private:
    void Send(const QList<TDiscoveryTarget> &ATargets);
    void Read();

    QByteArray FQuery;
    TDiscoveryAnswers FAnswers;
    QUdpSocket *FSocket;
    QList<TDiscoveryTarget> FTargets;
    bool FBound = false; // and not ended
};
