/*
 * Runs the link protocol over sessions that the network adapter hands in: pairing with managers,
 * joining local profiles to remote ones, carrying sends with their acknowledgements, and
 * publishing shared resources with a bounded backlog for resumption. Adapter callbacks and session
 * callbacks feed the handlers here, and all per-session bookkeeping lives in FSessions, keyed by
 * session pointer, while FOpening holds pairings under way and FLinks holds profile joins. Every
 * listener event goes through Post, so events reach the listener later and in the order they were
 * raised, never from inside the engine's own call. Start must precede pairing or discovery, and
 * Stop closes every session before the adapter stops.
 */
#include "link/uLinkEngine.h"

#include "common/uThreading.h"
#include "link/uLinkMessages.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTimer>
#include <exception>

namespace {
// How long an outgoing session may wait for the peer's profile list, after sending its list
// request, before the pairing fails as timed out.
constexpr int CProfilesTimeoutMs = 5000;
// A backlog never holds more values than this, whatever it is asked for.
constexpr int CMaxBacklogCount = 1000000;

// Anything but an executed acknowledgement becomes a refusal carrying the peer's reason.
TLinkOutcome OutcomeOf(const TAckFrame &AAck) {
    return AAck.Outcome == TAckFrame::aoExecuted ? TLinkOutcome::Done()
                                                 : TLinkOutcome::Refusal(AAck.Reason);
}
} // namespace

// The adapter is owned through this object as its Qt parent; its callbacks are wired here so that
// carriers become sessions and discovery and opening results reach the listener.
TLinkEngine::TLinkEngine(TLinkEngineListener *AListener, QObject *AContext)
    : FListener(AListener)
    , FContext(AContext)
    , FAdapter(new TLinkNetworkAdapter(this)) {
    // FClock is the time base for backlog entries and their age limit in Trim.
    FClock.start();
    FAdapter->OnCarrier = [this](const TLinkNetworkAdapter::TCarrier &ACarrier) {
        return CreateSession(ACarrier);
    };
    // The adapter asks this when a discovery query arrives, so only queries that an enabled
    // profile satisfies get an answer.
    FAdapter->OnMatchProfiles = [this](const QStringList &AGroups, const QStringList &ATexts) {
        return Matches(AGroups, ATexts);
    };
    FAdapter->OnDiscoveryEnded = [this](const QList<TTetheringManagerInfo> &AManagers) {
        Post([AManagers](TLinkEngineListener *AL) { AL->EngineDiscoveryEnded(AManagers); });
    };
    FAdapter->OnOpenFailed = [this](const QString &AManager, TPairingFailure AFailure,
                                    const QString &AReason) {
        // No opening entry means Pair was undone by UnPair, CancelPairing or Stop, so the failure
        // is not reported.
        if (FOpening.remove(AManager) == 0) {
            return; // given up meanwhile
        }
        Post([AManager, AFailure, AReason](TLinkEngineListener *AL) {
            AL->EnginePairingFailed(AManager, AFailure, AReason);
        });
    };
    FAdapter->OnError = [this](const QString &AMessage) {
        Post([AMessage](TLinkEngineListener *AL) { AL->EngineError(AMessage); });
    };
}

// Closes every session without announcing it to the peers, then stops the adapter.
TLinkEngine::~TLinkEngine() {
    Stop(false);
}

bool TLinkEngine::Start(const TLinkNetworkAdapter::TLocal &ALocal,
                        const TLinkSessionLimits &ALimits, QString &AError) {
    FLocal = ALocal;
    // The fault setting overrides whatever ALocal says about refusing pairings.
    FLocal.RefusePairing = FFaults.RefusePairing;
    FLimits = ALimits;
    return FAdapter->Start(FLocal, AError);
}

// The session keys are copied first because Close can end a session at once, removing it from
// FSessions; the contains check skips any already gone. ClosedByUs keeps SessionClosed from
// reporting these as lost pairings.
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

// Only the adapter and sessions created from now on see the new name and text; live sessions keep
// what they were created with.
void TLinkEngine::Advertise(const QString &AName, const QString &AText) {
    FLocal.Name = AName;
    FLocal.Text = AText;
    FAdapter->SetLocal(FLocal);
}

void TLinkEngine::UpdateProfile(const TProfile &AProfile) {
    FProfiles.insert(AProfile.Identifier, AProfile);
}

// Dropping the profile also drops its shared resources, and each of its links is ended with a
// disconnect frame to the peer.
void TLinkEngine::RemoveProfile(const QString &AIdentifier) {
    FProfiles.remove(AIdentifier);
    FShared.remove(AIdentifier);
    RemoveLinks([&](const TLink &ALink) { return ALink.Local == AIdentifier; }, true);
}

// Empty group or text lists match any value; a profile must be enabled and pass both tests. With
// no profiles the answer is false.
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

