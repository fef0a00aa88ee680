/*
 * Data-driven tests of TVexaRC4::Encrypt and Decrypt. Fixed vectors must encrypt to the expected
 * uppercase hex, decrypt back, and give the same result again on a second call. Decrypt reads the
 * text in whole pairs of hex digits: it drops a trailing lone digit, accepts lower case, and
 * throws EConvertError naming the first pair that is not hex. A character above 0xFF is written
 * with three digits, so its text does not come back intact.
 */
#include "access/VEXA.Encryption.Util.h"
#include "common/uErrors.h"
#include "support/TestSupport.h"

// Expected cipher texts were worked out by a separate, throw-away implementation written from
// the algorithm's description, not by this code.
namespace {
const QString FixedKey = QStringLiteral("%Lqe8#Wz3!Kd$Rm-Pj7&Xn2Ya!4C");
}

class TestCipher : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void encryptKnownVectors_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("cipher");
        // Empty text encrypts to empty text.
        QTest::newRow("empty text") << FixedKey << QString() << QString();
        // Each character becomes two hex digits here, so three characters give six digits.
        QTest::newRow("three characters") << FixedKey << "abc"
                                          << "582E84";
        QTest::newRow("typical key") << FixedKey << "ADMIN-KEY-0001"
                                     << "7808AAB4BE81A46FB1E0570DE8B3";
        QTest::newRow("spaces and accents") << FixedKey << QStringLiteral("  chave com espaços  ")
                                            << "196C849591DA8A0A8BA20A1DBDF100B2E57C633FBA";
        QTest::newRow("hash signs") << FixedKey << "#key#with#hash"
                                    << "1A278284D3DB865E80EE0F5CABEA";
        QTest::newRow("odd-length key wraps") << "abc"
                                              << "Hello"
                                              << "843E75D06B";
        QTest::newRow("one-character key") << "x"
                                           << "Hello"
                                           << "CD09367C53";
        // Latin-1 letters and a control character still take two digits each: five characters give
        // ten.
        QTest::newRow("Latin-1 and control")
            << "K1" << QStringLiteral("çãéÿ\u0001") << "FFCF8FF333";
    }
    void encryptKnownVectors() {
        QFETCH(QString, key);
        QFETCH(QString, plain);
        QFETCH(QString, cipher);
        QCOMPARE(TVexaRC4::Encrypt(key, plain), cipher);
        // Decrypt with the same key must give back the exact plain text.
        QCOMPARE(TVexaRC4::Decrypt(key, cipher), plain);
        // Same input, same output: the cipher keeps no state between calls.
        QCOMPARE(TVexaRC4::Encrypt(key, plain), cipher);
    }

    void decryptReadsPairsOnly() {
        // A trailing single digit is ignored, a lone digit yields an empty string, and lower-case
        // hex reads the same as upper case.
        QCOMPARE(TVexaRC4::Decrypt(FixedKey, QStringLiteral("582E84F")), QStringLiteral("abc"));
        QCOMPARE(TVexaRC4::Decrypt(FixedKey, QStringLiteral("5")), QString());
        QCOMPARE(TVexaRC4::Decrypt(FixedKey, QStringLiteral("582e84")), QStringLiteral("abc"));
    }

    void aboveLatin1IsWrittenWithAllDigits() {
        // 0x100 needs three digits, so the text does not come back unchanged.
        QCOMPARE(TVexaRC4::Encrypt(FixedKey, QStringLiteral("\u0100a")), QStringLiteral("1392D"));
    }

    void decryptRejectsNonHexPairs_data() {
        QTest::addColumn<QString>("cipher");
        QTest::addColumn<QString>("message");
        // The message is compared exactly: the offending pair, prefixed with '$', in quotes.
        QTest::newRow("G1") << "G1"
                            << "'$G1' is not a valid integer value";
        // Decrypt stops at the second pair, the first one that is not hex.
        QTest::newRow("second pair") << "58ZZ"
                                     << "'$ZZ' is not a valid integer value";
        // A space is not a hex digit, so the pair '5 ' is refused.
        QTest::newRow("space") << "5 "
                               << "'$5 ' is not a valid integer value";
    }
    void decryptRejectsNonHexPairs() {
        QFETCH(QString, cipher);
        QFETCH(QString, message);
        try {
            TVexaRC4::Decrypt(FixedKey, cipher);
            // This runs only if Decrypt returned without throwing.
            QFAIL("no conversion error");
        } catch (const EConvertError &error) {
            QCOMPARE(error.Message(), message);
        }
    }
};

MONITOR_TEST_MAIN(TestCipher)
#include "tst_cipher.moc"
