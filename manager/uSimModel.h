#pragma once

#include "protocol/uManagerProtocol.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// What the simulated manager manages and whom it lets in.

// One simulated turnstile.
struct TSimEquipment {
    QString HardwareId;
    QString Name; // keys the log records, so unique and without ";"
    QString Address;
    bool Online = true;
    QString Type;
    QString Direction;
    int VisitorCards = 0;
    int Biometrics = 0;

    TEquipmentEntry Entry() const;
};

class TSimEquipmentSet {
public:
    // AEquipment from a JSON file: {"equipment": [{"hardwareId", "name", "address", "online",
    // "type", "direction"}, ...]}. Returns none with AError (in Portuguese) when the file cannot
    // be used.
    static std::optional<QList<TSimEquipment>> Load(const QString &APath, QString &AError);
    // ACount turnstiles with documentation-range addresses (never contacted), about one in six
    // offline.
    static QList<TSimEquipment> Generate(int ACount);
    // Checks the rules Load applies: ids and names present and unique, "-1" reserved, no ";" in
    // a name.
    static bool Validate(const QList<TSimEquipment> &AEquipment, QString &AError);
};

// One line of a key file.
struct TSimKeyEntry {
    QString Key;
    TAccessMode Mode;
};

// Access keys and the mode each gives. Keys are held only as their SHA-256, so nothing of them
// is ever printed; unknown keys get "NONE".
class TSimAccessKeys {
public:
    // {"keys": [{"key": "...", "mode": "ADMIN" | "LOG" | "NONE"}, ...]}
    static std::optional<TSimAccessKeys> Load(const QString &APath, QString &AError);
    // The same file's keys in the clear, in file order, for the demo's QR codes only.
    static std::optional<QList<TSimKeyEntry>> ReadEntries(const QString &APath, QString &AError);
    void Add(const QString &AKey, TAccessMode AMode);
    TAccessMode ModeOf(const QString &AKey) const;
    qsizetype Count() const { return FModes.size(); }
    // A short, one-way tag of a key for journals: the first 12 hex digits of its SHA-256.
    static QString Tag(const QString &AKey);

private:
    static QByteArray Digest(const QString &AKey);
    QHash<QByteArray, TAccessMode> FModes;
};

// The manager's settings, checked. Travels as the five-field configuration text.
struct TSimConfig {
    bool GenerateLogFiles = true;
    bool ReconnectOffline = true;
    int ReconnectIntervalMs = 60000;
    bool RegisterBiometrics = false;
    int BiometricsIntervalMs = 120000;

    static constexpr int MinReconnectIntervalMs = 10000;
    static constexpr int MinBiometricsIntervalMs = 60000;
    static constexpr int MaxIntervalMs = 1000000000;

    QString Text() const;
    // Exactly five fields, switches "0" or "1", intervals plain decimal digits within range and
    // at least the minimum while their switch is on. None with AError otherwise.
    static std::optional<TSimConfig> FromText(const QString &AText, QString &AError);
    bool operator==(const TSimConfig &) const = default;
};
