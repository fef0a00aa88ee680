/*
 * Builds the encrypted TCP link between managers and the UDP discovery around it. The LinkNetwork
 * helpers derive the TLS pre-shared-key configuration, ports and addresses from settings and the
 * environment. TLinkNetworkAdapter::Start stores FLocal, opens the session listener and binds the
 * discovery responder. Discover and DiscoverAt run rounds whose end replaces FEndpoints, the
 * per-manager endpoint lists that Open later tries through a TOpening. Every socket that completes
 * the handshake, incoming or outgoing, goes through HandOver to the session that OnCarrier
 * returns. Open and discovery read the identity that Start stored, and Stop tears everything down
 * again.
 */
#include "link/uLinkNetwork.h"

#include "common/uMonitorSettings.h"
#include "link/uLinkDiscovery.h"
#include "link/uLinkListener.h"
#include "link/uLinkSession.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QPointer>
#include <QSettings>
#include <QSslCipher>
#include <QSslPreSharedKeyAuthenticator>
#include <QSslSocket>
#include <QTimer>
#include <QUdpSocket>
#include <QUuid>

namespace {
// Time one attempt has from its TCP connect to a finished handshake; each attempt runs its own
// timer.
constexpr int CHandshakeTimeoutMs = 5000;
// A name the resolver has not answered by then is given up.
constexpr int CLookupTimeoutMs = 10000;
// An endpoint that has not completed its handshake by then gets company: the next one starts.
constexpr int CNextEndpointMs = 250;
// Sent only by the server side, since TlsConfiguration sets it only when AServer is true.
const QByteArray CIdentityHint = QByteArrayLiteral("tethering-link");
} // namespace

// Trimming means stray spaces around a pasted password do not change the key. Text that parses as
// a UUID, with or without braces and in either case, is rewritten to one braced upper-case form,
// so every spelling of the same GUID yields the same key; any other text is kept as typed after
// trimming.
QString LinkNetwork::NormalisePairingPassword(const QString &APassword) {
    const QString trimmed = APassword.trimmed();
    const QUuid guid = QUuid::fromString(trimmed);
    if (!guid.isNull()) {
        return guid.toString(QUuid::WithBraces).toUpper();
    }
    return trimmed;
}

// Both sides must derive the same 32 bytes from the same password: the normalised text as UTF-8,
// hashed with SHA-256.
QByteArray LinkNetwork::PreSharedKey(const QString &APassword) {
    return QCryptographicHash::hash(NormalisePairingPassword(APassword).toUtf8(),
                                    QCryptographicHash::Sha256);
}

QStringList LinkNetwork::CipherNames() {
    return {QStringLiteral("ECDHE-PSK-CHACHA20-POLY1305"),
            QStringLiteral("ECDHE-PSK-AES256-CBC-SHA384"),
            QStringLiteral("ECDHE-PSK-AES128-CBC-SHA256")};
}

// Keeps the entries of the TLS backend's supported list whose names appear in CipherNames, without
// duplicates. The order follows the backend's list, not CipherNames; an empty result means this
// backend cannot run the link at all, which TlsSupported reports.
static QList<QSslCipher> PskCiphers() {
    QList<QSslCipher> ciphers;
    const QStringList names = LinkNetwork::CipherNames();
    for (const QSslCipher &cipher : QSslConfiguration::supportedCiphers()) {
        if (names.contains(cipher.name()) && !ciphers.contains(cipher)) {
            ciphers.append(cipher);
        }
    }
    return ciphers;
}

// Pinned to TLS 1.2 with only the PSK ciphers. Peer verification is off and the CA list is emptied
// because no certificates are involved; the key alone authenticates both sides.
QSslConfiguration LinkNetwork::TlsConfiguration(bool AServer) {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::TlsV1_2);
    configuration.setCiphers(PskCiphers());
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    configuration.setCaCertificates({});
    if (AServer) {
        configuration.setPreSharedKeyIdentityHint(CIdentityHint);
    }
    return configuration;
}