// Only outgoing sessions that are still alive count, so an incoming session from the same peer is
// never returned.
TLinkSession *TLinkEngine::SessionFor(const QString &AManagerIdentifier) const {
    for (auto it = FSessions.cbegin(); it != FSessions.cend(); ++it) {
        if (it->Outgoing && it->Manager.ManagerIdentifier == AManagerIdentifier &&
            it.key()->Alive()) {
            return it.key();
        }
    }
    return nullptr;
}

// The first entry with that id decides: a dead session yields null even though its state is still
// kept.
TLinkSession *TLinkEngine::SessionById(quint64 AId) const {
    for (auto it = FSessions.cbegin(); it != FSessions.cend(); ++it) {
        if (it->Id == AId) {
            return it.key()->Alive() ? it.key() : nullptr;
        }
    }
    return nullptr;
}

// A second Pair for a manager already being opened or already held by a live outgoing session is
// ignored.
void TLinkEngine::Pair(const TTetheringManagerInfo &AManager, const QString &APassword) {
    if (FOpening.contains(AManager.ManagerIdentifier) ||
        SessionFor(AManager.ManagerIdentifier) != nullptr) {
        return;
    }
    // Tried starts empty; SessionReady appends endpoints that turned out to belong to another
    // peer.
    FOpening.insert(AManager.ManagerIdentifier, TOpening{AManager, APassword, {}});
    FAdapter->Open(AManager, APassword);
}

// Removing the opening entry first makes SessionReady close a session that is still being opened.
void TLinkEngine::UnPair(const QString &AManagerIdentifier) {
    FOpening.remove(AManagerIdentifier);
    if (TLinkSession *session = SessionFor(AManagerIdentifier)) {
        FSessions[session].ClosedByUs = true;
        session->Close(true);
    }
}

// Only outgoing sessions not yet paired are closed; paired sessions and incoming ones stay.
void TLinkEngine::CancelPairing() {
    FOpening.clear();
    const auto sessions = FSessions.keys();
    for (TLinkSession *session : sessions) {
        if (FSessions.contains(session) && FSessions[session].Outgoing &&
            !FSessions[session].Paired) {
            FSessions[session].ClosedByUs = true;
            session->Close(true);
        }
    }
}

// Each session gets the current local identity and limits, and the heartbeat fault setting as it
// stands now.
TLinkSession *TLinkEngine::CreateSession(const TLinkNetworkAdapter::TCarrier &ACarrier) {
    auto *session = new TLinkSession(ACarrier.Device, ACarrier.Backlog,
                                     {FLocal.Identifier, FLocal.Name, FLocal.Text}, FLimits, this);
    session->SetHeartbeatsPaused(FFaults.StopHeartbeats);
    session->OnReady = [this](TLinkSession *ASession) { SessionReady(ASession); };
    session->OnFrame = [this](TLinkSession *ASession, const QCborMap &AFrame) {
        SessionFrame(ASession, AFrame);
    };
    session->OnClosed = [this](TLinkSession *ASession, TLinkSession::TCloseReason AReason,
                               const QString &AText) { SessionClosed(ASession, AReason, AText); };
    TSessionState state;
    // Session ids come from a running counter and are never reused while the engine lives.
    state.Id = ++FLastSession;
    state.Outgoing = ACarrier.Outgoing;
    state.Endpoint = ACarrier.Endpoint;
    // For an outgoing carrier this copies the name and text found at discovery; otherwise the
    // value is default and only the identifier, possibly empty, is set, to be filled in by
    // SessionReady.
    state.Manager = FOpening.value(ACarrier.ExpectedIdentifier).Manager;
    state.Manager.ManagerIdentifier = ACarrier.ExpectedIdentifier;
    FSessions.insert(session, state);
    return session;
}

// The recorded failure kind is read by SessionClosed once Fail ends the session.
void TLinkEngine::FailPairing(TLinkSession *ASession, TPairingFailure AFailure,
                              const QString &AReason) {
    FSessions[ASession].Failure = AFailure;
    ASession->Fail(AReason);
}

void TLinkEngine::SessionReady(TLinkSession *ASession) {
    TSessionState &state = FSessions[ASession];
    // An incoming session only learns who the peer is; it waits for the peer to ask for profiles.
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
    // Several discovery answers may name one identifier from different endpoints; a peer whose
    // handshake gives another identifier is closed and the adapter is asked to open again,
    // skipping every endpoint in Tried.
    if (ASession->Remote().Identifier != state.Manager.ManagerIdentifier) {
        // Another peer that knows the key answers at that endpoint (a forged discovery answer
        // can point there): the manager may still be at one of the others.
        TOpening &opening = FOpening[state.Manager.ManagerIdentifier];
        opening.Tried.append(state.Endpoint);
        state.ClosedByUs = true;
        ASession->Close(true);
        FAdapter->Open(opening.Manager, opening.Password, opening.Tried);
        return;
    }
    // The list request's sequence is kept so HandleProfiles accepts only the answer to it.
    state.ListSequence = ASession->NextSequence();
    ASession->Send(TListFrame{state.ListSequence}.ToMap());
    // The timer's context is the session, so the check never runs after the session object is
    // gone; it fails the pairing only if no profile list has arrived by then.
    QTimer::singleShot(CProfilesTimeoutMs, ASession, [this, ASession] {
        if (FSessions.contains(ASession) && !FSessions[ASession].Paired) {
            FailPairing(ASession, TPairingFailure::pfTimedOut,
                        QStringLiteral("a lista de perfis não chegou a tempo"));
        }
    });
}

