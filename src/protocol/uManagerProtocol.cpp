/*
 * Builds and reads the texts exchanged with a turnstile manager. Each request builder puts one of
 * three prefixes on its payload and pairs the payload with a command name. On the receiving side,
 * KindOf looks the command up in the Commands table to learn which prefix to expect, Parse strips
 * that prefix, and ReplyOf names the reply the command asks for. List and configuration texts go
 * through ListSplit and ListJoin, so their fields may be quoted. Published values and the
 * advertisement are cut with GetToken, where quotes have no meaning.
 */
#include "protocol/uManagerProtocol.h"

#include "protocol/uStringUtils.h"

namespace {
constexpr QLatin1String MessagePrefix{"MESSAGE#"};
constexpr QLatin1String ProfilePrefix{"PROFILEID#"};
// Every prefix ends in "#", and its size() is how much Parse skips, so "PROFILEID_MESSAGE#" skips
// 18 characters.
constexpr QLatin1String ProfileMessagePrefix{"PROFILEID_MESSAGE#"};

// ListDelimiter separates equipment entries, configuration fields and the tokens of published
// values; EntryDelimiter separates the six fields inside one entry.
const QChar ListDelimiter = u';';
const QChar EntryDelimiter = u'^';

// One row per command: the payload kind its receiver expects, and the reply command it asks for,
// left empty when it asks for none.
struct TCommandInfo {
    QLatin1String Command;
    TPayloadKind Kind;
    QLatin1String Reply;
};

const TCommandInfo Commands[] = {
    {ManagerCommands::GetAccessKeyPermissions, TPayloadKind::pkProfileMessage,
     ManagerReplies::AccessKeyPermissions},
    {ManagerCommands::GetEquipmentsList, TPayloadKind::pkProfile, ManagerReplies::EquipmentsList},
    {ManagerCommands::GetEquipmentManagerConfig, TPayloadKind::pkProfile,
     ManagerReplies::EquipmentManagerConfig},
    {ManagerCommands::SetConfigEquipmentManager, TPayloadKind::pkMessage, {}},
    {ManagerCommands::UpdateEquipments, TPayloadKind::pkMessage, {}},
    {ManagerCommands::UpdateBiometrics, TPayloadKind::pkMessage, {}},
    {ManagerCommands::ClearBiometrics, TPayloadKind::pkMessage, {}},
    {ManagerCommands::UpdateVisitorCards, TPayloadKind::pkMessage, {}},
    {ManagerCommands::ClearVisitorCards, TPayloadKind::pkMessage, {}},
    {ManagerCommands::SendBeepAccessGranted, TPayloadKind::pkMessage, {}},
    {ManagerCommands::SendBeepAccessDenied, TPayloadKind::pkMessage, {}},
};

// Linear, case-sensitive search over Commands; null for any name not in the table.
const TCommandInfo *FindCommand(const QString &ACommand) {
    for (const TCommandInfo &info : Commands) {
        if (ACommand == info.Command) {
            return &info;
        }
    }
    return nullptr;
}

TManagerRequest Request(QLatin1String ACommand, QString APayload) {
    return TManagerRequest{ACommand, std::move(APayload)};
}

// Reads a split field by index and gives an empty text past the end, so short inputs never index
// out of range.
QString FieldAt(const QStringList &AFields, qsizetype AIndex) {
    return AIndex < AFields.size() ? AFields.at(AIndex) : QString();
}
} // namespace

std::optional<TAccessMode> TAccessModes::FromWord(const QString &AWord) {
    if (AWord == QLatin1String("NONE")) {
        return TAccessMode::amNone;
    }
    if (AWord == QLatin1String("LOG")) {
        return TAccessMode::amLog;
    }
    if (AWord == QLatin1String("ADMIN")) {
        return TAccessMode::amAdmin;
    }
    return std::nullopt;
}

QString TAccessModes::Word(TAccessMode AMode) {
    switch (AMode) {
    case TAccessMode::amLog:
        return QStringLiteral("LOG");
    case TAccessMode::amAdmin:
        return QStringLiteral("ADMIN");
    // Both amNone and any value outside the enum reach the "NONE" below.
    case TAccessMode::amNone:
        break;
    }
    return QStringLiteral("NONE");
}

TManagerRequest TManagerRequest::GetAccessKeyPermissions(const QString &AProfileId,
                                                         const QString &AAccessKey) {
    // The key goes as it is: it may hold "#", and the reader splits at the first one only.
    return Request(ManagerCommands::GetAccessKeyPermissions,
                   ProfileMessagePrefix + AProfileId + u'#' + AAccessKey);
}

