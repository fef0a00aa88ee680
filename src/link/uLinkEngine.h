#pragma once

#include "link/uLinkMessages.h"
#include "link/uLinkNetwork.h"
#include "link/uLinkSession.h"
#include "link/uTethering.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <deque>
#include <functional>
#include <optional>

// Faults a side can be told to show, so that its peers can be tested against them.
struct TLinkFaults {
    bool RefusePairing = false;  // answers every handshake with a key nobody knows
    bool DropAcks = false;       // never acknowledges a stream or text value
    int AckDelayMs = 0;          // acknowledges that much later
    bool StopHeartbeats = false; // stays connected but silent, like a frozen process
};

// The core of the link, independent of the transport: sessions by peer, pairing, profile
// connections, acknowledged sends and published resources. Lives on the link's thread; the
// owner calls it by queued calls and hears back through its listener, in order and in batches.
// Every value is bound to the session it came on, and a session is known by its number.
class TLinkEngine : public QObject {
public:
    struct TProfile {
        QString Identifier;
        QString Text;
        QString Group;
        bool Enabled = false;
    };

    // AContext is the owner object whose thread hears the listener.
    TLinkEngine(TLinkEngineListener *AListener, QObject *AContext);
    ~TLinkEngine() override;

    bool Start(const TLinkNetworkAdapter::TLocal &ALocal, const TLinkSessionLimits &ALimits,
               QString &AError);
    void Stop(bool AAnnounce);
    void Advertise(const QString &AName, const QString &AText);
    quint16 SessionPort() const { return FAdapter->SessionPort(); }
    quint16 DiscoveryPort() const { return FAdapter->DiscoveryPort(); }

    void UpdateProfile(const TProfile &AProfile);
    void RemoveProfile(const QString &AIdentifier);

    void Discover(const QStringList &AGroups, const QStringList &ATexts, const QString &ATarget,
                  int ATimeoutMs);
    void Pair(const TTetheringManagerInfo &AManager, const QString &APassword);
    void UnPair(const QString &AManagerIdentifier);
    void CancelPairing();
    // ATicket > 0: the outcome of the request is reported under that ticket. AResume asks the
    // peer for what its shared resources published after those points.
    void Connect(quint64 ATicket, const TProfile &ALocal, const TTetheringProfileInfo &ARemote,
                 const QList<TLinkResumePoint> &AResume = {});
    void Disconnect(const QString &ALocal, const TTetheringProfileInfo &ARemote);
    void Send(quint64 ATicket, const QString &ALocal, const TTetheringProfileInfo &ARemote,
              const QString &AHint, const QByteArray &AValue, bool AIsStream, int ATimeoutMs);
    // The owner's answer to a value that waits for its acknowledgement.
    void Acknowledge(quint64 ASession, quint64 ASequence, const TLinkOutcome &AOutcome);
    void Publish(const QString &ALocal, const QString &AName, const QString &AValue,
                 bool AReplayOnConnect);
    // Keeps the latest AMaxCount values of a shared resource, none older than AMaxAgeMs (<= 0:
    // no age bound), for mirrors that come back after a gap. AMaxCount <= 0 keeps none.
    void SetBacklog(const QString &ALocal, const QString &AName, int AMaxCount, qint64 AMaxAgeMs);

    void SetFaults(const TLinkFaults &AFaults);
    void AbortSessions();
    void SendMalformedFrame();
    void SendFrame(const QCborMap &AFrame);

private:
    struct TPending {
        quint64 Ticket = 0;
        bool IsConnect = false;
        bool Expired = false; // the caller stopped waiting; a late answer is dropped quietly
        QString Local;
        TTetheringProfileInfo Remote;
    };
    struct TSessionState {
        quint64 Id = 0;
        bool Outgoing = false;
        QString Endpoint;    // the peer's address "$" port
        bool Paired = false; // outgoing: the profile list arrived
        bool ClosedByUs = false;
        std::optional<TPairingFailure> Failure; // why an outgoing session failed to pair
        TTetheringManagerInfo Manager;
        quint64 ListSequence = 0;
        QHash<quint64, TPending> Pending;
        QHash<QString, TTetheringProfileInfo> Profiles; // the peer's, by identifier
    };
    // A local profile joined to a remote one over one session.
    struct TLink {
        QString Local;
        TTetheringProfileInfo Remote;
        TLinkSession *Session;
        QStringList AwaitedReports; // resources whose resume report our connect asked for
    };
    // A value a shared resource keeps for mirrors that come back.
    struct TKept {
        qint64 Serial;
        QString Value;
        qint64 AtMs;
    };
    // A shared resource of a local profile as this run publishes it.
    struct TShared {
        qint64 Run = 0;        // random, new whenever the resource is made again
        qint64 LastSerial = 0; // of the last value published; values count from 1
        QString Value;
        bool Replay = true; // the current value goes to every profile that connects
        int BacklogCount = 0;
        qint64 BacklogAgeMs = 0;
        std::deque<TKept> Backlog; // serials without a gap, the last one LastSerial
    };