void TLinkEngine::SessionFrame(TLinkSession *ASession, const QCborMap &AFrame) {
    // The state reference is taken once and passed to the handlers that need it.
    TSessionState &state = FSessions[ASession];
    const QString kind = LinkFrameKind(AFrame);
    if (kind == LinkKinds::List) {
        HandleList(ASession, AFrame);
    } else if (kind == LinkKinds::Profiles) {
        HandleProfiles(ASession, state, AFrame);
    } else if (kind == LinkKinds::Connect) {
        HandleConnect(ASession, state, AFrame);
    } else if (kind == LinkKinds::Disconnect) {
        HandleDisconnect(ASession, AFrame);
    } else if (kind == LinkKinds::Send) {
        HandleSend(ASession, state, AFrame);
    } else if (kind == LinkKinds::Ack) {
        HandleAck(ASession, state, AFrame);
    } else if (kind == LinkKinds::Resumed) {
        HandleResumed(ASession, AFrame);
    } else if (kind == LinkKinds::Resource) {
        HandleResource(ASession, AFrame);
    } else {
        // Any frame kind not handled above ends the session as a protocol error.
        ASession->Fail(QStringLiteral("quadro de tipo desconhecido"));
    }
}

void TLinkEngine::HandleList(TLinkSession *ASession, const QCborMap &AFrame) {
    const std::optional<TListFrame> list = TListFrame::FromMap(AFrame);
    if (!list) {
        ASession->Fail(QStringLiteral("quadro \"list\" malformado"));
        return;
    }
    // The answer echoes the request's sequence and lists only enabled profiles.
    TProfilesFrame answer{list->Sequence, {}};
    for (const TProfile &profile : std::as_const(FProfiles)) {
        if (profile.Enabled) {
            answer.Profiles.append({profile.Identifier, profile.Text, profile.Group});
        }
    }
    ASession->Send(answer.ToMap());
}

void TLinkEngine::HandleProfiles(TLinkSession *ASession, TSessionState &AState,
                                 const QCborMap &AFrame) {
    const std::optional<TProfilesFrame> frame = TProfilesFrame::FromMap(AFrame);
    // A profile list is taken only on an outgoing, still unpaired session and only as the answer
    // to this session's list request; anything else ends the pairing as not a manager.
    if (!AState.Outgoing || AState.Paired || !frame || frame->Sequence != AState.ListSequence) {
        FailPairing(ASession, TPairingFailure::pfNotAManager,
                    QStringLiteral("lista de perfis fora de ordem"));
        return;
    }
    // Removing the opening entry here means a later close of this session is not reported as a
    // failed pairing.
    FOpening.remove(AState.Manager.ManagerIdentifier);
    QList<TTetheringProfileInfo> profiles;
    for (const TProfilesFrame::TEntry &entry : frame->Profiles) {
        // Each remote profile carries this session's id, which Connect and RouteTo use to tell
        // sessions apart.
        const TTetheringProfileInfo profile{AState.Manager.ManagerIdentifier, entry.Identifier,
                                            entry.Text, entry.Group, AState.Id};
        AState.Profiles.insert(profile.ProfileIdentifier, profile);
        profiles.append(profile);
    }
    AState.Paired = true;
    Post([session = AState.Id, manager = AState.Manager, profiles](TLinkEngineListener *AL) {
        AL->EnginePaired(session, manager, profiles);
    });
}

