/*
 * Data-driven Qt tests fix the manager wire protocol in place. Each request builder must yield a
 * command name and a prefixed, '#'-separated payload whose UTF-8 stream matches exactly.
 * TRequestPayload must then map the command name back to its payload kind and parse the same
 * profile and message out of that payload. Further tables check malformed payloads, the
 * command-to-reply table, access-mode words, caret-and-semicolon equipment lists, five-field
 * config text, log records, online/offline counts and the manager advertisement. Each _data slot
 * declares columns that the matching slot fetches by the same name and type, so the two must stay
 * in step.
 */
#include "protocol/uManagerProtocol.h"
#include "support/TestSupport.h"

// Registers TManagerRequest as a metatype so QTest::addColumn and QFETCH can carry whole request
// objects as row data; the request column depends on it.
Q_DECLARE_METATYPE(TManagerRequest)

namespace {
// One brace-wrapped profile identifier is shared by every profile row, so expected payloads can be
// built by plain concatenation.
const QString ProfileId = QStringLiteral("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");

// The five values follow the aggregate's field order, which configText below shows to be log
// files, reconnect, reconnect interval, biometrics, biometrics interval; the 'set config' row
// expects them joined as 1;1;60000;0;120000.
TConfigText FreshWindowConfig() {
    return TConfigText{"1", "1", "60000", "0", "120000"};
}
} // namespace

