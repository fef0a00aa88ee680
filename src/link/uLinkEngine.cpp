#include "link/uLinkEngine.h"

#include "common/uThreading.h"

#include <QCborArray>
#include <QTimer>
#include <exception>

namespace {
const QString CKind = QStringLiteral("t");
const QString CSequence = QStringLiteral("seq");
const QString CFrom = QStringLiteral("from");
const QString CTo = QStringLiteral("to");
constexpr int CProfilesTimeoutMs = 5000;

bool AreStrings(const QCborMap &AFrame, std::initializer_list<const char *> AKeys) {
    for (const char *key : AKeys) {
        if (!AFrame.value(QLatin1String(key)).isString()) {
            return false;
        }
    }
    return true;
}
} // namespace

TLinkEngine::TLinkEngine(TTetheringManager *AOwner)
    : FOwner(AOwner)
    , FAdapter(new TLinkNetworkAdapter(this)) {
    FAdapter->OnCarrier = [this](QIODevice *ADevice, std::function<qint64()> ABacklog,
                                 bool AOutgoing, const QString &AExpected) {
        return CreateSession(ADevice, std::move(ABacklog), AOutgoing, AExpected);
    };
    FAdapter->OnMatchProfiles = [this](const QStringList &AGroups, const QStringList &ATexts) {
        return Matches(AGroups, ATexts);
    };
    FAdapter->OnDiscoveryEnded = [this](const QList<TTetheringManagerInfo> &AManagers) {
        Post([owner = FOwner, AManagers] { owner->EngineDiscoveryEnded(AManagers); });
    };
    FAdapter->OnOpenFailed = [this](const QString &AManager, const QString &AReason) {
        FOpening.remove(AManager);
        Post([owner = FOwner, AManager, AReason] {
            owner->EngineError(
                QStringLiteral("Falha ao parear com o gerente %1: %2").arg(AManager, AReason));
        });
    };
    FAdapter->OnError = [this](const QString &AMessage) {
        Post([owner = FOwner, AMessage] { owner->EngineError(AMessage); });
    };
}

TLinkEngine::~TLinkEngine() {
    Stop(false);
}

bool TLinkEngine::Start(const TLinkNetworkAdapter::TLocal &ALocal,
                        const TLinkSessionLimits &ALimits, QString &AError) {
    FLocal = ALocal;
    FLocal.RefusePairing = FFaults.RefusePairing;
    FLimits = ALimits;
    return FAdapter->Start(FLocal, AError);
}

void TLinkEngine::Stop(bool AAnnounce) {
    FOpening.clear();
    const auto sessions = FSessions.keys();
    for (TLinkSession *session : sessions) {
        if (FSessions.contains(session)) {
            FSessions[session].ClosedByUs = true;
            session->Close(AAnnounce);
        }
    }
    FAdapter->Stop();
}

void TLinkEngine::Advertise(const QString &AName, const QString &AText) {
    FLocal.Name = AName;
    FLocal.Text = AText;
    FAdapter->SetLocal(FLocal);
}

void TLinkEngine::UpdateProfile(const TProfile &AProfile) {
    FProfiles.insert(AProfile.Identifier, AProfile);
}

void TLinkEngine::RemoveProfile(const QString &AIdentifier) {
    FProfiles.remove(AIdentifier);
    FSharedValues.remove(AIdentifier);
    for (qsizetype index = FLinks.size() - 1; index >= 0; --index) {
        if (FLinks[index].Local == AIdentifier) {
            FLinks[index].Session->Send(QCborMap{{CKind, QStringLiteral("disconnect")},
                                                 {CFrom, AIdentifier},
                                                 {CTo, FLinks[index].Remote.ProfileIdentifier}});
            FLinks.removeAt(index);
        }
    }
}

bool TLinkEngine::Matches(const QStringList &AGroups, const QStringList &ATexts) const {
    return std::any_of(FProfiles.cbegin(), FProfiles.cend(), [&](const TProfile &AProfile) {
        return AProfile.Enabled && (AGroups.isEmpty() || AGroups.contains(AProfile.Group)) &&
               (ATexts.isEmpty() || ATexts.contains(AProfile.Text));
    });
}

