#pragma once

#include <QByteArray>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <optional>

// Texts exchanged with a Zelvora turnstile manager: request messages, replies, published
// resources and the manager's advertisement. Both sides build and read them here only.

namespace ManagerNames {
inline constexpr QLatin1String Manager{"zelvoraServiceManager"};
inline constexpr QLatin1String CommandProfile{"zelvoraServiceCommand"};
inline constexpr QLatin1String ProfileGroup{"{CCFB340F-B97B-489C-8562-606280EF6A30}"};
} // namespace ManagerNames

namespace ManagerCommands {
inline constexpr QLatin1String GetAccessKeyPermissions{"GetAccessKeyPermissions"};
inline constexpr QLatin1String GetEquipmentsList{"GetEquipmentsList"};
inline constexpr QLatin1String GetEquipmentManagerConfig{"GetEquipmentManagerConfig"};
inline constexpr QLatin1String SetConfigEquipmentManager{"SetConfigEquipmentManager"};
inline constexpr QLatin1String UpdateEquipments{"UpdateEquipments"};
inline constexpr QLatin1String UpdateBiometrics{"UpdateBiometrics"};
inline constexpr QLatin1String ClearBiometrics{"ClearBiometrics"};
inline constexpr QLatin1String UpdateVisitorCards{"UpdateVisitorCards"};
inline constexpr QLatin1String ClearVisitorCards{"ClearVisitorCards"};
inline constexpr QLatin1String SendBeepAccessGranted{"SendBeepAccessGranted"};
inline constexpr QLatin1String SendBeepAccessDenied{"SendBeepAccessDenied"};
} // namespace ManagerCommands

namespace ManagerReplies {
inline constexpr QLatin1String EquipmentsList{"EquipmentsList"};
inline constexpr QLatin1String EquipmentManagerConfig{"EquipmentManagerConfig"};
inline constexpr QLatin1String AccessKeyPermissions{"AccessKeyPermissions"};
} // namespace ManagerReplies

namespace ManagerResources {
inline constexpr QLatin1String LogList{"ResLogList"};
inline constexpr QLatin1String EquipmentManagerConfig{"ResEquipmentManagerConfig"};
inline constexpr QLatin1String EquipmentCounts{"ResQtdeStatusEquipamentos"};
} // namespace ManagerResources

// Hardware id that addresses every piece of equipment at once.
inline constexpr QLatin1String AllEquipmentHardwareId{"-1"};
// Equipment list text of a manager that manages no equipment.
inline constexpr QLatin1String NoEquipmentText{"NONE"};

// What the manager lets an access key do.
enum class TAccessMode { amNone, amLog, amAdmin };

class TAccessModes {
public:
    // "NONE", "LOG" or "ADMIN", compared whole and case-sensitively; anything else is no mode.
    static std::optional<TAccessMode> FromWord(const QString &AWord);
    static QString Word(TAccessMode AMode);
};

// How a request's payload begins, after which comes its argument.
enum class TPayloadKind {
    pkMessage,        // "MESSAGE#" argument (possibly empty)
    pkProfile,        // "PROFILEID#" profile identifier
    pkProfileMessage, // "PROFILEID_MESSAGE#" profile identifier "#" access key
};

// The manager's five settings as texts, in the order they travel. Missing fields read as empty.
struct TConfigText {
    QString GenerateLogFiles;   // "0" / "1"
    QString ReconnectOffline;   // "0" / "1"
    QString ReconnectInterval;  // milliseconds
    QString RegisterBiometrics; // "0" / "1"
    QString BiometricsInterval; // milliseconds
    qsizetype FieldCount = 5;   // fields the parsed text actually had

    // The shortest intervals a manager takes while their switch is on.
    static constexpr int MinReconnectIntervalMs = 10000;
    static constexpr int MinBiometricsIntervalMs = 60000;

    static TConfigText Parse(const QString &AText);
    QString Text() const;
    // A switch field read as an integer: 0 off, 1 on. Any other text (not a number, or a number
    // with no meaning for a switch) gives none, and the reader leaves its switch as it is.
    static std::optional<bool> Switch(const QString &AField);
};

