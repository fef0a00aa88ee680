#include "link/uLinkNetwork.h"

#include "common/uMonitorSettings.h"
#include "link/uLinkFrame.h"
#include "link/uLinkSession.h"

#include <QCborArray>
#include <QCryptographicHash>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QSet>
#include <QSettings>
#include <QSslCipher>
#include <QSslPreSharedKeyAuthenticator>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>
#include <QUdpSocket>
#include <QUuid>

namespace {
const QString CKind = QStringLiteral("t");
constexpr int CMaxDatagram = 8192;
constexpr int CHandshakeTimeoutMs = 5000;
constexpr int CMaxHandshakesPerPeer = 8;
constexpr int CMaxPendingConnections = 64;
const QByteArray CIdentityHint = QByteArrayLiteral("tethering-link");

QStringList Texts(const QCborValue &AValue) {
    QStringList texts;
    for (const QCborValue &item : AValue.toArray()) {
        if (item.isString()) {
            texts.append(item.toString());
        }
    }
    return texts;
}
} // namespace

QString LinkNetwork::NormalisePairingPassword(const QString &APassword) {
    const QString trimmed = APassword.trimmed();
    const QUuid guid = QUuid::fromString(trimmed);
    if (!guid.isNull()) {
        return guid.toString(QUuid::WithBraces).toUpper();
    }
    return trimmed;
}

QByteArray LinkNetwork::PreSharedKey(const QString &APassword) {
    return QCryptographicHash::hash(NormalisePairingPassword(APassword).toUtf8(),
                                    QCryptographicHash::Sha256);
}

QStringList LinkNetwork::CipherNames() {
    return {QStringLiteral("ECDHE-PSK-CHACHA20-POLY1305"),
            QStringLiteral("ECDHE-PSK-AES256-CBC-SHA384"),
            QStringLiteral("ECDHE-PSK-AES128-CBC-SHA256")};
}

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

quint16 LinkNetwork::DiscoveryFirstPort() {
    const int port =
        TMonitorSettings::Integer("link/discoveryPort", "MONITOR_DISCOVERY_PORT", 45610);
    return port > 0 && port < 65536 ? static_cast<quint16>(port) : 45610;
}

int LinkNetwork::DiscoveryPortCount() {
    const int count =
        TMonitorSettings::Integer("link/discoveryPortCount", "MONITOR_DISCOVERY_PORT_COUNT", 16);
    return qBound(1, count, 256);
}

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

TLinkNetworkAdapter::TLinkNetworkAdapter(QObject *AParent)
    : QObject(AParent) {}

TLinkNetworkAdapter::~TLinkNetworkAdapter() {
    Stop();
}

quint16 TLinkNetworkAdapter::SessionPort() const {
    return FServer != nullptr ? FServer->serverPort() : 0;
}

quint16 TLinkNetworkAdapter::DiscoveryPort() const {
    return FResponder != nullptr ? FResponder->localPort() : 0;
}