void TLinkEngine::HandleConnect(TLinkSession *ASession, TSessionState &AState,
                                const QCborMap &AFrame) {
    const std::optional<TConnectFrame> frame = TConnectFrame::FromMap(AFrame);
    if (!frame) {
        ASession->Fail(QStringLiteral("quadro \"connect\" malformado"));
        return;
    }
    const TTetheringProfileInfo remote{AState.Manager.ManagerIdentifier, frame->From, frame->Text,
                                       frame->Group, AState.Id};
    const TProfile local = FProfiles.value(frame->To);
    // An unknown local identifier yields a default profile here; the join is refused unless the
    // local profile is enabled and in the remote profile's group.
    if (!local.Enabled || local.Group != remote.ProfileGroup) {
        SendAck(ASession, frame->Sequence,
                TLinkOutcome::Refusal(QCoreApplication::translate(
                    "TLinkEngine", "perfil inexistente ou de outro grupo")));
        return;
    }
    // A repeated connect for an existing link adds no second link and raises no second event, but
    // is still acknowledged.
    if (FindLink(ASession, local.Identifier, remote.ProfileIdentifier) == nullptr) {
        FLinks.append(TLink{local.Identifier, remote, ASession, {}});
        Post([local = local.Identifier, remote](TLinkEngineListener *AListener) {
            AListener->EngineRemoteConnected(local, remote, true);
        });
    }
    // The acknowledgement goes out before any resumed or replayed value, so the peer sees it
    // first.
    SendAck(ASession, frame->Sequence, TLinkOutcome::Done());
    const TLink link{local.Identifier, remote, ASession, {}};
    auto shared = FShared.find(local.Identifier);
    if (shared == FShared.end()) {
        return;
    }
    // A mirror that comes back gets what it missed, before anything published from now on.
    QStringList resumed;
    for (const TLinkResumePoint &point : std::as_const(frame->Resume)) {
        auto resource = shared->find(point.Resource);
        // Each resource is resumed at most once per connect, only if it keeps a backlog, and only
        // while the session stays alive.
        if (resource != shared->end() && resource->BacklogCount > 0 &&
            !resumed.contains(point.Resource) && ASession->Alive()) {
            resumed.append(point.Resource);
            Resume(link, point.Resource, *resource, point);
        }
    }
    // A mirror starts as a copy of the shared state as it is now.
    for (auto it = shared->cbegin(); it != shared->cend() && ASession->Alive(); ++it) {
        // Resources never published (LastSerial 0) or not meant for newcomers are skipped, as are
        // those just resumed.
        if (it->Replay && it->LastSerial > 0 && !resumed.contains(it.key())) {
            ASession->Send(TResourceFrame{local.Identifier, remote.ProfileIdentifier, it.key(),
                                          it->Value, it->LastSerial, it->Run}
                               .ToMap());
        }
    }
}

void TLinkEngine::Resume(const TLink &ALink, const QString &AName, TShared &AShared,
                         const TLinkResumePoint &APoint) {
    // Trimming first makes the backlog reflect the age limit at this moment, so it may now be
    // empty.
    Trim(AShared);
    // With an empty backlog, first is one past the last serial, so nothing is replayed.
    const qint64 first =
        AShared.Backlog.empty() ? AShared.LastSerial + 1 : AShared.Backlog.front().Serial;
    // A point of another run, or one this run never reached: what came before is unknown, so
    // everything kept follows.
    const bool restarted = APoint.Run != AShared.Run || APoint.Serial > AShared.LastSerial;
    // Example: backlog holds serials 8 to 12, LastSerial 12, same run. A point at 9 gives from 10,
    // Recovered 3, Lost 0; a point at 5 gives from 8, Recovered 5, Lost 2; a point of another run
    // gives from 8, Recovered 5, Lost 0.
    const qint64 from = restarted ? first : std::max(first, APoint.Serial + 1);
    TResumedFrame report{ALink.Local, ALink.Remote.ProfileIdentifier, AName, AShared.Run, 0, 0,
                         restarted};
    report.Recovered = AShared.LastSerial - from + 1;
    report.Lost = restarted ? 0 : from - APoint.Serial - 1;
    ALink.Session->Send(report.ToMap());
    // The offset from - first is the index of the first value to send, since backlog serials are
    // consecutive.
    for (auto it = AShared.Backlog.cbegin() + (from - first);
         it != AShared.Backlog.cend() && ALink.Session->Alive(); ++it) {
        ALink.Session->Send(TResourceFrame{ALink.Local, ALink.Remote.ProfileIdentifier, AName,
                                           it->Value, it->Serial, AShared.Run}
                                .ToMap());
    }
}

void TLinkEngine::HandleDisconnect(TLinkSession *ASession, const QCborMap &AFrame) {
    const std::optional<TDisconnectFrame> frame = TDisconnectFrame::FromMap(AFrame);
    if (!frame) {
        ASession->Fail(QStringLiteral("quadro \"disconnect\" malformado"));
        return;
    }
    // The peer asked for this, so no disconnect frame is sent back; only links on this very
    // session are removed.
    RemoveLinks(
        [&](const TLink &ALink) {
            return ALink.Session == ASession && ALink.Local == frame->To &&
                   ALink.Remote.ProfileIdentifier == frame->From;
        },
        false);
}

