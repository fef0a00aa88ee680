/*
 * Loads and checks the simulator's data: equipment and access-key lists from JSON files, generated
 * equipment sets, the access-key set, and the five-field configuration text. Files are read
 * through ReadJsonObject, which bounds their size and requires a top-level object. Each loader
 * takes its named array and checks every entry, and the first bad entry fails the whole load with
 * a message in AError. The key set stores only SHA-256 digests of keys. Configuration text is
 * parsed and range-checked before any value is taken from it.
 */
#include "uSimModel.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {
// Files the simulator reads are small; a bigger one is a mistake, not a data set.
constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

// The size is checked after opening and before reading, so an oversized file is never read into
// memory.
std::optional<QJsonObject> ReadJsonObject(const QString &APath, QString &AError) {
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly)) {
        AError = QStringLiteral("Não foi possível abrir %1: %2").arg(APath, file.errorString());
        return std::nullopt;
    }
    if (file.size() > MaxFileSize) {
        AError = QStringLiteral("%1 é grande demais.").arg(APath);
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        AError = QStringLiteral("%1 não é um objeto JSON válido: %2")
                     .arg(APath, parseError.errorString());
        return std::nullopt;
    }
    return document.object();
}

// A JSON value as text: strings as they are, whole numbers written out (ids are often numbers).
QString TextOf(const QJsonValue &AValue) {
    if (AValue.isDouble()) {
        // 'g' with 17 digits writes 42.0 as "42"; values that are neither numbers nor strings give
        // empty text, which Validate then rejects.
        return QString::number(AValue.toDouble(), 'g', 17);
    }
    return AValue.toString();
}

// Only the exact texts "0" and "1" pass; "01", " 1" or "true" fail.
bool IsSwitch(const QString &AField) {
    return AField == QLatin1String("0") || AField == QLatin1String("1");
}

// Digits only and at most 10 of them, so toLongLong cannot overflow, and signs or spaces fail. "0"
// passes; "9999999999" parses but fails the MaxIntervalMs check, so the cast only sees values up
// to that bound.
std::optional<int> Interval(const QString &AField) {
    if (AField.isEmpty() || AField.size() > 10) {
        return std::nullopt;
    }
    for (const QChar c : AField) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
    }
    const qint64 value = AField.toLongLong();
    if (value > TSimConfig::MaxIntervalMs) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}
} // namespace

// The online state goes into the entry as "1" or "0".
TEquipmentEntry TSimEquipment::Entry() const {
    return TEquipmentEntry{HardwareId, Name,
                           Address,    Online ? QStringLiteral("1") : QStringLiteral("0"),
                           Type,       Direction};
}

// An item that is not an object reads as an empty object with empty id and name, which Validate
// rejects. A missing "online" defaults to true, and the error message is prefixed with the path.
std::optional<QList<TSimEquipment>> TSimEquipmentSet::Load(const QString &APath, QString &AError) {
    const std::optional<QJsonObject> root = ReadJsonObject(APath, AError);
    if (!root) {
        return std::nullopt;
    }
    const QJsonValue list = root->value(QLatin1String("equipment"));
    if (!list.isArray()) {
        AError = QStringLiteral("%1: falta a lista \"equipment\".").arg(APath);
        return std::nullopt;
    }
    QList<TSimEquipment> equipment;
    for (const QJsonValue &item : list.toArray()) {
        const QJsonObject object = item.toObject();
        TSimEquipment one;
        one.HardwareId = TextOf(object.value(QLatin1String("hardwareId")));
        one.Name = object.value(QLatin1String("name")).toString();
        one.Address = object.value(QLatin1String("address")).toString();
        one.Online = object.value(QLatin1String("online")).toBool(true);
        one.Type = object.value(QLatin1String("type")).toString();
        one.Direction = object.value(QLatin1String("direction")).toString();
        equipment.append(one);
    }
    if (!Validate(equipment, AError)) {
        AError = APath + QStringLiteral(": ") + AError;
        return std::nullopt;
    }
    return equipment;
}

