#include "monitor/uTurnstileAlerts.h"
#include "support/TestSupport.h"

#include <QSettings>

// What the operator is told when turnstiles change state between the manager's lists, and when
// the list is asked for, without a window or a link.
class TestTurnstileAlerts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void alerts_data();
    void alerts();
    void watchAsksOneListAtATime();
};

namespace {
QString Offline(const QString &AName) {
    return QStringLiteral("Equipamento “%1” ficou offline").arg(AName);
}
QString Online(const QString &AName) {
    return QStringLiteral("Equipamento “%1” voltou a ficar online").arg(AName);
}
const QString FiveOnline = QStringLiteral("1^A^^1;2^B^^1;3^C^^1;4^D^^1;5^E^^1");
} // namespace

void TestTurnstileAlerts::alerts_data() {
    // Equipment list texts in the order the manager sent them, and every alert they raise.
    QTest::addColumn<QStringList>("lists");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("first list") << QStringList{"1^A^^0;2^B^^1"} << QStringList{};
    QTest::newRow("offline") << QStringList{"1^A^^1;2^B^^1", "1^A^^0;2^B^^1"}
                             << QStringList{Offline("A")};
    QTest::newRow("back online") << QStringList{"1^A^^0", "1^A^^1"} << QStringList{Online("A")};
    QTest::newRow("any state but 1 is offline")
        << QStringList{"1^A^^1", "1^A^^sim"} << QStringList{Offline("A")};
    QTest::newRow("both ways, offline first")
        << QStringList{"1^A^^0;2^B^^1", "1^A^^1;2^B^^0"} << QStringList{Offline("B"), Online("A")};
    QTest::newRow("same list twice")
        << QStringList{"1^A^^1", "1^A^^0", "1^A^^0"} << QStringList{Offline("A")};
    QTest::newRow("unchanged") << QStringList{"1^A^^1;2^B^^0", "1^A^^1;2^B^^0"} << QStringList{};
    QTest::newRow("new id is no change") << QStringList{"1^A^^1", "1^A^^1;2^B^^0"} << QStringList{};
    QTest::newRow("an id gone and back is new")
        << QStringList{"1^A^^1;2^B^^0", "1^A^^1", "NONE", "1^A^^1;2^B^^1"} << QStringList{};
    QTest::newRow("known by id, not by name")
        << QStringList{"1^A^^1", "1^Renomeada^^0"} << QStringList{Offline("Renomeada")};
    QTest::newRow("two") << QStringList{"1^A^^1;2^B^^1", "1^A^^0;2^B^^0"}
                         << QStringList{"2 equipamentos ficaram offline: A e B"};
    QTest::newRow("three back") << QStringList{"1^A^^0;2^B^^0;3^C^^0", "1^A^^1;2^B^^1;3^C^^1"}
                                << QStringList{"3 equipamentos voltaram a ficar online: A, B e C"};
    QTest::newRow("burst of five")
        << QStringList{FiveOnline, "1^A^^0;2^B^^0;3^C^^0;4^D^^0;5^E^^0"}
        << QStringList{"5 equipamentos ficaram offline: A, B, C e mais 2"};
    QTest::newRow("id listed twice counts as first listed")
        << QStringList{"1^A^^1;1^A^^0", "1^A^^1;1^A^^1"} << QStringList{};
    QTest::newRow("name on one line, reading order kept")
        << QStringList{"1^x^^1", QStringLiteral("1^Port\u202Eão\r\nNorte^^0")}
        << QStringList{Offline("Portão Norte")};
    QTest::newRow("nameless known by its id")
        << QStringList{"7^ ^^1", "7^ ^^0"} << QStringList{Offline("7")};
    QTest::newRow("long name cut short")
        << QStringList{"1^x^^0", "1^" + QString(60, u'n') + "^^1"}
        << QStringList{Online(QString(TTurnstileAlerts::NameLength, u'n') + u'…')};
}

void TestTurnstileAlerts::alerts() {
    QFETCH(QStringList, lists);
    QFETCH(QStringList, texts);
    TTurnstileAlerts alerts;
    QStringList raised;
    for (const QString &list : lists) {
        for (const TTurnstileAlert &alert :
             TTurnstileAlerts::Alerts(alerts.Update(TEquipmentList::Parse(list).Entries))) {
            QCOMPARE(alert.Online, alert.Text.contains(QStringLiteral("online")));
            raised << alert.Text;
        }
    }
    QCOMPARE(raised, texts);
}

void TestTurnstileAlerts::watchAsksOneListAtATime() {
    const TTemporaryProfile profile;       // settings of its own
    QList<std::function<void()>> requests; // each request's acknowledgement
    TTurnstileWatch watch([&requests](std::function<void()> AAnswered) { requests << AAnswered; });
    QStringList raised;
    connect(&watch, &TTurnstileWatch::Alerted, this, [&raised](const QList<TTurnstileAlert> &A) {
        for (const TTurnstileAlert &alert : A) {
            raised << alert.Text;
        }
    });
    QVERIFY(watch.Enabled());

    // Nothing is asked before the link is ready; then the first list only tells where things are.
    watch.CountsChanged();
    QTest::qWait(2 * TTurnstileWatch::SettleMs);
    QCOMPARE(requests.size(), 0);
    watch.SetLinkReady(true);
    QCOMPARE(requests.size(), 1);
    watch.ListReceived("1^A^^1;2^B^^1");
    QVERIFY(!watch.AwaitsList());
    requests.at(0)();

    // A burst of counts is one request; counts that change while it is out ask once more after.
    for (int i = 0; i < 5; ++i) {
        watch.CountsChanged();
    }
    QTRY_COMPARE(requests.size(), 2);
    watch.CountsChanged();
    QTest::qWait(2 * TTurnstileWatch::SettleMs);
    QCOMPARE(requests.size(), 2);
    watch.ListReceived("1^A^^0;2^B^^1");
    QCOMPARE(raised, QStringList{Offline("A")});
    QCOMPARE(requests.size(), 3);
    // The acknowledgement of an earlier request does not end the wait for the one out now; its
    // own, without a list before it, does: a list after that is someone else's.
    requests.at(1)();
    QVERIFY(watch.AwaitsList());
    requests.at(2)();
    QVERIFY(!watch.AwaitsList());
    watch.ListReceived("1^A^^1;2^B^^1");
    QCOMPARE(raised.size(), 1);

    // A new link starts over: its first list raises nothing.
    watch.SetLinkReady(false);
    watch.SetLinkReady(true);
    QCOMPARE(requests.size(), 4);
    watch.ListReceived("1^A^^1;2^B^^0");
    QCOMPARE(raised.size(), 1);

    // Switched off: nothing is asked, and the choice is kept.
    watch.SetEnabled(false);
    QVERIFY(!watch.AwaitsList());
    watch.CountsChanged();
    QTest::qWait(2 * TTurnstileWatch::SettleMs);
    QCOMPARE(requests.size(), 4);
    QCOMPARE(QSettings().value(QStringLiteral("alerts/enabled")).toBool(), false);
    QVERIFY(!TTurnstileWatch([](auto) {}).Enabled());
    watch.SetEnabled(true);
    QCOMPARE(requests.size(), 5);
}

MONITOR_TEST_MAIN(TestTurnstileAlerts)
#include "tst_turnstilealerts.moc"