void TLinkEngine::HandleSend(TLinkSession *ASession, TSessionState &AState,
                             const QCborMap &AFrame) {
    const std::optional<TSendFrame> frame = TSendFrame::FromMap(AFrame);
    if (!frame) {
        ASession->Fail(QStringLiteral("quadro \"send\" malformado"));
        return;
    }
    const TLink *link = FindLink(ASession, frame->To, frame->From);
    // The refusal goes through Acknowledge, so the acknowledgement faults apply to it as well.
    if (link == nullptr || !FProfiles.value(frame->To).Enabled) {
        Acknowledge(AState.Id, frame->Sequence,
                    TLinkOutcome::Refusal(
                        QCoreApplication::translate("TLinkEngine", "perfil não conectado")));
        return;
    }
    TRemoteResource resource;
    resource.Hint = frame->Hint;
    resource.Value = frame->Value;
    resource.IsStream = frame->IsStream;
    resource.Sender = link->Remote;
    // The frame's sequence travels with the event; the answer for it goes back through Acknowledge
    // with this session's id.
    Post([local = frame->To, resource, sequence = frame->Sequence](TLinkEngineListener *AL) {
        AL->EngineReceived(local, resource, sequence);
    });
}

// Looking the session up by id means an answer for a session that ended meanwhile is dropped.
void TLinkEngine::Acknowledge(quint64 ASession, quint64 ASequence, const TLinkOutcome &AOutcome) {
    TLinkSession *session = SessionById(ASession);
    if (session == nullptr || FFaults.DropAcks) {
        return;
    }
    // A delayed acknowledgement is tied to the session, so it is never sent if the session is gone
    // by then.
    if (FFaults.AckDelayMs > 0) {
        QTimer::singleShot(FFaults.AckDelayMs, session, [this, session, ASequence, AOutcome] {
            SendAck(session, ASequence, AOutcome);
        });
        return;
    }
    SendAck(session, ASequence, AOutcome);
}

void TLinkEngine::SendAck(TLinkSession *ASession, quint64 ASequence, const TLinkOutcome &AOutcome) {
    TAckFrame ack{ASequence, TAckFrame::aoExecuted, {}};
    if (!AOutcome.Executed()) {
        ack.Outcome = TAckFrame::aoRefused;
        ack.Reason = AOutcome.Reason;
    }
    ASession->Send(ack.ToMap());
}

void TLinkEngine::HandleAck(TLinkSession *ASession, TSessionState &AState, const QCborMap &AFrame) {
    const std::optional<TAckFrame> ack = TAckFrame::FromMap(AFrame);
    // An acknowledgement for a sequence with no pending entry, including a second one for the same
    // sequence, ends the session.
    if (!ack || !AState.Pending.contains(ack->Sequence)) {
        ASession->Fail(QStringLiteral("confirmação fora de ordem"));
        return;
    }
    const TPending pending = AState.Pending.take(ack->Sequence);
    // A refused connect undoes the link that Connect added before sending its request.
    if (pending.IsConnect && ack->Outcome == TAckFrame::aoRefused) {
        RemoveLinks(
            [&](const TLink &ALink) {
                return ALink.Session == ASession && ALink.Local == pending.Local &&
                       ALink.Remote.ProfileIdentifier == pending.Remote.ProfileIdentifier;
            },
            false);
    }
    // An expired send was already finished with a timeout, so the late answer only clears its
    // entry.
    if (!pending.Expired) {
        Finish(pending.Ticket, OutcomeOf(*ack));
    }
}

void TLinkEngine::HandleResource(TLinkSession *ASession, const QCborMap &AFrame) {
    const std::optional<TResourceFrame> frame = TResourceFrame::FromMap(AFrame);
    if (!frame) {
        ASession->Fail(QStringLiteral("quadro \"res\" malformado"));
        return;
    }
    const TLink *link = FindLink(ASession, frame->To, frame->From);
    if (link == nullptr) {
        // Dropped values are silent because a disconnect and a value can cross on the wire.
        return; // a value already on its way when the profiles were disconnected
    }
    TRemoteResource resource;
    resource.Name = frame->Name;
    resource.Hint = frame->Name;
    resource.Value = frame->Value.toUtf8();
    resource.Serial = frame->Serial;
    resource.Run = frame->Run;
    resource.Sender = link->Remote;
    Post([local = frame->To, resource](TLinkEngineListener *AListener) {
        // Sequence 0 goes with these events, as values carry a serial and run rather than a
        // sequence.
        AListener->EngineReceived(local, resource, 0);
    });
}

void TLinkEngine::HandleResumed(TLinkSession *ASession, const QCborMap &AFrame) {
    const std::optional<TResumedFrame> frame = TResumedFrame::FromMap(AFrame);
    if (!frame) {
        ASession->Fail(QStringLiteral("quadro \"resumed\" malformado"));
        return;
    }
    // Believed once, for a point our connect sent on this very session.
    for (TLink &link : FLinks) {
        if (link.Session == ASession && link.Local == frame->To &&
            link.Remote.ProfileIdentifier == frame->From) {
            // Only names listed by this link's own connect are reported, each once; unrequested or
            // repeated reports are ignored.
            if (link.AwaitedReports.removeOne(frame->Name)) {
                TResumeReport report{link.Remote, frame->Name, frame->Recovered, frame->Lost,
                                     frame->Restarted};
                Post([local = link.Local, report, run = frame->Run](TLinkEngineListener *AL) {
                    AL->EngineResumed(local, report, run);
                });
            }
            return;
        }
    }
}

