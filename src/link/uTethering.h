#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// The tethering link: discovery of managers on the LAN, pairing over an encrypted session,
// profiles that connect to each other, streams sent with acknowledgement and shared resources
// mirrored on the other side. Both sides of the link (the monitor and a manager) use these same
// classes. All public members are used from the thread that owns the object; the network work
// runs on a thread of the link's own and every event comes back to the owner's thread.

// A remote manager, as discovery reports it.
struct TTetheringManagerInfo {
    QString ManagerIdentifier; // GUID text in braces, new for every run of that manager
    QString ManagerName;       // the remote manager's Text
    QString ManagerText;       // free text the manager advertises
    QString ConnectionString;  // address "$" port
};

// A profile hosted by a remote manager.
struct TTetheringProfileInfo {
    QString ManagerIdentifier;
    QString ProfileIdentifier;
    QString ProfileText;
    QString ProfileGroup;
};

// A value that arrived at a local profile or mirror resource.
struct TRemoteResource {
    QString Hint; // the sender's description (command or reply name)
    QString Name; // resource name for mirror updates, else empty
    QByteArray Value;
    bool IsStream = false; // true: a stream; false: a text value (UTF-8)
    // The value as text: a text value unchanged, a stream from its first byte as UTF-8.
    QString AsString() const;
};

enum TResourceKind { rkMirror, rkShared };

// Faults a side can be told to show, so that peers can be tested against them.
struct TTetheringFaults {
    bool RefusePairing = false;  // answers every handshake with a key nobody knows
    bool DropAcks = false;       // never acknowledges a stream or text value
    int AckDelayMs = 0;          // acknowledges that much later
    bool StopHeartbeats = false; // stays connected but silent, like a frozen process
};

class TTetheringManager;
class TTetheringAppProfile;
class TLinkEngine;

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

    // Mirror: a new value arrived.
    std::function<void(QObject *ASender, const TRemoteResource &AResource)> OnResourceReceived;

Q_SIGNALS:
    void ResourceReceived(const TRemoteResource &AResource);

private:
    friend class TTetheringAppProfile;
    friend class TTetheringManager;
    TLocalResource(TTetheringAppProfile *AProfile, const QString &AName, TResourceKind AKind);
    void Receive(const TRemoteResource &AResource);

    TTetheringAppProfile *FProfile;
    QString FName;
    TResourceKind FKind;
    QString FValue;
};

// One per program side. While enabled it answers discovery queries for its profiles and accepts
// sessions from peers that know its Password.
class TTetheringManager : public QObject {
    Q_OBJECT
public:
    explicit TTetheringManager(QObject *AParent = nullptr);
    ~TTetheringManager() override;

    // Read when the manager is enabled.
    QString Text;        // the manager's name, e.g. "monitorManager"
    QString ManagerText; // the free text advertised to discovery (ManagerText of the record)
    QString Password;    // this manager's own pairing password
    QString AllowedAdapters = QStringLiteral("Network");
    bool AcceptsSessions = true; // false: no session port, no discovery answers; only outgoing

    bool Enabled() const { return FEnabled; }
    // Enabling opens the discovery and session sockets; disabling announces the shutdown to
    // every peer and closes them.
    void SetEnabled(bool AEnabled);
    QString Identifier() const { return FIdentifier; }

    // Seeks, for ATimeoutMs, managers that host a profile of one of AProfileGroups whose text is
    // one of AProfileTexts (an empty list matches anything); then OnEndManagersDiscovery.
    // ATarget, when given, is the only address asked. Returns at once.
    void DiscoverManagersFiltered(const QStringList &AProfileGroups,
                                  const QStringList &AProfileTexts, const QString &ATarget = {},
                                  int ATimeoutMs = 2900);
    // Asks OnRequestManagerPassword for the manager's password, opens the session and lists its
    // profiles; then OnEndProfilesDiscovery. Returns at once; no effect on a paired manager. A
    // failure raises only ErrorOccurred.
    void PairManager(const TTetheringManagerInfo &AManager);
    void UnPairManager(const TTetheringManagerInfo &AManager);

    QList<TTetheringManagerInfo> RemoteManagers() const { return FRemoteManagers; }
    QList<TTetheringManagerInfo> PairedManagers() const { return FPairedManagers; }
    QList<TTetheringProfileInfo> RemoteProfiles() const { return FRemoteProfiles; }

    // Events: single-cast, always called on the thread that owns the object.
    std::function<void(QObject *ASender, const QList<TTetheringManagerInfo> &AManagers)>
        OnEndManagersDiscovery;
    std::function<void(QObject *ASender, const QString &ARemoteIdentifier, QString &APassword)>
        OnRequestManagerPassword;
    std::function<void(QObject *ASender, const QList<TTetheringProfileInfo> &AProfiles)>
        OnEndProfilesDiscovery;
    std::function<void(QObject *ASender, const QString &AManagerIdentifier)>
        OnRemoteManagerShutdown;

