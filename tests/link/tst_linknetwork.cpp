/*
 * Runs real TTetheringManager instances in one process and drives their sockets from outside.
 * TSide bundles one manager with one command profile. Its helpers are meant to be called in order:
 * Enable, then Discover, then Pair, then Profile.Connect. Each of them blocks on a manager signal
 * through QSignalSpy with a 10 s limit. Raw QTcpSocket and QUdpSocket peers play the crowd, the
 * forger and the asker. The MONITOR_DISCOVERY_PORT environment variable gives the first discovery
 * port.
 */
#include "link/uLinkDiscovery.h"
#include "link/uTethering.h"
#include "support/TestSupport.h"

#include <QNetworkDatagram>
#include <QNetworkProxyFactory>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QUuid>
#include <memory>

// The link's network edge as a hostile peer meets it, over 127.0.0.1: idle and stalled
// connections on the session port, forged and undersized discovery datagrams, and a side that
// only opens sessions. Each test uses a profile group of its own.
namespace {
const QString CommandText = QStringLiteral("zelvoraServiceCommand");
const QString Password = QStringLiteral("{A7E3D614-2B8C-4F9E-8D07-5E1B3C96F240}");

// A random braced GUID in upper case, so the sides of one test never find the sides of another
// test or of another run.
QString NewGroup() {
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

// A side of the link hosting one command profile; enabled when the test says so.
struct TSide {
    // With AAcceptsSessions false the side only opens sessions. The password callback answers with
    // Password whatever manager or identifier asks, so pairing with a side built with another
    // APassword uses a key that side does not hold.
    explicit TSide(const QString &AGroup, bool AAcceptsSessions = true,
                   const QString &APassword = Password) {
        Manager.Text = QStringLiteral("zelvoraServiceManager");
        Manager.ManagerText = QStringLiteral("Teste;1;db1;db2");
        Manager.Password = APassword;
        Manager.AcceptsSessions = AAcceptsSessions;
        Manager.OnRequestManagerPassword = [](QObject *, const QString &, QString &AAnswer) {
            AAnswer = Password;
        };
        Profile.Text = CommandText;
        Profile.Group = AGroup;
    }
    TSide &Enable() {
        Manager.SetEnabled(true);
        Profile.SetEnabled(true);
        return *this;
    }
    TTetheringManagerInfo Info() const {
        return {Manager.Identifier(), Manager.Text, Manager.ManagerText,
                QStringLiteral("127.0.0.1$%1").arg(Manager.SessionPort())};
    }
    // Asks with a 1500 ms discovery window and waits up to 10 s for EndManagersDiscovery. A
    // timeout gives an empty list, which the callers' size checks then reject.
    QList<TTetheringManagerInfo> Discover(const QString &AGroup) {
        QSignalSpy ended(&Manager, &TTetheringManager::EndManagersDiscovery);
        Manager.DiscoverManagersFiltered({AGroup}, {CommandText}, {}, 1500);
        return ended.wait(10000) ? Manager.RemoteManagers() : QList<TTetheringManagerInfo>();
    }
    // Pairs with AManager; true once its profiles were listed.
    bool Pair(const TTetheringManagerInfo &AManager) {
        // The spy is made before PairManager, so a signal emitted during the call is still
        // counted.
        QSignalSpy listed(&Manager, &TTetheringManager::EndProfilesDiscovery);
        Manager.PairManager(AManager);
        return listed.wait(10000);
    }

    TTetheringManager Manager;
    // Declared after Manager, so Manager is already constructed when the profile is given its
    // address.
    TTetheringAppProfile Profile{&Manager};
};

// Names a proxy that leads nowhere for every query, and keeps what was asked.
class TDeadEndProxies : public QNetworkProxyFactory {
public:
    explicit TDeadEndProxies(std::shared_ptr<QStringList> AQueries)
        : FQueries(std::move(AQueries)) {}
    // Every query the factory receives is recorded as "host:port". The proxy returned points at
    // port 1 on the loopback, and proxiesAreNeitherAskedNorUsed expects the record to stay empty.
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &AQuery) override {
        FQueries->append(QStringLiteral("%1:%2").arg(AQuery.peerHostName()).arg(AQuery.peerPort()));
        return {QNetworkProxy(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), 1)};
    }

private:
    std::shared_ptr<QStringList> FQueries;
};