// The checks run from the most basic to the most specific, so the reason names the first missing
// piece. An empty reason means supported, and AReason may be null when the caller only wants the
// verdict.
bool LinkNetwork::TlsSupported(QString *AReason) {
    QString reason;
    if (!QSslSocket::supportsSsl()) {
        reason =
            QStringLiteral("O suporte a TLS não está disponível (biblioteca OpenSSL ausente).");
    } else if (!QSslSocket::isFeatureSupported(QSsl::SupportedFeature::Psk)) {
        reason = QStringLiteral("O TLS instalado não oferece chaves pré-compartilhadas (PSK).");
    } else if (PskCiphers().isEmpty()) {
        reason = QStringLiteral("O TLS instalado não oferece as cifras %1.")
                     .arg(CipherNames().join(QStringLiteral(", ")));
    }
    if (AReason != nullptr) {
        *AReason = reason;
    }
    return reason.isEmpty();
}

// A configured value outside 1..65535 falls back to 45610 rather than being truncated to 16 bits.
quint16 LinkNetwork::DiscoveryFirstPort() {
    const int port =
        TMonitorSettings::Integer("link/discoveryPort", "MONITOR_DISCOVERY_PORT", 45610);
    return port > 0 && port < 65536 ? static_cast<quint16>(port) : 45610;
}

// Clamped to 1..256: a count of 0 still yields one port, and 1000 yields 256.
int LinkNetwork::DiscoveryPortCount() {
    const int count =
        TMonitorSettings::Integer("link/discoveryPortCount", "MONITOR_DISCOVERY_PORT_COUNT", 16);
    return qBound(1, count, 256);
}

// The range stops at 65535: with first 65530 and count 16 it holds only the six ports 65530 to
// 65535.
QList<quint16> LinkNetwork::DiscoveryPorts() {
    const quint16 first = DiscoveryFirstPort();
    const int count = DiscoveryPortCount();
    QList<quint16> ports;
    for (int index = 0; index < count && first + index < 65536; ++index) {
        ports.append(static_cast<quint16>(first + index));
    }
    return ports;
}

// An empty setting means every interface.
QHostAddress LinkNetwork::ListenAddress() {
    const QString text =
        TMonitorSettings::Text("link/listenAddress", "MONITOR_LINK_LISTEN_ADDRESS", QString())
            .trimmed();
    if (text.isEmpty()) {
        return QHostAddress(QHostAddress::Any);
    }
    const QHostAddress address(text);
    if (address.isNull()) {
        // Someone meant to narrow it: a typo must not open the link to every network.
        qWarning("Endereço de escuta inválido \"%s\"; usando 127.0.0.1.", qUtf8Printable(text));
        return QHostAddress(QHostAddress::LocalHost);
    }
    return address;
}

// When the environment variable is set it replaces everything, including the interface broadcasts
// and the saved setting. Otherwise each IPv4 broadcast address of an interface that is up and can
// broadcast is used, followed by the saved list. Unparsable entries are warned about and skipped,
// and duplicates are kept only once.
QList<QHostAddress> LinkNetwork::DiscoveryTargets() {
    QStringList texts;
    const QString fromEnvironment = qEnvironmentVariable("MONITOR_DISCOVERY_TARGETS");
    QList<QHostAddress> targets;
    if (!fromEnvironment.trimmed().isEmpty()) {
        texts = fromEnvironment.split(QLatin1Char(','), Qt::SkipEmptyParts);
    } else {
        for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
            const auto flags = interface.flags();
            if (!flags.testFlag(QNetworkInterface::IsUp) ||
                !flags.testFlag(QNetworkInterface::CanBroadcast)) {
                continue;
            }
            for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
                if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol &&
                    !entry.broadcast().isNull() && !targets.contains(entry.broadcast())) {
                    targets.append(entry.broadcast());
                }
            }
        }
        texts = QSettings().value(QStringLiteral("link/discoveryTargets")).toStringList();
    }
    for (const QString &text : texts) {
        const QHostAddress address(text.trimmed());
        if (address.isNull()) {
            qWarning("Endereço de descoberta ignorado: %s", qPrintable(text.trimmed()));
        } else if (!targets.contains(address)) {
            targets.append(address);
        }
    }
    return targets;
}

