#pragma once

#include "link/uManagerAddress.h"
#include "link/uTethering.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSslConfiguration>
#include <functional>

class QIODevice;
class QSslSocket;
class QUdpSocket;
class TDiscoveryRound;
class TLinkListener;
class TLinkSession;
struct TDiscoveryTarget;

// Looks AName up and answers once, on AContext's thread, unless AContext is gone by then: the
// name's addresses, or none and why (an empty reason: the name does not exist).
using TNameLookupDone =
    std::function<void(const QList<QHostAddress> &AAddresses, const QString &AReason)>;
using TNameLookup =
    std::function<void(const QString &AName, QObject *AContext, TNameLookupDone ADone)>;

// What the session transport needs from the rest of the link: a PSK over TLS, discovery over
// UDP. Everything here runs on the link's thread.
namespace LinkNetwork {
// The key both sides derive from the pairing password: SHA-256 of its normalised text (a GUID
// is written upper case in braces, other passwords only lose surrounding spaces).
QString NormalisePairingPassword(const QString &APassword);
QByteArray PreSharedKey(const QString &APassword);
// TLS 1.2 limited to ephemeral-ECDH PSK suites: forward secret, and no certificate can ever
// authenticate the peer instead of the key.
QStringList CipherNames();
QSslConfiguration TlsConfiguration(bool AServer);
bool TlsSupported(QString *AReason);

// Discovery ports: a small fixed range; each process binds the first one that is free.
quint16 DiscoveryFirstPort();
int DiscoveryPortCount();
// Every port of the range, in order.
QList<quint16> DiscoveryPorts();
// The addresses queried: MONITOR_DISCOVERY_TARGETS when set (comma-separated), else every up
// IPv4 interface's broadcast address plus the setting link/discoveryTargets.
QList<QHostAddress> DiscoveryTargets();
// The address the sockets listen on: every interface unless link/listenAddress (or
// MONITOR_LINK_LISTEN_ADDRESS) names one, e.g. 127.0.0.1 to keep a demo off the LAN.
QHostAddress ListenAddress();
// IPv4 addresses seen through a dual-stack socket come as ::ffff:a.b.c.d.
QHostAddress NormaliseAddress(const QHostAddress &AAddress);
// Whether AAddress names one computer: not a broadcast, multicast or "any" address, which a
// query sent to one address must not reach many through.
bool IsUnicast(const QHostAddress &AAddress);
// "address$port" (last "$" splits, so IPv6 text stays whole).
bool SplitConnectionString(const QString &AText, QHostAddress &AAddress, quint16 &APort);
QString ConnectionString(const QHostAddress &AAddress, quint16 APort);
} // namespace LinkNetwork

// The "Network" adapter: answers and sends discovery queries, accepts and opens TLS sessions.
// It hands every secured socket to the core through OnCarrier and never looks inside sessions.
// Every socket it makes reaches its peer directly: a proxy would carry sessions and discovery
// away from the LAN, and merely asking the system for one makes Qt start, where it uses
// libproxy, a lookup thread that lives until the program exits.
class TLinkNetworkAdapter : public QObject {
public:
    struct TLocal {
        QString Identifier;
        QString Name;
        QString Text;
        QString Password;
        bool RefusePairing = false;
        bool Listen = true; // off: no session port and no discovery answers
    };
    // A secured carrier to AEndpoint (a connection string), with what is needed to make a
    // session of it: ABacklog counts bytes not yet on the wire.
    struct TCarrier {
        QIODevice *Device;
        std::function<qint64()> Backlog;
        QString Endpoint;
        bool Outgoing;
        QString ExpectedIdentifier;
    };
    // Returns the session made over the carrier.
    using TCarrierHandler = std::function<TLinkSession *(const TCarrier &ACarrier)>;

    explicit TLinkNetworkAdapter(QObject *AParent = nullptr);
    ~TLinkNetworkAdapter() override;

    TCarrierHandler OnCarrier;
    std::function<bool(const QStringList &AGroups, const QStringList &ATexts)> OnMatchProfiles;
    // The discovery events, each with the number Discover or DiscoverAt was given.
    std::function<void(quint64 ADiscovery, const QList<TTetheringManagerInfo> &)> OnDiscoveryEnded;
    std::function<void(quint64 ADiscovery, const TTetheringManagerInfo &)> OnManagerFound;
    // A discovery that could not start (a name that did not resolve), in Portuguese.
    std::function<void(quint64 ADiscovery, const QString &AMessage)> OnDiscoveryFailed;
    std::function<void(const QString &AManagerIdentifier, TPairingFailure AFailure,
                       const QString &AReason)>
        OnOpenFailed;
    std::function<void(const QString &AMessage)> OnError;

    // Listens for sessions and discovery queries when ALocal.Listen; false with AError when
    // sessions cannot run.
    bool Start(const TLocal &ALocal, QString &AError);
    void Stop();
    void SetLocal(const TLocal &ALocal) { FLocal = ALocal; }
    quint16 SessionPort() const;
    quint16 DiscoveryPort() const;

    // Asks ATarget alone when given, else the broadcast targets and the known addresses.
    void Discover(quint64 ADiscovery, const QStringList &AGroups, const QStringList &ATexts,
                  const QString &ATarget, int ATimeoutMs);
    // Asks AAddress alone, once its name (if it is one) is looked up.
    void DiscoverAt(quint64 ADiscovery, const QStringList &AGroups, const QStringList &ATexts,
                    const TManagerAddress &AAddress, int ATimeoutMs);
    void SetKnownAddresses(const QList<TManagerAddress> &AAddresses) {
        FKnownAddresses = AAddresses;
    }
    // How names are looked up: the system's resolver unless a test says otherwise.
    void SetNameLookup(TNameLookup ALookup) { FNameLookup = std::move(ALookup); }
    // Opens a session to AManager: its ConnectionString first, then every other endpoint the
    // last discovery saw for its identifier, until one completes the handshake with the key.
    // Tries the record's endpoint, then every other one discovery saw for that manager, except
    // those in ASkip.
    void Open(const TTetheringManagerInfo &AManager, const QString &APassword,
              const QStringList &ASkip = {});

private:
    class TOpening;

    void AnswerQueries();
    TDiscoveryRound *StartRound(quint64 ADiscovery, const QStringList &AGroups,
                                const QStringList &ATexts, const QList<TDiscoveryTarget> &ATargets,
                                int ATimeoutMs);
    // Looks AName up, for at most a while; ADone hears the addresses a query may go to, or
    // none and what to tell the operator.
    void LookUp(const QString &AName,
                std::function<void(const QList<QHostAddress> &, const QString &)> ADone);
    void HandOver(QSslSocket *ASocket, bool AOutgoing, const QString &AExpected);

    TLocal FLocal;
    TLinkListener *FServer = nullptr;
    QUdpSocket *FResponder = nullptr;
    // Endpoints of each manager identifier, as the last discovery that ended saw them.
    QHash<QString, QStringList> FEndpoints;
    QList<TManagerAddress> FKnownAddresses;
    TNameLookup FNameLookup;
    QList<TOpening *> FOpenings;
};