// One request message: the command name travels as the stream's description, the payload as
// its UTF-8 bytes.
struct TManagerRequest {
    QString Command;
    QString Payload;

    QByteArray Stream() const { return Payload.toUtf8(); }

    static TManagerRequest GetAccessKeyPermissions(const QString &AProfileId,
                                                   const QString &AAccessKey);
    static TManagerRequest GetEquipmentsList(const QString &AProfileId);
    static TManagerRequest GetEquipmentManagerConfig(const QString &AProfileId);
    static TManagerRequest SetConfigEquipmentManager(const TConfigText &AConfig);
    static TManagerRequest UpdateEquipments();
    static TManagerRequest UpdateBiometrics();
    static TManagerRequest ClearBiometrics();
    static TManagerRequest UpdateVisitorCards(const QString &AHardwareId);
    static TManagerRequest ClearVisitorCards(const QString &AHardwareId);
    static TManagerRequest SendBeepAccessGranted(const QString &AHardwareId);
    static TManagerRequest SendBeepAccessDenied(const QString &AHardwareId);
};

// A payload taken apart on the receiving side.
struct TRequestPayload {
    TPayloadKind Kind = TPayloadKind::pkMessage;
    QString ProfileId; // the asking profile, for the kinds that carry one
    QString Message;   // argument or access key; may hold "#"

    // The payload kind a known command uses; none for an unknown command.
    static std::optional<TPayloadKind> KindOf(const QString &ACommand);
    // The command name of the reply a command expects; empty when it expects none.
    static QString ReplyOf(const QString &ACommand);
    // Takes APayload apart as AKind; none when it does not start with that kind's prefix (or,
    // for the profile-and-message kind, lacks the "#" after the identifier).
    static std::optional<TRequestPayload> Parse(TPayloadKind AKind, const QString &APayload);
};

// One equipment entry: six "^"-separated fields. A short entry leaves its missing fields
// empty (so it reads as offline); fields beyond the sixth are ignored.
struct TEquipmentEntry {
    QString HardwareId;
    QString Name;
    QString Address; // address and port, as text
    QString State;   // "1" online, anything else offline
    QString Type;
    QString Direction;

    bool Online() const { return State == QLatin1String("1"); }
    QString Text() const;
    static TEquipmentEntry Parse(const QString &AEntry);
};

// The reply to "GetEquipmentsList": "NONE" for no equipment managed, or the entries.
struct TEquipmentList {
    bool NoEquipment = false; // the text was exactly "NONE"
    QList<TEquipmentEntry> Entries;

    static TEquipmentList Parse(const QString &AText);
    // "NONE" when AEntries is empty.
    static QString Text(const QList<TEquipmentEntry> &AEntries);
};

// A published log record: the equipment's name, ";", the log text. The text ends at its first
// ";" when read, as readers take only the second field.
struct TLogRecord {
    QString EquipmentName;
    QString Text;

    QString Value() const { return EquipmentName + u';' + Text; }
    static TLogRecord Parse(const QString &AValue);
};

// The published equipment counts: online ";" offline, as decimal texts.
struct TEquipmentCounts {
    QString Online;
    QString Offline;

    // Both counts "0": the manager manages no equipment.
    bool NoEquipment() const;
    QString Value() const { return Online + u';' + Offline; }
    static TEquipmentCounts FromNumbers(int AOnline, int AOffline);
    static TEquipmentCounts Parse(const QString &AValue);
};

// What a manager's discovery record says about it.
struct TManagerAdvertisement {
    QString DisplayName;
    QString EquipmentCount;
    QString Database1;
    QString Database2;

    // The manager's free text: the four fields joined by ";".
    QString Text() const;
    static TManagerAdvertisement Parse(const QString &AManagerText);
    static bool IsZelvoraManager(const QString &AManagerName);
    // "address$port" as shown: every "$" becomes ":".
    static QString ConnectionDisplay(const QString &AConnectionString);
};
