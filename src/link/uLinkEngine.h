#pragma once

#include "link/uLinkNetwork.h"
#include "link/uLinkSession.h"
#include "link/uTethering.h"

#include <QHash>
#include <QObject>
#include <QSemaphore>
#include <QSet>
#include <atomic>
#include <functional>
#include <memory>

// A caller waiting for the peer's acknowledgement; finished exactly once by the link's thread.
struct TLinkWaiter {
    QSemaphore Done;
    std::atomic<bool> Ok{false};
    void Finish(bool AOk) {
        Ok = AOk;
        Done.release();
    }
};

// The core of the link, independent of the transport: sessions by peer, pairing, profile
// connections, acknowledged sends and published resources. Lives on the link's thread; the
// owner calls it by queued calls and hears back the same way, in order and in batches.
class TLinkEngine : public QObject {
public:
    struct TProfile {
        QString Identifier;
        QString Text;
        QString Group;
        bool Enabled = false;
    };

    explicit TLinkEngine(TTetheringManager *AOwner);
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
    void Connect(const TProfile &ALocal, const TTetheringProfileInfo &ARemote,
                 const std::shared_ptr<TLinkWaiter> &AWaiter);
    void Disconnect(const QString &ALocal, const TTetheringProfileInfo &ARemote);
    void Send(const QString &ALocal, const TTetheringProfileInfo &ARemote, const QString &AHint,
              const QByteArray &AValue, bool AIsStream,
              const std::shared_ptr<TLinkWaiter> &AWaiter);
    void Publish(const QString &ALocal, const QString &AName, const QString &AValue);

    void SetFaults(const TTetheringFaults &AFaults);
    void AbortSessions();
    void SendMalformedFrame();

private:
    struct TPending {
        std::shared_ptr<TLinkWaiter> Waiter;
        bool IsConnect = false;
        QString Local;
        TTetheringProfileInfo Remote;
    };
    struct TSessionState {
        bool Outgoing = false;
        bool Paired = false; // outgoing: the profile list arrived
        bool ClosedByUs = false;
        TTetheringManagerInfo Manager;
        quint64 ListSequence = 0;
        QHash<quint64, TPending> Pending;
        QHash<QString, TTetheringProfileInfo> Profiles; // the peer's, by identifier
    };
    struct TLink {
        QString Local;
        TTetheringProfileInfo Remote;
        TLinkSession *Session;
    };

    TLinkSession *CreateSession(QIODevice *ADevice, std::function<qint64()> ABacklog,
                                bool AOutgoing, const QString &AExpected);
    void SessionReady(TLinkSession *ASession);
    void SessionFrame(TLinkSession *ASession, const QCborMap &AFrame);
    void SessionClosed(TLinkSession *ASession, TLinkSession::TCloseReason AReason,
                       const QString &AText);
    void HandleProfiles(TLinkSession *ASession, TSessionState &AState, const QCborMap &AFrame);
    void HandleConnect(TLinkSession *ASession, TSessionState &AState, const QCborMap &AFrame);
    void HandleSend(TLinkSession *ASession, const QCborMap &AFrame);
    void HandleAck(TLinkSession *ASession, TSessionState &AState, const QCborMap &AFrame);
    void HandleResource(TLinkSession *ASession, const QCborMap &AFrame);
    void Acknowledge(TLinkSession *ASession, const QCborValue &ASequence, bool AOk);
    void AddLink(const QString &ALocal, const TTetheringProfileInfo &ARemote,
                 TLinkSession *ASession);
    const TLink *FindLink(const QString &ALocal, const QString &ARemote) const;
    TLinkSession *SessionFor(const QString &AManagerIdentifier) const;
    bool Matches(const QStringList &AGroups, const QStringList &ATexts) const;
    // Everything for the owner goes through here, so that it arrives in order.
    void Post(std::function<void()> AWork);
    void Flush();

    TTetheringManager *FOwner;
    TLinkNetworkAdapter *FAdapter;
    TLinkNetworkAdapter::TLocal FLocal;
    TLinkSessionLimits FLimits;
    TTetheringFaults FFaults;
    QHash<QString, TProfile> FProfiles;
    QHash<QString, QHash<QString, QString>> FSharedValues; // profile -> resource -> last value
    QHash<TLinkSession *, TSessionState> FSessions;
    QHash<QString, TTetheringManagerInfo> FOpening; // sessions being opened, by manager
    QList<TLink> FLinks;
    std::vector<std::function<void()>> FOutbox;
};
