#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <thread>

// The tethering link: discovery of managers on the LAN, pairing over an encrypted session,
// profiles that connect to each other, streams sent with acknowledgement and shared resources
// mirrored on the other side. Both sides of the link (the monitor and a manager) use these same
// classes. All public members are used from the thread that owns the object; the network work
// runs on a thread of the link's own and every event comes back to the owner's thread.

// A remote manager, as discovery reports it.
struct TTetheringManagerInfo {
    // GUID text in braces: the same across runs of a manager that keeps one (SetIdentifier),
    // otherwise new for every run of that manager.
    QString ManagerIdentifier;
    QString ManagerName;      // the remote manager's Text
    QString ManagerText;      // free text the manager advertises
    QString ConnectionString; // address "$" port
};

// A profile hosted by a remote manager.
struct TTetheringProfileInfo {
    QString ManagerIdentifier;
    QString ProfileIdentifier;
    QString ProfileText;
    QString ProfileGroup;
    // The session the profile was seen on: values for it travel on that session only, and a
    // profile of the same identifier on another session is another profile. 0: none yet.
    quint64 SessionId = 0;
};

// A value that arrived at a local profile or mirror resource.
struct TRemoteResource {
    QString Hint; // the sender's description (command or reply name)
    QString Name; // resource name for mirror updates, else empty
    QByteArray Value;
    bool IsStream = false; // true: a stream; false: a text value (UTF-8)
    // A shared resource's value: its number, from 1 for each run of the publisher, and that
    // run's tag. Both 0 when the publisher numbers nothing.
    qint64 Serial = 0;
    qint64 Run = 0;
    // Who sent it: the remote profile as the session it came on knows it. Never taken from the
    // value itself.
    TTetheringProfileInfo Sender;
    // The value as text: a text value unchanged, a stream from its first byte as UTF-8.
    QString AsString() const;
};

// What a mirror that came back to a manager gets before the values it missed: how many of them
// follow (Recovered) and how many were no longer kept (Lost). Restarted: the publisher has run
// anew since the last value received, so what it published before is unknown (Lost is 0) and
// Recovered counts what its new run kept.
struct TResumeReport {
    TTetheringProfileInfo Remote;
    QString Resource;
    qint64 Recovered = 0;
    qint64 Lost = 0;
    bool Restarted = false;
};

// What became of a stream or text value sent to a remote profile.
struct TLinkOutcome {
    enum TKind {
        okExecuted, // the receiver acted on it
        okRefused,  // the receiver got it and refused it; Reason says why
        okFailed    // nothing is known: no session, the session ended, or no answer in time
    };
    TKind Kind = okFailed;
    QString Reason;

    bool Executed() const { return Kind == okExecuted; }
    static TLinkOutcome Done() { return {okExecuted, {}}; }
    static TLinkOutcome Refusal(const QString &AReason) { return {okRefused, AReason}; }
    static TLinkOutcome Failure(const QString &AReason) { return {okFailed, AReason}; }
};
using TLinkOutcomeHandler = std::function<void(const TLinkOutcome &AOutcome)>;

// Why a pairing did not come about.
enum class TPairingFailure {
    pfWrongPassword, // the manager does not know our key, or we do not know its
    pfRefused,       // the manager closed or refused the connection
    pfTimedOut,      // no answer in time
    pfNotAManager    // the peer is not the manager that was discovered or does not speak the link
};

enum TResourceKind { rkMirror, rkShared };

class TTetheringManager;
class TTetheringAppProfile;
class TLinkEngine;

// What the engine on the link's thread tells the side that owns it; every call arrives on the
// owner's thread, in the order the engine made them.
class TLinkEngineListener {
public:
    virtual void EngineDiscoveryEnded(const QList<TTetheringManagerInfo> &AManagers) = 0;
    virtual void EnginePaired(quint64 ASession, const TTetheringManagerInfo &AManager,
                              const QList<TTetheringProfileInfo> &AProfiles) = 0;
    virtual void EnginePairingFailed(const QString &AManagerIdentifier, TPairingFailure AFailure,
                                     const QString &ADetail) = 0;
    // A session ended; APairedManager names the manager when it was one we had paired with.
    virtual void EngineSessionEnded(quint64 ASession, const QString &APairedManager) = 0;
    virtual void EngineRemoteConnected(const QString &ALocalProfile,
                                       const TTetheringProfileInfo &ARemote, bool AConnected) = 0;
    // ASequence > 0: the sender waits for an acknowledgement of that number.
    virtual void EngineReceived(const QString &ALocalProfile, const TRemoteResource &AResource,
                                quint64 ASequence) = 0;
    virtual void EngineSendFinished(quint64 ATicket, const TLinkOutcome &AOutcome) = 0;
    // A resume point our connect sent was answered; ARun is the publisher's current run.
    virtual void EngineResumed(const QString &ALocalProfile, const TResumeReport &AReport,
                               qint64 ARun) = 0;
    virtual void EngineError(const QString &AMessage) = 0;

protected:
    ~TLinkEngineListener() = default;
};