// Walking backwards keeps indexes valid while removing; the link is copied so it can still be used
// after removeAt.
void TLinkEngine::RemoveLinks(const std::function<bool(const TLink &)> &AWhich, bool ATellPeer) {
    for (qsizetype index = FLinks.size() - 1; index >= 0; --index) {
        const TLink link = FLinks[index];
        if (!AWhich(link)) {
            continue;
        }
        FLinks.removeAt(index);
        if (ATellPeer) {
            link.Session->Send(TDisconnectFrame{link.Local, link.Remote.ProfileIdentifier}.ToMap());
        }
        Post([link](TLinkEngineListener *AListener) {
            AListener->EngineRemoteConnected(link.Local, link.Remote, false);
        });
    }
}

const TLinkEngine::TLink *TLinkEngine::FindLink(const TLinkSession *ASession, const QString &ALocal,
                                                const QString &ARemote) const {
    for (const TLink &link : FLinks) {
        if (link.Session == ASession && link.Local == ALocal &&
            link.Remote.ProfileIdentifier == ARemote) {
            return &link;
        }
    }
    return nullptr;
}

// Unlike FindLink this ignores which session the caller names unless SessionId is nonzero, and
// skips links whose session is no longer alive.
const TLinkEngine::TLink *TLinkEngine::RouteTo(const QString &ALocal,
                                               const TTetheringProfileInfo &ARemote) const {
    for (const TLink &link : FLinks) {
        if (link.Local == ALocal && link.Remote.ProfileIdentifier == ARemote.ProfileIdentifier &&
            (ARemote.SessionId == 0 || link.Remote.SessionId == ARemote.SessionId) &&
            link.Session->Alive()) {
            return &link;
        }
    }
    return nullptr;
}

void TLinkEngine::Connect(quint64 ATicket, const TProfile &ALocal,
                          const TTetheringProfileInfo &ARemote,
                          const QList<TLinkResumePoint> &AResume) {
    // The local profile is stored first, so the peer's frames for it find it enabled and in its
    // group.
    UpdateProfile(ALocal);
    // An existing live route finishes the request at once as done, without a new connect frame.
    if (RouteTo(ALocal.Identifier, ARemote) != nullptr) {
        Finish(ATicket, TLinkOutcome::Done());
        return;
    }
    TLinkSession *session = ARemote.SessionId != 0 ? SessionById(ARemote.SessionId)
                                                   : SessionFor(ARemote.ManagerIdentifier);
    // The manager must be paired on that session and must have listed the remote profile.
    if (session == nullptr || !FSessions[session].Profiles.contains(ARemote.ProfileIdentifier)) {
        Finish(ATicket, TLinkOutcome::Failure(
                            QCoreApplication::translate("TLinkEngine", "gerente não pareado")));
        return;
    }
    TSessionState &state = FSessions[session];
    // Joined at once: what is sent next on this session reaches the peer after the request.
    const QList<TLinkResumePoint> resume =
        AResume.first(qMin(AResume.size(), CLinkMaxResumePoints));
    QStringList awaited;
    for (const TLinkResumePoint &point : resume) {
        awaited.append(point.Resource);
    }
    // The link takes the remote profile as the session recorded it, so it carries that session's
    // id.
    FLinks.append(TLink{ALocal.Identifier, state.Profiles.value(ARemote.ProfileIdentifier), session,
                        awaited});
    const quint64 sequence = session->NextSequence();
    // IsConnect marks the entry so a refusal in HandleAck removes the link again.
    state.Pending.insert(sequence, TPending{ATicket, true, false, ALocal.Identifier, ARemote});
    session->Send(TConnectFrame{sequence, ALocal.Identifier, ALocal.Text, ALocal.Group,
                                ARemote.ProfileIdentifier, resume}
                      .ToMap());
}

// SessionId 0 matches the profile on any session; each removed link is announced to its peer.
void TLinkEngine::Disconnect(const QString &ALocal, const TTetheringProfileInfo &ARemote) {
    RemoveLinks(
        [&](const TLink &ALink) {
            return ALink.Local == ALocal &&
                   ALink.Remote.ProfileIdentifier == ARemote.ProfileIdentifier &&
                   (ARemote.SessionId == 0 || ALink.Remote.SessionId == ARemote.SessionId);
        },
        true);
}