QHostAddress LinkNetwork::NormaliseAddress(const QHostAddress &AAddress) {
    bool isIpv4 = false;
    const quint32 ipv4 = AAddress.toIPv4Address(&isIpv4);
    return isIpv4 ? QHostAddress(ipv4) : AAddress;
}

// Rejects null, multicast, broadcast and the IPv4 and IPv6 wildcard addresses; the test runs on
// the normalised form, so a mapped wildcard is rejected too.
bool LinkNetwork::IsUnicast(const QHostAddress &AAddress) {
    const QHostAddress address = NormaliseAddress(AAddress);
    return !address.isNull() && !address.isMulticast() && !address.isBroadcast() &&
           address != QHostAddress(QHostAddress::AnyIPv4) &&
           address != QHostAddress(QHostAddress::AnyIPv6);
}

bool LinkNetwork::SplitConnectionString(const QString &AText, QHostAddress &AAddress,
                                        quint16 &APort) {
    const qsizetype split = AText.lastIndexOf(QLatin1Char('$'));
    if (split <= 0) {
        return false;
    }
    bool ok = false;
    const uint port = AText.mid(split + 1).toUInt(&ok);
    AAddress = QHostAddress(AText.left(split));
    APort = static_cast<quint16>(port);
    return ok && port > 0 && port < 65536 && !AAddress.isNull();
}

// The reverse of SplitConnectionString; normalising first lets a mapped address and its IPv4 form
// give the same string, which Open relies on when it removes duplicate endpoints.
QString LinkNetwork::ConnectionString(const QHostAddress &AAddress, quint16 APort) {
    return NormaliseAddress(AAddress).toString() + QLatin1Char('$') + QString::number(APort);
}

// One Open(): the endpoints are tried in order. The next one starts when the one before failed,
// or has not finished within CNextEndpointMs, so a forged endpoint that accepts and stays silent
// delays the real one by that much only. The first attempt that completes the handshake with the
// key wins and ends the others.
class TLinkNetworkAdapter::TOpening : public QObject {
public:
    // Parented to the adapter so Stop or the adapter's destruction removes it. The key is hashed
    // once here and shared by every attempt.
    TOpening(TLinkNetworkAdapter *AAdapter, const QString &AIdentifier,
             const QStringList &AEndpoints, const QString &APassword)
        : QObject(AAdapter)
        , FAdapter(AAdapter)
        , FIdentifier(AIdentifier)
        , FEndpoints(AEndpoints)
        , FKey(LinkNetwork::PreSharedKey(APassword)) {
        FNextEndpoint.setSingleShot(true);
        connect(&FNextEndpoint, &QTimer::timeout, this, &TOpening::TryNext);
    }