bool TLinkNetworkAdapter::Start(const TLocal &ALocal, QString &AError) {
    Stop();
    FLocal = ALocal;
    if (!LinkNetwork::TlsSupported(&AError)) {
        return false;
    }
    if (!FLocal.Listen) {
        return true;
    }
    FServer = new QSslServer(this);
    FServer->setSslConfiguration(LinkNetwork::TlsConfiguration(true));
    FServer->setHandshakeTimeout(CHandshakeTimeoutMs);
    FServer->setMaxPendingConnections(CMaxPendingConnections);
    // Direct: the authenticator only lives during this call.
    connect(
        FServer, &QSslServer::preSharedKeyAuthenticationRequired, this,
        [this](QSslSocket *, QSslPreSharedKeyAuthenticator *AAuthenticator) {
            AAuthenticator->setPreSharedKey(FLocal.RefusePairing
                                                ? QUuid::createUuid().toRfc4122()
                                                : LinkNetwork::PreSharedKey(FLocal.Password));
        },
        Qt::DirectConnection);
    connect(FServer, &QSslServer::startedEncryptionHandshake, this,
            &TLinkNetworkAdapter::CheckHandshakeLimit);
    const auto dropHalfOpen = [](QSslSocket *ASocket) {
        if (!ASocket->isEncrypted()) {
            ASocket->abort();
            ASocket->deleteLater();
        }
    };
    connect(FServer, &QSslServer::errorOccurred, this,
            [dropHalfOpen](QSslSocket *ASocket, QAbstractSocket::SocketError) {
                dropHalfOpen(ASocket);
            });
    connect(FServer, &QSslServer::handshakeInterruptedOnError, this,
            [dropHalfOpen](QSslSocket *ASocket, const QSslError &) { dropHalfOpen(ASocket); });
    connect(FServer, &QSslServer::pendingConnectionAvailable, this,
            &TLinkNetworkAdapter::AcceptPending);
    const int sessionPort =
        TMonitorSettings::Integer("link/sessionPort", "MONITOR_SESSION_PORT", 0);
    if (!FServer->listen(LinkNetwork::ListenAddress(),
                         static_cast<quint16>(qBound(0, sessionPort, 65535)))) {
        AError = QStringLiteral("Não foi possível aceitar sessões: %1").arg(FServer->errorString());
        Stop();
        return false;
    }

    FResponder = new QUdpSocket(this);
    const quint16 first = LinkNetwork::DiscoveryFirstPort();
    const int count = LinkNetwork::DiscoveryPortCount();
    bool bound = false;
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

void TLinkNetworkAdapter::Stop() {
    delete FResponder;
    FResponder = nullptr;
    delete FServer;
    FServer = nullptr;
}

void TLinkNetworkAdapter::CheckHandshakeLimit(QSslSocket *ASocket) {
    // Over the limit, the oldest handshakes of that address give way: a stuck or hostile client
    // cannot keep a real one out, whose handshake is over in a millisecond.
    QList<QSslSocket *> handshaking;
    for (QSslSocket *socket : FServer->findChildren<QSslSocket *>(Qt::FindDirectChildrenOnly)) {
        if (!socket->isEncrypted() && socket->peerAddress() == ASocket->peerAddress()) {
            handshaking.append(socket); // children come in the order they were accepted
        }
    }
    for (qsizetype index = 0; index < handshaking.size() - CMaxHandshakesPerPeer; ++index) {
        handshaking.at(index)->abort();
        handshaking.at(index)->deleteLater();
    }
}

void TLinkNetworkAdapter::AcceptPending() {
    while (FServer != nullptr && FServer->hasPendingConnections()) {
        auto *socket = qobject_cast<QSslSocket *>(FServer->nextPendingConnection());
        if (socket != nullptr) {
            HandOver(socket, false, {});
        }
    }
}

void TLinkNetworkAdapter::HandOver(QSslSocket *ASocket, bool AOutgoing, const QString &AExpected) {
    ASocket->disconnect(this);
    // Frames are small and often answer each other: without this, Nagle's algorithm and the
    // peer's delayed acknowledgement hold a frame back for tens of milliseconds.
    ASocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    ASocket->setParent(nullptr);
    TLinkSession *session = OnCarrier(
        ASocket, [ASocket] { return ASocket->bytesToWrite() + ASocket->encryptedBytesToWrite(); },
        AOutgoing, AExpected);
    const auto lost = [session, ASocket] { session->TransportLost(ASocket->errorString()); };
    connect(ASocket, &QSslSocket::disconnected, session, lost);
    connect(ASocket, &QSslSocket::errorOccurred, session, lost);
    session->Start();
}

void TLinkNetworkAdapter::Open(const TTetheringManagerInfo &AManager, const QString &APassword) {
    QHostAddress address;
    quint16 port = 0;
    const QString identifier = AManager.ManagerIdentifier;
    if (!LinkNetwork::SplitConnectionString(AManager.ConnectionString, address, port)) {
        OnOpenFailed(identifier, TPairingFailure::pfNotAManager,
                     QStringLiteral("endereço inválido"));
        return;
    }
    auto *socket = new QSslSocket(this);
    socket->setSslConfiguration(LinkNetwork::TlsConfiguration(false));
    const QByteArray key = LinkNetwork::PreSharedKey(APassword);
    const QByteArray ownIdentity = FLocal.Identifier.toUtf8();
    connect(
        socket, &QSslSocket::preSharedKeyAuthenticationRequired, this,
        [key, ownIdentity](QSslPreSharedKeyAuthenticator *AAuthenticator) {
            AAuthenticator->setIdentity(ownIdentity);
            AAuthenticator->setPreSharedKey(key);
        },
        Qt::DirectConnection);
    auto *timer = new QTimer(socket);
    timer->setSingleShot(true);
    const auto fail = [this, socket, identifier](TPairingFailure AFailure, const QString &AReason) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        OnOpenFailed(identifier, AFailure, AReason);
    };
    connect(timer, &QTimer::timeout, this, [fail] {
        fail(TPairingFailure::pfTimedOut, QStringLiteral("tempo esgotado ao abrir a sessão"));
    });
    // With a pre-shared key, a peer that takes the connection and then ends the handshake does
    // not know our key: a refusal comes before the connection, or as an announced goodbye.
    auto connected = std::make_shared<bool>(false);
    connect(socket, &QSslSocket::connected, this, [connected] { *connected = true; });
    connect(socket, &QSslSocket::errorOccurred, this,
            [fail, socket, connected](QAbstractSocket::SocketError AError) {
                TPairingFailure failure = TPairingFailure::pfRefused;
                if (AError == QAbstractSocket::SocketTimeoutError) {
                    failure = TPairingFailure::pfTimedOut;
                } else if (*connected || AError == QAbstractSocket::SslHandshakeFailedError) {
                    failure = TPairingFailure::pfWrongPassword;
                }
                fail(failure, socket->errorString());
            });
    connect(socket, &QSslSocket::sslErrors, this, [fail](const QList<QSslError> &AErrors) {
        fail(TPairingFailure::pfNotAManager,
             AErrors.isEmpty() ? QString() : AErrors.first().errorString());
    });
    connect(socket, &QSslSocket::encrypted, this, [this, socket, timer, identifier, fail] {
        // Only the key may vouch for the peer; a server proving itself by certificate does not
        // know it.
        if (!socket->peerCertificate().isNull() ||
            !LinkNetwork::CipherNames().contains(socket->sessionCipher().name())) {
            fail(TPairingFailure::pfNotAManager,
                 QStringLiteral("o par não usou a chave pré-compartilhada"));
            return;
        }
        delete timer;
        HandOver(socket, true, identifier);
    });
    timer->start(CHandshakeTimeoutMs);
    socket->connectToHostEncrypted(address.toString(), port);
}

