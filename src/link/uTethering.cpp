/*
 * Front end of the tethering link. TTetheringManager owns a dedicated thread with its own event
 * loop and TLinkEngine, and requests such as discovery, pairing, profile updates, connects, sends
 * and publishing are posted there through Call. The engine reports back through the Engine*
 * methods, which keep the manager's copies of paired managers, remote profiles and live session
 * numbers; FLiveSessions decides whether values and resume reports from a session are still
 * delivered. Sends are matched to their outcomes by tickets from StartSend. TTetheringAppProfile
 * registers with its manager when built and keeps its resources and connected-profile lists;
 * TLocalResource publishes shared values and records, per manager, where a mirror stopped
 * receiving.
 */
#include "link/uTethering.h"

#include "common/uMonitorSettings.h"
#include "common/uThreading.h"
#include "link/uLinkEngine.h"

#include <QEventLoop>
#include <QRegularExpression>
#include <QThread>
#include <QUuid>
#include <future>

namespace {
// Upper-case GUIDs in braces: the same form SetIdentifier checks and stores.
QString NewIdentifier() {
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

// A snapshot by value, so a lambda posted to the engine thread carries no pointer to the profile.
TLinkEngine::TProfile State(const TTetheringAppProfile *AProfile) {
    return {AProfile->Identifier(), AProfile->Text, AProfile->Group, AProfile->Enabled()};
}

// A SessionId of 0 in AProfile matches that profile in every session, any other value only the
// entry of that session. Example: removing {P, session 0} drops both {P, 3} and {P, 7}; removing
// {P, 3} drops only the first.
void RemoveProfile(QList<TTetheringProfileInfo> &AList, const TTetheringProfileInfo &AProfile) {
    AList.removeIf([&](const TTetheringProfileInfo &AItem) {
        return AItem.ProfileIdentifier == AProfile.ProfileIdentifier &&
               (AProfile.SessionId == 0 || AItem.SessionId == AProfile.SessionId);
    });
}
} // namespace

QString TRemoteResource::AsString() const {
    return QString::fromUtf8(Value);
}

TLocalResource::TLocalResource(TTetheringAppProfile *AProfile, const QString &AName,
                               TResourceKind AKind)
    : QObject(AProfile)
    , FProfile(AProfile)
    , FName(AName)
    , FKind(AKind) {}

// Only shared resources go out; a mirror's value changes locally only.
void TLocalResource::SetValue(const QString &AValue) {
    FValue = AValue;
    if (FKind == rkShared) {
        FProfile->Publish(this);
    }
}

// Ignored for every kind but shared.
void TLocalResource::SetBacklog(int AMaxCount, int AMaxAgeMs) {
    if (FKind == rkShared) {
        FProfile->SetBacklog(this, AMaxCount, AMaxAgeMs);
    }
}

void TLocalResource::Receive(const TRemoteResource &AResource) {
    // Kept by the session's manager, never by a name inside the value; only mirrors that exist
    // keep one, so a manager cannot make the list grow.
    if (AResource.Serial > 0) {
        // A value with Serial 0 records nothing and leaves the earlier resume point in place.
        FResumePoints[AResource.Sender.ManagerIdentifier] = {AResource.Run, AResource.Serial};
    }
    FValue = AResource.AsString();
    if (OnResourceReceived) {
        OnResourceReceived(this, AResource);
    }
    Q_EMIT ResourceReceived(AResource);
}

TTetheringManager::TTetheringManager(QObject *AParent)
    : QObject(AParent)
    , FIdentifier(NewIdentifier()) {
    // A hand-off ThreadSanitizer sees, unlike Qt's; shared, so that it outlives set_value() on the
    // thread even when this side has already gone on.
    auto ready = std::make_shared<std::promise<void>>();
    FThread = std::thread([this, ready] {
        QThread::currentThread()->setObjectName(QStringLiteral("tethering-link"));
        QEventLoop loop;
        TLinkEngine engine(this, this);
        FLoop = &loop;
        FEngine = &engine;
        ready->set_value();
        loop.exec();
    });
    // Blocks until the thread has set FLoop and FEngine, so every Call made after the constructor
    // returns has an engine to post to. Loop and engine live on the thread's stack and end when
    // exec returns.
    ready->get_future().wait();
}

// The engine is stopped and the loop quit on the engine's own thread, and the caller waits for
// both before joining the thread.
TTetheringManager::~TTetheringManager() {
    TThread::Synchronize(FEngine, [this] {
        FEngine->Stop(FEnabled);
        FLoop->quit();
    });
    FThread.join();
}

// Returns at once; the work runs later on the engine thread, so anything it needs must be captured
// by value, as every caller here does.
void TTetheringManager::Call(std::function<void(TLinkEngine *)> AWork) const {
    TThread::Post(FEngine, [engine = FEngine, work = std::move(AWork)] { work(engine); });
}

bool TTetheringManager::SupportsSessions(QString *AReason) {
    return LinkNetwork::TlsSupported(AReason);
}

// Disabling stops the engine synchronously and clears every copy of remote state, each profile's
// connected lists included, so nothing from the old sessions is delivered afterwards. Enabling
// needs "Network" in the comma-separated AllowedAdapters (any case), then starts the engine
// synchronously and reads both ports in the same call, after Start has bound them.
void TTetheringManager::SetEnabled(bool AEnabled) {
    if (AEnabled == FEnabled) {
        return;
    }
    FEnabled = AEnabled;
    if (!AEnabled) {
        TThread::Synchronize(FEngine, [this] { FEngine->Stop(true); });
        FSessionPort = 0;
        FDiscoveryPort = 0;
        FPairedManagers.clear();
        FRemoteProfiles.clear();
        FPairing.clear();
        FLiveSessions.clear();
        FPairedSessions.clear();
        for (TTetheringAppProfile *profile : std::as_const(FProfiles)) {
            profile->FConnectedProfiles.clear();
            profile->FConnectedRemote.clear();
        }
        return;
    }
    if (!AllowedAdapters.split(QLatin1Char(','), Qt::SkipEmptyParts)
             .contains(QStringLiteral("Network"), Qt::CaseInsensitive)) {
        Q_EMIT ErrorOccurred(tr("Nenhum adaptador de rede permitido para o link."));
        return;
    }
    TLinkNetworkAdapter::TLocal local{FIdentifier, Text, ManagerText, Password};
    local.Listen = AcceptsSessions;
    TLinkSessionLimits limits;
    // 16 MiB by default, the same as TLinkSessionLimits.
    limits.MaxBacklog = TMonitorSettings::Integer("link/maxBacklogBytes",
                                                  "MONITOR_LINK_MAX_BACKLOG", 16 * 1024 * 1024);
    QString error;
    bool started = false;
    TThread::Synchronize(FEngine, [&] {
        started = FEngine->Start(local, limits, error);
        FSessionPort = FEngine->SessionPort();
        FDiscoveryPort = FEngine->DiscoveryPort();
    });
    if (!started) {
        Q_EMIT ErrorOccurred(error);
    }
}

bool TTetheringManager::SetIdentifier(const QString &AIdentifier) {
    static const QRegularExpression guid(QStringLiteral(
        "^\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}$"));
    if (FEnabled || !guid.match(AIdentifier).hasMatch() ||
        QUuid::fromString(AIdentifier).isNull()) {
        return false;
    }
    FIdentifier = AIdentifier.toUpper();
    return true;
}

quint16 TTetheringManager::SessionPort() const {
    return FSessionPort;
}
quint16 TTetheringManager::DiscoveryPort() const {
    return FDiscoveryPort;
}

void TTetheringManager::UpdateAdvertisement() {
    // Name and text are copied now; later changes need another call.
    Call([name = Text, text = ManagerText](TLinkEngine *AEngine) {
        AEngine->Advertise(name, text);
    });
}

void TTetheringManager::DiscoverManagersFiltered(const QStringList &AProfileGroups,
                                                 const QStringList &AProfileTexts,
                                                 const QString &ATarget, int ATimeoutMs) {
    Call([AProfileGroups, AProfileTexts, ATarget, ATimeoutMs](TLinkEngine *AEngine) {
        // A negative timeout becomes 0.
        AEngine->Discover(AProfileGroups, AProfileTexts, ATarget, qMax(0, ATimeoutMs));
    });
}

// Ignored when the manager is already paired or an attempt is under way. The identifier in
// FPairing is what lets EnginePaired and EnginePairingFailed tell a wanted result from one given
// up. The password is empty unless OnRequestManagerPassword fills it.
void TTetheringManager::PairManager(const TTetheringManagerInfo &AManager) {
    const bool paired = std::any_of(
        FPairedManagers.cbegin(), FPairedManagers.cend(), [&](const TTetheringManagerInfo &AItem) {
            return AItem.ManagerIdentifier == AManager.ManagerIdentifier;
        });
    if (paired || FPairing.contains(AManager.ManagerIdentifier)) {
        return;
    }
    if (!FEnabled) {
        Q_EMIT ErrorOccurred(tr("O link está desativado; não é possível parear."));
        return;
    }
    QString password;
    if (OnRequestManagerPassword) {
        OnRequestManagerPassword(this, AManager.ManagerIdentifier, password);
    }
    FPairing.insert(AManager.ManagerIdentifier);
    Call([AManager, password](TLinkEngine *AEngine) { AEngine->Pair(AManager, password); });
}

void TTetheringManager::UnPairManager(const TTetheringManagerInfo &AManager) {
    // Dropping the attempt first means a pairing that still completes is undone in EnginePaired.
    FPairing.remove(AManager.ManagerIdentifier);
    Call(
        [manager = AManager.ManagerIdentifier](TLinkEngine *AEngine) { AEngine->UnPair(manager); });
    ForgetManager(AManager.ManagerIdentifier);
}

void TTetheringManager::CancelPairing() {
    FPairing.clear();
    Call([](TLinkEngine *AEngine) { AEngine->CancelPairing(); });
}

void TTetheringManager::ForgetManager(const QString &AManagerIdentifier) {
    // Removes the manager's records, its session's live mark and its profiles' connections; the
    // engine is not told.
    FPairedManagers.removeIf([&](const TTetheringManagerInfo &AItem) {
        return AItem.ManagerIdentifier == AManagerIdentifier;
    });
    FRemoteProfiles.removeIf([&](const TTetheringProfileInfo &AItem) {
        return AItem.ManagerIdentifier == AManagerIdentifier;
    });
    // What is still on its way from that session reaches nobody.
    FLiveSessions.remove(FPairedSessions.take(AManagerIdentifier));
    for (TTetheringAppProfile *profile : std::as_const(FProfiles)) {
        profile->ManagerLost(AManagerIdentifier);
    }
}

// The profile's state goes to the engine right away, as the profile's constructor calls this.
void TTetheringManager::Register(TTetheringAppProfile *AProfile) {
    FProfiles.append(AProfile);
    PushProfile(AProfile);
}

void TTetheringManager::Unregister(TTetheringAppProfile *AProfile) {
    FProfiles.removeAll(AProfile);
    // The identifier is copied because the profile is being destroyed.
    Call([identifier = AProfile->Identifier()](TLinkEngine *AEngine) {
        AEngine->RemoveProfile(identifier);
    });
}

void TTetheringManager::PushProfile(const TTetheringAppProfile *AProfile) {
    Call([state = State(AProfile)](TLinkEngine *AEngine) { AEngine->UpdateProfile(state); });
}

TTetheringAppProfile *TTetheringManager::FindProfile(const QString &AIdentifier) const {
    for (TTetheringAppProfile *profile : FProfiles) {
        if (profile->Identifier() == AIdentifier) {
            return profile;
        }
    }
    return nullptr;
}

// Tickets start at 1 and only grow; the handler is called at most once, since EngineSendFinished
// takes it out.
quint64 TTetheringManager::StartSend(TLinkOutcomeHandler ADone) {
    const quint64 ticket = ++FLastTicket;
    FSends.insert(ticket, std::move(ADone));
    return ticket;
}

void TTetheringManager::EngineDiscoveryEnded(const QList<TTetheringManagerInfo> &AManagers) {
    // The list is replaced whole by each finished discovery.
    FRemoteManagers = AManagers;
    if (OnEndManagersDiscovery) {
        OnEndManagersDiscovery(this, AManagers);
    }
    Q_EMIT EndManagersDiscovery(AManagers);
}

void TTetheringManager::EnginePaired(quint64 ASession, const TTetheringManagerInfo &AManager,
                                     const QList<TTetheringProfileInfo> &AProfiles) {
    if (!FEnabled || !FPairing.remove(AManager.ManagerIdentifier)) {
        // Given up while it was under way: the session must not linger either.
        Call([manager = AManager.ManagerIdentifier](TLinkEngine *AEngine) {
            AEngine->UnPair(manager);
        });
        return;
    }
    // Forgetting first keeps a re-pairing from leaving duplicate records or the old session live.
    ForgetManager(AManager.ManagerIdentifier);
    FPairedManagers.append(AManager);
    FRemoteProfiles.append(AProfiles);
    FPairedSessions.insert(AManager.ManagerIdentifier, ASession);
    FLiveSessions.insert(ASession);
    if (OnEndProfilesDiscovery) {
        OnEndProfilesDiscovery(this, AProfiles);
    }
    Q_EMIT EndProfilesDiscovery(AProfiles);
}

void TTetheringManager::EnginePairingFailed(const QString &AManagerIdentifier,
                                            TPairingFailure AFailure, const QString &ADetail) {
    // Failures of attempts no longer in FPairing, because they were cancelled or unpaired, are
    // dropped silently.
    if (!FPairing.remove(AManagerIdentifier)) {
        return;
    }
    qWarning("Falha ao parear com o gerente %s: %s", qUtf8Printable(AManagerIdentifier),
             qUtf8Printable(ADetail));
    if (OnPairingFailed) {
        OnPairingFailed(this, AManagerIdentifier, AFailure);
    }
    Q_EMIT PairingFailed(AManagerIdentifier, AFailure);
}

// Raises nothing for a session that was not live (its manager was already forgotten) or had no
// paired manager; otherwise the manager is forgotten and reported shut down.
void TTetheringManager::EngineSessionEnded(quint64 ASession, const QString &APairedManager) {
    const bool wanted = FLiveSessions.remove(ASession);
    if (APairedManager.isEmpty() || !wanted) {
        return;
    }
    ForgetManager(APairedManager);
    if (OnRemoteManagerShutdown) {
        OnRemoteManagerShutdown(this, APairedManager);
    }
    Q_EMIT RemoteManagerShutdown(APairedManager);
}

void TTetheringManager::EngineRemoteConnected(const QString &ALocalProfile,
                                              const TTetheringProfileInfo &ARemote,
                                              bool AConnected) {
    // A connecting remote profile makes its session live, so its values are delivered; a
    // disconnect leaves the session number as it is.
    if (AConnected) {
        FLiveSessions.insert(ARemote.SessionId);
    }
    if (TTetheringAppProfile *profile = FindProfile(ALocalProfile)) {
        profile->RemoteConnected(ARemote, AConnected);
    }
}

// The outcome stays a refusal unless a live session's nameless value reaches a known profile,
// whose Receive then decides it. A named value goes to that profile's mirror of the same name and
// is ignored for any other kind. Values from sessions that are not live only raise FDroppedValues.
// Only a non-zero sequence is acknowledged to the engine.
void TTetheringManager::EngineReceived(const QString &ALocalProfile,
                                       const TRemoteResource &AResource, quint64 ASequence) {
    TLinkOutcome outcome = TLinkOutcome::Refusal(tr("perfil não conectado"));
    TTetheringAppProfile *profile = FindProfile(ALocalProfile);
    if (!FLiveSessions.contains(AResource.Sender.SessionId)) {
        ++FDroppedValues;
    } else if (profile != nullptr && AResource.Name.isEmpty()) {
        outcome = profile->Receive(AResource);
    } else if (profile != nullptr) {
        if (TLocalResource *resource = profile->Resource(AResource.Name);
            resource != nullptr && resource->Kind() == rkMirror) {
            resource->Receive(AResource);
        }
    }
    if (ASequence > 0) {
        Call([session = AResource.Sender.SessionId, ASequence, outcome](TLinkEngine *AEngine) {
            AEngine->Acknowledge(session, ASequence, outcome);
        });
    }
}

void TTetheringManager::EngineSendFinished(quint64 ATicket, const TLinkOutcome &AOutcome) {
    // An unknown or already finished ticket yields an empty handler, and nothing is called.
    const TLinkOutcomeHandler done = FSends.take(ATicket);
    if (done) {
        done(AOutcome);
    }
}

void TTetheringManager::EngineResumed(const QString &ALocalProfile, const TResumeReport &AReport,
                                      qint64 ARun) {
    // Reports from sessions that are no longer live are dropped.
    if (!FLiveSessions.contains(AReport.Remote.SessionId)) {
        return;
    }
    if (TTetheringAppProfile *profile = FindProfile(ALocalProfile)) {
        profile->ResumeReported(AReport, ARun);
    }
}

void TTetheringManager::EngineError(const QString &AMessage) {
    qWarning("%s", qUtf8Printable(AMessage));
    Q_EMIT ErrorOccurred(AMessage);
}

// Each profile gets a fresh identifier and is registered, and so pushed to the engine, straight
// away.
TTetheringAppProfile::TTetheringAppProfile(TTetheringManager *AManager, QObject *AParent)
    : QObject(AParent)
    , FManager(AManager)
    , FIdentifier(NewIdentifier()) {
    FManager->Register(this);
}

TTetheringAppProfile::~TTetheringAppProfile() {
    if (FManager) {
        FManager->Unregister(this);
    }
}

void TTetheringAppProfile::SetEnabled(bool AEnabled) {
    FEnabled = AEnabled;
    if (FManager) {
        FManager->PushProfile(this);
    }
}

// An existing name returns the existing resource whatever kind is asked for: AddResource("x",
// rkMirror) after AddResource("x", rkShared) returns the shared one.
TLocalResource *TTetheringAppProfile::AddResource(const QString &AName, TResourceKind AKind) {
    if (TLocalResource *existing = Resource(AName)) {
        return existing;
    }
    auto *resource = new TLocalResource(this, AName, AKind);
    FResources.append(resource);
    return resource;
}

TLocalResource *TTetheringAppProfile::Resource(const QString &AName) const {
    for (TLocalResource *resource : FResources) {
        if (resource->Name() == AName) {
            return resource;
        }
    }
    return nullptr;
}

// Returns false with nothing sent when the link or this profile is disabled, or when the remote
// profile is not among the manager's remote profiles, matched on both profile and manager
// identifiers; the stored record, with its session, is what gets used.
bool TTetheringAppProfile::Connect(const TTetheringProfileInfo &AProfile,
                                   TLinkOutcomeHandler ADone) {
    if (!FManager || !FManager->Enabled() || !FEnabled) {
        return false;
    }
    const QList<TTetheringProfileInfo> known = FManager->RemoteProfiles();
    const auto found = std::find_if(known.cbegin(), known.cend(), [&](const auto &AKnown) {
        return AKnown.ProfileIdentifier == AProfile.ProfileIdentifier &&
               AKnown.ManagerIdentifier == AProfile.ManagerIdentifier;
    });
    if (found == known.cend()) {
        return false;
    }
    const TTetheringProfileInfo remote = *found;
    // Where each mirror stopped receiving from that manager, so that it gets what it missed.
    QList<TLinkResumePoint> resume;
    for (const TLocalResource *resource : std::as_const(FResources)) {
        const auto point = resource->FResumePoints.constFind(remote.ManagerIdentifier);
        if (resource->Kind() == rkMirror && point != resource->FResumePoints.cend()) {
            resume.append({resource->Name(), point->Run, point->Serial});
        }
    }
    // The profile counts as connected at once; the outcome handler removes it again unless the
    // connect executed, and QPointer skips that when this profile is already gone.
    RemoveProfile(FConnectedProfiles, remote);
    FConnectedProfiles.append(remote);
    const QPointer<TTetheringAppProfile> self(this);
    const quint64 ticket = FManager->StartSend([self, remote, ADone](const TLinkOutcome &AOutcome) {
        if (self && !AOutcome.Executed()) {
            RemoveProfile(self->FConnectedProfiles, remote);
        }
        if (ADone) {
            ADone(AOutcome);
        }
    });
    FManager->Call([ticket, local = State(this), remote, resume](TLinkEngine *AEngine) {
        AEngine->Connect(ticket, local, remote, resume);
    });
    return true;
}

void TTetheringAppProfile::Disconnect(const TTetheringProfileInfo &AProfile) {
    RemoveProfile(FConnectedProfiles, AProfile);
    RemoveProfile(FConnectedRemote, AProfile);
    if (FManager) {
        FManager->Call([local = FIdentifier, AProfile](TLinkEngine *AEngine) {
            AEngine->Disconnect(local, AProfile);
        });
    }
}

void TTetheringAppProfile::Send(const TTetheringProfileInfo &AProfile, const QString &ADescription,
                                const QByteArray &AValue, bool AIsStream,
                                TLinkOutcomeHandler ADone) {
    if (!FManager || !FManager->Enabled() || !FEnabled) {
        if (ADone) {
            // Still after the call returns, as every other outcome.
            QMetaObject::invokeMethod(
                this, [ADone] { ADone(TLinkOutcome::Failure(tr("link desativado"))); },
                Qt::QueuedConnection);
        }
        return;
    }
    // Read on every send: 5000 ms unless set otherwise.
    const int timeout =
        TMonitorSettings::Integer("link/sendTimeoutMs", "MONITOR_SEND_TIMEOUT_MS", 5000);
    const quint64 ticket = FManager->StartSend(std::move(ADone));
    FManager->Call([ticket, local = FIdentifier, AProfile, ADescription, AValue, AIsStream,
                    timeout](TLinkEngine *AEngine) {
        AEngine->Send(ticket, local, AProfile, ADescription, AValue, AIsStream, timeout);
    });
}

void TTetheringAppProfile::SendStream(const TTetheringProfileInfo &AProfile,
                                      const QString &ADescription, const QByteArray &AStream,
                                      TLinkOutcomeHandler ADone) {
    Send(AProfile, ADescription, AStream, true, std::move(ADone));
}

void TTetheringAppProfile::SendString(const TTetheringProfileInfo &AProfile,
                                      const QString &ADescription, const QString &AText,
                                      TLinkOutcomeHandler ADone) {
    Send(AProfile, ADescription, AText.toUtf8(), false, std::move(ADone));
}

void TTetheringAppProfile::Publish(const TLocalResource *AResource) {
    if (FManager) {
        // Value and ReplayOnConnect are copied when published, not when the engine runs the call.
        FManager->Call([local = FIdentifier, name = AResource->Name(), value = AResource->Value(),
                        replay = AResource->ReplayOnConnect()](TLinkEngine *AEngine) {
            AEngine->Publish(local, name, value, replay);
        });
    }
}

void TTetheringAppProfile::SetBacklog(const TLocalResource *AResource, int AMaxCount,
                                      int AMaxAgeMs) {
    if (FManager) {
        FManager->Call([local = FIdentifier, name = AResource->Name(), AMaxCount, AMaxAgeMs](
                           TLinkEngine *A) { A->SetBacklog(local, name, AMaxCount, AMaxAgeMs); });
    }
}

void TTetheringAppProfile::ResumeReported(const TResumeReport &AReport, qint64 ARun) {
    TLocalResource *mirror = Resource(AReport.Resource);
    if (AReport.Restarted && mirror != nullptr) {
        // Nothing of the new run received yet: a later return starts from its beginning.
        mirror->FResumePoints[AReport.Remote.ManagerIdentifier] = {ARun, 0};
    }
    // The report is passed on whether or not a mirror of that name exists.
    if (OnResumed) {
        OnResumed(this, AReport);
    }
    Q_EMIT Resumed(AReport);
}

// A disabled profile refuses without emitting anything. Otherwise OnRequestReceived decides the
// outcome when set; without it the outcome is Done after OnResourceReceived. ResourceReceived is
// emitted in both cases.
TLinkOutcome TTetheringAppProfile::Receive(const TRemoteResource &AResource) {
    if (!FEnabled) {
        return TLinkOutcome::Refusal(tr("perfil desativado"));
    }
    TLinkOutcome outcome = TLinkOutcome::Done();
    if (OnRequestReceived) {
        outcome = OnRequestReceived(this, AResource);
    } else if (OnResourceReceived) {
        OnResourceReceived(this, AResource);
    }
    Q_EMIT ResourceReceived(AResource);
    return outcome;
}

// A connecting remote replaces its earlier entry; a disconnecting one also leaves
// FConnectedProfiles, so the link ends in both directions.
void TTetheringAppProfile::RemoteConnected(const TTetheringProfileInfo &ARemote, bool AConnected) {
    RemoveProfile(FConnectedRemote, ARemote);
    if (AConnected) {
        FConnectedRemote.append(ARemote);
    } else {
        RemoveProfile(FConnectedProfiles, ARemote);
    }
}

// Every connection to any profile of that manager goes, whatever its session.
void TTetheringAppProfile::ManagerLost(const QString &AManagerIdentifier) {
    const auto ofManager = [&](const TTetheringProfileInfo &AItem) {
        return AItem.ManagerIdentifier == AManagerIdentifier;
    };
    FConnectedProfiles.removeIf(ofManager);
    FConnectedRemote.removeIf(ofManager);
}