// A named resource of a local profile. A shared resource publishes every new value to the
// connected profiles of its group; a mirror resource receives the remote shared resource of the
// same name.
class TLocalResource : public QObject {
    Q_OBJECT
public:
    const QString &Name() const { return FName; }
    TResourceKind Kind() const { return FKind; }
    const QString &Value() const { return FValue; }
    // Shared: publishes AValue to every connected profile of the group, in order. Mirror: only
    // stores it.
    void SetValue(const QString &AValue);
    // Shared: whether a profile that connects later gets the current value at once. A resource
    // that carries state (counts, settings) does; one that carries events (a log record) does
    // not, or the last event would reach every newcomer as a new one.
    bool ReplayOnConnect() const { return FReplayOnConnect; }
    void SetReplayOnConnect(bool AReplay) { FReplayOnConnect = AReplay; }
    // Shared: keeps the latest values published, at most AMaxCount and none older than
    // AMaxAgeMs (<= 0: no age bound), so that a mirror coming back after a gap gets them.
    // AMaxCount <= 0 keeps none (the default).
    void SetBacklog(int AMaxCount, int AMaxAgeMs);

    // Mirror: a new value arrived.
    std::function<void(QObject *ASender, const TRemoteResource &AResource)> OnResourceReceived;

Q_SIGNALS:
    void ResourceReceived(const TRemoteResource &AResource);

private:
    friend class TTetheringAppProfile;
    friend class TTetheringManager;
    TLocalResource(TTetheringAppProfile *AProfile, const QString &AName, TResourceKind AKind);
    void Receive(const TRemoteResource &AResource);

    // Mirror: the last numbered value received from each remote manager, by its identifier.
    struct TResumePoint {
        qint64 Run = 0;
        qint64 Serial = 0;
    };

    TTetheringAppProfile *FProfile;
    QString FName;
    TResourceKind FKind;
    QString FValue;
    bool FReplayOnConnect = true;
    QHash<QString, TResumePoint> FResumePoints;
};

// One per program side. While enabled it answers discovery queries for its profiles and accepts
// sessions from peers that know its Password, unless AcceptsSessions is off.
class TTetheringManager : public QObject, private TLinkEngineListener {
    Q_OBJECT
public:
    explicit TTetheringManager(QObject *AParent = nullptr);
    ~TTetheringManager() override;

    // Read when the manager is enabled.
    QString Text;        // the manager's name, e.g. "monitorManager"
    QString ManagerText; // the free text advertised to discovery (ManagerText of the record)
    QString Password;    // this manager's own pairing password
    QString AllowedAdapters = QStringLiteral("Network");
    // Off: no session port and no discovery answers; only sessions this side opens exist.
    bool AcceptsSessions = true;

    bool Enabled() const { return FEnabled; }
    // Enabling opens the discovery and session sockets; disabling announces the shutdown to
    // every peer and closes them.
    void SetEnabled(bool AEnabled);
    QString Identifier() const { return FIdentifier; }
    // Keeps AIdentifier (GUID text in braces, any case) instead of the one made for this run, so
    // that peers know this manager again after a restart. Only while disabled; false, and
    // nothing changed, for any other text.
    bool SetIdentifier(const QString &AIdentifier);

    // Seeks, for ATimeoutMs, managers that host a profile of one of AProfileGroups whose text is
    // one of AProfileTexts (an empty list matches anything); then OnEndManagersDiscovery.
    // ATarget, when given, is the only address asked. Returns at once.
    void DiscoverManagersFiltered(const QStringList &AProfileGroups,
                                  const QStringList &AProfileTexts, const QString &ATarget = {},
                                  int ATimeoutMs = 2900);
    // Asks OnRequestManagerPassword for the manager's password, opens the session and lists its
    // profiles; then OnEndProfilesDiscovery, or OnPairingFailed. Returns at once; no effect on a
    // paired manager or one being paired.
    void PairManager(const TTetheringManagerInfo &AManager);
    void UnPairManager(const TTetheringManagerInfo &AManager);
    // Gives up every pairing still under way: none of them raises an event afterwards.
    void CancelPairing();