    // Called at first, by the stagger timer and after each failed attempt. Each call starts at
    // most one new attempt; invalid endpoints are recorded and passed over. Once the list is used
    // up, failure is reported only when no attempt is still in flight, so the last attempt to fail
    // triggers it. Finish only schedules deletion, so FFailure and FReason are still readable for
    // the report that follows it.
    void TryNext() {
        while (FNext < FEndpoints.size()) {
            QHostAddress address;
            quint16 port = 0;
            if (LinkNetwork::SplitConnectionString(FEndpoints.at(FNext++), address, port)) {
                Attempt(address, port);
                return;
            }
            Note(TPairingFailure::pfNotAManager, QStringLiteral("endereço inválido"), false);
        }
        if (FAttempts.isEmpty()) {
            Finish();
            FAdapter->OnOpenFailed(FIdentifier, FFailure, FReason);
        }
    }

private:
    // ARetry: the second try of an endpoint whose first handshake was cut short.
    void Attempt(const QHostAddress &AAddress, quint16 APort, bool ARetry = false) {
        // A child of the opening, so deleting the opening takes any sockets still attached to it.
        auto *socket = new QSslSocket(this);
        socket->setProxy(QNetworkProxy::NoProxy);
        FAttempts.append(socket);
        socket->setSslConfiguration(LinkNetwork::TlsConfiguration(false));
        // Direct connection: the authenticator only lives during the handshake callback, so it
        // must be filled in before the signal returns. Our identity is the local manager
        // identifier that Start stored.
        connect(
            socket, &QSslSocket::preSharedKeyAuthenticationRequired, this,
            [this](QSslPreSharedKeyAuthenticator *AAuthenticator) {
                AAuthenticator->setIdentity(FAdapter->FLocal.Identifier.toUtf8());
                AAuthenticator->setPreSharedKey(FKey);
            },
            Qt::DirectConnection);
        // A child of the socket, so it goes with the socket; success deletes it explicitly so it
        // cannot fire after the handover.
        auto *timer = new QTimer(socket);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, socket] {
            Failed(socket, TPairingFailure::pfTimedOut,
                   QStringLiteral("tempo esgotado ao abrir a sessão"));
        });
        // With a pre-shared key, a peer that takes the connection and then ends the handshake
        // does not know our key; a refusal comes before the connection.
        auto reached = std::make_shared<bool>(false);
        connect(socket, &QSslSocket::connected, this, [reached] { *reached = true; });
        // Once a connection was made, closing or failing the handshake is read as a wrong
        // password, because with a pre-shared key a peer that does not know our key ends the
        // handshake. The single retry is kept only when the socket is still ours, so an attempt
        // that has already failed does not start again.
        connect(
            socket, &QSslSocket::errorOccurred, this,
            [this, socket, reached, AAddress, APort, ARetry](QAbstractSocket::SocketError AError) {
                // A listener swamped by idle connections may drop ours before it reads a
                // byte: one more try tells that apart from a key it does not know.
                if (!ARetry && *reached && AError == QAbstractSocket::RemoteHostClosedError &&
                    FAttempts.removeOne(socket)) {
                    socket->disconnect(this);
                    socket->abort();
                    socket->deleteLater();
                    Attempt(AAddress, APort, true);
                    return;
                }
                TPairingFailure failure = TPairingFailure::pfRefused;
                if (AError == QAbstractSocket::SocketTimeoutError) {
                    failure = TPairingFailure::pfTimedOut;
                } else if (*reached || AError == QAbstractSocket::SslHandshakeFailedError) {
                    failure = TPairingFailure::pfWrongPassword;
                }
                Failed(socket, failure, socket->errorString());
            });
        // A certificate error means the peer presented a certificate, which a manager of this link
        // never does.
        connect(
            socket, &QSslSocket::sslErrors, this, [this, socket](const QList<QSslError> &AErrors) {
                Failed(socket, TPairingFailure::pfNotAManager,
                       AErrors.isEmpty() ? socket->errorString() : AErrors.first().errorString());
            });
        // Order matters here. The socket is removed from FAttempts and disconnected before Finish,
        // so Finish does not abort the winner and its later errors no longer reach Failed.
        connect(socket, &QSslSocket::encrypted, this, [this, socket, timer] {
            // Only the key may vouch for the peer; a server proving itself by certificate does
            // not know it.
            if (!socket->peerCertificate().isNull() ||
                !LinkNetwork::CipherNames().contains(socket->sessionCipher().name())) {
                Failed(socket, TPairingFailure::pfNotAManager,
                       QStringLiteral("o par não usou a chave pré-compartilhada"));
                return;
            }
            delete timer;
            FAttempts.removeOne(socket);
            socket->disconnect(this);
            Finish();
            FAdapter->HandOver(socket, true, FIdentifier);
        });
        // Starting an attempt restarts the stagger timer, so the next endpoint waits
        // CNextEndpointMs after the newest attempt, not after the first.
        timer->start(CHandshakeTimeoutMs);
        FNextEndpoint.start(CNextEndpointMs);
        socket->connectToHostEncrypted(AAddress.toString(), APort);
    }

    // The removeOne guard makes this run once per socket. A socket can report more than once, for
    // example an error signal followed by its timeout; later reports find it gone and are ignored.
    void Failed(QSslSocket *ASocket, TPairingFailure AFailure, const QString &AReason) {
        if (!FAttempts.removeOne(ASocket)) {
            return;
        }
        Note(AFailure, AReason, AFailure != TPairingFailure::pfRefused);
        ASocket->disconnect(this);
        ASocket->abort();
        ASocket->deleteLater();
        TryNext();
    }

    // What the failure will say: a peer that was reached says more than one that was not.
    void Note(TPairingFailure AFailure, const QString &AReason, bool AReachedPeer) {
        if (AReachedPeer || !FReasonFromPeer) {
            FFailure = AFailure;
            FReason = AReason;
            FReasonFromPeer = AReachedPeer;
        }
    }

    // Ends the other attempts; this object goes once the current signal is over.
    void Finish() {
        for (QSslSocket *socket : std::as_const(FAttempts)) {
            socket->disconnect(this);
            socket->abort();
        }
        FAttempts.clear();
        FNextEndpoint.stop();
        FAdapter->FOpenings.removeOne(this);
        deleteLater();
    }

    TLinkNetworkAdapter *FAdapter;
    QString FIdentifier;
    QStringList FEndpoints;
    // Index into FEndpoints of the next endpoint to try; it only grows.
    qsizetype FNext = 0;
    QByteArray FKey;
    // Sockets whose handshake is still running; the winner and failed sockets leave it.
    QList<QSslSocket *> FAttempts;
    QTimer FNextEndpoint;
    // Reported if every endpoint failed without a peer being reached.
    TPairingFailure FFailure = TPairingFailure::pfRefused;
    QString FReason;
    bool FReasonFromPeer = false;
};