    TLinkSession *CreateSession(const TLinkNetworkAdapter::TCarrier &ACarrier);
    void SessionReady(TLinkSession *ASession);
    void SessionFrame(TLinkSession *ASession, const QCborMap &AFrame);
    void SessionClosed(TLinkSession *ASession, TLinkSession::TCloseReason AReason,
                       const QString &AText);
    void FailPairing(TLinkSession *ASession, TPairingFailure AFailure, const QString &AReason);
    void HandleList(TLinkSession *ASession, const QCborMap &AFrame);
    void HandleProfiles(TLinkSession *ASession, TSessionState &AState, const QCborMap &AFrame);
    void HandleConnect(TLinkSession *ASession, TSessionState &AState, const QCborMap &AFrame);
    void HandleDisconnect(TLinkSession *ASession, const QCborMap &AFrame);
    void HandleSend(TLinkSession *ASession, TSessionState &AState, const QCborMap &AFrame);
    void HandleAck(TLinkSession *ASession, TSessionState &AState, const QCborMap &AFrame);
    void HandleResource(TLinkSession *ASession, const QCborMap &AFrame);
    void HandleResumed(TLinkSession *ASession, const QCborMap &AFrame);
    TShared &SharedOf(const QString &ALocal, const QString &AName);
    void Trim(TShared &AShared) const;
    // The report on APoint, then every kept value after it, to the newly joined ALink.
    void Resume(const TLink &ALink, const QString &AName, TShared &AShared,
                const TLinkResumePoint &APoint);
    void SendAck(TLinkSession *ASession, quint64 ASequence, const TLinkOutcome &AOutcome);
    void RemoveLinks(const std::function<bool(const TLink &)> &AWhich, bool ATellPeer);
    const TLink *FindLink(const TLinkSession *ASession, const QString &ALocal,
                          const QString &ARemote) const;
    // The link a send to ARemote takes: on its own session when it names one.
    const TLink *RouteTo(const QString &ALocal, const TTetheringProfileInfo &ARemote) const;
    TLinkSession *SessionFor(const QString &AManagerIdentifier) const;
    TLinkSession *SessionById(quint64 AId) const;
    bool Matches(const QStringList &AGroups, const QStringList &ATexts) const;
    void Finish(quint64 ATicket, const TLinkOutcome &AOutcome);
    void SendRawToAll(const QByteArray &ABytes);
    // Everything for the owner goes through here, so that it arrives in order.
    void Post(std::function<void(TLinkEngineListener *)> AWork);
    void Flush();

    TLinkEngineListener *FListener;
    QObject *FContext;
    TLinkNetworkAdapter *FAdapter;
    TLinkNetworkAdapter::TLocal FLocal;
    TLinkSessionLimits FLimits;
    TLinkFaults FFaults;
    QHash<QString, TProfile> FProfiles;
    QHash<QString, QHash<QString, TShared>> FShared; // profile -> resource -> its publishing
    QElapsedTimer FClock;                            // ages the kept values
    QHash<TLinkSession *, TSessionState> FSessions;
    // A session being opened, by manager: what it needs to try the next endpoint when one
    // turns out to be another peer.
    struct TOpening {
        TTetheringManagerInfo Manager;
        QString Password;
        QStringList Tried;
    };
    QHash<QString, TOpening> FOpening;
    QList<TLink> FLinks;
    quint64 FLastSession = 0;
    std::vector<std::function<void(TLinkEngineListener *)>> FOutbox;
};