    // Whether the TLS backend can run pre-shared-key sessions; when it cannot, enabling reports
    // the reason through ErrorOccurred and the link stays without sessions.
    static bool SupportsSessions(QString *AReason = nullptr);

    // Sends Text and ManagerText again to discovery while enabled (they are read when enabled).
    void UpdateAdvertisement();
    // Fault switches for tests of the other side.
    void SetFaults(const TTetheringFaults &AFaults);
    // Drops every session without a goodbye, as a killed process would.
    void AbortSessions();
    // Sends every session a frame that breaks the protocol.
    void SendMalformedFrame();
    // Where this side listens while enabled (0 before): the session port and the discovery port.
    quint16 SessionPort() const;
    quint16 DiscoveryPort() const;

Q_SIGNALS:
    void EndManagersDiscovery(const QList<TTetheringManagerInfo> &AManagers);
    void EndProfilesDiscovery(const QList<TTetheringProfileInfo> &AProfiles);
    void RemoteManagerShutdown(const QString &AManagerIdentifier);
    // A failure nobody waits for (pairing refused, peer dropped as too slow, sockets unavailable),
    // in Portuguese for the operator. Never holds a password or a transferred value.
    void ErrorOccurred(const QString &AMessage);

private:
    friend class TTetheringAppProfile;
    friend class TLocalResource;
    friend class TLinkEngine;

    void Register(TTetheringAppProfile *AProfile);
    void Unregister(TTetheringAppProfile *AProfile);
    TTetheringAppProfile *FindProfile(const QString &AIdentifier) const;
    void PushProfile(const TTetheringAppProfile *AProfile);
    void ForgetManager(const QString &AManagerIdentifier);
    void EngineDiscoveryEnded(const QList<TTetheringManagerInfo> &AManagers);
    void EnginePaired(const TTetheringManagerInfo &AManager,
                      const QList<TTetheringProfileInfo> &AProfiles);
    void EngineSessionLost(const QString &AManagerIdentifier);
    void EngineRemoteConnected(const QString &ALocalProfile, const TTetheringProfileInfo &ARemote,
                               bool AConnected);
    void EngineReceived(const QString &ALocalProfile, const TRemoteResource &AResource);
    void EngineError(const QString &AMessage);

    QString FIdentifier;
    bool FEnabled = false;
    QList<TTetheringAppProfile *> FProfiles;
    QList<TTetheringManagerInfo> FRemoteManagers;
    QList<TTetheringManagerInfo> FPairedManagers;
    QList<TTetheringProfileInfo> FRemoteProfiles;
    quint16 FSessionPort = 0;
    quint16 FDiscoveryPort = 0;
    std::unique_ptr<class QThread> FThread;
    TLinkEngine *FEngine = nullptr; // lives on FThread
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

    // Joins AProfile (of a paired manager) to ConnectedProfiles; true when the peer accepted.
    bool Connect(const TTetheringProfileInfo &AProfile);
    void Disconnect(const TTetheringProfileInfo &AProfile);
    QList<TTetheringProfileInfo> ConnectedProfiles() const { return FConnectedProfiles; }
    // Remote profiles that connected to this one (on a manager: the monitors).
    QList<TTetheringProfileInfo> ConnectedRemoteProfiles() const { return FConnectedRemote; }

    // Delivers AStream under ADescription; true only when the peer acknowledged it. Fails at once
    // when there is no live session; never waits longer than the setting link/sendTimeoutMs
    // (MONITOR_SEND_TIMEOUT_MS); the caller's thread handles no events meanwhile.
    bool SendStream(const TTetheringProfileInfo &AProfile, const QString &ADescription,
                    const QByteArray &AStream);
    // The same, as a text value.
    bool SendString(const TTetheringProfileInfo &AProfile, const QString &ADescription,
                    const QString &AText);

    // A stream or text value sent to this profile.
    std::function<void(QObject *ASender, const TRemoteResource &AResource)> OnResourceReceived;

Q_SIGNALS:
    void ResourceReceived(const TRemoteResource &AResource);

private:
    friend class TTetheringManager;
    friend class TLocalResource;

    bool Wait(const std::function<void(const std::shared_ptr<struct TLinkWaiter> &)> &AStart);
    bool Send(const TTetheringProfileInfo &AProfile, const QString &ADescription,
              const QByteArray &AValue, bool AIsStream);
    void Publish(const TLocalResource *AResource);
    void Receive(const TRemoteResource &AResource);
    void RemoteConnected(const TTetheringProfileInfo &ARemote, bool AConnected);
    void ManagerLost(const QString &AManagerIdentifier);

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
