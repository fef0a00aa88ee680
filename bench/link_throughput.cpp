// Published log records through the tethering link against a bare TLS-PSK socket pair carrying
// the same frames, both over 127.0.0.1: records per second with a window of records in flight,
// and the latency of one record at a time. Prints the figures and the link's share of the bare
// socket's rate (goal: at least 50 %).
//
// Usage: link_throughput [records] [window]   (defaults 100000 and 1000)
#include "link/uLinkFrame.h"
#include "link/uLinkNetwork.h"
#include "link/uTethering.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSslPreSharedKeyAuthenticator>
#include <QSslServer>
#include <QSslSocket>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {
const QString Password = QStringLiteral("{A7E3D614-2B8C-4F9E-8D07-5E1B3C96F240}");
const QString Group = QStringLiteral("{CCFB340F-B97B-489C-8562-606280EF6A30}");
const QString LogList = QStringLiteral("ResLogList");
constexpr int LatencyRecords = 2000;

qint64 Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A log record of the usual size; it ends with "@" and the moment it was made.
QString Record(qint64 ANumber) {
    return QStringLiteral("Portão Norte;Acesso liberado - crachá %1 #%2@%3")
        .arg(ANumber % 1000000, 6, 10, QLatin1Char('0'))
        .arg(ANumber)
        .arg(Now());
}

struct TResult {
    double RecordsPerSecond = 0;
    double P50Us = 0;
    double P99Us = 0;
};

// Produces records on the sender's thread while fewer than the window are unanswered; sleeps
// when the window is full until the receiver hands back credit.
class TPump : public QObject {
public:
    explicit TPump(std::function<void(qint64)> AProduce)
        : FProduce(std::move(AProduce)) {}

    // On the sender's thread.
    void Start(qint64 ATotal, qint64 AWindow) {
        FSent = 0;
        FTotal = ATotal;
        FWindow = AWindow;
        FReceived = 0;
        FStarved = false;
        Fill();
    }
    // On the receiver's thread, once per record that arrived.
    void Credit() {
        ++FReceived;
        if (FStarved.exchange(false)) {
            QMetaObject::invokeMethod(
                this, [this] { Fill(); }, Qt::QueuedConnection);
        }
    }

private:
    void Fill() {
        for (;;) {
            while (FSent < FTotal && FSent - FReceived.load() < FWindow) {
                FProduce(FSent++);
            }
            if (FSent == FTotal) {
                return;
            }
            FStarved = true;
            // Credit that came in before the flag was up found nobody to wake: look again.
            if (FSent - FReceived.load() < FWindow && FStarved.exchange(false)) {
                continue;
            }
            return;
        }
    }

    std::function<void(qint64)> FProduce;
    qint64 FSent = 0;
    qint64 FTotal = 0;
    qint64 FWindow = 1;
    std::atomic<qint64> FReceived{0};
    std::atomic<bool> FStarved{false};
};

// The receiving side of both variants: latencies, credit for the sender, the end of a run.
class TReceiver {
public:
    void Take(const QString &ARecord) {
        const qsizetype at = ARecord.lastIndexOf(QLatin1Char('@'));
        FLatencies.push_back(Now() - ARecord.mid(at + 1).toLongLong());
        Pump->Credit();
        if (++FReceived == FTotal && FDone) {
            FDone();
        }
    }
    // Starts a run of ATotal records and runs the event loop until all arrived (at most 120 s).
    bool Run(qint64 ATotal, qint64 AWindow) {
        FTotal = ATotal;
        FReceived = 0;
        FLatencies.clear();
        FLatencies.reserve(size_t(ATotal));
        QEventLoop loop;
        FDone = [&loop] { loop.quit(); };
        QTimer::singleShot(120000, &loop, [&loop] { loop.exit(1); });
        QMetaObject::invokeMethod(Pump, [this, ATotal, AWindow] { Pump->Start(ATotal, AWindow); });
        const bool ok = loop.exec() == 0;
        FDone = nullptr;
        return ok;
    }
    double Percentile(double AFraction) {
        std::sort(FLatencies.begin(), FLatencies.end());
        const size_t index =
            std::min(FLatencies.size() - 1, size_t(AFraction * double(FLatencies.size())));
        return double(FLatencies.at(index)) / 1000.0;
    }

    TPump *Pump = nullptr; // lives on the sender's thread
    qint64 Received() const { return FReceived; }

private:
    qint64 FTotal = 0;
    qint64 FReceived = 0;
    std::vector<qint64> FLatencies;
    std::function<void()> FDone;
};