// HostNotFound reports no addresses and no reason, so LookUp can tell an unknown name apart from a
// resolver error. The context object ties the callback to the lookup: once it is deleted, the
// answer is not delivered.
TLinkNetworkAdapter::TLinkNetworkAdapter(QObject *AParent)
    : QObject(AParent)
    , FNameLookup([](const QString &AName, QObject *AContext, TNameLookupDone ADone) {
        // On a pool thread of Qt's: the link's thread goes on meanwhile.
        QHostInfo::lookupHost(AName, AContext, [ADone](const QHostInfo &AInfo) {
            switch (AInfo.error()) {
            case QHostInfo::NoError:
                ADone(AInfo.addresses(), {});
                break;
            case QHostInfo::HostNotFound:
                ADone({}, {});
                break;
            default:
                ADone({}, AInfo.errorString());
                break;
            }
        });
    }) {}

TLinkNetworkAdapter::~TLinkNetworkAdapter() {
    Stop();
}

// 0 while not listening; otherwise the port actually bound, which differs from the setting when it
// was 0.
quint16 TLinkNetworkAdapter::SessionPort() const {
    return FServer != nullptr ? FServer->serverPort() : 0;
}

// 0 when no discovery port could be bound.
quint16 TLinkNetworkAdapter::DiscoveryPort() const {
    return FResponder != nullptr ? FResponder->localPort() : 0;
}