void TLinkEngine::Discover(const QStringList &AGroups, const QStringList &ATexts,
                           const QString &ATarget, int ATimeoutMs) {
    FAdapter->Discover(AGroups, ATexts, ATarget, ATimeoutMs);
}

TLinkSession *TLinkEngine::SessionFor(const QString &AManagerIdentifier) const {
    for (auto it = FSessions.cbegin(); it != FSessions.cend(); ++it) {
        if (it->Outgoing && it->Manager.ManagerIdentifier == AManagerIdentifier &&
            it.key()->Alive()) {
            return it.key();
        }
    }
    return nullptr;
}

void TLinkEngine::Pair(const TTetheringManagerInfo &AManager, const QString &APassword) {
    if (FOpening.contains(AManager.ManagerIdentifier) ||
        SessionFor(AManager.ManagerIdentifier) != nullptr) {
        return;
    }
    FOpening.insert(AManager.ManagerIdentifier, AManager);
    FAdapter->Open(AManager, APassword);
}

void TLinkEngine::UnPair(const QString &AManagerIdentifier) {
    FOpening.remove(AManagerIdentifier);
    if (TLinkSession *session = SessionFor(AManagerIdentifier)) {
        FSessions[session].ClosedByUs = true;
        session->Close(true);
    }
}

TLinkSession *TLinkEngine::CreateSession(QIODevice *ADevice, std::function<qint64()> ABacklog,
                                         bool AOutgoing, const QString &AExpected) {
    auto *session = new TLinkSession(ADevice, std::move(ABacklog),
                                     {FLocal.Identifier, FLocal.Name, FLocal.Text}, FLimits, this);
    session->SetHeartbeatsPaused(FFaults.StopHeartbeats);
    session->OnReady = [this](TLinkSession *ASession) { SessionReady(ASession); };
    session->OnFrame = [this](TLinkSession *ASession, const QCborMap &AFrame) {
        SessionFrame(ASession, AFrame);
    };
    session->OnClosed = [this](TLinkSession *ASession, TLinkSession::TCloseReason AReason,
                               const QString &AText) { SessionClosed(ASession, AReason, AText); };
    TSessionState state;
    state.Outgoing = AOutgoing;
    state.Manager = FOpening.value(AExpected);
    state.Manager.ManagerIdentifier = AExpected;
    FSessions.insert(session, state);
    return session;
}

void TLinkEngine::SessionReady(TLinkSession *ASession) {
    TSessionState &state = FSessions[ASession];
    if (!state.Outgoing) {
        state.Manager.ManagerIdentifier = ASession->Remote().Identifier;
        state.Manager.ManagerName = ASession->Remote().Name;
        state.Manager.ManagerText = ASession->Remote().Text;
        return;
    }
    if (!FOpening.contains(state.Manager.ManagerIdentifier)) {
        state.ClosedByUs = true; // given up while the session was being opened
        ASession->Close(true);
        return;
    }
    FOpening.remove(state.Manager.ManagerIdentifier);
    if (ASession->Remote().Identifier != state.Manager.ManagerIdentifier) {
        ASession->Fail(QStringLiteral("o par não é o gerente descoberto"));
        return;
    }
    state.ListSequence = ASession->NextSequence();
    ASession->Send(QCborMap{{CKind, QStringLiteral("list")},
                            {CSequence, static_cast<qint64>(state.ListSequence)}});
    QTimer::singleShot(CProfilesTimeoutMs, ASession, [this, ASession] {
        if (FSessions.contains(ASession) && !FSessions[ASession].Paired) {
            ASession->Fail(QStringLiteral("a lista de perfis não chegou a tempo"));
        }
    });
}