class TestManagerProtocol : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a built request with the command and full payload it must produce, plus what
    // parsing that payload must give back: kind, profile and message. Rows without a profile
    // expect an empty profile, and UpdateEquipments and the biometric commands expect an empty
    // message after 'MESSAGE#'.
    void requests_data() {
        QTest::addColumn<TManagerRequest>("request");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("payload");
        // What the receiving side reads back out of the payload.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("message");
        // Kinds are stored as int because the kind column is declared int, so TPayloadKind itself
        // needs no metatype.
        const int message = int(TPayloadKind::pkMessage);
        const int profile = int(TPayloadKind::pkProfile);
        const int profileMessage = int(TPayloadKind::pkProfileMessage);
        QTest::newRow("permissions")
            << TManagerRequest::GetAccessKeyPermissions(ProfileId, "K-1")
            << "GetAccessKeyPermissions"
            << "PROFILEID_MESSAGE#" + ProfileId + "#K-1" << profileMessage << ProfileId << "K-1";
        // The expected message is everything after the '#' that follows the profile, so a key
        // holding '#' or ending in '#' must come back whole as 'a#b#'.
        QTest::newRow("permissions, key with #")
            << TManagerRequest::GetAccessKeyPermissions(ProfileId, "a#b#")
            << "GetAccessKeyPermissions"
            << "PROFILEID_MESSAGE#" + ProfileId + "#a#b#" << profileMessage << ProfileId << "a#b#";
        // An empty key still leaves the '#' after the profile, which marks the message as present
        // but empty.
        QTest::newRow("permissions, empty key")
            << TManagerRequest::GetAccessKeyPermissions(ProfileId, "") << "GetAccessKeyPermissions"
            << "PROFILEID_MESSAGE#" + ProfileId + "#" << profileMessage << ProfileId << "";
        QTest::newRow("equipment list")
            << TManagerRequest::GetEquipmentsList(ProfileId) << "GetEquipmentsList"
            << "PROFILEID#" + ProfileId << profile << ProfileId << "";
        QTest::newRow("get config")
            << TManagerRequest::GetEquipmentManagerConfig(ProfileId) << "GetEquipmentManagerConfig"
            << "PROFILEID#" + ProfileId << profile << ProfileId << "";
        // This command carries the whole config, semicolon-joined, as the message and has no
        // profile field.
        QTest::newRow("set config, fresh window")
            << TManagerRequest::SetConfigEquipmentManager(FreshWindowConfig())
            << "SetConfigEquipmentManager"
            << "MESSAGE#1;1;60000;0;120000" << message << ""
            << "1;1;60000;0;120000";
        QTest::newRow("update equipments")
            << TManagerRequest::UpdateEquipments() << "UpdateEquipments"
            << "MESSAGE#" << message << ""
            << "";
        QTest::newRow("update biometrics")
            << TManagerRequest::UpdateBiometrics() << "UpdateBiometrics"
            << "MESSAGE#" << message << ""
            << "";
        QTest::newRow("clear biometrics") << TManagerRequest::ClearBiometrics() << "ClearBiometrics"
                                          << "MESSAGE#" << message << ""
                                          << "";
        // The card argument is passed as text and expected verbatim in the message, with no
        // interpretation of '-1'.
        QTest::newRow("update cards, all")
            << TManagerRequest::UpdateVisitorCards("-1") << "UpdateVisitorCards"
            << "MESSAGE#-1" << message << ""
            << "-1";
        QTest::newRow("clear cards")
            << TManagerRequest::ClearVisitorCards("12") << "ClearVisitorCards"
            << "MESSAGE#12" << message << ""
            << "12";
        QTest::newRow("beep granted")
            << TManagerRequest::SendBeepAccessGranted("3") << "SendBeepAccessGranted"
            << "MESSAGE#3" << message << ""
            << "3";
        QTest::newRow("beep denied")
            << TManagerRequest::SendBeepAccessDenied("4") << "SendBeepAccessDenied"
            << "MESSAGE#4" << message << ""
            << "4";
    }
    // First checks the builder's own fields, then that Stream() is exactly the payload in UTF-8,
    // and finally that the receiving side recovers profile and message, looking the kind up from
    // the command name alone.
    void requests() {
        QFETCH(TManagerRequest, request);
        QFETCH(QString, command);
        QFETCH(QString, payload);
        QFETCH(int, kind);
        QFETCH(QString, profile);
        QFETCH(QString, message);
        QCOMPARE(request.Command, command);
        QCOMPARE(request.Payload, payload);
        QCOMPARE(request.Stream(), payload.toUtf8());

        // The receiving side reads back every field that was sent.
        const std::optional<TPayloadKind> expected = TRequestPayload::KindOf(command);
        // QVERIFY returns from the test on failure, so the dereference below only runs once the
        // command is known.
        QVERIFY(expected.has_value());
        QCOMPARE(int(*expected), kind);
        const std::optional<TRequestPayload> parsed = TRequestPayload::Parse(*expected, payload);
        QVERIFY(parsed.has_value());
        QCOMPARE(int(parsed->Kind), kind);
        QCOMPARE(parsed->ProfileId, profile);
        QCOMPARE(parsed->Message, message);
    }

    // Raw payloads, with the placeholder profile '{P}', are parsed against the kind their command
    // implies. Rows marked invalid expect Parse to return nothing, and their profile and message
    // columns go unused.
    void payloadParsing_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("message");
        QTest::newRow("key holding #") << "GetAccessKeyPermissions"
                                       << "PROFILEID_MESSAGE#{P}#x#y" << true << "{P}"
                                       << "x#y";
        QTest::newRow("empty key") << "GetAccessKeyPermissions"
                                   << "PROFILEID_MESSAGE#{P}#" << true << "{P}"
                                   << "";
        // Without the '#' after the profile, the message field is absent rather than empty, so
        // parsing must fail.
        QTest::newRow("key missing its #") << "GetAccessKeyPermissions"
                                           << "PROFILEID_MESSAGE#{P}" << false << ""
                                           << "";
        // A payload whose prefix belongs to another kind must be rejected rather than
        // reinterpreted, whether it is the MESSAGE prefix or the longer PROFILEID_MESSAGE one.
        QTest::newRow("wrong prefix for command") << "GetEquipmentsList"
                                                  << "MESSAGE#{P}" << false << ""
                                                  << "";
        QTest::newRow("prefix of the other profile kind")
            << "GetEquipmentsList"
            << "PROFILEID_MESSAGE#{P}#k" << false << ""
            << "";
        QTest::newRow("empty payload") << "UpdateEquipments"
                                       << "" << false << ""
                                       << "";
        // Prefixes are case-sensitive, and an empty payload has no prefix at all.
        QTest::newRow("lower-case prefix") << "UpdateEquipments"
                                           << "message#" << false << ""
                                           << "";
        QTest::newRow("message argument") << "ClearVisitorCards"
                                          << "MESSAGE#-1" << true << ""
                                          << "-1";
    }
    // Rows must use commands that KindOf recognises, because its result is dereferenced here
    // without a check.
    void payloadParsing() {
        QFETCH(QString, command);
        QFETCH(QString, payload);
        QFETCH(bool, valid);
        QFETCH(QString, profile);
        QFETCH(QString, message);
        const std::optional<TRequestPayload> parsed =
            TRequestPayload::Parse(*TRequestPayload::KindOf(command), payload);
        QCOMPARE(parsed.has_value(), valid);
        // Fields are only compared for valid rows, since parsed holds no value otherwise.
        if (valid) {
            QCOMPARE(parsed->ProfileId, profile);
            QCOMPARE(parsed->Message, message);
        }
    }

    // Each Get command expects a reply named by dropping the 'Get'. A command with no reply, such
    // as SendBeepAccessDenied, maps to an empty QString.
    void commandTable() {
        QCOMPARE(TRequestPayload::ReplyOf("GetAccessKeyPermissions"),
                 QStringLiteral("AccessKeyPermissions"));
        QCOMPARE(TRequestPayload::ReplyOf("GetEquipmentsList"), QStringLiteral("EquipmentsList"));
        QCOMPARE(TRequestPayload::ReplyOf("GetEquipmentManagerConfig"),
                 QStringLiteral("EquipmentManagerConfig"));
        QCOMPARE(TRequestPayload::ReplyOf("SendBeepAccessDenied"), QString());
        // Names are exact and case-sensitive.
        QVERIFY(!TRequestPayload::KindOf("getequipmentslist").has_value());
        QVERIFY(!TRequestPayload::KindOf("").has_value());
    }

    // A valid word must also print back through Word exactly, so only the three upper-case
    // spellings parse; case changes, padding and empty text give no mode.
    void accessModes_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("mode"); // -1: no mode
        QTest::newRow("NONE") << "NONE" << int(TAccessMode::amNone);
        QTest::newRow("LOG") << "LOG" << int(TAccessMode::amLog);
        QTest::newRow("ADMIN") << "ADMIN" << int(TAccessMode::amAdmin);
        QTest::newRow("lower case") << "admin" << -1;
        QTest::newRow("padded") << "ADMIN " << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void accessModes() {
        QFETCH(QString, word);
        QFETCH(int, mode);
        const std::optional<TAccessMode> parsed = TAccessModes::FromWord(word);
        QCOMPARE(parsed.has_value(), mode >= 0);
        if (parsed) {
            QCOMPARE(int(*parsed), mode);
            QCOMPARE(TAccessModes::Word(*parsed), word);
        }
    }

    // A list is made of ';'-separated entries, each with '^'-separated fields: id, name, address,
    // state, type and direction. Only the exact word NONE sets NoEquipment and gives no entries.
    // Empty text gives no entries without NoEquipment, and 'none' is read as a one-field entry
    // whose name is empty.
    void equipmentList_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("noEquipment");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<bool>>("online");
        QTest::newRow("NONE") << "NONE" << true << QStringList() << QList<bool>();
        QTest::newRow("empty is not NONE") << "" << false << QStringList() << QList<bool>();
        QTest::newRow("none in lower case is an entry")
            << "none" << false << QStringList{""} << QList<bool>{false};
        QTest::newRow("two entries")
            << "1^Catraca 1^10.0.0.1:3000^1^Facial^Entrada;2^Catraca 2^10.0.0.2:3000^0^Cartão^Saída"
            << false << QStringList{"Catraca 1", "Catraca 2"} << QList<bool>{true, false};
        // Online is true only when the state field is exactly '1'; 'true' and ' 1' with a leading
        // space both count as offline.
        QTest::newRow("state other than 1 is offline")
            << "1^A^x^true^t^d;2^B^x^ 1^t^d" << false << QStringList{"A", "B"}
            << QList<bool>{false, false};
        // An entry with just id and name still parses; its missing state makes it offline.
        QTest::newRow("short entry")
            << "9^Curta" << false << QStringList{"Curta"} << QList<bool>{false};
        // The entry is quoted at the ';' level and its name again at the '^' level, so the name's
        // quotes are doubled. Splitting on ';' unquotes this to 5^"A;B"^x^1^t^d, and splitting
        // that on '^' yields the name A;B.
        QTest::newRow("quoted name with ;")
            << "\"5^\"\"A;B\"\"^x^1^t^d\"" << false << QStringList{"A;B"} << QList<bool>{true};
    }
    void equipmentList() {
        QFETCH(QString, text);
        QFETCH(bool, noEquipment);
        QFETCH(QStringList, names);
        QFETCH(QList<bool>, online);
        const TEquipmentList list = TEquipmentList::Parse(text);
        QCOMPARE(list.NoEquipment, noEquipment);
        QStringList gotNames;
        QList<bool> gotOnline;
        for (const TEquipmentEntry &entry : list.Entries) {
            gotNames.append(entry.Name);
            gotOnline.append(entry.Online());
        }
        QCOMPARE(gotNames, names);
        QCOMPARE(gotOnline, online);
    }

    // Fields are taken by position, so a seventh field is ignored. In a two-field entry, the
    // missing address and direction come back as empty strings.
    void equipmentEntryFields() {
        const TEquipmentEntry entry = TEquipmentEntry::Parse(
            QStringLiteral("7^Catraca 7^10.0.0.7:3000^1^Facial^Entrada^extra"));
        QCOMPARE(entry.HardwareId, QStringLiteral("7"));
        QCOMPARE(entry.Name, QStringLiteral("Catraca 7"));
        QCOMPARE(entry.Address, QStringLiteral("10.0.0.7:3000"));
        QCOMPARE(entry.State, QStringLiteral("1"));
        QCOMPARE(entry.Type, QStringLiteral("Facial"));
        QCOMPARE(entry.Direction, QStringLiteral("Entrada"));

        const TEquipmentEntry shortEntry = TEquipmentEntry::Parse(QStringLiteral("7^Catraca 7"));
        QCOMPARE(shortEntry.Address, QString());
        QCOMPARE(shortEntry.Direction, QString());
    }

    // The names hold '^', '"' and ';', so Text must quote them at both delimiter levels for Parse
    // to give them back. Entries are compared through their re-serialised Text, and an empty list
    // must serialise to NONE.
    void equipmentListRoundTrip() {
        const QList<TEquipmentEntry> entries{
            {"1", "Portão ^ norte", "10.0.0.1:3000", "1", "Facial", "Entrada"},
            {"2", "Bloco \"B\"; piso 2", "10.0.0.2:3000", "0", "", "Saída"},
        };
        const QString text = TEquipmentList::Text(entries);
        const TEquipmentList parsed = TEquipmentList::Parse(text);
        QVERIFY(!parsed.NoEquipment);
        QCOMPARE(parsed.Entries.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(parsed.Entries.at(i).Text(), entries.at(i).Text());
            QCOMPARE(parsed.Entries.at(i).Name, entries.at(i).Name);
        }
        QCOMPARE(TEquipmentList::Text({}), QStringLiteral("NONE"));
    }

    // Parse always fills the five named fields, padding missing ones with empty strings and
    // dropping extras, while FieldCount keeps how many fields the text really had: 6 for the long
    // row and 0 for empty text.
    void configText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("count");
        QTest::newRow("fresh") << "1;1;60000;0;120000"
                               << QStringList{"1", "1", "60000", "0", "120000"} << 5;
        QTest::newRow("short") << "0;1" << QStringList{"0", "1", "", "", ""} << 2;
        QTest::newRow("empty") << "" << QStringList{"", "", "", "", ""} << 0;
        QTest::newRow("long") << "1;0;1;0;1;9" << QStringList{"1", "0", "1", "0", "1"} << 6;
    }
    void configText() {
        QFETCH(QString, text);
        QFETCH(QStringList, fields);
        QFETCH(int, count);
        const TConfigText config = TConfigText::Parse(text);
        QCOMPARE(
            (QStringList{config.GenerateLogFiles, config.ReconnectOffline, config.ReconnectInterval,
                         config.RegisterBiometrics, config.BiometricsInterval}),
            fields);
        QCOMPARE(config.FieldCount, count);
    }

    // Only the exact strings '0' and '1' map to a bool; '2', words, negative numbers and empty
    // text give no value.
    void configSwitch_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("state"); // -1: leave as it is
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("1") << "1" << 1;
        QTest::newRow("2") << "2" << -1;
        QTest::newRow("word") << "true" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("negative") << "-1" << -1;
    }
    void configSwitch() {
        QFETCH(QString, field);
        QFETCH(int, state);
        const std::optional<bool> value = TConfigText::Switch(field);
        QCOMPARE(value.has_value(), state >= 0);
        if (value) {
            QCOMPARE(int(*value), state);
        }
    }

    // A log value is read as name;text, and only the second field becomes the text. So 'Catraca
    // 1;a;b' yields the text 'a', and a value with no ';' yields an empty text.
    void logRecord_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "Catraca 1;Acesso liberado"
                               << "Catraca 1"
                               << "Acesso liberado";
        QTest::newRow("text cut at ;") << "Catraca 1;a;b"
                                       << "Catraca 1"
                                       << "a";
        QTest::newRow("empty value") << ""
                                     << ""
                                     << "";
        QTest::newRow("name only") << "Catraca 1"
                                   << "Catraca 1"
                                   << "";
    }
    void logRecord() {
        QFETCH(QString, value);
        QFETCH(QString, name);
        QFETCH(QString, text);
        const TLogRecord record = TLogRecord::Parse(value);
        QCOMPARE(record.EquipmentName, name);
        QCOMPARE(record.Text, text);
    }

    // Counts travel as the text 'online;offline'. NoEquipment holds only when both fields are '0'.
    // '0;1' still has an offline device, and an empty value parses to empty fields, which also do
    // not count as no equipment.
    void equipmentCounts() {
        const TEquipmentCounts counts = TEquipmentCounts::FromNumbers(20, 4);
        QCOMPARE(counts.Value(), QStringLiteral("20;4"));
        const TEquipmentCounts parsed = TEquipmentCounts::Parse(counts.Value());
        QCOMPARE(parsed.Online, QStringLiteral("20"));
        QCOMPARE(parsed.Offline, QStringLiteral("4"));
        QVERIFY(!parsed.NoEquipment());
        QVERIFY(TEquipmentCounts::Parse(QStringLiteral("0;0")).NoEquipment());
        QVERIFY(!TEquipmentCounts::Parse(QStringLiteral("0;1")).NoEquipment());
        const TEquipmentCounts empty = TEquipmentCounts::Parse(QString());
        QCOMPARE(empty.Online, QString());
        QVERIFY(!empty.NoEquipment());
    }

    // An advertisement is four ';' fields: display name, equipment count and two database
    // descriptors. Any missing trailing ones parse as empty.
    void advertisement_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("full") << "Portaria;24;SQLServer;ACESSO"
                              << QStringList{"Portaria", "24", "SQLServer", "ACESSO"};
        QTest::newRow("no descriptors") << "Portaria;24" << QStringList{"Portaria", "24", "", ""};
        QTest::newRow("empty") << "" << QStringList{"", "", "", ""};
    }
    void advertisement() {
        QFETCH(QString, text);
        QFETCH(QStringList, fields);
        const TManagerAdvertisement ad = TManagerAdvertisement::Parse(text);
        QCOMPARE((QStringList{ad.DisplayName, ad.EquipmentCount, ad.Database1, ad.Database2}),
                 fields);
    }

    // Text joins the four fields back with ';', and the manager-name check is case-sensitive.
    // ConnectionDisplay replaces every '$' with ':', so fe80::1%eth0$a$40101 becomes
    // fe80::1%eth0:a:40101, keeping the address's own colons.
    void advertisementNamesAndAddress() {
        const TManagerAdvertisement ad{"Portaria", "24", "SQLServer", "ACESSO"};
        QCOMPARE(ad.Text(), QStringLiteral("Portaria;24;SQLServer;ACESSO"));
        QVERIFY(TManagerAdvertisement::IsZelvoraManager("zelvoraServiceManager"));
        QVERIFY(!TManagerAdvertisement::IsZelvoraManager("ZelvoraServiceManager"));
        QCOMPARE(TManagerAdvertisement::ConnectionDisplay("127.0.0.1$40101"),
                 QStringLiteral("127.0.0.1:40101"));
        QCOMPARE(TManagerAdvertisement::ConnectionDisplay("fe80::1%eth0$a$40101"),
                 QStringLiteral("fe80::1%eth0:a:40101"));
    }
};

// The moc output is included at the end because the Q_OBJECT class is defined in this source file,
// and moc's code for it reaches the build only through that include.
MONITOR_TEST_MAIN(TestManagerProtocol)
#include "tst_managerprotocol.moc"
