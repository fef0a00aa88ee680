#include "link/uLinkFaultSeam.h"
#include "link/uLinkFrame.h"
#include "link/uLinkMessages.h"
#include "link/uLinkNetwork.h"
#include "link/uTethering.h"
#include "support/LinkSupport.h"
#include "support/TestSupport.h"

#include <QCborArray>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// Every peer here runs in this process over 127.0.0.1; each test uses a profile group of its own
// so that tests running at the same time never answer each other's discovery.
namespace {
const QString CommandText = QStringLiteral("zelvoraServiceCommand");
const QString ManagerPassword = QStringLiteral("{A7E3D614-2B8C-4F9E-8D07-5E1B3C96F240}");
const QStringList ResourceNames{QStringLiteral("ResLogList"),
                                QStringLiteral("ResEquipmentManagerConfig"),
                                QStringLiteral("ResQtdeStatusEquipamentos")};

QString NewGroup() {
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

// One side of the link: a manager with one profile.
struct TPeer {
    TPeer(const QString &AName, const QString &AGroup, const QString &AProfileText,
          TResourceKind AKind, const QString &AIdentifier = {}) {
        if (!AIdentifier.isEmpty()) {
            Manager.SetIdentifier(AIdentifier);
        }
        Manager.Text = AName;
        Manager.ManagerText = AName + QStringLiteral(";3;db1;db2");
        Manager.Password = ManagerPassword;
        Profile.Text = AProfileText;
        Profile.Group = AGroup;
        for (const QString &name : ResourceNames) {
            Profile.AddResource(name, AKind);
        }
        Manager.SetEnabled(true);
        Profile.SetEnabled(true);
    }
    TTetheringManagerInfo Info() const {
        return {Manager.Identifier(), Manager.Text, Manager.ManagerText,
                QStringLiteral("127.0.0.1$%1").arg(Manager.SessionPort())};
    }

    TTetheringManager Manager;
    TTetheringAppProfile Profile{&Manager};
};

struct TMonitor : TPeer {
    explicit TMonitor(const QString &AGroup, const QString &AAnswer = ManagerPassword)
        : TPeer(QStringLiteral("monitorManager"), AGroup, QStringLiteral("monitorCommand"),
                rkMirror)
        , Answer(AAnswer) {
        Manager.OnRequestManagerPassword = [this](QObject *, const QString &, QString &APassword) {
            APassword = Answer;
        };
    }
    QString Answer;
};

std::unique_ptr<TPeer> NewManager(const QString &AGroup,
                                  const QString &AName = QStringLiteral("zelvoraServiceManager"),
                                  const QString &AIdentifier = {}) {
    auto manager = std::make_unique<TPeer>(AName, AGroup, CommandText, rkShared, AIdentifier);
    manager->Profile.Resource(QStringLiteral("ResLogList"))->SetReplayOnConnect(false);
    manager->Profile.Resource(QStringLiteral("ResLogList"))->SetBacklog(20000, 600000);
    return manager;
}

// Publishes numbered records on a shared resource at a steady rate, as a busy manager would.
class TFeed {
public:
    explicit TFeed(int ARatePerSecond)
        : FRate(ARatePerSecond) {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            const qint64 due = FClock.elapsed() * FRate / 1000;
            while (FDue < due) {
                ++FDue;
                Publish();
            }
        });
    }
    void Start(TLocalResource *AResource) {
        FResource = AResource;
        FDue = 0;
        FClock.start();
        FTimer.start(1);
    }
    void Stop() { FTimer.stop(); }
    void Publish() {
        Published.append(QStringLiteral("Catraca %1;registro %2;")
                             .arg(Published.size() % 7)
                             .arg(Published.size()));
        FResource->SetValue(Published.last());
    }
    QStringList Published;

private:
    int FRate;
    TLocalResource *FResource = nullptr;
    QTimer FTimer;
    QElapsedTimer FClock;
    qint64 FDue = 0;
};

// Pairs AMonitor with AManager and connects to its command profile.
bool PairAndConnect(TMonitor &AMonitor, const TPeer &AManager) {
    QSignalSpy profiles(&AMonitor.Manager, &TTetheringManager::EndProfilesDiscovery);
    AMonitor.Manager.PairManager(AManager.Info());
    if (!profiles.wait(10000)) {
        return false;
    }
    for (const TTetheringProfileInfo &profile : AMonitor.Manager.RemoteProfiles()) {
        if (profile.ProfileText == CommandText &&
            profile.ManagerIdentifier == AManager.Manager.Identifier()) {
            return AMonitor.Profile.Connect(profile) && QTest::qWaitFor([&] {
                       const auto seen = AManager.Profile.ConnectedRemoteProfiles();
                       return std::any_of(seen.cbegin(), seen.cend(), [&](const auto &ASeen) {
                           return ASeen.ProfileIdentifier == AMonitor.Profile.Identifier();
                       });
                   });
        }
    }
    return false;
}

// A hand-made client speaking the raw protocol, to send what no well-behaved peer sends.
class TRawClient {
public:
    explicit TRawClient(quint16 APort) {
        FSocket.setSslConfiguration(LinkNetwork::TlsConfiguration(false));
        QObject::connect(&FSocket, &QSslSocket::preSharedKeyAuthenticationRequired,
                         [](QSslPreSharedKeyAuthenticator *AAuthenticator) {
                             AAuthenticator->setIdentity("raw");
                             AAuthenticator->setPreSharedKey(
                                 LinkNetwork::PreSharedKey(ManagerPassword));
                         });
        FSocket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), APort);
    }
    bool Encrypted() { return FSocket.waitForEncrypted(5000); }
    // Lets at most a byte into the socket's buffer, so the peer's data piles up on its side.
    void StopReading() { FSocket.setReadBufferSize(1); }
    void Write(const QByteArray &ABytes) {
        FSocket.write(ABytes);
        FSocket.flush();
    }
    void Hello() {
        Write(EncodeLinkFrame(
            THelloFrame{CLinkProtocolVersion, QStringLiteral("{RAW}"), {}, {}}.ToMap()));
    }
    // The next frame AWanted accepts, keeping the others in Skipped; an empty map when none
    // came in time.
    QCborMap Next(const std::function<bool(const QCborMap &)> &AWanted, int ATimeoutMs = 5000) {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            QCborMap frame;
            while (FDecoder.Next(frame) == TLinkFrameDecoder::frFrame) {
                if (AWanted(frame)) {
                    return frame;
                }
                Skipped.append(frame);
            }
            if (timer.elapsed() > ATimeoutMs ||
                FSocket.state() != QAbstractSocket::ConnectedState) {
                return {};
            }
            FSocket.waitForReadyRead(50);
            FDecoder.Append(FSocket.readAll());
        }
    }
    // True when the peer closed the session within ATimeoutMs.
    bool ClosedByPeer(int ATimeoutMs) {
        QElapsedTimer timer;
        timer.start();
        while (FSocket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < ATimeoutMs) {
            FSocket.waitForReadyRead(100);
            FSocket.readAll();
        }
        return FSocket.state() != QAbstractSocket::ConnectedState;
    }

    QSslSocket FSocket;
    TLinkFrameDecoder FDecoder;
    QList<QCborMap> Skipped; // the frames Next passed over
};

