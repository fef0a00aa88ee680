#pragma once

#include "link/uTethering.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSslConfiguration>
#include <functional>

class QIODevice;
class QSslSocket;
class QUdpSocket;
class TLinkListener;
class TLinkSession;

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
// The addresses queried: MONITOR_DISCOVERY_TARGETS when set (comma-separated), else every up
// IPv4 interface's broadcast address plus the setting link/discoveryTargets.
QList<QHostAddress> DiscoveryTargets();
// The address the sockets listen on: every interface unless link/listenAddress (or
// MONITOR_LINK_LISTEN_ADDRESS) names one, e.g. 127.0.0.1 to keep a demo off the LAN.
QHostAddress ListenAddress();
// IPv4 addresses seen through a dual-stack socket come as ::ffff:a.b.c.d.
QHostAddress NormaliseAddress(const QHostAddress &AAddress);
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
    std::function<void(const QList<TTetheringManagerInfo> &)> OnDiscoveryEnded;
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

    void Discover(const QStringList &AGroups, const QStringList &ATexts, const QString &ATarget,
                  int ATimeoutMs);
    // Opens a session to AManager: its ConnectionString first, then every other endpoint the
    // last discovery saw for its identifier, until one completes the handshake with the key.
    // Tries the record's endpoint, then every other one discovery saw for that manager, except
    // those in ASkip.
    void Open(const TTetheringManagerInfo &AManager, const QString &APassword,
              const QStringList &ASkip = {});

private:
    class TOpening;

    void AnswerQueries();
    void HandOver(QSslSocket *ASocket, bool AOutgoing, const QString &AExpected);

    TLocal FLocal;
    TLinkListener *FServer = nullptr;
    QUdpSocket *FResponder = nullptr;
    // Endpoints of each manager identifier, as the last discovery that ended saw them.
    QHash<QString, QStringList> FEndpoints;
    QList<TOpening *> FOpenings;
};
