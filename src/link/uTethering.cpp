#include "link/uTethering.h"

#include <QThread>
#include <QUuid>

// First cut: the records and the objects, without the network behind them yet.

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
}

void TLocalResource::Receive(const TRemoteResource &AResource) {
    FValue = AResource.AsString();
    if (OnResourceReceived) {
        OnResourceReceived(this, AResource);
    }
    Q_EMIT ResourceReceived(AResource);
}

static QString NewIdentifier() {
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

TTetheringManager::TTetheringManager(QObject *AParent)
    : QObject(AParent)
    , FIdentifier(NewIdentifier()) {}

TTetheringManager::~TTetheringManager() = default;

void TTetheringManager::SetEnabled(bool AEnabled) {
    FEnabled = AEnabled;
}

void TTetheringManager::DiscoverManagersFiltered(const QStringList &, const QStringList &,
                                                 const QString &, int) {}
void TTetheringManager::PairManager(const TTetheringManagerInfo &) {}
void TTetheringManager::UnPairManager(const TTetheringManagerInfo &) {}

bool TTetheringManager::SupportsSessions(QString *) {
    return false;
}

void TTetheringManager::Register(TTetheringAppProfile *AProfile) {
    FProfiles.append(AProfile);
}
void TTetheringManager::Unregister(TTetheringAppProfile *AProfile) {
    FProfiles.removeAll(AProfile);
}

TTetheringAppProfile::TTetheringAppProfile(TTetheringManager *AManager, QObject *AParent)
    : QObject(AParent)
    , FManager(AManager)
    , FIdentifier(NewIdentifier()) {
    FManager->Register(this);
}

TTetheringAppProfile::~TTetheringAppProfile() {
    FManager->Unregister(this);
}

void TTetheringAppProfile::SetEnabled(bool AEnabled) {
    FEnabled = AEnabled;
}

TLocalResource *TTetheringAppProfile::AddResource(const QString &AName, TResourceKind AKind) {
    auto *resource = new TLocalResource(this, AName, AKind);
    FResources.append(resource);
    return resource;
}

TLocalResource *TTetheringAppProfile::Resource(const QString &AName) const {
    for (auto *resource : FResources) {
        if (resource->Name() == AName) {
            return resource;
        }
    }
    return nullptr;
}

bool TTetheringAppProfile::Connect(const TTetheringProfileInfo &) {
    return false;
}
void TTetheringAppProfile::Disconnect(const TTetheringProfileInfo &) {}

bool TTetheringAppProfile::SendStream(const TTetheringProfileInfo &, const QString &,
                                      const QByteArray &) {
    return false;
}

bool TTetheringAppProfile::SendString(const TTetheringProfileInfo &, const QString &,
                                      const QString &) {
    return false;
}