// Ids run "1" to ACount and names are zero-padded to two digits. The host part cycles 1..254 while
// the port rises every 254 items, so index 254 gives host 1 and port 3001. Every sixth item (index
// 5, 11, …) starts offline, types cycle over four and directions over three.
QList<TSimEquipment> TSimEquipmentSet::Generate(int ACount) {
    static const char *const Types[] = {"Facial", "Biometria", "Cartão RFID", "QR Code"};
    static const char *const Directions[] = {"Entrada", "Saída", "Bidirecional"};
    QList<TSimEquipment> equipment;
    for (int index = 0; index < ACount; ++index) {
        TSimEquipment one;
        one.HardwareId = QString::number(index + 1);
        one.Name = QStringLiteral("Catraca %1").arg(index + 1, 2, 10, QLatin1Char('0'));
        // 192.0.2.0/24 is reserved for documentation: these addresses are only shown.
        one.Address = QStringLiteral("192.0.2.%1:%2").arg(index % 254 + 1).arg(3000 + index / 254);
        one.Online = index % 6 != 5;
        one.Type = QString::fromUtf8(Types[index % 4]);
        one.Direction = QString::fromUtf8(Directions[index % 3]);
        equipment.append(one);
    }
    return equipment;
}

// Ids are compared exactly and names without regard to case through toUpper, so "Catraca 1" and
// "CATRACA 1" clash. The first problem found ends the check.
bool TSimEquipmentSet::Validate(const QList<TSimEquipment> &AEquipment, QString &AError) {
    QSet<QString> ids;
    QSet<QString> names;
    for (const TSimEquipment &one : AEquipment) {
        if (one.HardwareId.isEmpty() || one.Name.isEmpty()) {
            AError = QStringLiteral("todo equipamento precisa de \"hardwareId\" e \"name\".");
            return false;
        }
        if (one.HardwareId == AllEquipmentHardwareId) {
            AError = QStringLiteral("o hardwareId -1 é reservado para todos os equipamentos.");
            return false;
        }
        if (one.Name.contains(u';')) {
            AError = QStringLiteral("o nome \"%1\" contém \";\".").arg(one.Name);
            return false;
        }
        if (ids.contains(one.HardwareId) || names.contains(one.Name.toUpper())) {
            AError = QStringLiteral("equipamento repetido: %1 (%2).").arg(one.HardwareId, one.Name);
            return false;
        }
        ids.insert(one.HardwareId);
        names.insert(one.Name.toUpper());
    }
    return true;
}

// number counts every item from 1, so the message points at the right position, and duplicates are
// found by exact key text.
std::optional<QList<TSimKeyEntry>> TSimAccessKeys::ReadEntries(const QString &APath,
                                                               QString &AError) {
    const std::optional<QJsonObject> root = ReadJsonObject(APath, AError);
    if (!root) {
        return std::nullopt;
    }
    const QJsonValue list = root->value(QLatin1String("keys"));
    if (!list.isArray()) {
        AError = QStringLiteral("%1: falta a lista \"keys\".").arg(APath);
        return std::nullopt;
    }
    QList<TSimKeyEntry> entries;
    QSet<QString> seen;
    int number = 0;
    for (const QJsonValue &item : list.toArray()) {
        ++number;
        const QJsonObject object = item.toObject();
        const QString key = object.value(QLatin1String("key")).toString();
        const std::optional<TAccessMode> mode =
            TAccessModes::FromWord(object.value(QLatin1String("mode")).toString());
        if (key.isEmpty() || !mode) {
            // The key itself is never quoted back.
            AError = QStringLiteral("%1: a chave nº %2 precisa de \"key\" e de \"mode\" "
                                    "(ADMIN, LOG ou NONE).")
                         .arg(APath)
                         .arg(number);
            return std::nullopt;
        }
        if (seen.contains(key)) {
            AError = QStringLiteral("%1: a chave nº %2 está repetida.").arg(APath).arg(number);
            return std::nullopt;
        }
        seen.insert(key);
        entries.append({key, *mode});
    }
    return entries;
}

