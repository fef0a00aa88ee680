#include "link/uTethering.h"

#include "common/uMonitorSettings.h"
#include "common/uThreading.h"
#include "link/uLinkEngine.h"

#include <QThread>
#include <QUuid>

namespace {
QString NewIdentifier() {
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

// Runs AWork on the link's thread, in order with every other call.
void Call(TLinkEngine *AEngine, std::function<void()> AWork) {
    TThread::Post(AEngine, std::move(AWork));
}

TLinkEngine::TProfile State(const TTetheringAppProfile *AProfile) {
    return {AProfile->Identifier(), AProfile->Text, AProfile->Group, AProfile->Enabled()};
}

void RemoveProfile(QList<TTetheringProfileInfo> &AList, const QString &AProfileIdentifier) {
    AList.removeIf([&](const TTetheringProfileInfo &AItem) {
        return AItem.ProfileIdentifier == AProfileIdentifier;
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

void TLocalResource::SetValue(const QString &AValue) {
    FValue = AValue;
    if (FKind == rkShared) {
        FProfile->Publish(this);
    }
}

void TLocalResource::Receive(const TRemoteResource &AResource) {
    FValue = AResource.AsString();
    if (OnResourceReceived) {
        OnResourceReceived(this, AResource);
    }
    Q_EMIT ResourceReceived(AResource);
}

TTetheringManager::TTetheringManager(QObject *AParent)
    : QObject(AParent)
    , FIdentifier(NewIdentifier())
    , FThread(std::make_unique<QThread>()) {
    FThread->setObjectName(QStringLiteral("tethering-link"));
    FEngine = new TLinkEngine(this);
    FEngine->moveToThread(FThread.get());
    FThread->start();
}

TTetheringManager::~TTetheringManager() {
    QThread *home = thread();
    TThread::Synchronize(FEngine, [this, home] {
        FEngine->Stop(FEnabled);
        FEngine->moveToThread(home);
    });
    FThread->quit();
    FThread->wait();
    delete FEngine;
}

bool TTetheringManager::SupportsSessions(QString *AReason) {
    return LinkNetwork::TlsSupported(AReason);
}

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
        for (TTetheringAppProfile *profile : std::as_const(FProfiles)) {
            profile->FConnectedProfiles.clear();
            profile->FConnectedRemote.clear();
        }
        return;
    }
    if (!AllowedAdapters.split(QLatin1Char(','), Qt::SkipEmptyParts)
             .contains(QStringLiteral("Network"), Qt::CaseInsensitive)) {
        Q_EMIT ErrorOccurred(QStringLiteral("Nenhum adaptador de rede permitido para o link."));
        return;
    }
    TLinkNetworkAdapter::TLocal local{FIdentifier, Text, ManagerText, Password};
    local.Listen = AcceptsSessions;
    TLinkSessionLimits limits;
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

quint16 TTetheringManager::SessionPort() const {
    return FSessionPort;
}
quint16 TTetheringManager::DiscoveryPort() const {
    return FDiscoveryPort;
}

void TTetheringManager::UpdateAdvertisement() {
    Call(FEngine,
         [engine = FEngine, name = Text, text = ManagerText] { engine->Advertise(name, text); });
}

void TTetheringManager::SetFaults(const TTetheringFaults &AFaults) {
    Call(FEngine, [engine = FEngine, AFaults] { engine->SetFaults(AFaults); });
}

void TTetheringManager::AbortSessions() {
    Call(FEngine, [engine = FEngine] { engine->AbortSessions(); });
}

void TTetheringManager::SendMalformedFrame() {
    Call(FEngine, [engine = FEngine] { engine->SendMalformedFrame(); });
}

void TTetheringManager::DiscoverManagersFiltered(const QStringList &AProfileGroups,
                                                 const QStringList &AProfileTexts,
                                                 const QString &ATarget, int ATimeoutMs) {
    Call(FEngine, [engine = FEngine, AProfileGroups, AProfileTexts, ATarget, ATimeoutMs] {
        engine->Discover(AProfileGroups, AProfileTexts, ATarget, qMax(0, ATimeoutMs));
    });
}

void TTetheringManager::PairManager(const TTetheringManagerInfo &AManager) {
    const bool paired = std::any_of(
        FPairedManagers.cbegin(), FPairedManagers.cend(), [&](const TTetheringManagerInfo &AItem) {
            return AItem.ManagerIdentifier == AManager.ManagerIdentifier;
        });
    if (paired) {
        return;
    }
    if (!FEnabled) {
        Q_EMIT ErrorOccurred(QStringLiteral("O link está desativado; não é possível parear."));
        return;
    }
    QString password;
    if (OnRequestManagerPassword) {
        OnRequestManagerPassword(this, AManager.ManagerIdentifier, password);
    }
    Call(FEngine, [engine = FEngine, AManager, password] { engine->Pair(AManager, password); });
}

void TTetheringManager::UnPairManager(const TTetheringManagerInfo &AManager) {
    Call(FEngine,
         [engine = FEngine, manager = AManager.ManagerIdentifier] { engine->UnPair(manager); });
    ForgetManager(AManager.ManagerIdentifier);
}

void TTetheringManager::ForgetManager(const QString &AManagerIdentifier) {
    FPairedManagers.removeIf([&](const TTetheringManagerInfo &AItem) {
        return AItem.ManagerIdentifier == AManagerIdentifier;
    });
    FRemoteProfiles.removeIf([&](const TTetheringProfileInfo &AItem) {
        return AItem.ManagerIdentifier == AManagerIdentifier;
    });
    for (TTetheringAppProfile *profile : std::as_const(FProfiles)) {
        profile->ManagerLost(AManagerIdentifier);
    }
}

void TTetheringManager::Register(TTetheringAppProfile *AProfile) {
    FProfiles.append(AProfile);
    PushProfile(AProfile);
}

void TTetheringManager::Unregister(TTetheringAppProfile *AProfile) {
    FProfiles.removeAll(AProfile);
    Call(FEngine, [engine = FEngine, identifier = AProfile->Identifier()] {
        engine->RemoveProfile(identifier);
    });
}

void TTetheringManager::PushProfile(const TTetheringAppProfile *AProfile) {
    Call(FEngine, [engine = FEngine, state = State(AProfile)] { engine->UpdateProfile(state); });
}

TTetheringAppProfile *TTetheringManager::FindProfile(const QString &AIdentifier) const {
    for (TTetheringAppProfile *profile : FProfiles) {
        if (profile->Identifier() == AIdentifier) {
            return profile;
        }
    }
    return nullptr;
}

void TTetheringManager::EngineDiscoveryEnded(const QList<TTetheringManagerInfo> &AManagers) {
    FRemoteManagers = AManagers;
    if (OnEndManagersDiscovery) {
        OnEndManagersDiscovery(this, AManagers);
    }
    Q_EMIT EndManagersDiscovery(AManagers);
}

void TTetheringManager::EnginePaired(const TTetheringManagerInfo &AManager,
                                     const QList<TTetheringProfileInfo> &AProfiles) {
    if (!FEnabled) {
        return;
    }
    ForgetManager(AManager.ManagerIdentifier);
    FPairedManagers.append(AManager);
    FRemoteProfiles.append(AProfiles);
    if (OnEndProfilesDiscovery) {
        OnEndProfilesDiscovery(this, AProfiles);
    }
    Q_EMIT EndProfilesDiscovery(AProfiles);
}

void TTetheringManager::EngineSessionLost(const QString &AManagerIdentifier) {
    ForgetManager(AManagerIdentifier);
    if (OnRemoteManagerShutdown) {
        OnRemoteManagerShutdown(this, AManagerIdentifier);
    }
    Q_EMIT RemoteManagerShutdown(AManagerIdentifier);
}

void TTetheringManager::EngineRemoteConnected(const QString &ALocalProfile,
                                              const TTetheringProfileInfo &ARemote,
                                              bool AConnected) {
    if (TTetheringAppProfile *profile = FindProfile(ALocalProfile)) {
        profile->RemoteConnected(ARemote, AConnected);
    }
}

void TTetheringManager::EngineReceived(const QString &ALocalProfile,
                                       const TRemoteResource &AResource) {
    TTetheringAppProfile *profile = FindProfile(ALocalProfile);
    if (profile == nullptr) {
        return;
    }
    if (AResource.Name.isEmpty()) {
        profile->Receive(AResource);
    } else if (TLocalResource *resource = profile->Resource(AResource.Name);
               resource != nullptr && resource->Kind() == rkMirror) {
        resource->Receive(AResource);
    }
}

void TTetheringManager::EngineError(const QString &AMessage) {
    qWarning("%s", qPrintable(AMessage));
    Q_EMIT ErrorOccurred(AMessage);
}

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

bool TTetheringAppProfile::Wait(
    const std::function<void(const std::shared_ptr<TLinkWaiter> &)> &AStart) {
    if (!FManager || !FManager->Enabled() || !FEnabled) {
        return false;
    }
    auto waiter = std::make_shared<TLinkWaiter>();
    Call(FManager->FEngine, [AStart, waiter] { AStart(waiter); });
    // The caller's thread only waits: no event, and so no user input, is handled meanwhile.
    const int timeout =
        TMonitorSettings::Integer("link/sendTimeoutMs", "MONITOR_SEND_TIMEOUT_MS", 5000);
    return waiter->Done.tryAcquire(1, qMax(0, timeout)) && waiter->Ok;
}

bool TTetheringAppProfile::Connect(const TTetheringProfileInfo &AProfile) {
    TLinkEngine *engine = FManager ? FManager->FEngine : nullptr;
    const bool connected =
        Wait([engine, local = State(this), AProfile](const std::shared_ptr<TLinkWaiter> &AW) {
            engine->Connect(local, AProfile, AW);
        });
    if (connected) {
        RemoveProfile(FConnectedProfiles, AProfile.ProfileIdentifier);
        FConnectedProfiles.append(AProfile);
    }
    return connected;
}

void TTetheringAppProfile::Disconnect(const TTetheringProfileInfo &AProfile) {
    RemoveProfile(FConnectedProfiles, AProfile.ProfileIdentifier);
    RemoveProfile(FConnectedRemote, AProfile.ProfileIdentifier);
    if (FManager) {
        Call(FManager->FEngine, [engine = FManager->FEngine, local = FIdentifier, AProfile] {
            engine->Disconnect(local, AProfile);
        });
    }
}

bool TTetheringAppProfile::Send(const TTetheringProfileInfo &AProfile, const QString &ADescription,
                                const QByteArray &AValue, bool AIsStream) {
    TLinkEngine *engine = FManager ? FManager->FEngine : nullptr;
    return Wait([engine, local = FIdentifier, AProfile, ADescription, AValue,
                 AIsStream](const std::shared_ptr<TLinkWaiter> &AW) {
        engine->Send(local, AProfile, ADescription, AValue, AIsStream, AW);
    });
}

bool TTetheringAppProfile::SendStream(const TTetheringProfileInfo &AProfile,
                                      const QString &ADescription, const QByteArray &AStream) {
    return Send(AProfile, ADescription, AStream, true);
}

bool TTetheringAppProfile::SendString(const TTetheringProfileInfo &AProfile,
                                      const QString &ADescription, const QString &AText) {
    return Send(AProfile, ADescription, AText.toUtf8(), false);
}

void TTetheringAppProfile::Publish(const TLocalResource *AResource) {
    if (FManager) {
        Call(FManager->FEngine,
             [engine = FManager->FEngine, local = FIdentifier, name = AResource->Name(),
              value = AResource->Value()] { engine->Publish(local, name, value); });
    }
}

void TTetheringAppProfile::Receive(const TRemoteResource &AResource) {
    if (OnResourceReceived) {
        OnResourceReceived(this, AResource);
    }
    Q_EMIT ResourceReceived(AResource);
}

void TTetheringAppProfile::RemoteConnected(const TTetheringProfileInfo &ARemote, bool AConnected) {
    RemoveProfile(FConnectedRemote, ARemote.ProfileIdentifier);
    if (AConnected) {
        FConnectedRemote.append(ARemote);
    } else {
        RemoveProfile(FConnectedProfiles, ARemote.ProfileIdentifier);
    }
}

void TTetheringAppProfile::ManagerLost(const QString &AManagerIdentifier) {
    const auto ofManager = [&](const TTetheringProfileInfo &AItem) {
        return AItem.ManagerIdentifier == AManagerIdentifier;
    };
    FConnectedProfiles.removeIf(ofManager);
    FConnectedRemote.removeIf(ofManager);
}