// Many records with a window in flight, then one record at a time.
TResult Measure(TReceiver &AReceiver, qint64 ARecords, qint64 AWindow) {
    TResult result;
    const qint64 started = Now();
    if (!AReceiver.Run(ARecords, AWindow)) {
        qFatal("records went missing: %lld of %lld", AReceiver.Received(), ARecords);
    }
    result.RecordsPerSecond = double(ARecords) * 1e9 / double(Now() - started);
    if (!AReceiver.Run(LatencyRecords, 1)) {
        qFatal("records went missing in the latency run");
    }
    result.P50Us = AReceiver.Percentile(0.50);
    result.P99Us = AReceiver.Percentile(0.99);
    return result;
}

// The sender's thread: objects are made and destroyed there.
class TSenderThread {
public:
    TSenderThread() {
        FThread.start();
        FContext->moveToThread(&FThread);
    }
    ~TSenderThread() {
        QMetaObject::invokeMethod(
            FContext, [this] { delete FContext; }, Qt::BlockingQueuedConnection);
        FThread.quit();
        FThread.wait();
    }
    void Run(const std::function<void()> &AWork) {
        QMetaObject::invokeMethod(FContext, AWork, Qt::BlockingQueuedConnection);
    }

private:
    QThread FThread;
    QObject *FContext = new QObject;
};

// The tethering link: a manager on its own thread publishes ResLogList, a monitor here mirrors it.
TResult ThroughTheLink(qint64 ARecords, qint64 AWindow) {
    TSenderThread sender;
    TReceiver receiver;
    struct TSide {
        TTetheringManager Manager;
        TTetheringAppProfile Profile{&Manager};
        TPump Pump{[this](qint64 ANumber) { Log->SetValue(Record(ANumber)); }};
        TLocalResource *Log = nullptr;
    };
    std::unique_ptr<TSide> side;
    sender.Run([&side] {
        side = std::make_unique<TSide>();
        side->Manager.Text = QStringLiteral("zelvoraServiceManager");
        side->Manager.Password = Password;
        side->Profile.Text = QStringLiteral("zelvoraServiceCommand");
        side->Profile.Group = Group;
        side->Log = side->Profile.AddResource(LogList, rkShared);
        side->Manager.SetEnabled(true);
        side->Profile.SetEnabled(true);
    });
    receiver.Pump = &side->Pump;

    TTetheringManager monitor;
    monitor.Text = QStringLiteral("monitorManager");
    monitor.Password = QStringLiteral("{5C1E6F02-7D94-4B3A-9E61-0F2D8C4A7B19}");
    monitor.OnRequestManagerPassword = [](QObject *, const QString &, QString &APassword) {
        APassword = Password;
    };
    TTetheringAppProfile profile(&monitor);
    profile.Text = QStringLiteral("monitorCommand");
    profile.Group = Group;
    profile.AddResource(LogList, rkMirror)->OnResourceReceived =
        [&receiver](QObject *, const TRemoteResource &AResource) {
            receiver.Take(AResource.AsString());
        };
    monitor.SetEnabled(true);
    profile.SetEnabled(true);

    QEventLoop paired;
    QObject::connect(&monitor, &TTetheringManager::EndProfilesDiscovery, &paired,
                     &QEventLoop::quit);
    QObject::connect(&monitor, &TTetheringManager::ErrorOccurred, &paired,
                     [](const QString &AMessage) { qFatal("%s", qUtf8Printable(AMessage)); });
    monitor.PairManager({side->Manager.Identifier(), side->Manager.Text, QString(),
                         QStringLiteral("127.0.0.1$%1").arg(side->Manager.SessionPort())});
    paired.exec();
    // Records published before the manager took the connect reach nobody: wait for its answer.
    QEventLoop connected;
    bool executed = false;
    if (monitor.RemoteProfiles().isEmpty() ||
        !profile.Connect(monitor.RemoteProfiles().first(), [&](const TLinkOutcome &AOutcome) {
            executed = AOutcome.Executed();
            connected.quit();
        })) {
        qFatal("could not connect to the manager's profile");
    }
    connected.exec();
    if (!executed) {
        qFatal("the manager refused the connection");
    }

    const TResult result = Measure(receiver, ARecords, AWindow);
    sender.Run([&side] { side.reset(); });
    return result;
}

