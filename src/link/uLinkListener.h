#pragma once

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QList>
#include <QSslConfiguration>
#include <QTcpServer>
#include <functional>

class QSslPreSharedKeyAuthenticator;
class QSslSocket;
class QTimer;

// What a peer that has not proved the key yet may hold of a listener.
struct TLinkListenerLimits {
    int MaxPendingPerAddress = 32; // handshakes in progress from one address
    int MaxPending = 256;          // handshakes in progress from every address together
    int Backlog = 512;             // connections the system queues until they are accepted
    int FirstByteMs = 1000;        // from accepting to the first byte of the client's hello
    int HandshakeMs = 5000;        // from accepting to the end of the handshake
};

// The session port: accepts TCP connections, runs the TLS server handshake on each and hands
// over those that completed it. It never stops accepting. When a cap is reached, a handshake in
// progress gives way to the newcomer: first the oldest connection that has not sent a byte, else
// the oldest one. A real client sends its hello at once and is done in a millisecond, so an idle
// or slow crowd from its own address cannot keep it out.
class TLinkListener : public QTcpServer {
public:
    TLinkListener(const QSslConfiguration &AConfiguration, const TLinkListenerLimits &ALimits,
                  QObject *AParent = nullptr);
    ~TLinkListener() override;

    // Called during the handshake; the authenticator only lives during the call.
    std::function<void(QSslPreSharedKeyAuthenticator *)> OnPreSharedKey;
    // A socket that completed the handshake; the receiver owns it from then on.
    std::function<void(QSslSocket *)> OnSecured;

    qsizetype Pending() const { return FPending.size(); }

protected:
    void incomingConnection(qintptr ADescriptor) override;

private:
    struct TPending {
        QSslSocket *Socket;
        QHostAddress Address;
        QDeadlineTimer Handshake;
        QTimer *Deadline;
        bool Spoke = false;
    };

    qsizetype IndexOf(const QSslSocket *ASocket) const;
    void MakeRoom(const QHostAddress &AAddress);
    QSslSocket *GiveWay(const std::function<bool(const TPending &)> &AAmong) const;
    void FirstBytes(QSslSocket *ASocket);
    void Secured(QSslSocket *ASocket);
    void Drop(QSslSocket *ASocket);

    QSslConfiguration FConfiguration;
    TLinkListenerLimits FLimits;
    QList<TPending> FPending; // in the order they were accepted
};