QCborMap ConnectFrame(const QString &AGroup, const QString &ATo, const QCborValue &AResume) {
    QCborMap frame{{QStringLiteral("t"), QStringLiteral("connect")},
                   {QStringLiteral("seq"), 1},
                   {QStringLiteral("from"), QStringLiteral("{RAW-PROFILE}")},
                   {QStringLiteral("text"), QStringLiteral("monitorCommand")},
                   {QStringLiteral("group"), AGroup},
                   {QStringLiteral("to"), ATo}};
    if (!AResume.isUndefined()) {
        frame.insert(QStringLiteral("resume"), AResume);
    }
    return frame;
}

QCborMap Point(const QString &AName, const QCborValue &ARun, const QCborValue &ASerial) {
    return {{QStringLiteral("name"), AName},
            {QStringLiteral("run"), ARun},
            {QStringLiteral("sn"), ASerial}};
}
} // namespace

Q_DECLARE_METATYPE(TLinkOutcome::TKind)
Q_DECLARE_METATYPE(QCborValue)

class TestLink : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QString reason;
        QVERIFY2(TTetheringManager::SupportsSessions(&reason), qPrintable(reason));
        QCOMPARE(qgetenv("MONITOR_DISCOVERY_TARGETS"), QByteArray("127.0.0.1"));
    }

    void identifierIsKeptOnlyAsAGuidInBraces_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("kept"); // empty: refused
        const QString guid = QStringLiteral("{6F1C2A9E-0B7D-4C3E-9A58-2D4E6F8A0B1C}");
        QTest::newRow("upper case") << guid << false << guid;
        QTest::newRow("lower case") << guid.toLower() << false << guid;
        QTest::newRow("while enabled") << guid << true << QString();
        QTest::newRow("without braces") << guid.mid(1, 36) << false << QString();
        QTest::newRow("the null GUID")
            << QStringLiteral("{00000000-0000-0000-0000-000000000000}") << false << QString();
        QTest::newRow("trailing text") << guid + u'x' << false << QString();
    }
    void identifierIsKeptOnlyAsAGuidInBraces() {
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        QFETCH(QString, kept);
        TTetheringManager manager;
        manager.AcceptsSessions = false;
        manager.SetEnabled(enabled);
        const QString before = manager.Identifier();
        QCOMPARE(manager.SetIdentifier(text), !kept.isEmpty());
        QCOMPARE(manager.Identifier(), kept.isEmpty() ? before : kept);
    }

    void discoveryFindsEveryManagerOnTheHost() {
        const QString group = NewGroup();
        std::vector<std::unique_ptr<TPeer>> managers;
        for (int index = 0; index < 3; ++index) {
            managers.push_back(NewManager(group));
        }
        // Listed by the link; the monitor filters it later by name.
        managers.push_back(NewManager(group, QStringLiteral("otherManager")));
        TPeer wrongText(QStringLiteral("zelvoraServiceManager"), group,
                        QStringLiteral("otherCommand"), rkShared);
        TMonitor monitor(group);

        QList<quint16> ports;
        for (const auto &manager : managers) {
            QVERIFY(manager->Manager.DiscoveryPort() != 0);
            QVERIFY(!ports.contains(manager->Manager.DiscoveryPort()));
            ports.append(manager->Manager.DiscoveryPort());
        }
        bool onOwnerThread = false;
        monitor.Manager.OnEndManagersDiscovery = [&](QObject *, const auto &) {
            onOwnerThread = QThread::currentThread() == thread();
        };
        QSignalSpy ended(&monitor.Manager, &TTetheringManager::EndManagersDiscovery);
        monitor.Manager.DiscoverManagersFiltered({group}, {CommandText}, {}, 1500);
        QVERIFY(ended.wait(10000));
        QVERIFY(onOwnerThread);

        QList<TTetheringManagerInfo> found = monitor.Manager.RemoteManagers();
        QCOMPARE(found.size(), 4);
        for (const auto &manager : managers) {
            const TTetheringManagerInfo expected = manager->Info();
            const auto match = std::find_if(found.cbegin(), found.cend(), [&](const auto &A) {
                return A.ManagerIdentifier == expected.ManagerIdentifier;
            });
            QVERIFY(match != found.cend());
            QCOMPARE(match->ManagerName, expected.ManagerName);
            QCOMPARE(match->ManagerText, expected.ManagerText);
            QCOMPARE(match->ConnectionString, expected.ConnectionString);
        }
    }

    void pairingFailuresSayWhy_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<TPairingFailure>("expected");
        const QString zeros = QStringLiteral("{00000000-0000-0000-0000-000000000000}");
        QTest::newRow("wrong password") << zeros << QString() << TPairingFailure::pfWrongPassword;
        QTest::newRow("empty password")
            << QString() << QString() << TPairingFailure::pfWrongPassword;
        QTest::newRow("manager refuses the key")
            << ManagerPassword << "refuse" << TPairingFailure::pfWrongPassword;
        QTest::newRow("nobody listens")
            << ManagerPassword << "closed" << TPairingFailure::pfRefused;
        QTest::newRow("silent listener")
            << ManagerPassword << "silent" << TPairingFailure::pfTimedOut;
        QTest::newRow("another manager answers")
            << ManagerPassword << "impostor" << TPairingFailure::pfNotAManager;
    }
    void pairingFailuresSayWhy() {
        QFETCH(QString, answer);
        QFETCH(QString, fault);
        QFETCH(TPairingFailure, expected);
        const QString group = NewGroup();
        auto manager = NewManager(group);
        TTetheringManagerInfo target = manager->Info();
        QTcpServer silent; // takes the connection and never says a word
        if (fault == QLatin1String("silent")) {
            QVERIFY(silent.listen(QHostAddress::LocalHost));
            target.ConnectionString = QStringLiteral("127.0.0.1$%1").arg(silent.serverPort());
        } else if (fault == QLatin1String("refuse")) {
            TLinkFaultSeam::SetFaults(manager->Manager, TLinkFaults{true, false, 0, false});
        } else if (fault == QLatin1String("closed")) {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            target.ConnectionString = QStringLiteral("127.0.0.1$%1").arg(closed.serverPort());
        } else if (fault == QLatin1String("impostor")) {
            target.ManagerIdentifier = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
        }
        TMonitor monitor(group, answer);
        int events = 0;
        monitor.Manager.OnEndProfilesDiscovery = [&](QObject *, const auto &) { ++events; };
        monitor.Manager.OnRemoteManagerShutdown = [&](QObject *, const auto &) { ++events; };
        QList<TPairingFailure> failures;
        monitor.Manager.OnPairingFailed = [&](QObject *, const QString &AManager,
                                              TPairingFailure AFailure) {
            QCOMPARE(AManager, target.ManagerIdentifier);
            failures.append(AFailure);
        };
        monitor.Manager.PairManager(target);
        QTRY_COMPARE_WITH_TIMEOUT(failures.size(), 1, 10000);
        QCOMPARE(failures.first(), expected);
        QTest::qWait(300);
        QCOMPARE(failures.size(), 1);
        QCOMPARE(events, 0);
        QVERIFY(monitor.Manager.PairedManagers().isEmpty());
        QVERIFY(monitor.Manager.RemoteProfiles().isEmpty());
        QVERIFY(manager->Profile.ConnectedRemoteProfiles().isEmpty());

        // Nothing of the failed attempt is left in the way of a right one.
        TLinkFaultSeam::SetFaults(manager->Manager, {});
        monitor.Answer = QStringLiteral(" {a7e3d614-2b8c-4f9e-8d07-5e1b3c96f240}"); // normalised
        QVERIFY(PairAndConnect(monitor, *manager));
        QCOMPARE(events, 1);
    }

    // A pairing given up (a new discovery, another pick) raises nothing afterwards, whatever
    // stage it had reached, and leaves no session behind.
    void cancelledPairingLeavesNothing_data() {
        QTest::addColumn<int>("delayMs");
        QTest::newRow("at once") << 0;
        QTest::newRow("during the handshake") << 1;
        QTest::newRow("around the profile list") << 5;
    }
    void cancelledPairingLeavesNothing() {
        QFETCH(int, delayMs);
        const QString group = NewGroup();
        auto manager = NewManager(group);
        TMonitor monitor(group);
        int events = 0;
        monitor.Manager.OnEndProfilesDiscovery = [&](QObject *, const auto &) { ++events; };
        monitor.Manager.OnPairingFailed = [&](QObject *, const auto &, auto) { ++events; };
        monitor.Manager.PairManager(manager->Info());
        if (delayMs > 0) {
            QTest::qWait(delayMs);
        }
        monitor.Manager.CancelPairing();
        QTest::qWait(500);
        QCOMPARE(events, 0);
        QVERIFY(monitor.Manager.PairedManagers().isEmpty());
        QTRY_VERIFY(manager->Profile.ConnectedRemoteProfiles().isEmpty());
        QVERIFY(PairAndConnect(monitor, *manager));
        QCOMPARE(events, 1);
    }

    void requestReplyAndMirror() {
        const QString group = NewGroup();
        auto manager = NewManager(group);
        // A value published before anyone connects is the mirror's first value.
        manager->Profile.Resource(QStringLiteral("ResQtdeStatusEquipamentos"))
            ->SetValue(QStringLiteral("2;1"));
        TMonitor monitor(group);

        QList<TRemoteResource> requests;
        manager->Profile.OnResourceReceived = [&](QObject *ASender, const TRemoteResource &A) {
            QCOMPARE(ASender, &manager->Profile);
            requests.append(A);
            manager->Profile.SendString(A.Sender, QStringLiteral("AccessKeyPermissions"),
                                        QStringLiteral("ADMIN"));
        };
        QList<TRemoteResource> replies;
        monitor.Profile.OnResourceReceived = [&](QObject *, const TRemoteResource &A) {
            replies.append(A);
        };
        QStringList counts;
        QStringList configs;
        monitor.Profile.Resource(QStringLiteral("ResQtdeStatusEquipamentos"))->OnResourceReceived =
            [&](QObject *, const TRemoteResource &A) { counts.append(A.AsString()); };
        monitor.Profile.Resource(QStringLiteral("ResEquipmentManagerConfig"))->OnResourceReceived =
            [&](QObject *ASender, const TRemoteResource &A) {
                QCOMPARE(ASender,
                         monitor.Profile.Resource(QStringLiteral("ResEquipmentManagerConfig")));
                QCOMPARE(A.Name, QStringLiteral("ResEquipmentManagerConfig"));
                configs.append(A.AsString());
            };

        QVERIFY(PairAndConnect(monitor, *manager));
        QCOMPARE(monitor.Profile.ConnectedProfiles().size(), 1);
        QCOMPARE(monitor.Manager.PairedManagers().size(), 1);
        QTRY_COMPARE(manager->Profile.ConnectedRemoteProfiles().size(), 1);
        const TTetheringProfileInfo monitorSeen = manager->Profile.ConnectedRemoteProfiles()[0];
        QCOMPARE(monitorSeen.ProfileIdentifier, monitor.Profile.Identifier());
        QCOMPARE(monitorSeen.ManagerIdentifier, monitor.Manager.Identifier());
        QCOMPARE(monitorSeen.ProfileText, QStringLiteral("monitorCommand"));
        QTRY_COMPARE(counts, QStringList{QStringLiteral("2;1")});

        const QByteArray payload = QStringLiteral("PROFILEID_MESSAGE#%1#chave#com#ção")
                                       .arg(monitor.Profile.Identifier())
                                       .toUtf8();
        QCOMPARE(SendAndWait(monitor.Profile, monitor.Profile.ConnectedProfiles().first(),
                             QStringLiteral("GetAccessKeyPermissions"), payload)
                     .Kind,
                 TLinkOutcome::okExecuted);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].Hint, QStringLiteral("GetAccessKeyPermissions"));
        QCOMPARE(requests[0].Value, payload);
        QVERIFY(requests[0].IsStream);
        // The sender is the session's, whatever the value says.
        QCOMPARE(requests[0].Sender.ProfileIdentifier, monitor.Profile.Identifier());
        QCOMPARE(requests[0].Sender.SessionId, monitorSeen.SessionId);
        QVERIFY(monitorSeen.SessionId != 0);
        QTRY_COMPARE(replies.size(), 1);
        QCOMPARE(replies[0].Hint, QStringLiteral("AccessKeyPermissions"));
        QCOMPARE(replies[0].AsString(), QStringLiteral("ADMIN"));
        QVERIFY(!replies[0].IsStream);
        QCOMPARE(replies[0].Sender.ProfileIdentifier, manager->Profile.Identifier());
        QCOMPARE(replies[0].Sender.ManagerIdentifier, manager->Manager.Identifier());

        QCOMPARE(SendAndWait(monitor.Profile, monitor.Profile.ConnectedProfiles().first(),
                             QStringLiteral("UpdateEquipments"), {})
                     .Kind,
                 TLinkOutcome::okExecuted);
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[1].AsString(), QString());

        manager->Profile.Resource(QStringLiteral("ResEquipmentManagerConfig"))
            ->SetValue(QStringLiteral("1;1;60000;0;120000"));
        QTRY_COMPARE(configs, QStringList{QStringLiteral("1;1;60000;0;120000")});
        QCOMPARE(monitor.Profile.Resource(QStringLiteral("ResEquipmentManagerConfig"))->Value(),
                 QStringLiteral("1;1;60000;0;120000"));

        // After Disconnect sends to that profile fail.
        const TTetheringProfileInfo command = monitor.Profile.ConnectedProfiles().first();
        monitor.Profile.Disconnect(command);
        QVERIFY(monitor.Profile.ConnectedProfiles().isEmpty());
        QTRY_VERIFY(manager->Profile.ConnectedRemoteProfiles().isEmpty());
        QCOMPARE(SendAndWait(monitor.Profile, command, QStringLiteral("UpdateEquipments"), {}).Kind,
                 TLinkOutcome::okFailed);
    }

    // The acknowledgement carries what the receiver did: a refusal and its reason reach the
    // sender as they were given.
    void outcomeIsWhatTheReceiverDid() {
        const QString group = NewGroup();
        auto manager = NewManager(group);
        manager->Profile.OnRequestReceived = [](QObject *, const TRemoteResource &A) {
            return A.Hint == QLatin1String("Allowed")
                       ? TLinkOutcome::Done()
                       : TLinkOutcome::Refusal(QStringLiteral("sem permissão de administrador"));
        };
        TMonitor monitor(group);
        QVERIFY(PairAndConnect(monitor, *manager));
        const TTetheringProfileInfo command = monitor.Profile.ConnectedProfiles().first();
        QCOMPARE(SendAndWait(monitor.Profile, command, QStringLiteral("Allowed"), {}).Kind,
                 TLinkOutcome::okExecuted);
        const TLinkOutcome refused =
            SendAndWait(monitor.Profile, command, QStringLiteral("UpdateEquipments"), {});
        QCOMPARE(refused.Kind, TLinkOutcome::okRefused);
        QCOMPARE(refused.Reason, QStringLiteral("sem permissão de administrador"));
    }

    // State resources reach a newcomer at once; an event resource does not replay its last
    // event as a new one.
    void connectingGetsStateNotOldEvents() {
        const QString group = NewGroup();
        auto manager = NewManager(group);
        manager->Profile.Resource(QStringLiteral("ResLogList"))
            ->SetValue(QStringLiteral("Catraca 1;registro antigo;"));
        manager->Profile.Resource(QStringLiteral("ResQtdeStatusEquipamentos"))
            ->SetValue(QStringLiteral("3;1"));
        TMonitor monitor(group);
        QStringList logs;
        QStringList counts;
        monitor.Profile.Resource(QStringLiteral("ResLogList"))->OnResourceReceived =
            [&](QObject *, const TRemoteResource &A) { logs.append(A.AsString()); };
        monitor.Profile.Resource(QStringLiteral("ResQtdeStatusEquipamentos"))->OnResourceReceived =
            [&](QObject *, const TRemoteResource &A) { counts.append(A.AsString()); };
        QSignalSpy reports(&monitor.Profile, &TTetheringAppProfile::Resumed);
        QVERIFY(PairAndConnect(monitor, *manager));
        QTRY_COMPARE(counts, QStringList{QStringLiteral("3;1")});
        manager->Profile.Resource(QStringLiteral("ResLogList"))
            ->SetValue(QStringLiteral("Catraca 1;registro novo;"));
        QTRY_COMPARE(logs, QStringList{QStringLiteral("Catraca 1;registro novo;")});
        // Kept for a monitor that comes back, never handed to one that comes for the first time.
        QCOMPARE(reports.size(), 0);
    }

    // A monitor that comes back after a gap gets a report, then every record it missed that
    // the manager still keeps, in order and once, and only then the live ones.
    void resumeAfterAGap_data() {
        QTest::addColumn<int>("backlog");
        QTest::addColumn<int>("ageMs");
        QTest::addColumn<bool>("restart");
        QTest::newRow("the backlog holds the gap") << 20000 << 600000 << false;
        QTest::newRow("the backlog is smaller than the gap") << 500 << 600000 << false;
        QTest::newRow("the gap is older than the backlog keeps") << 20000 << 500 << false;
        QTest::newRow("the manager restarted") << 20000 << 600000 << true;
    }
    void resumeAfterAGap() {
        QFETCH(int, backlog);
        QFETCH(int, ageMs);
        QFETCH(bool, restart);
        const QString group = NewGroup();
        auto manager = NewManager(group);
        const auto log = [&] { return manager->Profile.Resource(QStringLiteral("ResLogList")); };
        log()->SetBacklog(backlog, ageMs);
        TMonitor monitor(group);
        QStringList received;
        QList<TResumeReport> reports;
        qsizetype reportedAt = -1; // records received when the report came
        monitor.Profile.Resource(QStringLiteral("ResLogList"))->OnResourceReceived =
            [&](QObject *, const TRemoteResource &A) { received.append(A.AsString()); };
        monitor.Profile.OnResumed = [&](QObject *ASender, const TResumeReport &AReport) {
            QCOMPARE(ASender, &monitor.Profile);
            reports.append(AReport);
            reportedAt = received.size();
        };
        QSignalSpy signalled(&monitor.Profile, &TTetheringAppProfile::Resumed);
        QVERIFY(PairAndConnect(monitor, *manager));
        TFeed feed(1000);
        feed.Start(log());
        QTRY_VERIFY_WITH_TIMEOUT(received.size() >= 300, 10000);

        if (restart) {
            // All of the first run arrived; the second knows nothing of it but keeps the
            // identifier.
            feed.Stop();
            QTRY_COMPARE_WITH_TIMEOUT(received.size(), feed.Published.size(), 10000);
            const QString identifier = manager->Manager.Identifier();
            manager.reset();
            manager = NewManager(group, QStringLiteral("zelvoraServiceManager"), identifier);
            QCOMPARE(manager->Manager.Identifier(), identifier);
            log()->SetBacklog(backlog, ageMs);
            feed.Start(log());
        } else {
            TLinkFaultSeam::AbortSessions(manager->Manager);
        }
        QTRY_VERIFY_WITH_TIMEOUT(monitor.Manager.PairedManagers().isEmpty(), 5000);
        const qsizetype before = received.size();
        QTest::qWait(2000);
        const qsizetype publishedBefore = feed.Published.size();
        QVERIFY(PairAndConnect(monitor, *manager));
        const qsizetype publishedAfter = feed.Published.size();
        QTest::qWait(300);
        feed.Stop();

        QCOMPARE(reports.size(), 1);
        QCOMPARE(signalled.size(), 1);
        const TResumeReport report = reports.first();
        QCOMPARE(reportedAt, before);
        QCOMPARE(report.Resource, QStringLiteral("ResLogList"));
        QCOMPARE(report.Remote.ManagerIdentifier, manager->Manager.Identifier());
        QCOMPARE(report.Remote.ProfileIdentifier, manager->Profile.Identifier());
        QCOMPARE(report.Restarted, restart);
        // What the manager published after the point and before it took the connect.
        const qint64 missed = report.Recovered + report.Lost;
        QVERIFY2(missed >= publishedBefore - before && missed <= publishedAfter - before,
                 qPrintable(QStringLiteral("%1 not in %2..%3")
                                .arg(missed)
                                .arg(publishedBefore - before)
                                .arg(publishedAfter - before)));
        if (ageMs < 2000) {
            // Only what was published within the age bound before the connect is kept.
            QVERIFY(report.Lost > 0 && report.Recovered > 0 && report.Recovered < missed);
        } else {
            QCOMPARE(report.Recovered, qMin<qint64>(backlog, missed));
            QVERIFY(restart || backlog >= missed || report.Lost > 0);
        }
        QStringList expected = feed.Published;
        expected.remove(before, report.Lost);
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), expected.size(), 20000);
        QTest::qWait(200); // nothing doubled trails behind
        QCOMPARE(received, expected);
    }

    // Resume points come from an authenticated peer, but any peer may be hostile: none makes
    // the manager fail, send more than it keeps, or send it more than once.
    void hostileResumePoints_data() {
        QTest::addColumn<QString>("points");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("reports");
        QTest::addColumn<qint64>("recovered");
        QTest::addColumn<bool>("restarted");
        QTest::newRow("a serial far beyond the run") << "beyond" << false << 1 << 6LL << true;
        QTest::newRow("one point many times") << "repeated" << false << 1 << 3LL << false;
        QTest::newRow("resources without a backlog") << "elsewhere" << false << 0 << 0LL << false;
        QTest::newRow("a negative serial") << "negative" << true << 0 << 0LL << false;
        QTest::newRow("too many points") << "many" << true << 0 << 0LL << false;
        QTest::newRow("a serial as text") << "text" << true << 0 << 0LL << false;
        QTest::newRow("not a list") << "scalar" << true << 0 << 0LL << false;
    }
    void hostileResumePoints() {
        QFETCH(QString, points);
        QFETCH(bool, closed);
        QFETCH(int, reports);
        QFETCH(qint64, recovered);
        QFETCH(bool, restarted);
        const QString group = NewGroup();
        auto manager = NewManager(group);
        TLocalResource *log = manager->Profile.Resource(QStringLiteral("ResLogList"));
        for (int index = 0; index < 5; ++index) {
            log->SetValue(QStringLiteral("Catraca 1;registro %1;").arg(index));
        }
        TRawClient raw(manager->Manager.SessionPort());
        QVERIFY(raw.Encrypted());
        raw.Hello();
        const QString to = manager->Profile.Identifier();
        raw.Write(EncodeLinkFrame(ConnectFrame(group, to, QCborValue())));
        QVERIFY(!raw.Next([](const QCborMap &A) { return LinkFrameKind(A) == "ack"; }).isEmpty());
        log->SetValue(QStringLiteral("Catraca 1;registro 5;"));
        const QCborMap sixth =
            raw.Next([](const QCborMap &A) { return LinkFrameKind(A) == "res"; });
        QCOMPARE(sixth.value(QStringLiteral("sn")).toInteger(), 6);
        const qint64 run = sixth.value(QStringLiteral("run")).toInteger();

        const QString name = QStringLiteral("ResLogList");
        QCborArray list;
        if (points == QLatin1String("beyond")) {
            list.append(Point(name, run, qint64(1) << 62));
        } else if (points == QLatin1String("repeated") || points == QLatin1String("many")) {
            for (int index = 0; index < (points == QLatin1String("many") ? 65 : 64); ++index) {
                list.append(Point(name, run, 3));
            }
        } else if (points == QLatin1String("elsewhere")) {
            list.append(Point(QStringLiteral("ResQtdeStatusEquipamentos"), run, 0));
            list.append(Point(QStringLiteral("Nada"), run, 0));
        } else if (points == QLatin1String("negative")) {
            list.append(Point(name, run, -1));
        } else if (points == QLatin1String("text")) {
            list.append(Point(name, run, QStringLiteral("3")));
        }
        QCborMap again = ConnectFrame(
            group, to, points == QLatin1String("scalar") ? QCborValue(7) : QCborValue(list));
        again.insert(QStringLiteral("seq"), 2);
        raw.Write(EncodeLinkFrame(again));
        if (closed) {
            // At once, well before the silence limit would close it anyway.
            QVERIFY(raw.ClosedByPeer(1500));
            TMonitor monitor(group);
            QVERIFY(PairAndConnect(monitor, *manager));
            return;
        }
        QVERIFY(!raw.Next([](const QCborMap &A) {
                        return LinkFrameKind(A) == "ack" && A.value(QStringLiteral("seq")) == 2;
                    })
                     .isEmpty());
        raw.Skipped.clear();
        log->SetValue(QStringLiteral("marcador"));
        QVERIFY(!raw.Next([](const QCborMap &A) {
                        return A.value(QStringLiteral("value")) == QStringLiteral("marcador");
                    })
                     .isEmpty());
        QList<QCborMap> resumed;
        QList<qint64> serials;
        for (const QCborMap &frame : std::as_const(raw.Skipped)) {
            if (LinkFrameKind(frame) == QLatin1String("resumed")) {
                resumed.append(frame);
            } else if (LinkFrameKind(frame) == QLatin1String("res")) {
                serials.append(frame.value(QStringLiteral("sn")).toInteger());
            }
        }
        QCOMPARE(resumed.size(), reports);
        QCOMPARE(serials.size(), recovered);
        for (qsizetype index = 0; index < serials.size(); ++index) {
            QCOMPARE(serials.at(index), 7 - recovered + index);
        }
        if (reports > 0) {
            QCOMPARE(resumed.first().value(QStringLiteral("recovered")).toInteger(), recovered);
            QCOMPARE(resumed.first().value(QStringLiteral("lost")).toInteger(), 0);
            QCOMPARE(resumed.first().value(QStringLiteral("restarted")).toBool(), restarted);
            QCOMPARE(resumed.first().value(QStringLiteral("run")).toInteger(), run);
        }
    }

    // A report is believed only when this side asked for it, once, on the session it asked on.
    void unaskedReportsAreDropped() {
        const QString group = NewGroup();
        auto manager = NewManager(group);
        TMonitor monitor(group);
        QStringList received;
        monitor.Profile.Resource(QStringLiteral("ResLogList"))->OnResourceReceived =
            [&](QObject *, const TRemoteResource &A) { received.append(A.AsString()); };
        QList<TResumeReport> reports;
        monitor.Profile.OnResumed = [&](QObject *, const TResumeReport &A) { reports.append(A); };
        TLocalResource *log = manager->Profile.Resource(QStringLiteral("ResLogList"));
        const auto forge = [&] {
            TLinkFaultSeam::SendFrame(manager->Manager, TResumedFrame{manager->Profile.Identifier(),
                                                                      monitor.Profile.Identifier(),
                                                                      QStringLiteral("ResLogList"),
                                                                      1, 5, 1000000, false}
                                                            .ToMap());
            // Frames of a session arrive in order: once this one is in, the forgery was read.
            log->SetValue(QStringLiteral("depois %1").arg(received.size()));
            return QTest::qWaitFor([&] { return received.last().startsWith(u"depois"); });
        };
        QVERIFY(PairAndConnect(monitor, *manager));
        log->SetValue(QStringLiteral("primeiro"));
        QTRY_COMPARE(received.size(), 1);
        QVERIFY(forge());
        QCOMPARE(reports.size(), 0);

        TLinkFaultSeam::AbortSessions(manager->Manager);
        QTRY_VERIFY_WITH_TIMEOUT(monitor.Manager.PairedManagers().isEmpty(), 5000);
        QVERIFY(PairAndConnect(monitor, *manager));
        QTRY_COMPARE(reports.size(), 1);
        QCOMPARE(reports.first().Lost, 0);
        QVERIFY(forge());
        QCOMPARE(reports.size(), 1);
    }

    void publishedRecordsArriveInOrder() {
        const QString group = NewGroup();
        auto manager = NewManager(group);
        TMonitor first(group);
        TMonitor second(group);
        QStringList firstLog;
        QStringList secondLog;
        first.Profile.Resource(QStringLiteral("ResLogList"))->OnResourceReceived =
            [&](QObject *, const TRemoteResource &A) { firstLog.append(A.AsString()); };
        second.Profile.Resource(QStringLiteral("ResLogList"))->OnResourceReceived =
            [&](QObject *, const TRemoteResource &A) { secondLog.append(A.AsString()); };
        QVERIFY(PairAndConnect(first, *manager));
        QVERIFY(PairAndConnect(second, *manager));
        QTRY_COMPARE(manager->Profile.ConnectedRemoteProfiles().size(), 2);

        constexpr int Count = 10000;
        QStringList expected;
        TLocalResource *log = manager->Profile.Resource(QStringLiteral("ResLogList"));
        for (int index = 0; index < Count; ++index) {
            expected.append(QStringLiteral("Catraca %1;registro %2;").arg(index % 7).arg(index));
            log->SetValue(expected.last());
        }
        QTRY_COMPARE_WITH_TIMEOUT(firstLog.size(), Count, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(secondLog.size(), Count, 60000);
        QTest::qWait(200); // nothing duplicated trails behind
        QCOMPARE(firstLog, expected);
        QCOMPARE(secondLog, expected);
    }

    void shutdownIsNoticed_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("announced") << "announced";
        QTest::newRow("destroyed") << "destroyed";
        QTest::newRow("frozen") << "frozen";
        QTest::newRow("vanished") << "vanished";
        QTest::newRow("garbage from the manager") << "garbage";
    }
    void shutdownIsNoticed() {
        QFETCH(QString, how);
        TEnvironment sendTimeout("MONITOR_SEND_TIMEOUT_MS", "30000");
        const QString group = NewGroup();
        auto manager = NewManager(group);
        TMonitor monitor(group);
        QVERIFY(PairAndConnect(monitor, *manager));
        const QString identifier = manager->Manager.Identifier();
        const TTetheringProfileInfo command = monitor.Profile.ConnectedProfiles().first();
        QStringList shutdowns;
        monitor.Manager.OnRemoteManagerShutdown = [&](QObject *, const QString &AIdentifier) {
            shutdowns.append(AIdentifier);
        };

        if (how == QLatin1String("announced")) {
            manager->Manager.SetEnabled(false);
        } else if (how == QLatin1String("destroyed")) {
            manager.reset();
        } else if (how == QLatin1String("frozen")) {
            TLinkFaultSeam::SetFaults(manager->Manager, TLinkFaults{false, false, 0, true});
        } else if (how == QLatin1String("vanished")) {
            TLinkFaultSeam::AbortSessions(manager->Manager);
        } else {
            TLinkFaultSeam::SendMalformedFrame(manager->Manager);
        }
        QTRY_COMPARE_WITH_TIMEOUT(shutdowns, QStringList{identifier}, 5000);
        QVERIFY(monitor.Manager.PairedManagers().isEmpty());
        QVERIFY(monitor.Manager.RemoteProfiles().isEmpty());
        QVERIFY(monitor.Profile.ConnectedProfiles().isEmpty());

        // A send on the dead session fails at once, not after the 30 s bound.
        QElapsedTimer elapsed;
        elapsed.start();
        QCOMPARE(SendAndWait(monitor.Profile, command, QStringLiteral("UpdateEquipments"), {}).Kind,
                 TLinkOutcome::okFailed);
        QVERIFY2(elapsed.elapsed() < 2000, qPrintable(QString::number(elapsed.elapsed())));
        QTest::qWait(200);
        QCOMPARE(shutdowns.size(), 1);
    }

    // What the link's thread runs as it ends, after its event loop (thread-local cleanup, the
    // TLS library's among it), is over once its manager is destroyed: a program may exit right
    // after, and the exit's own cleanup racing that thread's aborted it.
    void destroyedManagerLeavesNoThreadRunning() {
        static std::atomic<bool> ended;
        ended = false;
        struct TSlowCleanup {
            ~TSlowCleanup() {
                QThread::msleep(300);
                ended = true;
            }
        };
        auto manager = std::make_unique<TTetheringManager>();
        QSemaphore placed;
        TLinkFaultSeam::RunOnLinkThread(*manager, [&placed] {
            static thread_local TSlowCleanup cleanup;
            Q_UNUSED(cleanup);
            placed.release();
        });
        QVERIFY(placed.tryAcquire(1, 10000));
        manager.reset();
        QVERIFY(ended);
    }

    void acknowledgementIsAwaitedWithinTheBound_data() {
        QTest::addColumn<int>("ackDelayMs");
        QTest::addColumn<bool>("dropAcks");
        QTest::addColumn<TLinkOutcome::TKind>("expected");
        QTest::newRow("prompt") << 0 << false << TLinkOutcome::okExecuted;
        QTest::newRow("late but within the bound") << 300 << false << TLinkOutcome::okExecuted;
        QTest::newRow("never") << 0 << true << TLinkOutcome::okFailed;
    }
    void acknowledgementIsAwaitedWithinTheBound() {
        QFETCH(int, ackDelayMs);
        QFETCH(bool, dropAcks);
        QFETCH(TLinkOutcome::TKind, expected);
        TEnvironment sendTimeout("MONITOR_SEND_TIMEOUT_MS", "1500");
        const QString group = NewGroup();
        auto manager = NewManager(group);
        TMonitor monitor(group);
        QVERIFY(PairAndConnect(monitor, *manager));
        TLinkFaultSeam::SetFaults(manager->Manager,
                                  TLinkFaults{false, dropAcks, ackDelayMs, false});
        QTest::qWait(100);
        QElapsedTimer elapsed;
        elapsed.start();
        // The caller's thread never waits: the outcome comes later, as an event.
        std::optional<TLinkOutcome> outcome;
        monitor.Profile.SendStream(monitor.Profile.ConnectedProfiles().first(),
                                   QStringLiteral("UpdateEquipments"), "MESSAGE#",
                                   [&](const TLinkOutcome &AOutcome) { outcome = AOutcome; });
        QVERIFY2(elapsed.elapsed() < 50, qPrintable(QString::number(elapsed.elapsed())));
        QVERIFY(!outcome.has_value());
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 10000);
        QCOMPARE(outcome->Kind, expected);
        if (dropAcks) {
            QVERIFY(elapsed.elapsed() >= 1400);
            QCOMPARE(outcome->Reason, QStringLiteral("tempo esgotado"));
        }
        // A missing acknowledgement costs that call only; the session goes on, and an answer
        // that comes after the caller gave up is dropped quietly.
        TLinkFaultSeam::SetFaults(manager->Manager, {});
        QTest::qWait(100);
        QCOMPARE(SendAndWait(monitor.Profile, monitor.Profile.ConnectedProfiles().first(),
                             QStringLiteral("UpdateEquipments"), "MESSAGE#")
                     .Kind,
                 TLinkOutcome::okExecuted);
        QCOMPARE(monitor.Manager.PairedManagers().size(), 1);
    }

    void badInputClosesOnlyThatSession_data() {
        QTest::addColumn<bool>("greet");
        QTest::addColumn<QByteArray>("input");
        const auto frame = [](const QCborMap &AMap) { return EncodeLinkFrame(AMap); };
        QTest::newRow("garbage") << false << QByteArray("GET / HTTP/1.1\r\n\r\n");
        QTest::newRow("oversized") << true << QByteArray::fromHex("7fffffff") + QByteArray(64, 'x');
        QTest::newRow("frame before the greeting")
            << false << frame({{QStringLiteral("t"), QStringLiteral("ping")}});
        QTest::newRow("wrong version") << false
                                       << frame({{QStringLiteral("t"), QStringLiteral("hello")},
                                                 {QStringLiteral("v"), 99},
                                                 {QStringLiteral("id"), QStringLiteral("{X}")}});
        QTest::newRow("second greeting") << true << QByteArray();
        QTest::newRow("acknowledgement of nothing")
            << true
            << frame({{QStringLiteral("t"), QStringLiteral("ack")},
                      {QStringLiteral("seq"), 77},
                      {QStringLiteral("outcome"), QStringLiteral("executed")}});
        QTest::newRow("unknown kind")
            << true << frame({{QStringLiteral("t"), QStringLiteral("x")}});
        QTest::newRow("send with a wrong field type")
            << true
            << frame({{QStringLiteral("t"), QStringLiteral("send")},
                      {QStringLiteral("seq"), 1},
                      {QStringLiteral("from"), 1},
                      {QStringLiteral("to"), QStringLiteral("{Y}")},
                      {QStringLiteral("hint"), QStringLiteral("h")},
                      {QStringLiteral("stream"), true},
                      {QStringLiteral("value"), QByteArray()}});
    }
    void badInputClosesOnlyThatSession() {
        QFETCH(bool, greet);
        QFETCH(QByteArray, input);
        const QString group = NewGroup();
        auto manager = NewManager(group);
        TMonitor monitor(group);
        QVERIFY(PairAndConnect(monitor, *manager));

        TRawClient raw(manager->Manager.SessionPort());
        QVERIFY(raw.Encrypted());
        if (greet) {
            raw.Hello();
        }
        if (input.isEmpty()) {
            raw.Hello();
        } else {
            raw.Write(input);
        }
        QVERIFY(raw.ClosedByPeer(5000));
        QCOMPARE(SendAndWait(monitor.Profile, monitor.Profile.ConnectedProfiles().first(),
                             QStringLiteral("UpdateEquipments"), "MESSAGE#")
                     .Kind,
                 TLinkOutcome::okExecuted);
        QCOMPARE(monitor.Manager.PairedManagers().size(), 1);
    }

    void certificateServerGetsNoSession() {
        static const char *certificate = R"(-----BEGIN CERTIFICATE-----
MIIBfTCCASOgAwIBAgIUcm1Kevj6+grrG7oqmC6LcjxKwzswCgYIKoZIzj0EAwIw
EzERMA8GA1UEAwwIaW1wb3N0b3IwIBcNMjYxMjEzMDExMTU0WhgPMjEyNjExMTkw
MTExNTRaMBMxETAPBgNVBAMMCGltcG9zdG9yMFkwEwYHKoZIzj0CAQYIKoZIzj0D
AQcDQgAEThrDMnHZbr3wx6pZCx/98kMQBYX0M1aXJuk9YF6pnQmY6LdEwVSP+2ZL
/iNB3mtFVt+5mnwj8HykKyfLG+HEr6NTMFEwHQYDVR0OBBYEFOfvu44I7+Kswja7
31CEQbd4veB1MB8GA1UdIwQYMBaAFOfvu44I7+Kswja731CEQbd4veB1MA8GA1Ud
EwEB/wQFMAMBAf8wCgYIKoZIzj0EAwIDSAAwRQIgYRwpruC8kXhRtESFczvZw7Lj
WSo9BWhSUvedAPv/CwoCIQCjEVg657UNag3ChXkBtE9UDaIrvI0VNkk9Wc2HZ7Z3
vw==
-----END CERTIFICATE-----)";
        static const char *key = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgg9VU0SXMD9/IOJK+
