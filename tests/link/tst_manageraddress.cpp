/*
 * Feeds typed text to TManagerAddress::Parse and checks either the parsed host, port and kind, or
 * the exact message placed in the error string. Accepted rows are written back with ToString and
 * parsed again to the same value. Names come back trimmed and in lower case, and IPv6 comes back
 * in lower case. An IPv4 address written as IPv6 comes back as plain IPv4. Ports must lie in
 * 1..65535. Without a port, Ports yields the whole discovery range from LinkNetwork.
 */
#include "link/uLinkNetwork.h"
#include "link/uManagerAddress.h"
#include "support/TestSupport.h"

// What the operator may type as a manager's address, and what is told when it is not one.
class TestManagerAddress : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("host"); // expected; empty when rejected
        QTest::addColumn<int>("port");     // 0: none given
        QTest::addColumn<bool>("isName");
        QTest::addColumn<QString>("written"); // ToString, or the error when rejected

        QTest::newRow("name") << "gerente"
                              << "gerente" << 0 << true << "gerente";
        QTest::newRow("name with spaces around and a port")
            << "  Portaria.Empresa.local:45611 \t"
            << "portaria.empresa.local" << 45611 << true << "portaria.empresa.local:45611";
        QTest::newRow("international name") << "portão.local"
                                            << "portão.local" << 0 << true << "portão.local";
        QTest::newRow("IPv4") << "192.168.10.5"
                              << "192.168.10.5" << 0 << false << "192.168.10.5";
        QTest::newRow("IPv4, lowest port") << "10.0.0.1:1"
                                           << "10.0.0.1" << 1 << false << "10.0.0.1:1";
        QTest::newRow("IPv4, highest port") << "10.0.0.1:65535"
                                            << "10.0.0.1" << 65535 << false << "10.0.0.1:65535";
        QTest::newRow("IPv6 bare") << "::1"
                                   << "::1" << 0 << false << "::1";
        QTest::newRow("IPv6 in brackets") << "[::1]"
                                          << "::1" << 0 << false << "::1";
        QTest::newRow("IPv6 with port") << "[2001:DB8::5]:45610"
                                        << "2001:db8::5" << 45610 << false << "[2001:db8::5]:45610";
        QTest::newRow("IPv4 written as IPv6") << "[::ffff:10.1.2.3]:9"
                                              << "10.1.2.3" << 9 << false << "10.1.2.3:9";

        // A rejected row carries an empty host, which parse uses as its marker, with port 0 and
        // false for the unused columns; the last column then holds the expected error.
        const auto bad = [](const char *ARow, const QString &AText, const QString &AError) {
            QTest::newRow(ARow) << AText << QString() << 0 << false << AError;
        };
        const QString empty = QStringLiteral("Informe o endereço do gerente.");
        bad("empty", "", empty);
        bad("only spaces", " \t ", empty);
        bad("port 0", "gerente:0", "Porta inválida: 0");
        bad("port above 65535", "10.0.0.1:65536", "Porta inválida: 65536");
        bad("port far above", "10.0.0.1:99999999999", "Porta inválida: 99999999999");
        bad("port with letters", "gerente:45a", "Porta inválida: 45a");
        bad("negative port", "gerente:-1", "Porta inválida: -1");
        bad("colon without port", "gerente:", "Porta inválida: vazia");
        bad("IPv6 port 0", "[::1]:0", "Porta inválida: 0");
        bad("IPv6 bracket not closed", "[::1", "Endereço inválido: [::1");
        bad("junk after brackets", "[::1]x", "Endereço inválido: [::1]x");
        bad("IPv4 in brackets", "[10.0.0.1]", "Endereço inválido: [10.0.0.1]");
        bad("bare IPv6 with a port", "::1:45610", "Endereço inválido: ::1:45610");
        bad("IPv4 out of range", "300.1.1.1", "Endereço inválido: 300.1.1.1");
        bad("IPv4 too short", "10.1", "Endereço inválido: 10.1");
        bad("space inside", "ger ente", "Endereço inválido: ger ente");
        bad("hyphen first", "-gerente", "Endereço inválido: -gerente");
        bad("underscore", "ger_ente", "Endereço inválido: ger_ente");
        bad("an address of a web page", "http://gerente/", "Endereço inválido: http://gerente/");
        bad("empty label", "gerente..local", "Endereço inválido: gerente..local");
        bad("port without host", ":45610", "Endereço inválido: :45610");
        // The line break is shown as "?" in the message.
        bad("line break", "gerente\nlocal", "Endereço inválido: gerente?local");
        bad("broadcast", "255.255.255.255",
            "Endereço inválido: 255.255.255.255 não é o endereço de um computador.");
        bad("multicast", "224.0.0.1:45610",
            "Endereço inválido: 224.0.0.1 não é o endereço de um computador.");
        bad("any IPv4", "0.0.0.0", "Endereço inválido: 0.0.0.0 não é o endereço de um computador.");
        bad("any IPv6", "[::]", "Endereço inválido: :: não é o endereço de um computador.");
        // A 5000-character input is cut to its first 60 characters plus an ellipsis in the
        // message.
        bad("very long", QString(5000, u'a'),
            "Endereço inválido: " + QString(60, u'a') + QStringLiteral("…"));
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(bool, isName);
        QFETCH(QString, written);
        // Preset, so a rejection that left the error untouched shows up as a mismatch with the
        // expected message.
        QString error = QStringLiteral("unchanged");
        const std::optional<TManagerAddress> address = TManagerAddress::Parse(text, &error);
        if (host.isEmpty()) {
            QVERIFY(!address);
            QCOMPARE(error, written);
            return;
        }
        QVERIFY2(address, qPrintable(error));
        QCOMPARE(address->Host(), host);
        QCOMPARE(address->Port(), port);
        QCOMPARE(address->IsName(), isName);
        // Address is null exactly for names, and holds the parsed IP otherwise.
        QCOMPARE(address->Address().isNull(), isName);
        QCOMPARE(address->ToString(), written);
        // What is written down reads back as the same address.
        QCOMPARE(TManagerAddress::Parse(address->ToString()), address);
    }

    // No port: every port of the discovery range, as a broadcast query asks.
    void portsAsked() {
        // The list the discovery code asks on; its size and first port must match LinkNetwork's
        // own constants.
        const QList<quint16> range = LinkNetwork::DiscoveryPorts();
        QCOMPARE(range.size(), LinkNetwork::DiscoveryPortCount());
        QCOMPARE(range.constFirst(), LinkNetwork::DiscoveryFirstPort());
        // A name without a port is asked on every port of the range; an explicit port narrows the
        // list to that single port.
        QCOMPARE(TManagerAddress::Parse(QStringLiteral("gerente"))->Ports(), range);
        QCOMPARE(TManagerAddress::Parse(QStringLiteral("gerente:7"))->Ports(), QList<quint16>{7});
    }
};

MONITOR_TEST_MAIN(TestManagerAddress)
#include "tst_manageraddress.moc"