void TLinkEngine::SessionFrame(TLinkSession *ASession, const QCborMap &AFrame) {
    TSessionState &state = FSessions[ASession];
    const QString kind = AFrame.value(CKind).toString();
    if (kind == QLatin1String("list")) {
        QCborArray profiles;
        for (const TProfile &profile : std::as_const(FProfiles)) {
            if (profile.Enabled) {
                profiles.append(QCborMap{{QStringLiteral("id"), profile.Identifier},
                                         {QStringLiteral("text"), profile.Text},
                                         {QStringLiteral("group"), profile.Group}});
            }
        }
        ASession->Send(QCborMap{{CKind, QStringLiteral("profiles")},
                                {CSequence, AFrame.value(CSequence)},
                                {QStringLiteral("profiles"), profiles}});
    } else if (kind == QLatin1String("profiles")) {
        HandleProfiles(ASession, state, AFrame);
    } else if (kind == QLatin1String("connect")) {
        HandleConnect(ASession, state, AFrame);
    } else if (kind == QLatin1String("disconnect")) {
        if (!AreStrings(AFrame, {"from", "to"})) {
            ASession->Fail(QStringLiteral("quadro \"disconnect\" malformado"));
            return;
        }
        const QString local = AFrame.value(CTo).toString();
        const QString remote = AFrame.value(CFrom).toString();
        for (qsizetype index = FLinks.size() - 1; index >= 0; --index) {
            const TLink link = FLinks[index];
            if (link.Session == ASession && link.Local == local &&
                link.Remote.ProfileIdentifier == remote) {
                FLinks.removeAt(index);
                Post([owner = FOwner, link] {
                    owner->EngineRemoteConnected(link.Local, link.Remote, false);
                });
            }
        }
    } else if (kind == QLatin1String("send")) {
        HandleSend(ASession, AFrame);
    } else if (kind == QLatin1String("ack")) {
        HandleAck(ASession, state, AFrame);
    } else if (kind == QLatin1String("res")) {
        HandleResource(ASession, AFrame);
    } else {
        ASession->Fail(QStringLiteral("quadro de tipo desconhecido"));
    }
}

void TLinkEngine::HandleProfiles(TLinkSession *ASession, TSessionState &AState,
                                 const QCborMap &AFrame) {
    const QCborValue sequence = AFrame.value(CSequence);
    if (!AState.Outgoing || AState.Paired || !sequence.isInteger() ||
        static_cast<quint64>(sequence.toInteger()) != AState.ListSequence ||
        !AFrame.value(QStringLiteral("profiles")).isArray()) {
        ASession->Fail(QStringLiteral("lista de perfis fora de ordem"));
        return;
    }
    QList<TTetheringProfileInfo> profiles;
    for (const QCborValue &item : AFrame.value(QStringLiteral("profiles")).toArray()) {
        const QCborMap entry = item.toMap();
        if (!item.isMap() || !AreStrings(entry, {"id", "text", "group"})) {
            ASession->Fail(QStringLiteral("perfil malformado"));
            return;
        }
        TTetheringProfileInfo profile{AState.Manager.ManagerIdentifier,
                                      entry.value(QStringLiteral("id")).toString(),
                                      entry.value(QStringLiteral("text")).toString(),
                                      entry.value(QStringLiteral("group")).toString()};
        AState.Profiles.insert(profile.ProfileIdentifier, profile);
        profiles.append(profile);
    }
    AState.Paired = true;
    Post([owner = FOwner, manager = AState.Manager, profiles] {
        owner->EnginePaired(manager, profiles);
    });
}