    QList<TTetheringManagerInfo> RemoteManagers() const { return FRemoteManagers; }
    QList<TTetheringManagerInfo> PairedManagers() const { return FPairedManagers; }
    QList<TTetheringProfileInfo> RemoteProfiles() const { return FRemoteProfiles; }
    // Values that came on a session already given up, and so reached nobody.
    qint64 DroppedValues() const { return FDroppedValues; }

    // Events: single-cast, always called on the thread that owns the object.
    std::function<void(QObject *ASender, const QList<TTetheringManagerInfo> &AManagers)>
        OnEndManagersDiscovery;
    std::function<void(QObject *ASender, const QString &ARemoteIdentifier, QString &APassword)>
        OnRequestManagerPassword;
    std::function<void(QObject *ASender, const QList<TTetheringProfileInfo> &AProfiles)>
        OnEndProfilesDiscovery;
    std::function<void(QObject *ASender, const QString &AManagerIdentifier)>
        OnRemoteManagerShutdown;
    std::function<void(QObject *ASender, const QString &AManagerIdentifier,
                       TPairingFailure AFailure)>
        OnPairingFailed;

    // Whether the TLS backend can run pre-shared-key sessions; when it cannot, enabling reports
    // the reason through ErrorOccurred and the link stays without sessions.
    static bool SupportsSessions(QString *AReason = nullptr);

    // Sends Text and ManagerText again to discovery while enabled (they are read when enabled).
    void UpdateAdvertisement();
    // Where this side listens while enabled (0 before): the session port and the discovery port.
    quint16 SessionPort() const;
    quint16 DiscoveryPort() const;

Q_SIGNALS:
    void EndManagersDiscovery(const QList<TTetheringManagerInfo> &AManagers);
    void EndProfilesDiscovery(const QList<TTetheringProfileInfo> &AProfiles);
    void RemoteManagerShutdown(const QString &AManagerIdentifier);
    void PairingFailed(const QString &AManagerIdentifier, TPairingFailure AFailure);
    // A failure nobody waits for (pairing refused, peer dropped as too slow, sockets unavailable),
    // in Portuguese for the operator. Never holds a password or a transferred value.
    void ErrorOccurred(const QString &AMessage);

private:
    friend class TTetheringAppProfile;
    friend class TLinkFaultSeam; // the switches tests use to play a faulty peer

    void Register(TTetheringAppProfile *AProfile);
    void Unregister(TTetheringAppProfile *AProfile);
    TTetheringAppProfile *FindProfile(const QString &AIdentifier) const;
    void PushProfile(const TTetheringAppProfile *AProfile);
    void ForgetManager(const QString &AManagerIdentifier);
    // Runs AWork on the link's thread, in order with every other call.
    void Call(std::function<void(TLinkEngine *)> AWork) const;
    quint64 StartSend(TLinkOutcomeHandler ADone);

    void EngineDiscoveryEnded(const QList<TTetheringManagerInfo> &AManagers) override;
    void EnginePaired(quint64 ASession, const TTetheringManagerInfo &AManager,
                      const QList<TTetheringProfileInfo> &AProfiles) override;
    void EnginePairingFailed(const QString &AManagerIdentifier, TPairingFailure AFailure,
                             const QString &ADetail) override;
    void EngineSessionEnded(quint64 ASession, const QString &APairedManager) override;
    void EngineRemoteConnected(const QString &ALocalProfile, const TTetheringProfileInfo &ARemote,
                               bool AConnected) override;
    void EngineReceived(const QString &ALocalProfile, const TRemoteResource &AResource,
                        quint64 ASequence) override;
    void EngineSendFinished(quint64 ATicket, const TLinkOutcome &AOutcome) override;
    void EngineResumed(const QString &ALocalProfile, const TResumeReport &AReport,
                       qint64 ARun) override;
    void EngineError(const QString &AMessage) override;

    QString FIdentifier;
    bool FEnabled = false;
    QList<TTetheringAppProfile *> FProfiles;
    QList<TTetheringManagerInfo> FRemoteManagers;
    QList<TTetheringManagerInfo> FPairedManagers;
    QList<TTetheringProfileInfo> FRemoteProfiles;
    QSet<QString> FPairing;                     // managers asked for and not yet paired
    QSet<quint64> FLiveSessions;                // sessions whose values are still wanted
    QHash<QString, quint64> FPairedSessions;    // paired manager -> its session
    QHash<quint64, TLinkOutcomeHandler> FSends; // sends waiting for their outcome, by ticket
    quint64 FLastTicket = 0;
    qint64 FDroppedValues = 0;
    quint16 FSessionPort = 0;
    quint16 FDiscoveryPort = 0;
    // Joined, not only waited for: what a thread runs as it ends, after its event loop (the TLS
    // library's per-thread cleanup among it), must be over before the program may exit.
    std::thread FThread;
    class QEventLoop *FLoop = nullptr; // FThread's
    TLinkEngine *FEngine = nullptr;    // lives on FThread
};