void TLinkNetworkAdapter::AnswerQueries() {
    while (FResponder != nullptr && FResponder->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = FResponder->receiveDatagram(CMaxDatagram);
        QCborMap query;
        QString error;
        if (!DecodeLinkMap(datagram.data(), query, error) ||
            query.value(CKind).toString() != QLatin1String("query") ||
            query.value(QStringLiteral("v")).toInteger() != CLinkProtocolVersion ||
            !query.value(QStringLiteral("nonce")).isByteArray()) {
            continue;
        }
        const QStringList groups = Texts(query.value(QStringLiteral("groups")));
        const QStringList texts = Texts(query.value(QStringLiteral("texts")));
        if (!OnMatchProfiles(groups, texts)) {
            continue;
        }
        const QCborMap answer{{CKind, QStringLiteral("announce")},
                              {QStringLiteral("v"), CLinkProtocolVersion},
                              {QStringLiteral("nonce"), query.value(QStringLiteral("nonce"))},
                              {QStringLiteral("id"), FLocal.Identifier},
                              {QStringLiteral("name"), FLocal.Name},
                              {QStringLiteral("text"), FLocal.Text},
                              {QStringLiteral("port"), SessionPort()}};
        FResponder->writeDatagram(answer.toCborValue().toCbor(), datagram.senderAddress(),
                                  static_cast<quint16>(datagram.senderPort()));
    }
}