// Stop first, so Start can be called again with new settings. FLocal is stored before the TLS
// check, so outgoing opens still carry the identity. Without Listen the adapter only opens
// sessions and discovers; it neither accepts sessions nor answers queries.
bool TLinkNetworkAdapter::Start(const TLocal &ALocal, QString &AError) {
    Stop();
    FLocal = ALocal;
    if (!LinkNetwork::TlsSupported(&AError)) {
        return false;
    }
    if (!FLocal.Listen) {
        return true;
    }
    FServer = new TLinkListener(LinkNetwork::TlsConfiguration(true), TLinkListenerLimits(), this);
    // With pairing refused, the server answers with a fresh random key that no client can know, so
    // every handshake fails and the refusal looks to the peer like a wrong password.
    FServer->OnPreSharedKey = [this](QSslPreSharedKeyAuthenticator *AAuthenticator) {
        AAuthenticator->setPreSharedKey(FLocal.RefusePairing
                                            ? QUuid::createUuid().toRfc4122()
                                            : LinkNetwork::PreSharedKey(FLocal.Password));
    };
    // Incoming sessions expect no particular identifier.
    FServer->OnSecured = [this](QSslSocket *ASocket) { HandOver(ASocket, false, {}); };
    // A setting of 0, the default, lets the system pick a free port, which SessionPort then
    // reports and discovery answers announce.
    const int sessionPort =
        TMonitorSettings::Integer("link/sessionPort", "MONITOR_SESSION_PORT", 0);
    if (!FServer->listen(LinkNetwork::ListenAddress(),
                         static_cast<quint16>(qBound(0, sessionPort, 65535)))) {
        AError = QStringLiteral("Não foi possível aceitar sessões: %1").arg(FServer->errorString());
        // Undoes the half-built state so the adapter stays stopped.
        Stop();
        return false;
    }

    FResponder = new QUdpSocket(this);
    FResponder->setProxy(QNetworkProxy::NoProxy);
    const quint16 first = LinkNetwork::DiscoveryFirstPort();
    const int count = LinkNetwork::DiscoveryPortCount();
    bool bound = false;
    // Takes the first free port in the range. Failing to bind is not fatal: sessions still work,
    // the manager just cannot be found by discovery.
    for (int index = 0; index < count && !bound && first + index < 65536; ++index) {
        // Exclusive: with a shared port only the last process bound would hear the queries.
        bound = FResponder->bind(LinkNetwork::ListenAddress(), static_cast<quint16>(first + index),
                                 QAbstractSocket::DontShareAddress);
    }
    if (!bound) {
        delete FResponder;
        FResponder = nullptr;
        if (OnError) {
            OnError(QStringLiteral("Nenhuma porta de descoberta livre entre %1 e %2; este gerente "
                                   "não será encontrado pela descoberta.")
                        .arg(first)
                        .arg(first + count - 1));
        }
    } else {
        connect(FResponder, &QUdpSocket::readyRead, this, &TLinkNetworkAdapter::AnswerQueries);
    }
    return true;
}

// The list is swapped out before deletion, so no opening is found in it while it is being
// destroyed. Deleting an opening aborts and deletes its sockets, which are its children.
void TLinkNetworkAdapter::Stop() {
    qDeleteAll(std::exchange(FOpenings, {}));
    delete FResponder;
    FResponder = nullptr;
    delete FServer;
    FServer = nullptr;
}

void TLinkNetworkAdapter::HandOver(QSslSocket *ASocket, bool AOutgoing, const QString &AExpected) {
    // Frames are small and often answer each other: without this, Nagle's algorithm and the
    // peer's delayed acknowledgement hold a frame back for tens of milliseconds.
    ASocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Detached so that deleting the opening or listener it came from does not destroy the live
    // socket.
    ASocket->setParent(nullptr);
    // The pending-bytes function adds the encrypted backlog to the plain one, because both are
    // still waiting to go out.
    TLinkSession *session = OnCarrier(
        {ASocket, [ASocket] { return ASocket->bytesToWrite() + ASocket->encryptedBytesToWrite(); },
         LinkNetwork::ConnectionString(ASocket->peerAddress(), ASocket->peerPort()), AOutgoing,
         AExpected});
    // Both a clean disconnect and an error end the session. The session is the context object, so
    // these connections go away with it.
    const auto lost = [session, ASocket] { session->TransportLost(ASocket->errorString()); };
    connect(ASocket, &QSslSocket::disconnected, session, lost);
    connect(ASocket, &QSslSocket::errorOccurred, session, lost);
    // Called only after both signals are connected, so a loss during start-up is not missed.
    session->Start();
}

// The advertised connection string comes first, then any endpoints the last discovery round
// recorded for this manager, without duplicates and without those in ASkip. For advertised "A",
// recorded ["B", "A"] and skip ["B"], only "A" is tried.
void TLinkNetworkAdapter::Open(const TTetheringManagerInfo &AManager, const QString &APassword,
                               const QStringList &ASkip) {
    QStringList endpoints;
    for (const QString &endpoint :
         QStringList{AManager.ConnectionString} + FEndpoints.value(AManager.ManagerIdentifier)) {
        if (!endpoints.contains(endpoint) && !ASkip.contains(endpoint)) {
            endpoints.append(endpoint);
        }
    }
    if (endpoints.isEmpty()) {
        OnOpenFailed(AManager.ManagerIdentifier, TPairingFailure::pfNotAManager,
                     QStringLiteral("nenhum endereço do gerente respondeu como ele"));
        return;
    }
    auto *opening = new TOpening(this, AManager.ManagerIdentifier, endpoints, APassword);
    FOpenings.append(opening);
    opening->TryNext();
}