// An application profile: what a manager offers to, and connects to on, the other side.
class TTetheringAppProfile : public QObject {
    Q_OBJECT
public:
    explicit TTetheringAppProfile(TTetheringManager *AManager, QObject *AParent = nullptr);
    ~TTetheringAppProfile() override;

    // Read when the profile is enabled.
    QString Text;
    QString Group;
    QString Identifier() const { return FIdentifier; } // GUID text in braces, fresh per instance
    TTetheringManager *Manager() const { return FManager.data(); }

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AEnabled);

    TLocalResource *AddResource(const QString &AName, TResourceKind AKind);
    TLocalResource *Resource(const QString &AName) const;

    // Joins AProfile (of a paired manager) to ConnectedProfiles at once and asks the peer; a
    // peer that refuses takes it out again. False when that manager is not paired. Values sent
    // after this call reach the peer after the request, so they need not wait for the answer;
    // ADone hears the peer's answer. When mirror resources of this profile already received
    // values from that manager, the request asks for what was published since: each resource
    // that keeps a backlog answers with OnResumed, then those values through the mirror as
    // usual, before any newer one.
    bool Connect(const TTetheringProfileInfo &AProfile, TLinkOutcomeHandler ADone = {});
    void Disconnect(const TTetheringProfileInfo &AProfile);
    QList<TTetheringProfileInfo> ConnectedProfiles() const { return FConnectedProfiles; }
    // Remote profiles that connected to this one (on a manager: the monitors).
    QList<TTetheringProfileInfo> ConnectedRemoteProfiles() const { return FConnectedRemote; }

    // Delivers AStream under ADescription and returns at once; ADone hears, on this thread, what
    // the peer did with it. It fails at once without a live session and never waits longer than
    // the setting link/sendTimeoutMs (MONITOR_SEND_TIMEOUT_MS, default 5000).
    void SendStream(const TTetheringProfileInfo &AProfile, const QString &ADescription,
                    const QByteArray &AStream, TLinkOutcomeHandler ADone = {});
    // The same, as a text value.
    void SendString(const TTetheringProfileInfo &AProfile, const QString &ADescription,
                    const QString &AText, TLinkOutcomeHandler ADone = {});

    // A stream or text value sent to this profile.
    std::function<void(QObject *ASender, const TRemoteResource &AResource)> OnResourceReceived;
    // When set, decides instead of OnResourceReceived what a stream or text value sent to this
    // profile comes to; its answer is what the sender hears. Without it a value handed to
    // OnResourceReceived counts as executed.
    std::function<TLinkOutcome(QObject *ASender, const TRemoteResource &AResource)>
        OnRequestReceived;
    // A manager this profile connected to again says what follows for one mirror resource;
    // raised before the recovered values reach it.
    std::function<void(QObject *ASender, const TResumeReport &AReport)> OnResumed;

Q_SIGNALS:
    void ResourceReceived(const TRemoteResource &AResource);
    void Resumed(const TResumeReport &AReport);

private:
    friend class TTetheringManager;
    friend class TLocalResource;

    void Send(const TTetheringProfileInfo &AProfile, const QString &ADescription,
              const QByteArray &AValue, bool AIsStream, TLinkOutcomeHandler ADone);
    void Publish(const TLocalResource *AResource);
    TLinkOutcome Receive(const TRemoteResource &AResource);
    void RemoteConnected(const TTetheringProfileInfo &ARemote, bool AConnected);
    void ManagerLost(const QString &AManagerIdentifier);
    void SetBacklog(const TLocalResource *AResource, int AMaxCount, int AMaxAgeMs);
    void ResumeReported(const TResumeReport &AReport, qint64 ARun);

    QPointer<TTetheringManager> FManager;
    QString FIdentifier;
    bool FEnabled = false;
    QList<TLocalResource *> FResources;
    QList<TTetheringProfileInfo> FConnectedProfiles;
    QList<TTetheringProfileInfo> FConnectedRemote;
};

Q_DECLARE_METATYPE(TTetheringManagerInfo)
Q_DECLARE_METATYPE(TTetheringProfileInfo)
Q_DECLARE_METATYPE(TRemoteResource)
Q_DECLARE_METATYPE(TResumeReport)
Q_DECLARE_METATYPE(TPairingFailure)