// A UDP socket on the first free discovery port, as a manager's responder would be.
bool BindDiscoveryPort(QUdpSocket &ASocket) {
    // Tries 16 consecutive ports from the configured first one. DontShareAddress makes a bind fail
    // on a port that a running manager's responder already holds. The result is false when all 16
    // are taken.
    const int first = qEnvironmentVariableIntValue("MONITOR_DISCOVERY_PORT");
    for (int port = first; port < first + 16; ++port) {
        if (ASocket.bind(QHostAddress::LocalHost, static_cast<quint16>(port),
                         QAbstractSocket::DontShareAddress)) {
            return true;
        }
    }
    return false;
}
} // namespace

class TestLinkNetwork : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Both tests of discovery need a positive first port, and the session tests need session
        // support; stopping here keeps later failures meaningful.
        QVERIFY(TTetheringManager::SupportsSessions());
        QVERIFY(qEnvironmentVariableIntValue("MONITOR_DISCOVERY_PORT") > 0);
    }

    void crowdOnTheSessionPortDoesNotKeepAPairingOut_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("addresses"); // the crowd comes from 127.0.0.2 onwards
        QTest::addColumn<int>("bursts");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("keptOpen");
        QTest::newRow("idle, closed after 1 s, three times")
            << 64 << 1 << 3 << QByteArray() << false;
        QTest::newRow("idle, still open") << 150 << 1 << 1 << QByteArray() << true;
        QTest::newRow("idle from 20 addresses, still open")
            << 300 << 20 << 1 << QByteArray() << true;
        QTest::newRow("not TLS, closed after 1 s")
            << 64 << 1 << 1 << QByteArray("GET / HTTP/1.0\r\n\r\n") << false;
        QTest::newRow("hello begun and never finished, still open")
            << 40 << 1 << 1 << QByteArray::fromHex("1603010200") << true;
    }
    void crowdOnTheSessionPortDoesNotKeepAPairingOut() {
        QFETCH(int, count);
        QFETCH(int, addresses);
        QFETCH(int, bursts);
        QFETCH(QByteArray, sent);
        QFETCH(bool, keptOpen);
        const QString group = NewGroup();
        TSide manager(group);
        manager.Enable();
        std::vector<std::unique_ptr<QTcpSocket>> crowd;
        for (int burst = 0; burst < bursts; ++burst) {
            // Destroying the previous burst's sockets closes them before the next burst connects.
            crowd.clear();
            for (int index = 0; index < count; ++index) {
                crowd.push_back(std::make_unique<QTcpSocket>());
                crowd.back()->bind(QHostAddress(0x7f000002 + index % addresses));
                crowd.back()->connectToHost(QHostAddress::LocalHost, manager.Manager.SessionPort());
                // An empty QByteArray writes nothing, so the "idle" rows only connect.
                crowd.back()->write(sent);
            }
            // A crowd kept open is still waiting for its first-byte deadline during the pairing.
            QTest::qWait(keptOpen ? 200 : 1000);
            if (!keptOpen) {
                // The sockets are closed once the manager has had time to drop them. The next
                // burst, or the pairing, then starts from a port that held the crowd.
                crowd.clear();
            }
        }
        // The monitor opens no session port of its own, so pairing is the only traffic it adds
        // while a kept-open crowd is still connected.
        TSide monitor(group, false);
        monitor.Enable();
        QVERIFY(monitor.Pair(manager.Info()));
        QCOMPARE(monitor.Manager.PairedManagers().size(), 1);
    }

    void sideThatOnlyOpensSessionsListensForNothing() {
        const QString group = NewGroup();
        TSide manager(group);
        manager.Enable();
        // Hosts a profile that every query below asks for, so only not listening keeps it quiet.
        TSide monitor(group, false);
        monitor.Enable();
        // Zero for both ports means this side opened neither a session listener nor a discovery
        // responder.
        QCOMPARE(monitor.Manager.SessionPort(), quint16(0));
        QCOMPARE(monitor.Manager.DiscoveryPort(), quint16(0));

        TSide other(group);
        other.Enable();
        // The monitor hosts the same group and profile, so only one record, the manager's, means
        // the monitor did not answer.
        QList<TTetheringManagerInfo> found = other.Discover(group);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().ManagerIdentifier, manager.Manager.Identifier());

        found = monitor.Discover(group);
        // Seen from the monitor, both sides that listen answer: the manager and other.
        QCOMPARE(found.size(), 2);
        const auto managerRecord = std::find_if(found.cbegin(), found.cend(), [&](const auto &A) {
            return A.ManagerIdentifier == manager.Manager.Identifier();
        });
        QVERIFY(managerRecord != found.cend());
        QVERIFY(monitor.Pair(*managerRecord));
        QVERIFY(monitor.Profile.Connect(monitor.Manager.RemoteProfiles().first()));
        QTRY_COMPARE(manager.Profile.ConnectedRemoteProfiles().size(), 1);
    }

    void forgedAnswerDoesNotHideTheManager_data() {
        QTest::addColumn<QString>("forgedPort");
        QTest::newRow("closed port") << "closed";
        QTest::newRow("port that accepts and stays silent") << "silent";
        QTest::newRow("session port of a manager with another key") << "other key";
        QTest::newRow("session port of another manager with the same key") << "same key";
    }
    void forgedAnswerDoesNotHideTheManager() {
        QFETCH(QString, forgedPort);
        const QString group = NewGroup();
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        // Both extra managers use groups of their own, so discovery in the test's group never
        // lists them. Only their session ports serve as forged targets.
        TSide otherKey(NewGroup(), true, QStringLiteral("outra senha"));
        otherKey.Enable();
        TSide sameKey(NewGroup());
        sameKey.Enable();
        // By default the forged port is the silent server's, which accepts connections and never
        // writes; the "closed" row closes that server so the port refuses.
        quint16 wrongPort = silent.serverPort();
        if (forgedPort == QLatin1String("closed")) {
            silent.close();
        } else if (forgedPort == QLatin1String("other key")) {
            wrongPort = otherKey.Manager.SessionPort();
        } else if (forgedPort == QLatin1String("same key")) {
            wrongPort = sameKey.Manager.SessionPort();
        }

        // The forger answers the first query at once with the real identifier. The real manager
        // only starts listening then, and is found through the query's repetition.
        TSide manager(group);
        QUdpSocket forger;
        // Bound before the manager is enabled, so the forger holds the first free discovery port
        // and the manager's responder takes a later one.
        QVERIFY(BindDiscoveryPort(forger));
        connect(&forger, &QUdpSocket::readyRead, this, [&] {
            while (forger.hasPendingDatagrams()) {
                const QNetworkDatagram datagram = forger.receiveDatagram();
                if (const auto query = TDiscoveryQuery::Read(datagram.data())) {
                    // Echoing the query's nonce and the manager's real identifier makes the forged
                    // announce look like a genuine answer to that query.
                    const TDiscoveryAnnounce forged{query->Nonce, manager.Manager.Identifier(),
                                                    manager.Manager.Text,
                                                    manager.Manager.ManagerText, wrongPort};
                    forger.writeDatagram(forged.Write(), datagram.senderAddress(),
                                         static_cast<quint16>(datagram.senderPort()));
                    if (!manager.Manager.Enabled()) {
                        manager.Enable();
                    }
                }
            }
        });
        TSide monitor(group, false);
        monitor.Enable();
        const QList<TTetheringManagerInfo> found = monitor.Discover(group);
        QCOMPARE(found.size(), 1);
        // Discovery keeps the forged port, yet the pairing and the connection below must still
        // reach the real manager.
        QCOMPARE(found.first().ConnectionString, QStringLiteral("127.0.0.1$%1").arg(wrongPort));

        QVERIFY(monitor.Pair(found.first()));
        QCOMPARE(monitor.Manager.RemoteProfiles().size(), 1);
        QVERIFY(monitor.Profile.Connect(monitor.Manager.RemoteProfiles().first()));
        QTRY_COMPARE(manager.Profile.ConnectedRemoteProfiles().size(), 1);
    }

    // Peers are reached directly whatever proxy the application or the system names: a proxy
    // would carry sessions and discovery away from the LAN.
    void proxiesAreNeitherAskedNorUsed() {
        // Shared with the factory because Qt takes ownership of the factory and deletes it when it
        // is replaced, while the test still reads the list afterwards.
        auto queries = std::make_shared<QStringList>();
        QNetworkProxyFactory::setApplicationProxyFactory(new TDeadEndProxies(queries));
        // Resets the factory to none when the test leaves, including through an early QVERIFY
        // return, so later tests see no dead-end proxy.
        const auto restore =
            qScopeGuard([] { QNetworkProxyFactory::setApplicationProxyFactory(nullptr); });
        const QString group = NewGroup();
        TSide manager(group);
        manager.Enable();
        QVERIFY(manager.Manager.SessionPort() != 0);
        TSide monitor(group, false);
        monitor.Enable();
        const QList<TTetheringManagerInfo> found = monitor.Discover(group);
        QCOMPARE(found.size(), 1);
        QVERIFY(monitor.Pair(found.first()));
        QVERIFY(monitor.Profile.Connect(monitor.Manager.RemoteProfiles().first()));
        QTRY_COMPARE(manager.Profile.ConnectedRemoteProfiles().size(), 1);
        // An empty list means no socket of discovery or session consulted the application proxy
        // factory at all.
        QCOMPARE(*queries, QStringList());
    }

    void answerIsNeverLargerThanTheQuery_data() {
        QTest::addColumn<QString>("size");
        QTest::addColumn<bool>("answered");
        QTest::newRow("padded as sent") << "sent" << true;
        QTest::newRow("as large as the answer") << "answer" << true;
        QTest::newRow("smaller than the answer") << "below answer" << false;
        QTest::newRow("not padded") << "unpadded" << false;
    }
    void answerIsNeverLargerThanTheQuery() {
        QFETCH(QString, size);
        QFETCH(bool, answered);
        const QString group = NewGroup();
        TSide manager(group);
        manager.Enable();
        // A random 16-byte nonce, so the expected announce is specific to this query.
        const QByteArray nonce = QUuid::createUuid().toRfc4122();
        const TDiscoveryAnnounce expected{nonce, manager.Manager.Identifier(), manager.Manager.Text,
                                          manager.Manager.ManagerText,
                                          manager.Manager.SessionPort()};
        // The exact size of the manager's answer; the rows set the query's size around it.
        const qsizetype answerSize = expected.Write().size();
        const TDiscoveryQuery query{nonce, {group}, {CommandText}};
        // The rows differ only in the size given to Write. "below answer" is two bytes short of
        // the answer, and Write(0) is the unpadded form.
        const QHash<QString, QByteArray> queries{{"sent", query.Write()},
                                                 {"answer", query.Write(answerSize)},
                                                 {"below answer", query.Write(answerSize - 2)},
                                                 {"unpadded", query.Write(0)}};
        const QByteArray datagram = queries.value(size);
        // Checks each row's datagram falls on the intended side of answerSize before anything is
        // sent.
        QCOMPARE(datagram.size() >= answerSize, answered);

        QUdpSocket asker;
        QVERIFY(asker.bind(QHostAddress::LocalHost, 0));
        asker.writeDatagram(datagram, QHostAddress::LocalHost, manager.Manager.DiscoveryPort());
        if (!answered) {
            // For the unanswered rows, half a second with nothing received stands for no answer.
            QTest::qWait(500);
            QVERIFY(!asker.hasPendingDatagrams());
            return;
        }
        QTRY_VERIFY(asker.hasPendingDatagrams());
        const QByteArray answer = asker.receiveDatagram().data();
        QCOMPARE(answer, expected.Write());
        // The answer never exceeds the query that asked for it.
        QVERIFY(answer.size() <= datagram.size());
    }
};

MONITOR_TEST_MAIN(TestLinkNetwork)
#include "tst_linknetwork.moc"