void TLinkNetworkAdapter::Discover(const QStringList &AGroups, const QStringList &ATexts,
                                   const QString &ATarget, int ATimeoutMs) {
    auto *socket = new QUdpSocket(this);
    auto found = std::make_shared<QList<TTetheringManagerInfo>>();
    const QByteArray nonce = QUuid::createUuid().toRfc4122();
    const auto finish = [this, socket, found] {
        socket->deleteLater();
        OnDiscoveryEnded(*found);
    };
    if (!socket->bind(LinkNetwork::ListenAddress(), 0)) {
        if (OnError) {
            OnError(QStringLiteral("Não foi possível procurar gerentes: %1")
                        .arg(socket->errorString()));
        }
        QTimer::singleShot(ATimeoutMs, socket, finish);
        return;
    }
    connect(socket, &QUdpSocket::readyRead, socket, [this, socket, found, nonce] {
        while (socket->hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket->receiveDatagram(CMaxDatagram);
            QCborMap answer;
            QString error;
            if (!DecodeLinkMap(datagram.data(), answer, error) ||
                answer.value(CKind).toString() != QLatin1String("announce") ||
                answer.value(QStringLiteral("nonce")).toByteArray() != nonce) {
                continue;
            }
            TTetheringManagerInfo info;
            info.ManagerIdentifier = answer.value(QStringLiteral("id")).toString();
            info.ManagerName = answer.value(QStringLiteral("name")).toString();
            info.ManagerText = answer.value(QStringLiteral("text")).toString();
            const qint64 port = answer.value(QStringLiteral("port")).toInteger();
            if (info.ManagerIdentifier.isEmpty() || info.ManagerIdentifier == FLocal.Identifier ||
                port <= 0 || port > 65535) {
                continue;
            }
            info.ConnectionString =
                LinkNetwork::NormaliseAddress(datagram.senderAddress()).toString() +
                QLatin1Char('$') + QString::number(port);
            const bool known = std::any_of(found->cbegin(), found->cend(), [&info](const auto &A) {
                return A.ManagerIdentifier == info.ManagerIdentifier;
            });
            if (!known) {
                found->append(info);
            }
        }
    });
    QCborArray groups;
    QCborArray texts;
    for (const QString &group : AGroups) {
        groups.append(group);
    }
    for (const QString &text : ATexts) {
        texts.append(text);
    }
    const QByteArray query = QCborMap{{CKind, QStringLiteral("query")},
                                      {QStringLiteral("v"), CLinkProtocolVersion},
                                      {QStringLiteral("nonce"), nonce},
                                      {QStringLiteral("groups"), groups},
                                      {QStringLiteral("texts"), texts}}
                                 .toCborValue()
                                 .toCbor();
    QList<QHostAddress> targets;
    if (!ATarget.trimmed().isEmpty()) {
        targets.append(QHostAddress(ATarget.trimmed()));
    } else {
        targets = LinkNetwork::DiscoveryTargets();
    }
    const quint16 first = LinkNetwork::DiscoveryFirstPort();
    const int count = LinkNetwork::DiscoveryPortCount();
    for (const QHostAddress &target : targets) {
        for (int index = 0; index < count && first + index < 65536; ++index) {
            socket->writeDatagram(query, target, static_cast<quint16>(first + index));
        }
    }
    QTimer::singleShot(ATimeoutMs, socket, finish);
}
