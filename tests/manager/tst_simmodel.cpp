/*
 * Checks the simulated manager's data models on their own, with no link involved.
 * TSimConfig::FromText parses the five-field configuration text and Text writes it back
 * normalised. TSimAccessKeys and TSimEquipmentSet load JSON files written into a temporary
 * directory by WriteFile. Failures come back as an empty optional with a non-empty error.
 * TSimEquipmentSet::Generate builds a synthetic set that Validate must accept.
 */
#include "support/TestSupport.h"
#include "uSimModel.h"

#include <QFile>

namespace {
// Writes AText into ADir and returns the path. A failed write stops the whole run with qFatal
// instead of failing one test, since nothing after it could be meaningful.
QString WriteFile(const QTemporaryDir &ADir, const QString &AName, const QByteArray &AText) {
    const QString path = ADir.filePath(AName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(AText) != AText.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
    return path;
}
} // namespace

class TestSimModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void configFromText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("normalised"); // what the manager then publishes
        // Rows use the five ";"-separated fields; "valid" says whether FromText accepts the text
        // and "normalised" what Text then returns.
        QTest::newRow("fresh window") << "1;1;60000;0;120000" << true << "1;1;60000;0;120000";
        QTest::newRow("switches off, intervals 0") << "0;0;0;0;0" << true << "0;0;0;0;0";
        // With the second switch on, 10000 is the lowest third field accepted; 9999 is refused.
        QTest::newRow("reconnect minimum") << "1;1;10000;0;0" << true << "1;1;10000;0;0";
        QTest::newRow("reconnect below minimum") << "1;1;9999;0;120000" << false << "";
        // With the fourth field 1, the fifth must be at least 60000; 59999 is refused. With every
        // switch 0, all intervals may be 0.
        QTest::newRow("biometrics minimum") << "1;0;0;1;60000" << true << "1;0;0;1;60000";
        QTest::newRow("biometrics below minimum") << "1;0;0;1;59999" << false << "";
        QTest::newRow("four fields") << "1;1;60000;0" << false << "";
        QTest::newRow("six fields") << "1;1;60000;0;120000;1" << false << "";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("switch 2") << "2;1;60000;0;120000" << false << "";
        QTest::newRow("switch word") << "1;on;60000;0;120000" << false << "";
        QTest::newRow("interval with sign") << "1;1;+60000;0;120000" << false << "";
        QTest::newRow("interval with space") << "1;1; 60000;0;120000" << false << "";
        // 1000000000 is the highest interval; one more, or a value beyond int, is refused rather
        // than wrapped.
        QTest::newRow("interval too big") << "1;1;1000000001;0;120000" << false << "";
        QTest::newRow("interval overflowing int") << "1;1;99999999999;0;120000" << false << "";
        QTest::newRow("interval maximum")
            << "1;1;1000000000;0;120000" << true << "1;1;1000000000;0;120000";
        // Leading zeros and quotes around fields are accepted and dropped from the normalised
        // text, for example "060000" becomes "60000".
        QTest::newRow("leading zeros") << "1;1;060000;0;120000" << true << "1;1;60000;0;120000";
        QTest::newRow("quoted fields")
            << "\"1\";1;60000;0;\"120000\"" << true << "1;1;60000;0;120000";
    }
    void configFromText() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, normalised);
        QString error;
        const std::optional<TSimConfig> config = TSimConfig::FromText(text, error);
        QCOMPARE(config.has_value(), valid);
        if (valid) {
            QCOMPARE(config->Text(), normalised);
        } else {
            QVERIFY(!error.isEmpty());
        }
    }

    void defaultConfigIsTheFreshWindowOne() {
        // A default-constructed config writes the same text as the "fresh window" row.
        QCOMPARE(TSimConfig().Text(), QStringLiteral("1;1;60000;0;120000"));
    }

    void accessKeys() {
        QTemporaryDir dir;
        const QString path = WriteFile(dir, "keys.json",
                                       R"({"keys": [)"
                                       R"({"key": "adm#1", "mode": "ADMIN"},)"
                                       R"({"key": "somente-log", "mode": "LOG"},)"
                                       R"({"key": "sem acesso", "mode": "NONE"}]})");
        QString error;
        const std::optional<TSimAccessKeys> keys = TSimAccessKeys::Load(path, error);
        QVERIFY2(keys.has_value(), qPrintable(error));
        // Three entries, one per mode.
        QCOMPARE(keys->Count(), 3);
        QCOMPARE(keys->ModeOf("adm#1"), TAccessMode::amAdmin);
        QCOMPARE(keys->ModeOf("somente-log"), TAccessMode::amLog);
        QCOMPARE(keys->ModeOf("sem acesso"), TAccessMode::amNone);
        QCOMPARE(keys->ModeOf("unknown"), TAccessMode::amNone);
        // Lookup is exact: a key in another case, an unknown key and the empty key all get amNone.
        QCOMPARE(keys->ModeOf("ADM#1"), TAccessMode::amNone);
        QCOMPARE(keys->ModeOf(""), TAccessMode::amNone);
        // The tag is short, stable, and says nothing readable about the key.
        QCOMPARE(TSimAccessKeys::Tag("adm#1").size(), 12);
        QCOMPARE(TSimAccessKeys::Tag("adm#1"), TSimAccessKeys::Tag("adm#1"));
        QVERIFY(TSimAccessKeys::Tag("adm#1") != TSimAccessKeys::Tag("adm#2"));
    }

    void badKeyFiles_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("ADMIN adm-1");
        QTest::newRow("no list") << QByteArray(R"({"key": "a"})");
        // Modes are matched in upper case only, so "admin" is unknown.
        QTest::newRow("unknown mode") << QByteArray(R"({"keys": [{"key": "k", "mode": "admin"}]})");
        QTest::newRow("empty key") << QByteArray(R"({"keys": [{"key": "", "mode": "LOG"}]})");
        // Two entries with the same key are refused even though each alone would load.
        QTest::newRow("repeated key") << QByteArray(
            R"({"keys": [{"key": "k", "mode": "LOG"}, {"key": "k", "mode": "ADMIN"}]})");
    }
    void badKeyFiles() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = WriteFile(dir, "keys.json", content);
        QString error;
        QVERIFY(!TSimAccessKeys::Load(path, error).has_value());
        QVERIFY(!error.isEmpty());
        // A message about a key file never repeats a key.
        QVERIFY(!error.contains(QLatin1String("\"k\"")));
    }

    void equipmentFile() {
        QTemporaryDir dir;
        const QString path =
            WriteFile(dir, "equipment.json",
                      R"({"equipment": [)"
                      R"({"hardwareId": 10, "name": "Portão A", "address": "192.0.2.10:3000", )"
                      R"("online": true, "type": "Facial", "direction": "Entrada"},)"
                      R"({"hardwareId": "11", "name": "Portão B", "online": false}]})");
        QString error;
        const auto equipment = TSimEquipmentSet::Load(path, error);
        QVERIFY2(equipment.has_value(), qPrintable(error));
        QCOMPARE(equipment->size(), 2);
        // Entry().Text joins id, name, address, online as 1 or 0, type and direction with "^".
        // Missing fields stay empty, giving "11^Portão B^^0^^".
        QCOMPARE(equipment->at(0).Entry().Text(),
                 QStringLiteral("10^Portão A^192.0.2.10:3000^1^Facial^Entrada"));
        QCOMPARE(equipment->at(1).Entry().Text(), QStringLiteral("11^Portão B^^0^^"));
    }

    void badEquipmentFiles_data() {
        QTest::addColumn<QByteArray>("content");
        // An empty content row stands for a path where no file was written.
        QTest::newRow("missing file") << QByteArray();
        QTest::newRow("no list") << QByteArray(R"({"items": []})");
        QTest::newRow("no name") << QByteArray(R"({"equipment": [{"hardwareId": "1"}]})");
        QTest::newRow("reserved id")
            << QByteArray(R"({"equipment": [{"hardwareId": "-1", "name": "x"}]})");
        QTest::newRow("name with ;")
            << QByteArray(R"({"equipment": [{"hardwareId": "1", "name": "a;b"}]})");
        QTest::newRow("repeated id") << QByteArray(
            R"({"equipment": [{"hardwareId": "1", "name": "a"}, {"hardwareId": "1", "name": "b"}]})");
        // Names must differ beyond letter case: "a" and "A" count as repeated.
        QTest::newRow("names equal but for case") << QByteArray(
            R"({"equipment": [{"hardwareId": "1", "name": "a"}, {"hardwareId": "2", "name": "A"}]})");
    }
    void badEquipmentFiles() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = content.isEmpty() ? dir.filePath("missing.json")
                                               : WriteFile(dir, "equipment.json", content);
        QString error;
        QVERIFY(!TSimEquipmentSet::Load(path, error).has_value());
        QVERIFY(!error.isEmpty());
    }

    void generatedSetIsValidAndMixed() {
        const QList<TSimEquipment> equipment = TSimEquipmentSet::Generate(300);
        QString error;
        QVERIFY2(TSimEquipmentSet::Validate(equipment, error), qPrintable(error));
        const auto online = std::count_if(equipment.cbegin(), equipment.cend(),
                                          [](const TSimEquipment &A) { return A.Online; });
        // Of 300 generated turnstiles, 250 are online, and the set passes Validate.
        QCOMPARE(online, 250);
        QCOMPARE(equipment.at(0).Name, QStringLiteral("Catraca 01"));
        // The last generated address is still in 192.0.2., so that prefix holds up to the 300th
        // turnstile.
        QVERIFY(equipment.at(299).Address.startsWith(QLatin1String("192.0.2.")));
        // Asking for none gives an empty list.
        QVERIFY(TSimEquipmentSet::Generate(0).isEmpty());
    }
};

MONITOR_TEST_MAIN(TestSimModel)
#include "tst_simmodel.moc"