TManagerRequest TManagerRequest::GetEquipmentsList(const QString &AProfileId) {
    return Request(ManagerCommands::GetEquipmentsList, ProfilePrefix + AProfileId);
}

TManagerRequest TManagerRequest::GetEquipmentManagerConfig(const QString &AProfileId) {
    return Request(ManagerCommands::GetEquipmentManagerConfig, ProfilePrefix + AProfileId);
}

TManagerRequest TManagerRequest::SetConfigEquipmentManager(const TConfigText &AConfig) {
    return Request(ManagerCommands::SetConfigEquipmentManager, MessagePrefix + AConfig.Text());
}

// The argument is empty, so the payload is exactly "MESSAGE#", and Parse as pkMessage then gives
// an empty Message.
TManagerRequest TManagerRequest::UpdateEquipments() {
    return Request(ManagerCommands::UpdateEquipments, MessagePrefix);
}

TManagerRequest TManagerRequest::UpdateBiometrics() {
    return Request(ManagerCommands::UpdateBiometrics, MessagePrefix);
}

TManagerRequest TManagerRequest::ClearBiometrics() {
    return Request(ManagerCommands::ClearBiometrics, MessagePrefix);
}

TManagerRequest TManagerRequest::UpdateVisitorCards(const QString &AHardwareId) {
    return Request(ManagerCommands::UpdateVisitorCards, MessagePrefix + AHardwareId);
}

TManagerRequest TManagerRequest::ClearVisitorCards(const QString &AHardwareId) {
    return Request(ManagerCommands::ClearVisitorCards, MessagePrefix + AHardwareId);
}

TManagerRequest TManagerRequest::SendBeepAccessGranted(const QString &AHardwareId) {
    return Request(ManagerCommands::SendBeepAccessGranted, MessagePrefix + AHardwareId);
}

TManagerRequest TManagerRequest::SendBeepAccessDenied(const QString &AHardwareId) {
    return Request(ManagerCommands::SendBeepAccessDenied, MessagePrefix + AHardwareId);
}

// A name that differs from a table entry only in case is unknown and gives none.
std::optional<TPayloadKind> TRequestPayload::KindOf(const QString &ACommand) {
    const TCommandInfo *info = FindCommand(ACommand);
    if (info == nullptr) {
        return std::nullopt;
    }
    return info->Kind;
}

// An unknown command and a row with an empty Reply both give an empty text.
QString TRequestPayload::ReplyOf(const QString &ACommand) {
    const TCommandInfo *info = FindCommand(ACommand);
    return info != nullptr ? QString(info->Reply) : QString();
}

std::optional<TRequestPayload> TRequestPayload::Parse(TPayloadKind AKind, const QString &APayload) {
    TRequestPayload result;
    result.Kind = AKind;
    switch (AKind) {
    case TPayloadKind::pkMessage:
        if (!APayload.startsWith(MessagePrefix)) {
            return std::nullopt;
        }
        result.Message = APayload.mid(MessagePrefix.size());
        return result;
    case TPayloadKind::pkProfile:
        if (!APayload.startsWith(ProfilePrefix)) {
            return std::nullopt;
        }
        result.ProfileId = APayload.mid(ProfilePrefix.size());
        return result;
    case TPayloadKind::pkProfileMessage: {
        if (!APayload.startsWith(ProfileMessagePrefix)) {
            return std::nullopt;
        }
        // A profile identifier never holds "#"; the access key after it may.
        const qsizetype separator = APayload.indexOf(u'#', ProfileMessagePrefix.size());
        // With no second "#", the payload is rejected rather than read as a profile with an empty
        // key.
        if (separator < 0) {
            return std::nullopt;
        }
        // Example: "PROFILEID_MESSAGE#p1#a#b" has its separator at 20, so ProfileId is "p1" and
        // Message is "a#b".
        result.ProfileId =
            APayload.mid(ProfileMessagePrefix.size(), separator - ProfileMessagePrefix.size());
        result.Message = APayload.mid(separator + 1);
        return result;
    }
    }
    return std::nullopt;
}

QString TEquipmentEntry::Text() const {
    return ListJoin(EntryDelimiter, {HardwareId, Name, Address, State, Type, Direction});
}

// Example: "7^Gate" gives HardwareId "7", Name "Gate" and four empty fields.
TEquipmentEntry TEquipmentEntry::Parse(const QString &AEntry) {
    const QStringList fields = ListSplit(EntryDelimiter, AEntry);
    return TEquipmentEntry{FieldAt(fields, 0), FieldAt(fields, 1), FieldAt(fields, 2),
                           FieldAt(fields, 3), FieldAt(fields, 4), FieldAt(fields, 5)};
}