// The same "res" frames over one TLS-PSK connection, with nothing else: no sessions, no
// heartbeat, no threads but the sender's.
TResult BareSocket(qint64 ARecords, qint64 AWindow) {
    TSenderThread sender;
    TReceiver receiver;
    const QByteArray key = LinkNetwork::PreSharedKey(Password);

    QSslServer server;
    server.setSslConfiguration(LinkNetwork::TlsConfiguration(true));
    QObject::connect(
        &server, &QSslServer::preSharedKeyAuthenticationRequired, &server,
        [key](QSslSocket *, QSslPreSharedKeyAuthenticator *AAuthenticator) {
            AAuthenticator->setPreSharedKey(key);
        },
        Qt::DirectConnection);
    TLinkFrameDecoder decoder;
    QSslSocket *incoming = nullptr;
    QEventLoop connected;
    QObject::connect(&server, &QSslServer::pendingConnectionAvailable, &server, [&] {
        incoming = qobject_cast<QSslSocket *>(server.nextPendingConnection());
        QObject::connect(incoming, &QSslSocket::readyRead, incoming, [&] {
            decoder.Append(incoming->readAll());
            QCborMap frame;
            while (decoder.Next(frame) == TLinkFrameDecoder::frFrame) {
                receiver.Take(frame.value(QStringLiteral("value")).toString());
            }
        });
        connected.quit();
    });
    if (!server.listen(QHostAddress::LocalHost)) {
        qFatal("cannot listen: %s", qUtf8Printable(server.errorString()));
    }

    struct TSide {
        QSslSocket Socket;
        TPump Pump{[this](qint64 ANumber) {
            Socket.write(EncodeLinkFrame(QCborMap{{QStringLiteral("t"), QStringLiteral("res")},
                                                  {QStringLiteral("from"), Group},
                                                  {QStringLiteral("to"), Group},
                                                  {QStringLiteral("name"), LogList},
                                                  {QStringLiteral("value"), Record(ANumber)}}));
        }};
    };
    std::unique_ptr<TSide> side;
    const quint16 port = server.serverPort();
    sender.Run([&side, key, port] {
        side = std::make_unique<TSide>();
        side->Socket.setSslConfiguration(LinkNetwork::TlsConfiguration(false));
        QObject::connect(
            &side->Socket, &QSslSocket::preSharedKeyAuthenticationRequired, &side->Socket,
            [key](QSslPreSharedKeyAuthenticator *AAuthenticator) {
                AAuthenticator->setIdentity("bench");
                AAuthenticator->setPreSharedKey(key);
            },
            Qt::DirectConnection);
        side->Socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    });
    receiver.Pump = &side->Pump;
    QTimer::singleShot(10000, &connected, [] { qFatal("the bare TLS-PSK session did not open"); });
    connected.exec();

    const TResult result = Measure(receiver, ARecords, AWindow);
    sender.Run([&side] { side.reset(); });
    return result;
}
} // namespace

int main(int argc, char *argv[]) {
    // Nothing here leaves the machine; the link's discovery stays on loopback as well.
    if (qEnvironmentVariableIsEmpty("MONITOR_DISCOVERY_TARGETS")) {
        qputenv("MONITOR_DISCOVERY_TARGETS", "127.0.0.1");
    }
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const qint64 records = arguments.size() > 1 ? arguments.at(1).toLongLong() : 100000;
    const qint64 window = arguments.size() > 2 ? arguments.at(2).toLongLong() : 1000;
    if (records < 1 || window < 1) {
        qFatal("usage: link_throughput [records >= 1] [window >= 1]");
    }
    QString reason;
    if (!TTetheringManager::SupportsSessions(&reason)) {
        qFatal("%s", qUtf8Printable(reason));
    }

    const TResult bare = BareSocket(records, window);
    const TResult link = ThroughTheLink(records, window);
    const double share = 100.0 * link.RecordsPerSecond / bare.RecordsPerSecond;

    QTextStream out(stdout);
    out << "link_throughput: " << records << " records (" << Record(0).toUtf8().size()
        << " bytes each), window " << window << "; latency with one record in flight ("
        << LatencyRecords << " records)\n";
    out << QStringLiteral("%1 %2 %3 %4\n")
               .arg(QStringLiteral("variant"), -22)
               .arg(QStringLiteral("records/s"), 12)
               .arg(QStringLiteral("p50 µs"), 10)
               .arg(QStringLiteral("p99 µs"), 10);
    for (const auto &[name, result] : {std::pair{QStringLiteral("tethering link"), link},
                                       std::pair{QStringLiteral("bare TLS-PSK socket"), bare}}) {
        out << QStringLiteral("%1 %2 %3 %4\n")
                   .arg(name, -22)
                   .arg(result.RecordsPerSecond, 12, 'f', 0)
                   .arg(result.P50Us, 10, 'f', 1)
                   .arg(result.P99Us, 10, 'f', 1);
    }
    out << QStringLiteral("link / bare: %1 % of the records/s (goal >= 50 %: %2)\n")
               .arg(share, 0, 'f', 1)
               .arg(share >= 50.0 ? QStringLiteral("met") : QStringLiteral("not met"));
    return 0;
}