void TLinkEngine::Send(quint64 ATicket, const QString &ALocal, const TTetheringProfileInfo &ARemote,
                       const QString &AHint, const QByteArray &AValue, bool AIsStream,
                       int ATimeoutMs) {
    const TLink *link = RouteTo(ALocal, ARemote);
    if (link == nullptr) {
        Finish(ATicket, TLinkOutcome::Failure(
                            QCoreApplication::translate("TLinkEngine", "sem sessão com o perfil")));
        return;
    }
    TLinkSession *session = link->Session;
    const quint64 sequence = session->NextSequence();
    // Registered before writing: a write that kills the session must still answer the caller.
    FSessions[session].Pending.insert(sequence,
                                      TPending{ATicket, false, false, ALocal, link->Remote});
    // A negative timeout becomes 0, so the timeout runs on a later pass of the event loop. Expired
    // keeps the entry in place so a late acknowledgement is still accepted without failing the
    // session.
    QTimer::singleShot(qMax(0, ATimeoutMs), session, [this, session, sequence] {
        if (!FSessions.contains(session)) {
            return;
        }
        auto pending = FSessions[session].Pending.find(sequence);
        if (pending != FSessions[session].Pending.end() && !pending->Expired) {
            pending->Expired = true;
            Finish(pending->Ticket, TLinkOutcome::Failure(QCoreApplication::translate(
                                        "TLinkEngine", "tempo esgotado")));
        }
    });
    session->Send(
        TSendFrame{sequence, ALocal, ARemote.ProfileIdentifier, AHint, AIsStream, AValue}.ToMap());
}

// The run is drawn on first use, so a resource gets a fresh run each time the engine starts it
// anew.
TLinkEngine::TShared &TLinkEngine::SharedOf(const QString &ALocal, const QString &AName) {
    TShared &shared = FShared[ALocal][AName];
    if (shared.Run == 0) {
        // Positive and within 53 bits, so that any CBOR reader holds it exactly.
        shared.Run = qint64(QRandomGenerator::system()->bounded(quint64(1) << 53)) + 1;
    }
    return shared;
}

// Count limit first, then age; an age of 0 means no age limit. Entries older than the clock minus
// the age are dropped from the front.
void TLinkEngine::Trim(TShared &AShared) const {
    while (AShared.Backlog.size() > size_t(AShared.BacklogCount)) {
        AShared.Backlog.pop_front();
    }
    if (AShared.BacklogAgeMs > 0) {
        const qint64 oldest = FClock.elapsed() - AShared.BacklogAgeMs;
        while (!AShared.Backlog.empty() && AShared.Backlog.front().AtMs < oldest) {
            AShared.Backlog.pop_front();
        }
    }
}

void TLinkEngine::SetBacklog(const QString &ALocal, const QString &AName, int AMaxCount,
                             qint64 AMaxAgeMs) {
    TShared &shared = SharedOf(ALocal, AName);
    // A negative count becomes 0, which keeps no backlog; larger ones are capped at
    // CMaxBacklogCount.
    shared.BacklogCount = std::clamp(AMaxCount, 0, CMaxBacklogCount);
    shared.BacklogAgeMs = qMax<qint64>(0, AMaxAgeMs);
    Trim(shared);
}

void TLinkEngine::Publish(const QString &ALocal, const QString &AName, const QString &AValue,
                          bool AReplayOnConnect) {
    TShared &shared = SharedOf(ALocal, AName);
    // Serials advance even when the profile is disabled or has no links, so resumption sees a gap
    // for what nobody received.
    const qint64 serial = ++shared.LastSerial;
    const qint64 run = shared.Run;
    // Only what newcomers get is held: a second reference to every record costs the sender's
    // thread a shared counter.
    shared.Value = AReplayOnConnect ? AValue : QString();
    shared.Replay = AReplayOnConnect;
    if (shared.BacklogCount > 0) {
        shared.Backlog.push_back({serial, AValue, FClock.elapsed()});
        Trim(shared);
    }
    const TProfile profile = FProfiles.value(ALocal);
    if (!profile.Enabled) {
        return;
    }
    // Targets are copied because a send can close a session, and SessionClosed then edits FLinks;
    // only remote profiles in the local profile's group get the value.
    QList<TLink> targets;
    for (const TLink &link : std::as_const(FLinks)) {
        if (link.Local == ALocal && link.Remote.ProfileGroup == profile.Group) {
            targets.append(link);
        }
    }
    for (const TLink &link : std::as_const(targets)) {
        // A peer dropped as too slow closes its session inside Send; the others go on.
        if (FSessions.contains(link.Session)) {
            link.Session->Send(
                TResourceFrame{ALocal, link.Remote.ProfileIdentifier, AName, AValue, serial, run}
                    .ToMap());
        }
    }
}

