/*
 * Runs one session over an already secured QIODevice. Start sends the greeting and arms the
 * heartbeat and silence timers. ReadAvailable feeds incoming bytes to the frame decoder and passes
 * each whole frame to Handle, and every write goes through SendRaw, which checks the backlog with
 * KeepingUp. Handle accepts nothing but the peer's Hello until it has arrived, and only then
 * forwards frames to OnFrame. Every way the session ends (local close, announced goodbye, silence,
 * write failure, slow peer, protocol error) goes through Finish, which acts once, closes the
 * device, reports OnClosed and schedules the session's deletion.
 */
#include "link/uLinkSession.h"

#include "link/uLinkMessages.h"

#include <QIODevice>

TLinkSession::TLinkSession(QIODevice *ADevice, std::function<qint64()> ABacklog,
                           const TPeer &ALocal, const TLinkSessionLimits &ALimits, QObject *AParent)
    : QObject(AParent)
    , FDevice(ADevice)
    , FBacklog(std::move(ABacklog))
    , FLocal(ALocal)
    , FLimits(ALimits)
    , FDecoder(ALimits.MaxFrameSize) {
    // The session becomes the device's parent, so the device is deleted with the session once
    // Finish's deleteLater runs.
    FDevice->setParent(this);
    FPing.setInterval(FLimits.PingIntervalMs);
    FSilence.setSingleShot(true);
    FSilence.setInterval(FLimits.SilenceLimitMs);
    // While heartbeats are paused the timer keeps running and only the Ping is skipped, so sending
    // resumes on the next tick after unpausing.
    connect(&FPing, &QTimer::timeout, this, [this] {
        if (!FHeartbeatsPaused) {
            Send(LinkSignalFrame(LinkKinds::Ping));
        }
    });
    // ReadAvailable restarts this single-shot timer on every read, so it fires only after
    // SilenceLimitMs without a byte: 3500 ms by default, about three missed pings at the 1000 ms
    // default interval.
    connect(&FSilence, &QTimer::timeout, this, [this] {
        Finish(crSilent, QStringLiteral("sem sinal do par há %1 ms").arg(FLimits.SilenceLimitMs));
    });
    connect(FDevice, &QIODevice::readyRead, this, &TLinkSession::ReadAvailable);
}

TLinkSession::~TLinkSession() = default;

void TLinkSession::Start() {
    // The greeting leaves before the timers start; Handle then accepts nothing from the peer but
    // its own Hello.
    Send(THelloFrame{CLinkProtocolVersion, FLocal.Identifier, FLocal.Name, FLocal.Text}.ToMap());
    FPing.start();
    FSilence.start();
    // Bytes that came with the end of the handshake are already waiting.
    if (FDevice->bytesAvailable() > 0) {
        ReadAvailable();
    }
}

bool TLinkSession::Send(const QCborMap &AFrame) {
    return SendRaw(EncodeLinkFrame(AFrame));
}

// Returns false once closed, so callers need not check Alive first. A short write counts as a lost
// carrier, and even a full write can end the session when the backlog shows the peer is not
// draining it.
bool TLinkSession::SendRaw(const QByteArray &ABytes) {
    if (FClosed) {
        return false;
    }
    if (FDevice->write(ABytes) != ABytes.size()) {
        TransportLost(QStringLiteral("falha de escrita: %1").arg(FDevice->errorString()));
        return false;
    }
    if (!KeepingUp()) {
        Finish(crTooSlow,
               QStringLiteral("o par não acompanha o envio (%1 bytes pendentes)").arg(FBacklog()));
        return false;
    }
    return true;
}

// Example with the 16 MiB default and StallMs 2000: a 20 MiB backlog starts the clock and stays
// acceptable for 2000 ms; 70 MiB (over 64 MiB) fails at once; any check at or under 16 MiB resets
// the clock. It is checked only when something is sent.
bool TLinkSession::KeepingUp() {
    const qint64 backlog = FBacklog();
    if (backlog <= FLimits.MaxBacklog) {
        FOverBacklogSince.invalidate();
        return true;
    }
    if (backlog > 4 * FLimits.MaxBacklog) {
        return false;
    }
    if (!FOverBacklogSince.isValid()) {
        FOverBacklogSince.start();
    }
    return FOverBacklogSince.elapsed() <= FLimits.StallMs;
}

void TLinkSession::Close(bool AAnnounce) {
    if (FClosed) {
        return;
    }
    if (AAnnounce) {
        Send(LinkSignalFrame(LinkKinds::Bye));
        // Give the goodbye a short chance to leave before the carrier goes.
        for (int attempt = 0; attempt < 5 && FBacklog() > 0; ++attempt) {
            FDevice->waitForBytesWritten(50);
        }
    }
    // Finish runs whether or not the goodbye drained; the reason is crLocal either way.
    Finish(crLocal, QStringLiteral("sessão encerrada localmente"));
}

// The silence timer restarts on any bytes, even ones that make no whole frame yet. The loop also
// stops when a handler closes the session, so frames after a Bye or an error are never decoded.
void TLinkSession::ReadAvailable() {
    if (FClosed) {
        return;
    }
    FDecoder.Append(FDevice->readAll());
    FSilence.start();
    QCborMap frame;
    while (!FClosed) {
        const auto result = FDecoder.Next(frame);
        if (result == TLinkFrameDecoder::frNeedMore) {
            break;
        }
        if (result == TLinkFrameDecoder::frError) {
            Fail(FDecoder.Error());
            break;
        }
        Handle(frame);
    }
}

// Before the greeting only a valid Hello with the supported version and a non-empty identifier is
// accepted. After it, Ping is absorbed (its arrival already restarted the silence timer), Bye ends
// the session, a second Hello is a protocol error, and everything else reaches OnFrame.
void TLinkSession::Handle(const QCborMap &AFrame) {
    const QString kind = LinkFrameKind(AFrame);
    if (!FReady) {
        if (kind != LinkKinds::Hello) {
            Fail(QStringLiteral("o primeiro quadro não é a saudação"));
            return;
        }
        const std::optional<THelloFrame> hello = THelloFrame::FromMap(AFrame);
        if (!hello || hello->Version != CLinkProtocolVersion) {
            Fail(QStringLiteral("versão de protocolo não suportada"));
            return;
        }
        if (hello->Identifier.isEmpty()) {
            Fail(QStringLiteral("saudação sem identificador"));
            return;
        }
        FRemote = {hello->Identifier, hello->Name, hello->Text};
        FReady = true;
        if (OnReady) {
            OnReady(this);
        }
        return;
    }
    if (kind == LinkKinds::Ping) {
        return;
    }
    if (kind == LinkKinds::Bye) {
        Finish(crAnnounced, QStringLiteral("o par anunciou o encerramento"));
        return;
    }
    if (kind == LinkKinds::Hello) {
        Fail(QStringLiteral("saudação repetida"));
        return;
    }
    if (OnFrame) {
        OnFrame(this, AFrame);
    }
}

// FClosed is set first, so Send, Close or Finish reached again from OnClosed or from closing the
// device return at once. The device's signals are cut before it closes, so no readyRead follows.
// deleteLater is used because Finish can run inside this session's own slots and callbacks.
void TLinkSession::Finish(TCloseReason AReason, const QString &AText) {
    if (FClosed) {
        return;
    }
    FClosed = true;
    FPing.stop();
    FSilence.stop();
    disconnect(FDevice, nullptr, this, nullptr);
    FDevice->close();
    if (OnClosed) {
        OnClosed(this, AReason, AText);
    }
    deleteLater();
}
