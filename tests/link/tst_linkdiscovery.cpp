#include "link/uLinkDiscovery.h"
#include "link/uLinkFaultSeam.h"
#include "link/uTethering.h"
#include "support/TestSupport.h"

#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTimer>
#include <QUdpSocket>
#include <QUuid>

// Discovery as the asking side sees it: each manager heard as it answers, and managers that
// the broadcast targets (127.0.0.1 here) do not reach, asked at their own address on 127.0.0.2.
// Names are looked up in a table of the test's: the system's resolver would ask name servers
// off this machine, except for "localhost".
namespace {
// Every manager side publishes this profile text and every discovery filters on it, so only these
// test profiles are counted.
const QString CommandText = QStringLiteral("zelvoraServiceCommand");
// Managers are given this password and the asking side returns it when asked, so pairing in
// discoveryAtAnAddress can succeed.
const QString Password = QStringLiteral("{A7E3D614-2B8C-4F9E-8D07-5E1B3C96F240}");

// A new braced, upper-cased UUID per test, so managers left from other tests or runs never match
// the group filter.
QString NewGroup() {
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

// AText with %1 made the port APort, and %2 the port after it.
QString WithPorts(QString AText, quint16 APort) {
    return AText.replace(QLatin1String("%1"), QString::number(APort))
        .replace(QLatin1String("%2"), QString::number(APort + 1));
}

// A manager with one command profile, listening on AListen.
struct TManagerSide {
    // The listen address goes through the MONITOR_LINK_LISTEN_ADDRESS variable, which the
    // TEnvironment object holds for the constructor body, where the manager is enabled.
    explicit TManagerSide(const QString &AGroup, const QByteArray &AListen = "127.0.0.1")
        : Listen(QString::fromLatin1(AListen)) {
        const TEnvironment listen("MONITOR_LINK_LISTEN_ADDRESS", AListen);
        Manager.Text = QStringLiteral("zelvoraServiceManager");
        Manager.Password = Password;
        Profile.Text = CommandText;
        Profile.Group = AGroup;
        Manager.SetEnabled(true);
        Profile.SetEnabled(true);
    }
    QString Endpoint() const { return Listen + u'$' + QString::number(Manager.SessionPort()); }

    QString Listen;
    TTetheringManager Manager;
    // Declared after Manager, so Manager is already constructed when its address is handed to the
    // profile.
    TTetheringAppProfile Profile{&Manager};
};

// The side that asks, as the monitor runs it: it listens nowhere.
struct TAskingSide {
    explicit TAskingSide(bool ASystemResolver = false) {
        Manager.AcceptsSessions = false;
        // Supplies the shared Password whenever a remote manager asks for one during pairing.
        Manager.OnRequestManagerPassword = [](QObject *, const QString &, QString &AAnswer) {
            AAnswer = Password;
        };
        Manager.SetEnabled(true);
        // With the system resolver no table is installed; only "localhost" is looked up that way.
        if (ASystemResolver) {
            return;
        }
        // Each answer is posted with a zero-delay timer on AContext, so ADone always runs later
        // from the event loop and never inside the lookup call. "gerente.multicast" yields only a
        // multicast and a broadcast address. Any other name yields neither addresses nor an error,
        // which nameThatDoesNotResolve expects to read as not found.
        TLinkFaultSeam::SetNameLookup(
            Manager, [](const QString &AName, QObject *AContext, TNameLookupDone ADone) {
                QTimer::singleShot(0, AContext, [AName, ADone] {
                    if (AName == QLatin1String("gerente.teste")) {
                        ADone({QHostAddress(QStringLiteral("127.0.0.2"))}, {});
                    } else if (AName == QLatin1String("gerente.quebrado")) {
                        ADone({}, QStringLiteral("falha simulada"));
                    } else if (AName == QLatin1String("gerente.multicast")) {
                        ADone({QHostAddress(QStringLiteral("224.0.0.1")),
                               QHostAddress(QHostAddress::Broadcast)},
                              {});
                    } else {
                        ADone({}, {});
                    }
                });
            });
    }
    // The endpoints that answered a discovery started by AStart.
    QStringList Found(const std::function<void()> &AStart) {
        // The spy exists before AStart runs, so an end emitted at once is not missed. A discovery
        // that never ends returns "no end", which fails any comparison with endpoints.
        QSignalSpy ended(&Manager, &TTetheringManager::EndManagersDiscovery);
        AStart();
        if (!ended.wait(10000)) {
            return {QStringLiteral("no end")};
        }
        QStringList endpoints;
        for (const TTetheringManagerInfo &manager : Manager.RemoteManagers()) {
            endpoints << manager.ConnectionString;
        }
        // Sorted, so the order in which managers answered does not affect comparisons.
        endpoints.sort();
        return endpoints;
    }

    TTetheringManager Manager;
};

// Empty when the text does not parse; callers dereference the result after checking, or where the
// text is known to parse.
std::optional<TManagerAddress> Address(const QString &AText) {
    return TManagerAddress::Parse(AText);
}
} // namespace

class TestLinkDiscovery : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(TTetheringManager::SupportsSessions());
        QCOMPARE(qgetenv("MONITOR_DISCOVERY_TARGETS"), QByteArray("127.0.0.1"));
    }

    // Each manager is heard at its first answer, long before the discovery ends; its later
    // endpoints, and the answers to the repeated query, do not raise it again.
    void managerIsHeardAtItsFirstAnswer() {
        const QString group = NewGroup();
        TManagerSide first(group);
        TManagerSide second(group);
        // Someone answers every query in the first manager's name, from another endpoint.
        QUdpSocket forger;
        const QList<quint16> ports = LinkNetwork::DiscoveryPorts();
        // any_of stops at the first port it can bind exclusively, so the forger takes a discovery
        // port no manager holds.
        QVERIFY(std::any_of(ports.cbegin(), ports.cend(), [&](quint16 APort) {
            return forger.bind(QHostAddress::LocalHost, APort, QAbstractSocket::DontShareAddress);
        }));
        int forged = 0;
        connect(&forger, &QUdpSocket::readyRead, this, [&] {
            while (forger.hasPendingDatagrams()) {
                const QNetworkDatagram datagram = forger.receiveDatagram();
                // Only queries naming the test's group get a forged answer: the query's nonce with
                // the first manager's identifier and text, sent from the forger's own endpoint.
                const auto query = TDiscoveryQuery::Read(datagram.data());
                if (query && query->Groups.contains(group)) {
                    const TDiscoveryAnnounce answer{
                        query->Nonce, first.Manager.Identifier(), first.Manager.Text, {}, 1};
                    forger.writeDatagram(answer.Write(), datagram.senderAddress(),
                                         static_cast<quint16>(datagram.senderPort()));
                    ++forged;
                }
            }
        });

        TAskingSide asking;
        QList<TTetheringManagerInfo> heard;
        // The discovery each event names.
        QList<quint64> heardFrom;
        QList<quint64> endedFrom;
        asking.Manager.OnManagerFound = [&](QObject *ASender, const TTetheringManagerInfo &A) {
            QCOMPARE(ASender, &asking.Manager);
            heard << A;
            // EventDiscovery read inside the handler names the discovery that raised the event;
            // outside handlers it reads 0, as checked below.
            heardFrom << asking.Manager.EventDiscovery();
        };
        asking.Manager.OnEndManagersDiscovery = [&](QObject *, const auto &) {
            endedFrom << asking.Manager.EventDiscovery();
        };
        QSignalSpy found(&asking.Manager, &TTetheringManager::ManagerFound);
        // Another discovery runs beside it, for a group nobody hosts.
        const quint64 other =
            asking.Manager.DiscoverManagersFiltered({NewGroup()}, {CommandText}, {}, 300);
        const quint64 discovery =
            asking.Manager.DiscoverManagersFiltered({group}, {CommandText}, {}, 8000);
        QVERIFY(discovery != other);
        // Both managers are heard within 5 s while the discovery still has most of its 8 s to run,
        // showing events come at first answer rather than at the end.
        QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 2, 5000);
        QVERIFY(!endedFrom.contains(discovery));
        QCOMPARE(found.size(), 2);

        QTRY_COMPARE_WITH_TIMEOUT(endedFrom, (QList<quint64>{other, discovery}), 10000);
        QCOMPARE(heardFrom, (QList<quint64>{discovery, discovery}));
        QCOMPARE(asking.Manager.EventDiscovery(), quint64(0));
        // At least two forged answers means the query was repeated, yet heard stays at 2: neither
        // the repeat nor the forged endpoint raises the manager again.
        QVERIFY2(forged >= 2, "the query went out again"); // every copy was answered
        QCOMPARE(heard.size(), 2);
        QCOMPARE(found.size(), 2);
        // In the order, and with the endpoint, the end reports.
        const QList<TTetheringManagerInfo> managers = asking.Manager.RemoteManagers();
        QCOMPARE(managers.size(), 2);
        for (int index = 0; index < 2; ++index) {
            QCOMPARE(heard[index].ManagerIdentifier, managers[index].ManagerIdentifier);
            QCOMPARE(heard[index].ConnectionString, managers[index].ConnectionString);
            // found[index][0] is the signal's first argument, the manager info.
            QCOMPARE(found[index][0].value<TTetheringManagerInfo>().ManagerIdentifier,
                     managers[index].ManagerIdentifier);
        }
    }

    // Only the address given is asked: the manager on the broadcast target stays unheard, and
    // what answers pairs as any discovered manager.
    void discoveryAtAnAddress_data() {
        QTest::addColumn<QString>("address");  // %1: the far manager's discovery port
        QTest::addColumn<QString>("expected"); // "far", "near" or "none"
        QTest::addColumn<bool>("systemResolver");
        QTest::newRow("IPv4") << "127.0.0.2"
                              << "far" << false;
        QTest::newRow("IPv4 and port") << "127.0.0.2:%1"
                                       << "far" << false;
        QTest::newRow("IPv4 and a port nobody uses") << "127.0.0.2:%2"
                                                     << "none" << false;
        // The table matches only the lower-case "gerente.teste", so this row passes only if the
        // name is lowered before lookup.
        QTest::newRow("name") << "Gerente.Teste"
                              << "far" << false;
        QTest::newRow("name and port") << "gerente.teste:%1"
                                       << "far" << false;
        // The system resolver maps localhost to the broadcast target, so the near manager answers.
        QTest::newRow("localhost, looked up by the system") << "localhost"
                                                            << "near" << true;
    }
    void discoveryAtAnAddress() {
        QFETCH(QString, address);
        QFETCH(QString, expected);
        QFETCH(bool, systemResolver);
        const QString group = NewGroup();
        TManagerSide near(group);
        TManagerSide far(group, "127.0.0.2");
        // The far manager must hold the first discovery port: rows without a port reach it only
        // there, and %2 names the next port, where nobody listens.
        QCOMPARE(far.Manager.DiscoveryPort(), LinkNetwork::DiscoveryFirstPort());
        TAskingSide asking(systemResolver);
        QSignalSpy failed(&asking.Manager, &TTetheringManager::DiscoveryFailed);
        const auto target = Address(WithPorts(address, far.Manager.DiscoveryPort()));
        QVERIFY(target);

        const QStringList endpoints = asking.Found(
            [&] { asking.Manager.DiscoverManagersAt({group}, {CommandText}, *target, 1500); });
        // No DiscoveryFailed is expected even when nobody answers; that case simply ends empty.
        QCOMPARE(failed.size(), 0);
        if (expected == QLatin1String("none")) {
            QCOMPARE(endpoints, QStringList());
            return;
        }
        const TManagerSide &answering = expected == QLatin1String("far") ? far : near;
        QCOMPARE(endpoints, QStringList{answering.Endpoint()});
        // The spy is set up before pairing starts; pairing is judged done when the profile listing
        // that follows it ends.
        QSignalSpy listed(&asking.Manager, &TTetheringManager::EndProfilesDiscovery);
        asking.Manager.PairManager(asking.Manager.RemoteManagers().constFirst());
        QVERIFY(listed.wait(10000));
        QCOMPARE(asking.Manager.PairedManagers().constFirst().ManagerIdentifier,
                 answering.Manager.Identifier());
    }

    // A name that does not lead anywhere ends the discovery with a reason, and asks no one.
    void nameThatDoesNotResolve_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown") << "gerente.inexistente"
                                 << "O nome gerente.inexistente não foi encontrado.";
        QTest::newRow("resolver fails")
            << "gerente.quebrado"
            << "Não foi possível consultar o nome gerente.quebrado: falha simulada";
        QTest::newRow("only addresses of many")
            << "gerente.multicast"
            << "O nome gerente.multicast não tem um endereço utilizável.";
    }
    void nameThatDoesNotResolve() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        TAskingSide asking;
        QStringList messages;
        asking.Manager.OnDiscoveryFailed = [&](QObject *, const QString &A) { messages << A; };
        QSignalSpy failed(&asking.Manager, &TTetheringManager::DiscoveryFailed);
        QSignalSpy ended(&asking.Manager, &TTetheringManager::EndManagersDiscovery);
        // The name parses as an address even though the lookup gives nothing usable.
        asking.Manager.DiscoverManagersAt({NewGroup()}, {CommandText}, *Address(name), 200);
        QVERIFY(failed.wait(10000));
        QCOMPARE(failed.constFirst().constFirst().toString(), message);
        QCOMPARE(messages, QStringList{message});
        // Waits past the 200 ms timeout to show that a failed discovery raises no
        // EndManagersDiscovery.
        QTest::qWait(600);
        QCOMPARE(ended.size(), 0);
    }

    // Known addresses are asked at every discovery besides the broadcast targets, and not when
    // the discovery names its one target.
    void knownAddressesAreAskedAtEveryDiscovery_data() {
        QTest::addColumn<QStringList>("known");
        QTest::addColumn<bool>("farFound");
        QTest::addColumn<QString>("error");
        QTest::newRow("none") << QStringList() << false << QString();
        QTest::newRow("address") << QStringList{"127.0.0.2"} << true << QString();
        QTest::newRow("name") << QStringList{"gerente.teste"} << true << QString();
        QTest::newRow("name that does not resolve, and an address")
            << QStringList{"gerente.inexistente", "127.0.0.2:%1"} << true
            << "O nome gerente.inexistente não foi encontrado.";
    }
    void knownAddressesAreAskedAtEveryDiscovery() {
        QFETCH(QStringList, known);
        QFETCH(bool, farFound);
        QFETCH(QString, error);
        const QString group = NewGroup();
        TManagerSide near(group);
        TManagerSide far(group, "127.0.0.2");
        TAskingSide asking;
        QList<TManagerAddress> addresses;
        for (const QString &text : std::as_const(known)) {
            addresses << *Address(WithPorts(text, far.Manager.DiscoveryPort()));
        }
        // Set once; both rounds below must still use these addresses.
        asking.Manager.SetKnownAddresses(addresses);
        QCOMPARE(asking.Manager.KnownAddresses(), addresses);
        QSignalSpy errors(&asking.Manager, &TTetheringManager::ErrorOccurred);
        const auto discover = [&](const QString &ATarget) {
            return asking.Found([&] {
                asking.Manager.DiscoverManagersFiltered({group}, {CommandText}, ATarget, 1500);
            });
        };

        QStringList expected{near.Endpoint()};
        if (farFound) {
            expected << far.Endpoint();
        }
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(discover({}), expected);
        }
        // ErrorOccurred fires once per round for the name that does not resolve, so 2 in all, and
        // the address after it is still asked, since the far manager is found.
        QCOMPARE(errors.size(), error.isEmpty() ? 0 : 2);
        if (!error.isEmpty()) {
            QCOMPARE(errors.constFirst().constFirst().toString(), error);
        }
        QCOMPARE(discover(QStringLiteral("127.0.0.1")), QStringList{near.Endpoint()});
    }
};

MONITOR_TEST_MAIN(TestLinkDiscovery)
#include "tst_linkdiscovery.moc"