void TLinkEngine::SessionClosed(TLinkSession *ASession, TLinkSession::TCloseReason AReason,
                                const QString &AText) {
    // The state is taken out first, so later lookups of this session fail and pending timers see
    // it gone.
    const TSessionState state = FSessions.take(ASession);
    for (const TPending &pending : state.Pending) {
        // Sends that already timed out were finished then and are not finished again.
        if (!pending.Expired) {
            Finish(pending.Ticket, TLinkOutcome::Failure(QCoreApplication::translate(
                                       "TLinkEngine", "sessão encerrada")));
        }
    }
    for (qsizetype index = FLinks.size() - 1; index >= 0; --index) {
        const TLink link = FLinks[index];
        if (link.Session == ASession) {
            FLinks.removeAt(index);
            Post([link](TLinkEngineListener *AListener) {
                AListener->EngineRemoteConnected(link.Local, link.Remote, false);
            });
        }
    }
    const QString peer = state.Manager.ManagerIdentifier.isEmpty()
                             ? QStringLiteral("um par ainda não identificado")
                             : QStringLiteral("o par %1").arg(state.Manager.ManagerIdentifier);
    if (AReason == TLinkSession::crProtocol || AReason == TLinkSession::crTooSlow) {
        const QString error = QStringLiteral("Sessão com %1 encerrada: %2").arg(peer, AText);
        Post([error](TLinkEngineListener *AListener) { AListener->EngineError(error); });
    }
    // A pairing counts as lost only when the peer, not this side, ended an outgoing unpaired
    // session whose opening is still listed; removing the entry makes the report happen once.
    const bool pairingLost = state.Outgoing && !state.Paired && !state.ClosedByUs &&
                             FOpening.remove(state.Manager.ManagerIdentifier) > 0;
    if (pairingLost) {
        // A failure recorded by FailPairing wins; otherwise a protocol error means not a manager,
        // silence means timed out, and anything else is a refusal.
        TPairingFailure failure = TPairingFailure::pfRefused;
        if (state.Failure) {
            failure = *state.Failure;
        } else if (AReason == TLinkSession::crProtocol) {
            failure = TPairingFailure::pfNotAManager;
        } else if (AReason == TLinkSession::crSilent) {
            failure = TPairingFailure::pfTimedOut;
        }
        Post([manager = state.Manager.ManagerIdentifier, failure,
              AText](TLinkEngineListener *AListener) {
            AListener->EnginePairingFailed(manager, failure, AText);
        });
    }
    // The manager identifier is passed only for a paired outgoing session that this side did not
    // close, and is empty otherwise.
    const QString paired = state.Outgoing && state.Paired && !state.ClosedByUs
                               ? state.Manager.ManagerIdentifier
                               : QString();
    Post([id = state.Id, paired](TLinkEngineListener *AListener) {
        AListener->EngineSessionEnded(id, paired);
    });
}

// Ticket 0 means nobody waits for the outcome, so nothing is posted.
void TLinkEngine::Finish(quint64 ATicket, const TLinkOutcome &AOutcome) {
    if (ATicket == 0) {
        return;
    }
    Post([ATicket, AOutcome](TLinkEngineListener *AListener) {
        AListener->EngineSendFinished(ATicket, AOutcome);
    });
}

void TLinkEngine::SetFaults(const TLinkFaults &AFaults) {
    FFaults = AFaults;
    FLocal.RefusePairing = AFaults.RefusePairing;
    FAdapter->SetLocal(FLocal);
    // Live sessions take the heartbeat setting now; new ones take it in CreateSession.
    for (TLinkSession *session : FSessions.keys()) {
        session->SetHeartbeatsPaused(AFaults.StopHeartbeats);
    }
}

// Closes every session without announcing it, marked as closed by us so no pairing failure is
// reported.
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
    SendRawToAll(garbage);
}

void TLinkEngine::SendFrame(const QCborMap &AFrame) {
    SendRawToAll(EncodeLinkFrame(AFrame));
}

// Keys are copied since a raw write may end a session and remove it from FSessions.
void TLinkEngine::SendRawToAll(const QByteArray &ABytes) {
    const auto sessions = FSessions.keys();
    for (TLinkSession *session : sessions) {
        if (FSessions.contains(session)) {
            session->SendRaw(ABytes);
        }
    }
}

void TLinkEngine::Post(std::function<void(TLinkEngineListener *)> AWork) {
    FOutbox.push_back(std::move(AWork));
    // Only the first queued item schedules a flush; later ones join the same batch until it runs.
    if (FOutbox.size() == 1) {
        QMetaObject::invokeMethod(
            this, [this] { Flush(); }, Qt::QueuedConnection);
    }
}

void TLinkEngine::Flush() {
    // Swapping empties FOutbox before the batch is handed on, so events posted while it runs start
    // a new batch.
    std::vector<std::function<void(TLinkEngineListener *)>> batch;
    batch.swap(FOutbox);
    TThread::Post(FContext, [listener = FListener, batch = std::move(batch)] {
        // One handler's error must not cost the events behind it.
        std::exception_ptr first;
        for (const auto &work : batch) {
            try {
                work(listener);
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