void TLinkEngine::HandleConnect(TLinkSession *ASession, TSessionState &AState,
                                const QCborMap &AFrame) {
    if (!AFrame.value(CSequence).isInteger() ||
        !AreStrings(AFrame, {"from", "to", "text", "group"})) {
        ASession->Fail(QStringLiteral("quadro \"connect\" malformado"));
        return;
    }
    const TTetheringProfileInfo remote{AState.Manager.ManagerIdentifier,
                                       AFrame.value(CFrom).toString(),
                                       AFrame.value(QStringLiteral("text")).toString(),
                                       AFrame.value(QStringLiteral("group")).toString()};
    const TProfile local = FProfiles.value(AFrame.value(CTo).toString());
    const bool accepted = local.Enabled && local.Group == remote.ProfileGroup;
    if (accepted && FindLink(local.Identifier, remote.ProfileIdentifier) == nullptr) {
        AddLink(local.Identifier, remote, ASession);
        Post([owner = FOwner, local = local.Identifier, remote] {
            owner->EngineRemoteConnected(local, remote, true);
        });
    }
    Acknowledge(ASession, AFrame.value(CSequence), accepted);
    if (accepted) {
        // A mirror starts as a copy of the shared resource as it is now.
        const auto values = FSharedValues.value(local.Identifier);
        for (auto it = values.cbegin(); it != values.cend() && ASession->Alive(); ++it) {
            ASession->Send(QCborMap{{CKind, QStringLiteral("res")},
                                    {CFrom, local.Identifier},
                                    {CTo, remote.ProfileIdentifier},
                                    {QStringLiteral("name"), it.key()},
                                    {QStringLiteral("value"), it.value()}});
        }
    }
}

void TLinkEngine::HandleSend(TLinkSession *ASession, const QCborMap &AFrame) {
    if (!AFrame.value(CSequence).isInteger() || !AreStrings(AFrame, {"from", "to", "hint"}) ||
        !AFrame.value(QStringLiteral("stream")).isBool() ||
        !AFrame.value(QStringLiteral("value")).isByteArray()) {
        ASession->Fail(QStringLiteral("quadro \"send\" malformado"));
        return;
    }
    const QString local = AFrame.value(CTo).toString();
    const TLink *link = FindLink(local, AFrame.value(CFrom).toString());
    const bool accepted =
        link != nullptr && link->Session == ASession && FProfiles.value(local).Enabled;
    if (accepted) {
        TRemoteResource resource;
        resource.Hint = AFrame.value(QStringLiteral("hint")).toString();
        resource.Value = AFrame.value(QStringLiteral("value")).toByteArray();
        resource.IsStream = AFrame.value(QStringLiteral("stream")).toBool();
        Post([owner = FOwner, local, resource] { owner->EngineReceived(local, resource); });
    }
    if (FFaults.DropAcks) {
        return;
    }
    if (FFaults.AckDelayMs > 0) {
        QTimer::singleShot(FFaults.AckDelayMs, ASession,
                           [this, ASession, sequence = AFrame.value(CSequence), accepted] {
                               Acknowledge(ASession, sequence, accepted);
                           });
        return;
    }
    Acknowledge(ASession, AFrame.value(CSequence), accepted);
}

void TLinkEngine::Acknowledge(TLinkSession *ASession, const QCborValue &ASequence, bool AOk) {
    ASession->Send(QCborMap{
        {CKind, QStringLiteral("ack")}, {CSequence, ASequence}, {QStringLiteral("ok"), AOk}});
}

void TLinkEngine::HandleAck(TLinkSession *ASession, TSessionState &AState, const QCborMap &AFrame) {
    const QCborValue sequence = AFrame.value(CSequence);
    const QCborValue ok = AFrame.value(QStringLiteral("ok"));
    if (!sequence.isInteger() || !ok.isBool() ||
        !AState.Pending.contains(static_cast<quint64>(sequence.toInteger()))) {
        ASession->Fail(QStringLiteral("confirmação fora de ordem"));
        return;
    }
    const TPending pending = AState.Pending.take(static_cast<quint64>(sequence.toInteger()));
    if (pending.IsConnect && ok.toBool() &&
        FindLink(pending.Local, pending.Remote.ProfileIdentifier) == nullptr) {
        AddLink(pending.Local, pending.Remote, ASession);
    }
    pending.Waiter->Finish(ok.toBool());
}

void TLinkEngine::HandleResource(TLinkSession *ASession, const QCborMap &AFrame) {
    if (!AreStrings(AFrame, {"from", "to", "name", "value"})) {
        ASession->Fail(QStringLiteral("quadro \"res\" malformado"));
        return;
    }
    const QString local = AFrame.value(CTo).toString();
    const TLink *link = FindLink(local, AFrame.value(CFrom).toString());
    if (link == nullptr || link->Session != ASession) {
        return; // a value already on its way when the profiles were disconnected
    }
    TRemoteResource resource;
    resource.Name = AFrame.value(QStringLiteral("name")).toString();
    resource.Hint = resource.Name;
    resource.Value = AFrame.value(QStringLiteral("value")).toString().toUtf8();
    Post([owner = FOwner, local, resource] { owner->EngineReceived(local, resource); });
}