// Queries that cannot be read, or that match no enabled profile, are dropped without a reply. The
// answer echoes the query's nonce and carries the session port the asker should connect to.
void TLinkNetworkAdapter::AnswerQueries() {
    while (FResponder != nullptr && FResponder->hasPendingDatagrams()) {
        // Reads at most CMaxDiscoveryDatagram bytes of each datagram.
        const QNetworkDatagram datagram = FResponder->receiveDatagram(CMaxDiscoveryDatagram);
        const std::optional<TDiscoveryQuery> query = TDiscoveryQuery::Read(datagram.data());
        if (!query || !OnMatchProfiles(query->Groups, query->Texts)) {
            continue;
        }
        const QByteArray answer = TDiscoveryAnnounce{query->Nonce, FLocal.Identifier, FLocal.Name,
                                                     FLocal.Text, SessionPort()}
                                      .Write();
        // Never more bytes back than came in: a query with a forged source address draws no
        // larger flow towards that address.
        if (answer.size() > datagram.data().size()) {
            continue;
        }
        FResponder->writeDatagram(answer, datagram.senderAddress(),
                                  static_cast<quint16>(datagram.senderPort()));
    }
}

// Each round gets a fresh random nonce, and its callbacks tag results with ADiscovery so callers
// can tell overlapping searches apart. The round's end replaces FEndpoints completely, so Open
// uses only what the latest finished round found. A failed start is reported through OnError, but
// the round is still returned.
TDiscoveryRound *TLinkNetworkAdapter::StartRound(quint64 ADiscovery, const QStringList &AGroups,
                                                 const QStringList &ATexts,
                                                 const QList<TDiscoveryTarget> &ATargets,
                                                 int ATimeoutMs) {
    auto *round = new TDiscoveryRound(
        TDiscoveryQuery{QUuid::createUuid().toRfc4122(), AGroups, ATexts}, FLocal.Identifier, this);
    round->OnManagerFound = [this, ADiscovery](const TTetheringManagerInfo &AManager) {
        OnManagerFound(ADiscovery, AManager);
    };
    round->OnEnded = [this, ADiscovery](const QList<TTetheringManagerInfo> &AManagers,
                                        const QHash<QString, QStringList> &AEndpoints) {
        FEndpoints = AEndpoints;
        OnDiscoveryEnded(ADiscovery, AManagers);
    };
    QString error;
    if (!round->Start(ATargets, ATimeoutMs, error) && OnError) {
        OnError(QCoreApplication::translate("TLinkNetworkAdapter",
                                            "Não foi possível procurar gerentes: %1")
                    .arg(error));
    }
    return round;
}

void TLinkNetworkAdapter::Discover(quint64 ADiscovery, const QStringList &AGroups,
                                   const QStringList &ATexts, const QString &ATarget,
                                   int ATimeoutMs) {
    const QList<quint16> ports = LinkNetwork::DiscoveryPorts();
    QList<TDiscoveryTarget> targets;
    // An explicit target replaces every other source and is queried on the whole discovery port
    // range.
    if (!ATarget.trimmed().isEmpty()) {
        targets.append({QHostAddress(ATarget.trimmed()), ports});
        StartRound(ADiscovery, AGroups, ATexts, targets, ATimeoutMs);
        return;
    }
    for (const QHostAddress &address : LinkNetwork::DiscoveryTargets()) {
        targets.append({address, ports});
    }
    QList<TManagerAddress> names;
    for (const TManagerAddress &known : std::as_const(FKnownAddresses)) {
        if (known.IsName()) {
            names.append(known);
        } else {
            targets.append({known.Address(), known.Ports()});
        }
    }
    // Held through QPointer because name lookups may answer after the round has ended and been
    // deleted; those answers are then dropped.
    const QPointer<TDiscoveryRound> round =
        StartRound(ADiscovery, AGroups, ATexts, targets, ATimeoutMs);
    // Names join the round as they resolve; one that does not only costs its own answers.
    for (const TManagerAddress &name : std::as_const(names)) {
        LookUp(name.Host(),
               [this, round, name](const QList<QHostAddress> &AAddresses, const QString &AMessage) {
                   if (AAddresses.isEmpty()) {
                       if (OnError) {
                           OnError(AMessage);
                       }
                       return;
                   }
                   if (round) {
                       QList<TDiscoveryTarget> resolved;
                       for (const QHostAddress &address : AAddresses) {
                           resolved.append({address, name.Ports()});
                       }
                       round->AddTargets(resolved);
                   }
               });
    }
}

