#include "link/uLinkListener.h"

#include <QNetworkProxy>
#include <QSslPreSharedKeyAuthenticator>
#include <QSslSocket>
#include <QTimer>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace {
constexpr char CTlsHandshakeRecord = 0x16;
constexpr int CAcceptRetryMs = 100;

// Whether the peer's first bytes already wait in the system's buffer, not yet read by Qt: a
// client whose hello is on its way must not count as idle.
bool BytesWaiting(qintptr ADescriptor) {
    char byte = 0;
#ifdef Q_OS_WIN
    return ::recv(static_cast<SOCKET>(ADescriptor), &byte, 1, MSG_PEEK) > 0;
#else
    return ::recv(static_cast<int>(ADescriptor), &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
#endif
}
} // namespace

TLinkListener::TLinkListener(const QSslConfiguration &AConfiguration,
                             const TLinkListenerLimits &ALimits, QObject *AParent)
    : QTcpServer(AParent)
    , FConfiguration(AConfiguration)
    , FLimits(ALimits) {
    setProxy(QNetworkProxy::NoProxy); // see TLinkNetworkAdapter
    // A SYN that finds the queue full is only sent again a second later.
    setListenBacklogSize(FLimits.Backlog);
    // QTcpServer pauses on any accept error but a transient one; out of descriptors, for one,
    // would leave the port dead for good.
    connect(this, &QTcpServer::acceptError, this, [this] {
        QTimer::singleShot(CAcceptRetryMs, this, [this] {
            if (isListening()) {
                resumeAccepting();
            }
        });
    });
}

TLinkListener::~TLinkListener() {
    for (const TPending &pending : std::as_const(FPending)) {
        pending.Socket->disconnect(this);
        delete pending.Socket;
    }
}

qsizetype TLinkListener::IndexOf(const QSslSocket *ASocket) const {
    for (qsizetype index = 0; index < FPending.size(); ++index) {
        if (FPending.at(index).Socket == ASocket) {
            return index;
        }
    }
    return -1;
}

// Connections never queue in QTcpServer's own list, so its pause at maxPendingConnections()
// never applies: the caps below are the only ones.
void TLinkListener::incomingConnection(qintptr ADescriptor) {
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(ADescriptor)) {
        delete socket;
        return;
    }
    MakeRoom(socket->peerAddress());
    socket->setSslConfiguration(FConfiguration);
    auto *deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    FPending.append(TPending{socket, socket->peerAddress(), QDeadlineTimer(FLimits.HandshakeMs),
                             deadline, false});
    connect(deadline, &QTimer::timeout, this, [this, socket] { Drop(socket); });
    connect(socket, &QSslSocket::readyRead, this, [this, socket] { FirstBytes(socket); });
    connect(socket, &QSslSocket::disconnected, this, [this, socket] { Drop(socket); });
    connect(socket, &QSslSocket::errorOccurred, this, [this, socket] { Drop(socket); });
    connect(socket, &QSslSocket::encrypted, this, [this, socket] { Secured(socket); });
    // Direct: the authenticator only lives during this call.
    connect(
        socket, &QSslSocket::preSharedKeyAuthenticationRequired, this,
        [this](QSslPreSharedKeyAuthenticator *AAuthenticator) {
            if (OnPreSharedKey) {
                OnPreSharedKey(AAuthenticator);
            }
        },
        Qt::DirectConnection);
    deadline->start(qMin(FLimits.FirstByteMs, FLimits.HandshakeMs));
}

void TLinkListener::MakeRoom(const QHostAddress &AAddress) {
    const auto fromAddress = [&AAddress](const TPending &APending) {
        return APending.Address == AAddress;
    };
    if (std::count_if(FPending.cbegin(), FPending.cend(), fromAddress) >=
        FLimits.MaxPendingPerAddress) {
        Drop(GiveWay(fromAddress));
    }
    if (FPending.size() >= FLimits.MaxPending) {
        Drop(GiveWay([](const TPending &) { return true; }));
    }
}

QSslSocket *TLinkListener::GiveWay(const std::function<bool(const TPending &)> &AAmong) const {
    QSslSocket *oldest = nullptr;
    for (const TPending &pending : FPending) {
        if (!AAmong(pending)) {
            continue;
        }
        if (!pending.Spoke && !BytesWaiting(pending.Socket->socketDescriptor())) {
            return pending.Socket;
        }
        if (oldest == nullptr) {
            oldest = pending.Socket;
        }
    }
    return oldest;
}

void TLinkListener::FirstBytes(QSslSocket *ASocket) {
    const qsizetype index = IndexOf(ASocket);
    char first = 0;
    if (index < 0 || ASocket->peek(&first, 1) != 1) {
        return;
    }
    if (first != CTlsHandshakeRecord) {
        Drop(ASocket); // not a TLS client
        return;
    }
    TPending &pending = FPending[index];
    pending.Spoke = true;
    disconnect(ASocket, &QSslSocket::readyRead, this, nullptr);
    pending.Deadline->start(qMax<qint64>(1, pending.Handshake.remainingTime()));
    ASocket->startServerEncryption();
}

void TLinkListener::Secured(QSslSocket *ASocket) {
    const qsizetype index = IndexOf(ASocket);
    if (index < 0) {
        return;
    }
    delete FPending.takeAt(index).Deadline;
    ASocket->disconnect(this);
    ASocket->setParent(nullptr);
    if (OnSecured) {
        OnSecured(ASocket);
    } else {
        ASocket->deleteLater();
    }
}

void TLinkListener::Drop(QSslSocket *ASocket) {
    const qsizetype index = IndexOf(ASocket);
    if (index < 0) {
        return;
    }
    FPending.removeAt(index);
    ASocket->disconnect(this);
    ASocket->abort();
    ASocket->deleteLater();
}