BAbEGe8v4v3jHRdUbWkriVjYG3+hRANCAAROGsMycdluvfDHqlkLH/3yQxAFhfQz
Vpcm6T1gXqmdCZjot0TBVI/7Zkv+I0Hea0VW37mafCPwfKQrJ8sb4cSv
-----END PRIVATE KEY-----)";
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(QByteArray(certificate)));
        configuration.setPrivateKey(QSslKey(QByteArray(key), QSsl::Ec));
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        QSslServer impostor;
        impostor.setSslConfiguration(configuration);
        int handshakes = 0;
        connect(&impostor, &QSslServer::startedEncryptionHandshake, this,
                [&](QSslSocket *) { ++handshakes; });
        int sessions = 0;
        connect(&impostor, &QSslServer::pendingConnectionAvailable, this, [&] { ++sessions; });
        QVERIFY(impostor.listen(QHostAddress::LocalHost));

        const QString group = NewGroup();
        TMonitor monitor(group);
        int events = 0;
        monitor.Manager.OnEndProfilesDiscovery = [&](QObject *, const auto &) { ++events; };
        QSignalSpy errors(&monitor.Manager, &TTetheringManager::PairingFailed);
        monitor.Manager.PairManager({QStringLiteral("{11111111-2222-3333-4444-555555555555}"),
                                     QStringLiteral("zelvoraServiceManager"), QString(),
                                     QStringLiteral("127.0.0.1$%1").arg(impostor.serverPort())});
        QVERIFY(errors.wait(10000));
        QTest::qWait(300);
        QCOMPARE(handshakes, 1);
        QCOMPARE(sessions, 0);
        QCOMPARE(events, 0);
        QVERIFY(monitor.Manager.PairedManagers().isEmpty());
    }

    void tooSlowPeerIsDroppedOthersGoOn() {
        TEnvironment backlog("MONITOR_LINK_MAX_BACKLOG", "1048576");
        const QString group = NewGroup();
        auto manager = NewManager(group);
        TMonitor monitor(group);
        int received = 0;
        monitor.Profile.Resource(QStringLiteral("ResLogList"))->OnResourceReceived =
            [&](QObject *, const TRemoteResource &) { ++received; };
        QVERIFY(PairAndConnect(monitor, *manager));

        // A peer that connects to the command profile and then never reads again.
        TRawClient stalled(manager->Manager.SessionPort());
        QVERIFY(stalled.Encrypted());
        stalled.StopReading();
        stalled.Hello();
        stalled.Write(EncodeLinkFrame({{QStringLiteral("t"), QStringLiteral("connect")},
                                       {QStringLiteral("seq"), 1},
                                       {QStringLiteral("from"), QStringLiteral("{STALLED}")},
                                       {QStringLiteral("text"), QStringLiteral("monitorCommand")},
                                       {QStringLiteral("group"), group},
                                       {QStringLiteral("to"), manager->Profile.Identifier()}}));
        QTRY_COMPARE(manager->Profile.ConnectedRemoteProfiles().size(), 2);

        QSignalSpy errors(&manager->Manager, &TTetheringManager::ErrorOccurred);
        constexpr int Count = 20000;
        const QString filler(1000, QLatin1Char('x'));
        TLocalResource *log = manager->Profile.Resource(QStringLiteral("ResLogList"));
        for (int index = 0; index < Count; ++index) {
            log->SetValue(filler + QString::number(index));
            // A busy manager whose live monitor keeps up on any machine (a sanitizer build is
            // several times slower): only the stalled peer falls behind.
            if (index % 200 == 0) {
                QTRY_VERIFY_WITH_TIMEOUT(received >= index - 400, 30000);
            }
        }
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 30000);
        QTRY_COMPARE(manager->Profile.ConnectedRemoteProfiles().size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(received, Count, 60000);
    }
};

MONITOR_TEST_MAIN(TestLink)
#include "tst_link.moc"