void TLinkEngine::AddLink(const QString &ALocal, const TTetheringProfileInfo &ARemote,
                          TLinkSession *ASession) {
    FLinks.append(TLink{ALocal, ARemote, ASession});
}

const TLinkEngine::TLink *TLinkEngine::FindLink(const QString &ALocal,
                                                const QString &ARemote) const {
    for (const TLink &link : FLinks) {
        if (link.Local == ALocal && link.Remote.ProfileIdentifier == ARemote) {
            return &link;
        }
    }
    return nullptr;
}

void TLinkEngine::Connect(const TProfile &ALocal, const TTetheringProfileInfo &ARemote,
                          const std::shared_ptr<TLinkWaiter> &AWaiter) {
    UpdateProfile(ALocal);
    if (FindLink(ALocal.Identifier, ARemote.ProfileIdentifier) != nullptr) {
        AWaiter->Finish(true);
        return;
    }
    TLinkSession *session = SessionFor(ARemote.ManagerIdentifier);
    if (session == nullptr || !FSessions[session].Profiles.contains(ARemote.ProfileIdentifier)) {
        AWaiter->Finish(false);
        return;
    }
    const quint64 sequence = session->NextSequence();
    FSessions[session].Pending.insert(sequence,
                                      TPending{AWaiter, true, ALocal.Identifier, ARemote});
    session->Send(QCborMap{{CKind, QStringLiteral("connect")},
                           {CSequence, static_cast<qint64>(sequence)},
                           {CFrom, ALocal.Identifier},
                           {QStringLiteral("text"), ALocal.Text},
                           {QStringLiteral("group"), ALocal.Group},
                           {CTo, ARemote.ProfileIdentifier}});
}

void TLinkEngine::Disconnect(const QString &ALocal, const TTetheringProfileInfo &ARemote) {
    for (qsizetype index = FLinks.size() - 1; index >= 0; --index) {
        const TLink link = FLinks[index];
        if (link.Local == ALocal && link.Remote.ProfileIdentifier == ARemote.ProfileIdentifier) {
            FLinks.removeAt(index);
            link.Session->Send(QCborMap{{CKind, QStringLiteral("disconnect")},
                                        {CFrom, ALocal},
                                        {CTo, ARemote.ProfileIdentifier}});
        }
    }
}

void TLinkEngine::Send(const QString &ALocal, const TTetheringProfileInfo &ARemote,
                       const QString &AHint, const QByteArray &AValue, bool AIsStream,
                       const std::shared_ptr<TLinkWaiter> &AWaiter) {
    const TLink *link = FindLink(ALocal, ARemote.ProfileIdentifier);
    if (link == nullptr || !link->Session->Alive()) {
        AWaiter->Finish(false);
        return;
    }
    TLinkSession *session = link->Session;
    const quint64 sequence = session->NextSequence();
    // Registered before writing: a write that kills the session must still answer the caller.
    FSessions[session].Pending.insert(sequence, TPending{AWaiter, false, ALocal, ARemote});
    session->Send(QCborMap{{CKind, QStringLiteral("send")},
                           {CSequence, static_cast<qint64>(sequence)},
                           {CFrom, ALocal},
                           {CTo, ARemote.ProfileIdentifier},
                           {QStringLiteral("hint"), AHint},
                           {QStringLiteral("stream"), AIsStream},
                           {QStringLiteral("value"), AValue}});
}