// A literal address starts the round at once. A name starts it only after resolution, so
// ATimeoutMs counts from then, and a failed lookup ends the discovery with no round at all.
void TLinkNetworkAdapter::DiscoverAt(quint64 ADiscovery, const QStringList &AGroups,
                                     const QStringList &ATexts, const TManagerAddress &AAddress,
                                     int ATimeoutMs) {
    if (!AAddress.IsName()) {
        StartRound(ADiscovery, AGroups, ATexts, {{AAddress.Address(), AAddress.Ports()}},
                   ATimeoutMs);
        return;
    }
    LookUp(AAddress.Host(), [this, ADiscovery, AGroups, ATexts, AAddress, ATimeoutMs](
                                const QList<QHostAddress> &AAddresses, const QString &AMessage) {
        if (AAddresses.isEmpty()) {
            OnDiscoveryFailed(ADiscovery, AMessage);
            return;
        }
        QList<TDiscoveryTarget> targets;
        for (const QHostAddress &address : AAddresses) {
            targets.append({address, AAddress.Ports()});
        }
        StartRound(ADiscovery, AGroups, ATexts, targets, ATimeoutMs);
    });
}

// Every caller treats an empty address list as failure and gets the reason in the message. The
// message is empty exactly when at least one usable address came back.
void TLinkNetworkAdapter::LookUp(
    const QString &AName, std::function<void(const QList<QHostAddress> &, const QString &)> ADone) {
    // The answer or the time limit, whichever comes first; the other then finds nothing to do.
    auto *context = new QObject(this);
    auto done = std::make_shared<bool>(false);
    const auto finish = [context, done, AName, ADone](const QList<QHostAddress> &AAddresses,
                                                      const QString &AReason, bool ATimedOut) {
        if (std::exchange(*done, true)) {
            return;
        }
        context->deleteLater();
        QList<QHostAddress> usable;
        for (const QHostAddress &found : AAddresses) {
            const QHostAddress address = LinkNetwork::NormaliseAddress(found);
            if (LinkNetwork::IsUnicast(address) && !usable.contains(address)) {
                usable.append(address);
            }
        }
        QString message;
        // The messages are chosen in this order: timeout, resolver error, unknown name, and no
        // usable address.
        if (ATimedOut) {
            message = QCoreApplication::translate("TLinkNetworkAdapter",
                                                  "A consulta do nome %1 não terminou a tempo.")
                          .arg(AName);
        } else if (!AReason.isEmpty()) {
            message = QCoreApplication::translate("TLinkNetworkAdapter",
                                                  "Não foi possível consultar o nome %1: %2")
                          .arg(AName, AReason);
        } else if (AAddresses.isEmpty()) {
            message =
                QCoreApplication::translate("TLinkNetworkAdapter", "O nome %1 não foi encontrado.")
                    .arg(AName);
        } else if (usable.isEmpty()) {
            message = QCoreApplication::translate("TLinkNetworkAdapter",
                                                  "O nome %1 não tem um endereço utilizável.")
                          .arg(AName);
        }
        ADone(usable, message);
    };
    QTimer::singleShot(CLookupTimeoutMs, context, [finish] { finish({}, {}, true); });
    FNameLookup(AName, context,
                [finish](const QList<QHostAddress> &AAddresses, const QString &AReason) {
                    finish(AAddresses, AReason, false);
                });
}