TEquipmentList TEquipmentList::Parse(const QString &AText) {
    TEquipmentList result;
    // Only the exact text "NONE" counts; an empty text instead gives no entries with NoEquipment
    // false, because ListSplit returns no fields.
    if (AText == NoEquipmentText) {
        result.NoEquipment = true;
        return result;
    }
    // Entries are split at ";" first and then each at "^". An entry that ListJoin quoted because
    // its fields held ";" comes back unquoted before the inner split.
    const QStringList entries = ListSplit(ListDelimiter, AText);
    for (const QString &entry : entries) {
        result.Entries.append(TEquipmentEntry::Parse(entry));
    }
    return result;
}

QString TEquipmentList::Text(const QList<TEquipmentEntry> &AEntries) {
    // An empty list is written as "NONE" so that Parse sets NoEquipment on the way back.
    if (AEntries.isEmpty()) {
        return NoEquipmentText;
    }
    QStringList entries;
    entries.reserve(AEntries.size());
    for (const TEquipmentEntry &entry : AEntries) {
        entries.append(entry.Text());
    }
    return ListJoin(ListDelimiter, entries);
}

// FieldCount records how many fields really arrived. For example, "1;0;15000" gives 3, and the
// last two settings read as empty.
TConfigText TConfigText::Parse(const QString &AText) {
    const QStringList fields = ListSplit(ListDelimiter, AText);
    return TConfigText{FieldAt(fields, 0), FieldAt(fields, 1), FieldAt(fields, 2),
                       FieldAt(fields, 3), FieldAt(fields, 4), fields.size()};
}

// All five fields are always written, so FieldCount plays no part in the text.
QString TConfigText::Text() const {
    return ListJoin(ListDelimiter, {GenerateLogFiles, ReconnectOffline, ReconnectInterval,
                                    RegisterBiometrics, BiometricsInterval});
}

std::optional<bool> TConfigText::Switch(const QString &AField) {
    bool isNumber = false;
    // toInt must succeed and give 0 or 1: "1" gives true and "0" gives false, while "2" or "yes"
    // give none.
    const int value = AField.toInt(&isNumber);
    if (!isNumber || (value != 0 && value != 1)) {
        return std::nullopt;
    }
    return value == 1;
}

// Tokens count from 1: "Gate;door open;x" gives EquipmentName "Gate" and Text "door open", and the
// third token is dropped.
TLogRecord TLogRecord::Parse(const QString &AValue) {
    return TLogRecord{GetToken(ListDelimiter, AValue, 1), GetToken(ListDelimiter, AValue, 2)};
}

// Compares texts, not numbers, so "00" or an empty count does not mean no equipment.
bool TEquipmentCounts::NoEquipment() const {
    return Online == QLatin1String("0") && Offline == QLatin1String("0");
}

TEquipmentCounts TEquipmentCounts::FromNumbers(int AOnline, int AOffline) {
    return TEquipmentCounts{QString::number(AOnline), QString::number(AOffline)};
}

TEquipmentCounts TEquipmentCounts::Parse(const QString &AValue) {
    // Missing tokens read as empty, so a value "5" without ";" gives Online "5" and an empty
    // Offline.
    return TEquipmentCounts{GetToken(ListDelimiter, AValue, 1), GetToken(ListDelimiter, AValue, 2)};
}

QString TManagerAdvertisement::Text() const {
    // Joined plainly, matching Parse, which cuts at every ";" with GetToken and gives quotes no
    // meaning.
    return DisplayName + u';' + EquipmentCount + u';' + Database1 + u';' + Database2;
}

TManagerAdvertisement TManagerAdvertisement::Parse(const QString &AManagerText) {
    return TManagerAdvertisement{
        GetToken(ListDelimiter, AManagerText, 1), GetToken(ListDelimiter, AManagerText, 2),
        GetToken(ListDelimiter, AManagerText, 3), GetToken(ListDelimiter, AManagerText, 4)};
}

bool TManagerAdvertisement::IsZelvoraManager(const QString &AManagerName) {
    return AManagerName == ManagerNames::Manager;
}

QString TManagerAdvertisement::ConnectionDisplay(const QString &AConnectionString) {
    // The replacement is done on a copy, so the argument is left as it is: "host$3050" becomes
    // "host:3050".
    QString shown = AConnectionString;
    return shown.replace(u'$', u':');
}