void TLinkEngine::Publish(const QString &ALocal, const QString &AName, const QString &AValue) {
    FSharedValues[ALocal].insert(AName, AValue);
    const TProfile profile = FProfiles.value(ALocal);
    if (!profile.Enabled) {
        return;
    }
    QList<TLink> targets;
    for (const TLink &link : std::as_const(FLinks)) {
        if (link.Local == ALocal && link.Remote.ProfileGroup == profile.Group) {
            targets.append(link);
        }
    }
    for (const TLink &link : std::as_const(targets)) {
        // A peer dropped as too slow closes its session inside Send; the others go on.
        if (FSessions.contains(link.Session)) {
            link.Session->Send(QCborMap{{CKind, QStringLiteral("res")},
                                        {CFrom, ALocal},
                                        {CTo, link.Remote.ProfileIdentifier},
                                        {QStringLiteral("name"), AName},
                                        {QStringLiteral("value"), AValue}});
        }
    }
}

void TLinkEngine::SessionClosed(TLinkSession *ASession, TLinkSession::TCloseReason AReason,
                                const QString &AText) {
    const TSessionState state = FSessions.take(ASession);
    for (const TPending &pending : state.Pending) {
        pending.Waiter->Finish(false);
    }
    for (qsizetype index = FLinks.size() - 1; index >= 0; --index) {
        const TLink link = FLinks[index];
        if (link.Session == ASession) {
            FLinks.removeAt(index);
            Post([owner = FOwner, link] {
                owner->EngineRemoteConnected(link.Local, link.Remote, false);
            });
        }
    }
    const QString peer = state.Manager.ManagerIdentifier.isEmpty()
                             ? QStringLiteral("um par ainda não identificado")
                             : QStringLiteral("o par %1").arg(state.Manager.ManagerIdentifier);
    QString error;
    if (AReason == TLinkSession::crProtocol || AReason == TLinkSession::crTooSlow) {
        error = QStringLiteral("Sessão com %1 encerrada: %2").arg(peer, AText);
    } else if (state.Outgoing && !state.Paired && !state.ClosedByUs) {
        error = QStringLiteral("Falha ao parear com %1: %2").arg(peer, AText);
    }
    if (!error.isEmpty()) {
        Post([owner = FOwner, error] { owner->EngineError(error); });
    }
    if (state.Outgoing) {
        FOpening.remove(state.Manager.ManagerIdentifier);
        if (state.Paired && !state.ClosedByUs) {
            Post([owner = FOwner, manager = state.Manager.ManagerIdentifier] {
                owner->EngineSessionLost(manager);
            });
        }
    }
}

void TLinkEngine::SetFaults(const TTetheringFaults &AFaults) {
    FFaults = AFaults;
    FLocal.RefusePairing = AFaults.RefusePairing;
    FAdapter->SetLocal(FLocal);
    for (TLinkSession *session : FSessions.keys()) {
        session->SetHeartbeatsPaused(AFaults.StopHeartbeats);
    }
}

void TLinkEngine::AbortSessions() {
    const auto sessions = FSessions.keys();
    for (TLinkSession *session : sessions) {
        if (FSessions.contains(session)) {
            FSessions[session].ClosedByUs = true;
            session->Close(false);
        }
    }
}

void TLinkEngine::SendMalformedFrame() {
    // A well-framed body that is not CBOR at all.
    static const QByteArray garbage = QByteArray::fromHex("00000003ffffff");
    const auto sessions = FSessions.keys();
    for (TLinkSession *session : sessions) {
        if (FSessions.contains(session)) {
            session->SendRaw(garbage);
        }
    }
}

void TLinkEngine::Post(std::function<void()> AWork) {
    FOutbox.push_back(std::move(AWork));
    if (FOutbox.size() == 1) {
        QMetaObject::invokeMethod(
            this, [this] { Flush(); }, Qt::QueuedConnection);
    }
}

void TLinkEngine::Flush() {
    std::vector<std::function<void()>> batch;
    batch.swap(FOutbox);
    TThread::Post(FOwner, [batch = std::move(batch)] {
        // One handler's error must not cost the events behind it.
        std::exception_ptr first;
        for (const auto &work : batch) {
            try {
                work();
            } catch (...) {
                if (!first) {
                    first = std::current_exception();
                }
            }
        }
        if (first) {
            std::rethrow_exception(first);
        }
    });
}
