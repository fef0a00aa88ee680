#pragma once

#include "link/uLinkFrame.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

class QIODevice;

// Limits of one session; the defaults are what the link runs with.
struct TLinkSessionLimits {
    qsizetype MaxFrameSize = CLinkDefaultMaxFrameSize;
    // Bytes queued towards the peer: above MaxBacklog for longer than StallMs, or above four times
    // MaxBacklog at any moment, and the peer is dropped. A burst that a live peer drains is kept.
    qint64 MaxBacklog = 16 * 1024 * 1024;
    int StallMs = 2000;
    int PingIntervalMs = 1000;
    int SilenceLimitMs = 3500;
};

// One session over an already secured byte stream, whatever carries it: the greeting with the
// protocol version, the heartbeat, the announced goodbye, framing and its limits. Lives on the
// link's thread; the callbacks run there.
class TLinkSession : public QObject {
public:
    enum TCloseReason { crLocal, crAnnounced, crSilent, crLost, crProtocol, crTooSlow };

    struct TPeer {
        QString Identifier; // manager identifier
        QString Name;       // manager text
        QString Text;       // advertised text
    };

    // ABacklog counts every byte written but not yet handed to the network.
    TLinkSession(QIODevice *ADevice, std::function<qint64()> ABacklog, const TPeer &ALocal,
                 const TLinkSessionLimits &ALimits, QObject *AParent = nullptr);
    ~TLinkSession() override;

    std::function<void(TLinkSession *)> OnReady; // the peer's greeting arrived
    std::function<void(TLinkSession *, const QCborMap &)> OnFrame;
    std::function<void(TLinkSession *, TCloseReason, const QString &)> OnClosed; // exactly once

    void Start();
    bool Alive() const { return !FClosed; }
    bool Ready() const { return FReady; }
    const TPeer &Remote() const { return FRemote; }
    quint64 NextSequence() { return ++FSequence; }

    bool Send(const QCborMap &AFrame);
    bool SendRaw(const QByteArray &ABytes);
    // Ends the session; AAnnounce first tells the peer it is a deliberate goodbye.
    void Close(bool AAnnounce);
    // A frame that breaks the protocol: the session ends, nothing else is affected.
    void Fail(const QString &AReason) { Finish(crProtocol, AReason); }
    // The carrier went away under us.
    void TransportLost(const QString &AReason) { Finish(crLost, AReason); }
    void SetHeartbeatsPaused(bool APaused) { FHeartbeatsPaused = APaused; }

private:
    void ReadAvailable();
    void Handle(const QCborMap &AFrame);
    void Finish(TCloseReason AReason, const QString &AText);
    bool KeepingUp();

    QIODevice *FDevice;
    std::function<qint64()> FBacklog;
    TPeer FLocal;
    TPeer FRemote;
    TLinkSessionLimits FLimits;
    TLinkFrameDecoder FDecoder;
    QTimer FPing;
    QTimer FSilence;
    QElapsedTimer FOverBacklogSince;
    quint64 FSequence = 0;
    bool FReady = false;
    bool FClosed = false;
    bool FHeartbeatsPaused = false;
};