std::optional<TSimAccessKeys> TSimAccessKeys::Load(const QString &APath, QString &AError) {
    const std::optional<QList<TSimKeyEntry>> entries = ReadEntries(APath, AError);
    if (!entries) {
        return std::nullopt;
    }
    TSimAccessKeys keys;
    for (const TSimKeyEntry &entry : *entries) {
        keys.Add(entry.Key, entry.Mode);
    }
    return keys;
}

// Keys are stored by digest, so adding the same key again replaces its mode.
void TSimAccessKeys::Add(const QString &AKey, TAccessMode AMode) {
    FModes.insert(Digest(AKey), AMode);
}

// Any key not added, the empty key included, gets amNone.
TAccessMode TSimAccessKeys::ModeOf(const QString &AKey) const {
    return FModes.value(Digest(AKey), TAccessMode::amNone);
}

// The tag is the first 12 hex digits of the digest, enough to tell keys apart in a journal without
// showing them.
QString TSimAccessKeys::Tag(const QString &AKey) {
    return QString::fromLatin1(Digest(AKey).toHex().left(12));
}

QByteArray TSimAccessKeys::Digest(const QString &AKey) {
    return QCryptographicHash::hash(AKey.toUtf8(), QCryptographicHash::Sha256);
}

// The field order here is the one FromText checks: positions 0, 1 and 3 are the switches, and 2
// and 4 are the intervals.
QString TSimConfig::Text() const {
    const auto flag = [](bool AOn) { return AOn ? QStringLiteral("1") : QStringLiteral("0"); };
    return TConfigText{flag(GenerateLogFiles), flag(ReconnectOffline),
                       QString::number(ReconnectIntervalMs), flag(RegisterBiometrics),
                       QString::number(BiometricsIntervalMs)}
        .Text();
}

// Checks run from the field count to the switches, the interval texts and then the minimums. The
// minimums apply only when their switch is on, so a disabled timer may keep an interval of 0.
std::optional<TSimConfig> TSimConfig::FromText(const QString &AText, QString &AError) {
    const TConfigText text = TConfigText::Parse(AText);
    if (text.FieldCount != 5) {
        AError =
            QStringLiteral("a configuração precisa de 5 campos, veio com %1.").arg(text.FieldCount);
        return std::nullopt;
    }
    if (!IsSwitch(text.GenerateLogFiles) || !IsSwitch(text.ReconnectOffline) ||
        !IsSwitch(text.RegisterBiometrics)) {
        AError = QStringLiteral("os campos 0, 1 e 3 da configuração devem ser 0 ou 1.");
        return std::nullopt;
    }
    const std::optional<int> reconnect = Interval(text.ReconnectInterval);
    const std::optional<int> biometrics = Interval(text.BiometricsInterval);
    if (!reconnect || !biometrics) {
        AError = QStringLiteral("os intervalos devem ser números inteiros de 0 a %1.")
                     .arg(MaxIntervalMs);
        return std::nullopt;
    }
    TSimConfig config;
    config.GenerateLogFiles = text.GenerateLogFiles == QLatin1String("1");
    config.ReconnectOffline = text.ReconnectOffline == QLatin1String("1");
    config.ReconnectIntervalMs = *reconnect;
    config.RegisterBiometrics = text.RegisterBiometrics == QLatin1String("1");
    config.BiometricsIntervalMs = *biometrics;
    if (config.ReconnectOffline && config.ReconnectIntervalMs < MinReconnectIntervalMs) {
        AError =
            QStringLiteral("Tempo de checagem offline mínimo é %1 ms").arg(MinReconnectIntervalMs);
        return std::nullopt;
    }
    if (config.RegisterBiometrics && config.BiometricsIntervalMs < MinBiometricsIntervalMs) {
        AError = QStringLiteral("Tempo de integração biometrias mínimo é %1 ms")
                     .arg(MinBiometricsIntervalMs);
        return std::nullopt;
    }
    return config;
}
