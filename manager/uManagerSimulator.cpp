/*
 * Simulates the manager end of the tethering link. A command profile receives requests, checks the
 * sender's access mode, and then replies, changes the simulated equipment, or refuses. Every
 * request is journaled with any access key replaced by a tag. The equipment counts and the
 * configuration are published as shared resources, and log records pass through the log list
 * resource. Start has to run before any timer or request matters: it opens the journal, seeds the
 * published values, enables the link, and only then enables the command profile and the timers.
 * The timers drive rate-based logs, random flapping, reconnection and biometric registration, all
 * taken from one deterministic xorshift generator.
 */
#include "uManagerSimulator.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {
// A burst after a stall is capped, so one timer turn never holds the loop for long.
constexpr qint64 MaxRecordsPerTick = 5000;
// Unknown command names are recorded only this far.
constexpr qsizetype MaxRecordedCommand = 100;

// Templates for generated records; each takes the six-digit badge as %1, and PublishDueLogs picks
// one with the bits of the random value above the eighth.
const char *const LogEvents[] = {
    "Acesso liberado - crachá %1",          "Acesso negado - crachá %1 sem permissão",
    "Acesso liberado - biometria %1",       "Giro de catraca concluído - crachá %1",
    "Passagem dupla bloqueada - crachá %1",
};

} // namespace

// The journal file holds one compact JSON object per line, so the trailing newline is what
// separates entries; At is written as ISO text with milliseconds.
QByteArray TSimJournalEntry::JsonLine() const {
    const QJsonObject object{{QStringLiteral("at"), At.toString(Qt::ISODateWithMs)},
                             {QStringLiteral("command"), Command},
                             {QStringLiteral("payload"), Payload},
                             {QStringLiteral("outcome"), Outcome}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// FEquipment is filled from FOptions.Equipment, which works only because FOptions is declared
// before it in the class and so is moved in first. The manager and profile are children of this
// object, and nothing is enabled until Start.
TManagerSimulator::TManagerSimulator(TSimOptions AOptions, QObject *AParent)
    : QObject(AParent)
    , FOptions(std::move(AOptions))
    , FEquipment(FOptions.Equipment)
    , FManager(new TTetheringManager(this))
    , FCommand(new TTetheringAppProfile(FManager, this)) {
    FManager->Text = FOptions.ManagerName;
    FManager->Password = FOptions.Password;
    // Advertisement counts FEquipment, which the initializer list has already filled.
    FManager->ManagerText = Advertisement();
    FCommand->Text = ManagerNames::CommandProfile;
    FCommand->Group = ManagerNames::ProfileGroup;
    FLogList = FCommand->AddResource(ManagerResources::LogList, rkShared);
    // A record is an event: a monitor that connects later must not take the last one for new.
    FLogList->SetReplayOnConnect(false);
    // What a monitor misses while its link is down reaches it when it comes back.
    FLogList->SetBacklog(FOptions.LogBacklogCount, FOptions.LogBacklogAgeSeconds * 1000);
    FConfigResource = FCommand->AddResource(ManagerResources::EquipmentManagerConfig, rkShared);
    FCounts = FCommand->AddResource(ManagerResources::EquipmentCounts, rkShared);
    // Every request the profile gets goes through ResourceReceived. Ignored outcomes also set
    // Refused, so the sender hears a refusal with the reason in both cases.
    FCommand->OnRequestReceived = [this](QObject *, const TRemoteResource &AResource) {
        const TOutcome outcome = ResourceReceived(AResource);
        return outcome.Refused ? TLinkOutcome::Refusal(outcome.Reason) : TLinkOutcome::Done();
    };
    // Link errors outside Start are only logged; Start watches them separately while it enables
    // the link.
    connect(FManager, &TTetheringManager::ErrorOccurred, this,
            [](const QString &AMessage) { qWarning("link: %s", qUtf8Printable(AMessage)); });

    // These timers are only connected here; Start and ApplyTimers decide which of them run.
    connect(&FLogTimer, &QTimer::timeout, this, &TManagerSimulator::PublishDueLogs);
    connect(&FFlapTimer, &QTimer::timeout, this, &TManagerSimulator::Flap);
    connect(&FReconnectTimer, &QTimer::timeout, this, &TManagerSimulator::ReconnectOffline);
    connect(&FBiometricsTimer, &QTimer::timeout, this, &TManagerSimulator::RegisterBiometrics);
}

// Stop disables the profile and link while both objects still exist, before QObject deletes its
// children.
TManagerSimulator::~TManagerSimulator() {
    Stop();
}

// Each failure returns false with AError set and leaves the link disabled; a journal that cannot
// be opened is dropped, so Record then writes nothing to disk.
bool TManagerSimulator::Start(QString &AError) {
    QString reason;
    if (!TTetheringManager::SupportsSessions(&reason)) {
        AError = reason;
        return false;
    }
    // An empty identifier keeps whatever identifier the manager already has.
    if (!FOptions.Identifier.isEmpty() && !FManager->SetIdentifier(FOptions.Identifier)) {
        AError = tr("Identificador do gerente inválido: \"%1\" (esperado um GUID entre chaves).")
                     .arg(FOptions.Identifier);
        return false;
    }
    if (!FOptions.JournalPath.isEmpty()) {
        FJournalFile = std::make_unique<QFile>(FOptions.JournalPath);
        // Truncate makes each run start a fresh journal file.
        if (!FJournalFile->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            AError = QStringLiteral("Não foi possível gravar o diário %1: %2")
                         .arg(FOptions.JournalPath, FJournalFile->errorString());
            FJournalFile.reset();
            return false;
        }
    }
    // The first values are in place before anyone can connect.
    PublishCounts();
    // Counts and configuration are set before SetEnabled, so the first peer already finds values.
    PublishConfig();
    TLinkFaultSeam::SetFaults(*FManager, FOptions.Faults);
    QString linkError;
    // The lambda holds linkError by reference, so the connection is cut right after SetEnabled; it
    // only catches errors emitted during that call.
    const QMetaObject::Connection watch =
        connect(FManager, &TTetheringManager::ErrorOccurred, this,
                [&linkError](const QString &AMessage) { linkError = AMessage; });
    FManager->SetEnabled(true);
    disconnect(watch);
    // A session port of 0 means the link could not accept sessions; the last error seen while
    // enabling, if any, becomes the message.
    if (FManager->SessionPort() == 0) {
        AError =
            linkError.isEmpty() ? QStringLiteral("O link não pôde aceitar sessões.") : linkError;
        FManager->SetEnabled(false);
        return false;
    }
    // The profile is enabled only once the link accepts sessions.
    FCommand->SetEnabled(true);

    if (FOptions.LogRate > 0) {
        FLogClock.start();
        // The interval is the time for one record, clamped to 1..1000 ms: a rate of 0.5 gives
        // 2000, cut to 1000, and a rate of 5000 gives 0, raised to 1. How many records go out
        // comes from FLogClock in PublishDueLogs, so the interval only sets how often they are
        // flushed.
        FLogTimer.start(std::clamp(int(1000.0 / FOptions.LogRate), 1, 1000));
    }
    if (FOptions.FlapIntervalMs > 0) {
        FFlapTimer.start(FOptions.FlapIntervalMs);
    }
    // ApplyTimers does nothing unless the manager is enabled, so it has to come after SetEnabled.
    ApplyTimers();
    return true;
}

// Timers stop first so none fires during shutdown; the Enabled check makes a second call, such as
// the destructor's after an explicit Stop, do nothing more.
void TManagerSimulator::Stop() {
    FLogTimer.stop();
    FFlapTimer.stop();
    FReconnectTimer.stop();
    FBiometricsTimer.stop();
    if (FManager->Enabled()) {
        FCommand->SetEnabled(false);
        FManager->SetEnabled(false);
    }
}

// Each call replaces the log list value, and since replay on connect is off, a record only reaches
// monitors through that change. FPublished counts records from both the generator and commands.
void TManagerSimulator::PublishLog(const QString &AName, const QString &AText) {
    FLogList->SetValue(TLogRecord{AName, AText}.Value());
    ++FPublished;
}

// An unknown id or an unchanged state returns early, so no duplicate log record or counts update
// is published.
void TManagerSimulator::SetOnline(const QString &AHardwareId, bool AOnline) {
    TSimEquipment *equipment = Find(AHardwareId);
    if (equipment == nullptr || equipment->Online == AOnline) {
        return;
    }
    equipment->Online = AOnline;
    PublishLog(equipment->Name, AOnline ? QStringLiteral("Equipamento conectado")
                                        : QStringLiteral("Equipamento desconectado"));
    PublishCounts();
}

// The command name travels in the resource Hint. An unknown name is ignored, a payload that does
// not parse for its kind is refused, and anything else goes to Handle. Every case is recorded
// before the outcome returns to the link.
TManagerSimulator::TOutcome TManagerSimulator::ResourceReceived(const TRemoteResource &AResource) {
    const QString command = AResource.Hint;
    const QString payload = AResource.AsString();
    const std::optional<TPayloadKind> kind = TRequestPayload::KindOf(command);
    TOutcome outcome;
    if (!kind) {
        outcome = Ignored(QStringLiteral("comando desconhecido"));
    } else if (const std::optional<TRequestPayload> parsed =
                   TRequestPayload::Parse(*kind, payload)) {
        outcome = Handle(AResource.Sender, command, *parsed);
    } else {
        outcome = Refused(QStringLiteral("conteúdo inválido"));
    }
    Record(command, payload, outcome);
    return outcome;
}

// The checks run in order: payloads other than pkMessage must name the sender's own profile; the
// permission request is always answered, since it is how a mode is obtained; the two read requests
// need any mode but amNone; everything else needs amAdmin.
TManagerSimulator::TOutcome TManagerSimulator::Handle(const TTetheringProfileInfo &ASender,
                                                      const QString &ACommand,
                                                      const TRequestPayload &APayload) {
    // A payload speaks for the profile that sent it and for no other.
    if (APayload.Kind != TPayloadKind::pkMessage &&
        APayload.ProfileId != ASender.ProfileIdentifier) {
        return Refused(QStringLiteral("o perfil do conteúdo não é o remetente"));
    }
    if (ACommand == ManagerCommands::GetAccessKeyPermissions) {
        return AnswerPermissions(ASender, APayload);
    }
    // A profile that never asked for permissions on this session has no entry and counts as
    // amNone.
    const TAccessMode mode = FSessionModes.value(SessionKey(ASender), TAccessMode::amNone);
    if (ACommand == ManagerCommands::GetEquipmentsList ||
        ACommand == ManagerCommands::GetEquipmentManagerConfig) {
        if (mode == TAccessMode::amNone) {
            return Refused(QStringLiteral("perfil sem permissão"));
        }
        if (ACommand == ManagerCommands::GetEquipmentsList) {
            QList<TEquipmentEntry> entries;
            for (const TSimEquipment &equipment : std::as_const(FEquipment)) {
                entries.append(equipment.Entry());
            }
            return Reply(ASender, ManagerReplies::EquipmentsList, TEquipmentList::Text(entries));
        }
        return Reply(ASender, ManagerReplies::EquipmentManagerConfig, FConfig.Text());
    }
    if (mode != TAccessMode::amAdmin) {
        return Refused(QStringLiteral("sem permissão de administrador"));
    }
    // Only admin commands get here, and the argument is the payload's Message.
    return RunCommand(ACommand, APayload.Message);
}

// For example, session 7 and profile P give "7/P"; the same profile on a new session has a new key
// and must ask again.
QString TManagerSimulator::SessionKey(const TTetheringProfileInfo &AProfile) {
    return QString::number(AProfile.SessionId) + QLatin1Char('/') + AProfile.ProfileIdentifier;
}

// The outcome is Done without waiting for delivery; the callback only warns when the send was not
// executed. AReply and AProfile are captured by value, so the callback does not rely on the
// caller's references.
TManagerSimulator::TOutcome TManagerSimulator::Reply(const TTetheringProfileInfo &AProfile,
                                                     const QString &AReply, const QString &AValue) {
    FCommand->SendString(
        AProfile, AReply, AValue, [AReply, AProfile](const TLinkOutcome &AOutcome) {
            if (!AOutcome.Executed()) {
                qWarning("Resposta %s não entregue ao perfil %s: %s", qUtf8Printable(AReply),
                         qUtf8Printable(AProfile.ProfileIdentifier),
                         qUtf8Printable(AOutcome.Reason));
            }
        });
    return Done(QStringLiteral("respondido"));
}

// An unknown key yields amNone, and that is stored too, so asking again with a wrong key withdraws
// a mode obtained earlier on the same session. The journal text gets the mode word appended after
// "respondido".
TManagerSimulator::TOutcome
TManagerSimulator::AnswerPermissions(const TTetheringProfileInfo &ASender,
                                     const TRequestPayload &APayload) {
    const TAccessMode mode = FOptions.Keys.ModeOf(APayload.Message);
    TOutcome outcome =
        Reply(ASender, ManagerReplies::AccessKeyPermissions, TAccessModes::Word(mode));
    FSessionModes.insert(SessionKey(ASender), mode);
    outcome.Text += QStringLiteral(": ") + TAccessModes::Word(mode);
    return outcome;
}

TManagerSimulator::TOutcome TManagerSimulator::RunCommand(const QString &ACommand,
                                                          const QString &AArgument) {
    // Commands are matched one by one. A name that KindOf knows but none of these branches matches
    // ends as ignored.
    if (ACommand == ManagerCommands::SetConfigEquipmentManager) {
        return ApplyConfig(AArgument);
    }
    if (ACommand == ManagerCommands::UpdateEquipments) {
        return UpdateEquipments();
    }
    if (ACommand == ManagerCommands::UpdateBiometrics) {
        // This one always works on all equipment and skips AArgument; the new count is 40 plus
        // NextRandom modulo 60, so it falls in 40..99.
        return ForEquipment(AllEquipmentHardwareId, true, [this](TSimEquipment &AEquipment) {
            AEquipment.Biometrics = 40 + int(NextRandom() % 60);
            PublishLog(
                AEquipment.Name,
                QStringLiteral("Biometrias atualizadas: %1 digitais").arg(AEquipment.Biometrics));
        });
    }
    if (ACommand == ManagerCommands::ClearBiometrics) {
        return ForEquipment(AllEquipmentHardwareId, true, [this](TSimEquipment &AEquipment) {
            AEquipment.Biometrics = 0;
            PublishLog(AEquipment.Name, QStringLiteral("Biometrias removidas"));
        });
    }
    if (ACommand == ManagerCommands::UpdateVisitorCards) {
        return ForEquipment(AArgument, true, [this](TSimEquipment &AEquipment) {
            // The count comes from the length of the hardware id: id "12" gives 10 + 2 * 7 = 24.
            AEquipment.VisitorCards = 10 + AEquipment.HardwareId.size() * 7;
            PublishLog(AEquipment.Name, QStringLiteral("Crachás de visitantes atualizados: %1")
                                            .arg(AEquipment.VisitorCards));
        });
    }
    if (ACommand == ManagerCommands::ClearVisitorCards) {
        return ForEquipment(AArgument, true, [this](TSimEquipment &AEquipment) {
            AEquipment.VisitorCards = 0;
            PublishLog(AEquipment.Name, QStringLiteral("Crachás de visitantes removidos"));
        });
    }
    if (ACommand == ManagerCommands::SendBeepAccessGranted) {
        // AAllowAll is false for beeps, so the all-equipment id is refused and a single equipment
        // must be named.
        return ForEquipment(AArgument, false, [this](TSimEquipment &AEquipment) {
            PublishLog(AEquipment.Name, QStringLiteral("Beep de acesso liberado"));
        });
    }
    if (ACommand == ManagerCommands::SendBeepAccessDenied) {
        return ForEquipment(AArgument, false, [this](TSimEquipment &AEquipment) {
            PublishLog(AEquipment.Name, QStringLiteral("Beep de acesso negado"));
        });
    }
    return Ignored(QStringLiteral("comando desconhecido"));
}

// Invalid text leaves FConfig unchanged. On success ApplyTimers restarts even the timers whose
// settings did not change, which starts their interval over.
TManagerSimulator::TOutcome TManagerSimulator::ApplyConfig(const QString &AText) {
    QString error;
    const std::optional<TSimConfig> config = TSimConfig::FromText(AText, error);
    if (!config) {
        qWarning("Configuração recusada: %s", qUtf8Printable(error));
        return Refused(error);
    }
    FConfig = *config;
    PublishConfig();
    ApplyTimers();
    return Done(QStringLiteral("aplicado"));
}

// With an equipment file, the whole list, including each online state, is replaced by the file's
// content and the advertised count is refreshed; if loading fails, the current list stays. Without
// a file, only log records and counts go out.
TManagerSimulator::TOutcome TManagerSimulator::UpdateEquipments() {
    if (!FOptions.EquipmentFile.isEmpty()) {
        QString error;
        const std::optional<QList<TSimEquipment>> equipment =
            TSimEquipmentSet::Load(FOptions.EquipmentFile, error);
        if (!equipment) {
            qWarning("%s", qUtf8Printable(error));
            return Refused(error);
        }
        FEquipment = *equipment;
        FManager->ManagerText = Advertisement();
        FManager->UpdateAdvertisement();
    }
    for (const TSimEquipment &equipment : std::as_const(FEquipment)) {
        PublishLog(equipment.Name, QStringLiteral("Equipamento atualizado"));
    }
    PublishCounts();
    return Done(QStringLiteral("aplicado"));
}

// With the all-equipment id, offline equipment gets a log record instead of the work, and the
// result is "aplicado" even when nothing was online. A single equipment that is unknown or offline
// is refused without a log record.
TManagerSimulator::TOutcome
TManagerSimulator::ForEquipment(const QString &AHardwareId, bool AAllowAll,
                                const std::function<void(TSimEquipment &)> &AWork) {
    if (AHardwareId == AllEquipmentHardwareId) {
        if (!AAllowAll) {
            return Refused(QStringLiteral("comando exige um equipamento"));
        }
        for (TSimEquipment &equipment : FEquipment) {
            if (equipment.Online) {
                AWork(equipment);
            } else {
                PublishLog(equipment.Name, QStringLiteral("Comando não executado: equipamento "
                                                          "offline"));
            }
        }
        return Done(QStringLiteral("aplicado"));
    }
    TSimEquipment *equipment = Find(AHardwareId);
    if (equipment == nullptr) {
        return Refused(QStringLiteral("equipamento desconhecido"));
    }
    if (!equipment->Online) {
        return Refused(QStringLiteral("equipamento offline"));
    }
    AWork(*equipment);
    return Done(QStringLiteral("aplicado"));
}

// Returns the first match by exact id; the pointer points into FEquipment and is only good until
// the list is replaced, as UpdateEquipments does.
TSimEquipment *TManagerSimulator::Find(const QString &AHardwareId) {
    for (TSimEquipment &equipment : FEquipment) {
        if (equipment.HardwareId == AHardwareId) {
            return &equipment;
        }
    }
    return nullptr;
}

// Only pkProfileMessage payloads are parsed for a key; other known kinds are recorded as they
// arrived. A key is shown as the tag from TSimAccessKeys::Tag, so the same key always shows the
// same tag.
QString TManagerSimulator::RedactedPayload(const QString &ACommand, const QString &APayload) const {
    const std::optional<TPayloadKind> kind = TRequestPayload::KindOf(ACommand);
    if (!kind) {
        // Whatever an unknown command carries could be a key sent to the wrong place.
        return QStringLiteral("<%1 caracteres>").arg(APayload.size());
    }
    if (*kind != TPayloadKind::pkProfileMessage) {
        return APayload;
    }
    const std::optional<TRequestPayload> parsed = TRequestPayload::Parse(*kind, APayload);
    if (!parsed) {
        return QStringLiteral("<ilegível, %1 caracteres>").arg(APayload.size());
    }
    return QStringLiteral("PROFILEID_MESSAGE#%1#<chave %2>")
        .arg(parsed->ProfileId, TSimAccessKeys::Tag(parsed->Message));
}

// The command name is cut to MaxRecordedCommand characters. Each line is flushed at once, so the
// file keeps every entry written before the process ends; the entry is also kept in memory and
// then signalled.
void TManagerSimulator::Record(const QString &ACommand, const QString &APayload,
                               const TOutcome &AOutcome) {
    TSimJournalEntry entry{QDateTime::currentDateTimeUtc(), ACommand.left(MaxRecordedCommand),
                           RedactedPayload(ACommand, APayload), AOutcome.Text};
    qInfo("%s %s: %s", qUtf8Printable(entry.Command), qUtf8Printable(entry.Payload),
          qUtf8Printable(entry.Outcome));
    if (FJournalFile) {
        FJournalFile->write(entry.JsonLine());
        FJournalFile->flush();
    }
    FJournal.append(entry);
    Q_EMIT RequestHandled(entry);
}

// Offline is the total minus the online count. The resource is set only when the text changes, so
// unchanged counts are not sent to peers again.
void TManagerSimulator::PublishCounts() {
    int online = 0;
    for (const TSimEquipment &equipment : std::as_const(FEquipment)) {
        online += equipment.Online ? 1 : 0;
    }
    const QString value =
        TEquipmentCounts::FromNumbers(online, int(FEquipment.size()) - online).Value();
    if (value != FCounts->Value()) {
        FCounts->SetValue(value);
    }
}

void TManagerSimulator::PublishConfig() {
    const QString value = FConfig.Text();
    if (value != FConfigResource->Value()) {
        FConfigResource->SetValue(value);
    }
}

// While the link is disabled this returns at once, so a configuration set before Start only takes
// effect when Start calls it.
void TManagerSimulator::ApplyTimers() {
    if (!FManager->Enabled()) {
        return;
    }
    if (FConfig.ReconnectOffline) {
        FReconnectTimer.start(FConfig.ReconnectIntervalMs);
    } else {
        FReconnectTimer.stop();
    }
    if (FConfig.RegisterBiometrics) {
        FBiometricsTimer.start(FConfig.BiometricsIntervalMs);
    } else {
        FBiometricsTimer.stop();
    }
}

// Example: at rate 2 and 2600 ms elapsed, due is floor(5.2) = 5, and with FLogTicks at 3 the
// budget is 2. After a 10 s stall at rate 1000 the budget is capped at 5000. FLogTicks grows by
// the budget even when nothing goes out because no equipment is online or the limit is hit, so
// those records are skipped, not held back.
void TManagerSimulator::PublishDueLogs() {
    const auto due = qint64(std::floor(FOptions.LogRate * double(FLogClock.elapsed()) / 1000.0));
    // What a capped turn leaves is published by the next one.
    const qint64 budget = std::min(due - FLogTicks, MaxRecordsPerTick);
    if (budget <= 0) {
        return;
    }
    FLogTicks += budget;
    // These pointers into FEquipment stay valid because nothing in the loop changes the list.
    QList<const TSimEquipment *> online;
    for (const TSimEquipment &equipment : std::as_const(FEquipment)) {
        if (equipment.Online) {
            online.append(&equipment);
        }
    }
    for (qint64 i = 0; i < budget && !online.isEmpty(); ++i) {
        if (FOptions.LogLimit > 0 && FGenerated >= FOptions.LogLimit) {
            break;
        }
        // One value drives three picks: the equipment from the low bits, the event from the bits
        // above the eighth, and the badge from the bits above the twelfth, zero-padded to six
        // digits.
        const quint32 random = NextRandom();
        const TSimEquipment *equipment = online.at(random % online.size());
        const char *event = LogEvents[(random >> 8) % std::size(LogEvents)];
        const QString badge =
            QStringLiteral("%1").arg((random >> 12) % 1000000, 6, 10, QLatin1Char('0'));
        ++FGenerated;
        PublishLog(equipment->Name,
                   QString::fromUtf8(event).arg(badge) + QStringLiteral(" #%1").arg(FGenerated));
    }
    // Once the limit is reached the timer stops, so no later turn runs.
    if (FOptions.LogLimit > 0 && FGenerated >= FOptions.LogLimit) {
        FLogTimer.stop();
    }
}

// SetOnline publishes the log record and the new counts for the toggled equipment.
void TManagerSimulator::Flap() {
    if (FEquipment.isEmpty()) {
        return;
    }
    const TSimEquipment &equipment = FEquipment.at(NextRandom() % FEquipment.size());
    SetOnline(equipment.HardwareId, !equipment.Online);
}

// A xorshift32 step with shifts 13, 17 and 5. From the nonzero seed the state never becomes zero,
// and the fixed seed makes every run draw the same sequence.
quint32 TManagerSimulator::NextRandom() {
    FRandom ^= FRandom << 13;
    FRandom ^= FRandom >> 17;
    FRandom ^= FRandom << 5;
    return FRandom;
}

// Each reconnection goes through SetOnline, so each one publishes its own log record and counts
// update.
void TManagerSimulator::ReconnectOffline() {
    QStringList offline;
    for (const TSimEquipment &equipment : std::as_const(FEquipment)) {
        if (!equipment.Online) {
            offline.append(equipment.HardwareId);
        }
    }
    for (const QString &hardwareId : std::as_const(offline)) {
        SetOnline(hardwareId, true);
    }
}

// Each tick adds one to the biometric count of every online equipment and logs it; offline
// equipment is left as it is.
void TManagerSimulator::RegisterBiometrics() {
    for (TSimEquipment &equipment : FEquipment) {
        if (equipment.Online) {
            ++equipment.Biometrics;
            PublishLog(equipment.Name, QStringLiteral("Biometrias registradas automaticamente"));
        }
    }
}

// The equipment count is computed only in the constructor and in UpdateEquipments, so online
// changes do not alter the advertisement.
QString TManagerSimulator::Advertisement() const {
    return TManagerAdvertisement{FOptions.DisplayName, QString::number(FEquipment.size()),
                                 FOptions.Database1, FOptions.Database2}
        .Text();
}
