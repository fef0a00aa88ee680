// Real pairings against idle TCP connections on the simulated manager's session port, all over
// 127.0.0.1. The idle connections come from a thread of their own and never send a byte.
//   (a) three bursts of 64 idle connections, each held 1 s and closed, then one pairing
//       (goal: < 1 s);
//   (b) while 150 idle connections are kept open and re-opened continuously (each one lives at
//       most a second), several pairings one after another (goal: < 2 s each).
// A pairing is a fresh monitor's PairManager until its profiles are listed. Prints each time and
// its ratio to an undisturbed pairing; a pairing that fails prints its reason.
//
// Usage: link_flood [pairings during the flood]   (default 5)
#include "MonitorBench.h"

#include "common/uMonitorSettings.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <atomic>

namespace {
constexpr int BurstConnections = 64;
constexpr int Bursts = 3;
constexpr int FloodConnections = 150;
constexpr int HoldMs = 1000;
constexpr int PairingTimeoutMs = 10000;
constexpr int PairingGapMs = 250;

// Idle connections to one port. Lives on its own thread; the counters are read from the main one.
class TIdleFlood : public QObject {
public:
    explicit TIdleFlood(quint16 APort)
        : FPort(APort) {}

    // Opens ACount connections, holds them AHoldMs and closes them; Busy() is false after.
    void Burst(int ACount, int AHoldMs) {
        FBusy = true;
        QList<QTcpSocket *> sockets;
        for (int index = 0; index < ACount; ++index) {
            sockets.append(Open());
        }
        QTimer::singleShot(AHoldMs, this, [this, sockets] {
            for (QTcpSocket *socket : sockets) {
                socket->close();
                socket->deleteLater();
            }
            FBusy = false;
        });
    }
    // Keeps ACount connections open until Stop(): each is replaced as soon as the manager drops
    // it, or after AHoldMs.
    void Sustain(int ACount, int AHoldMs) {
        FSustaining = true;
        for (int index = 0; index < ACount; ++index) {
            Keep(AHoldMs);
        }
    }
    void Stop() { FSustaining = false; }
    bool Busy() const { return FBusy; }

    std::atomic<qint64> Opened{0};
    std::atomic<qint64> DroppedByPeer{0};

private:
    QTcpSocket *Open() {
        auto *socket = new QTcpSocket(this);
        ++Opened;
        socket->connectToHost(QHostAddress::LocalHost, FPort);
        return socket;
    }
    void Keep(int AHoldMs) {
        QTcpSocket *socket = Open();
        auto replaced = std::make_shared<bool>(false);
        const auto replace = [this, socket, replaced, AHoldMs](bool AByPeer) {
            if (std::exchange(*replaced, true)) {
                return;
            }
            DroppedByPeer += AByPeer ? 1 : 0;
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
            if (FSustaining) {
                Keep(AHoldMs);
            }
        };
        connect(socket, &QTcpSocket::disconnected, this, [replace] { replace(true); });
        connect(socket, &QTcpSocket::errorOccurred, this, [replace] { replace(true); });
        QTimer::singleShot(AHoldMs, socket, [replace] { replace(false); });
    }

    quint16 FPort;
    std::atomic<bool> FBusy{false};
    bool FSustaining = false;
};

struct TPairing {
    bool Ok = false;
    double Ms = 0;
    QString Error;
};

// A fresh monitor pairs with AManager: from PairManager until its profiles are listed.
TPairing Pair(const TTetheringManagerInfo &AManager) {
    TTetheringManager monitor;
    monitor.Text = QStringLiteral("monitorManager");
    monitor.Password = TMonitorSettings::MonitorPairingPassword();
    monitor.OnRequestManagerPassword = [](QObject *, const QString &, QString &APassword) {
        APassword = TMonitorSettings::ManagerPairingPassword();
    };
    monitor.SetEnabled(true);
    bool listed = false;
    QString error;
    QObject::connect(&monitor, &TTetheringManager::EndProfilesDiscovery, [&] { listed = true; });
    QObject::connect(&monitor, &TTetheringManager::ErrorOccurred,
                     [&](const QString &AMessage) { error = AMessage; });
    const qint64 startNs = Bench::NowNs();
    monitor.PairManager(AManager);
    Bench::WaitFor([&] { return listed || !error.isEmpty(); }, PairingTimeoutMs);
    TPairing pairing;
    pairing.Ms = double(Bench::NowNs() - startNs) / 1e6;
    pairing.Ok = listed;
    pairing.Error = listed ? QString() : error.isEmpty() ? QStringLiteral("no answer") : error;
    return pairing;
}

TTetheringManagerInfo InfoOf(TBenchManager &AManager) {
    TTetheringManagerInfo info;
    AManager.Run([&] {
        const TTetheringManager *manager = AManager.Simulator()->Manager();
        info = {manager->Identifier(), manager->Text, manager->ManagerText,
                QStringLiteral("127.0.0.1$%1").arg(manager->SessionPort())};
    });
    return info;
}

// A flood generator on a thread of its own, against one manager's session port.
class TFloodThread {
public:
    explicit TFloodThread(quint16 APort)
        : FFlood(new TIdleFlood(APort)) {
        FFlood->moveToThread(&FThread);
        FThread.start();
    }
    ~TFloodThread() {
        QMetaObject::invokeMethod(FFlood, [flood = FFlood] { delete flood; });
        FThread.quit();
        FThread.wait();
    }
    TIdleFlood *operator->() const { return FFlood; }
    void Run(std::function<void()> AWork) {
        QMetaObject::invokeMethod(FFlood, std::move(AWork), Qt::BlockingQueuedConnection);
    }

private:
    QThread FThread;
    TIdleFlood *FFlood;
};

QString Figure(const TPairing &APairing, double AUndisturbedMs) {
    if (!APairing.Ok) {
        return QStringLiteral("failed after %1 ms (%2)")
            .arg(APairing.Ms, 0, 'f', 1)
            .arg(APairing.Error);
    }
    return QStringLiteral("%1 ms (%2x undisturbed)")
        .arg(APairing.Ms, 0, 'f', 1)
        .arg(APairing.Ms / AUndisturbedMs, 0, 'f', 1);
}
} // namespace

int main(int argc, char *argv[]) {
    Bench::PrepareEnvironment();
    Bench::StartWatchdog(300);
    QCoreApplication app(argc, argv);
    const int floodPairings = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5;
    if (floodPairings < 1) {
        qFatal("usage: link_flood [pairings during the flood >= 1]");
    }
    QTextStream out(stdout);
    out << "link_flood: idle TCP connections against the session port of zelvora_sim over "
           "127.0.0.1; "
        << Bench::MachineNote() << "\n";

    // Undisturbed, for the ratios: the median of three.
    std::vector<double> undisturbed;
    {
        TBenchManager manager;
        for (int run = 0; run < 3; ++run) {
            const TPairing pairing = Pair(InfoOf(manager));
            if (!pairing.Ok) {
                qFatal("an undisturbed pairing failed: %s", qUtf8Printable(pairing.Error));
            }
            undisturbed.push_back(pairing.Ms);
        }
    }
    const double baseMs = Bench::Median(undisturbed);
    out << QStringLiteral("undisturbed pairing (median of 3): %1 ms\n").arg(baseMs, 0, 'f', 1);

    {
        TBenchManager manager;
        const TTetheringManagerInfo info = InfoOf(manager);
        TFloodThread flood(manager.Simulator()->Manager()->SessionPort());
        for (int burst = 0; burst < Bursts; ++burst) {
            flood.Run([&flood] { flood->Burst(BurstConnections, HoldMs); });
            Bench::WaitFor([&flood] { return !flood->Busy(); }, 10 * HoldMs);
        }
        const TPairing pairing = Pair(info);
        out << QStringLiteral("(a) after %1 bursts of %2 idle connections held %3 ms (%4 "
                              "opened): pairing %5 -- goal < 1000 ms: %6\n")
                   .arg(Bursts)
                   .arg(BurstConnections)
                   .arg(HoldMs)
                   .arg(flood->Opened.load())
                   .arg(Figure(pairing, baseMs))
                   .arg(Bench::Verdict(pairing.Ok && pairing.Ms < 1000));
    }

    {
        TBenchManager manager;
        const TTetheringManagerInfo info = InfoOf(manager);
        TFloodThread flood(manager.Simulator()->Manager()->SessionPort());
        const qint64 floodStartNs = Bench::NowNs();
        flood.Run([&flood] { flood->Sustain(FloodConnections, HoldMs); });
        Bench::WaitFor([] { return false; }, HoldMs); // the flood in full swing
        std::vector<double> times;
        int failed = 0;
        out << QStringLiteral("(b) during a flood of %1 idle connections, each re-opened when "
                              "dropped or after %2 ms:\n")
                   .arg(FloodConnections)
                   .arg(HoldMs);
        for (int run = 0; run < floodPairings; ++run) {
            const TPairing pairing = Pair(info);
            out << QStringLiteral("    pairing %1: %2\n").arg(run + 1).arg(Figure(pairing, baseMs));
            out.flush();
            Bench::WaitFor([] { return false; }, PairingGapMs);
            if (pairing.Ok) {
                times.push_back(pairing.Ms);
            } else {
                ++failed;
            }
        }
        const double floodSeconds = double(Bench::NowNs() - floodStartNs) / 1e9;
        flood.Run([&flood] { flood->Stop(); });
        const qint64 opened = flood->Opened;
        const double slowest = Bench::Percentile(times, 1.0);
        out << QStringLiteral("    %1 idle connections opened (%2/s), %3 dropped by the manager; "
                              "%4 of %5 pairings failed; slowest success %6 ms -- goal < 2000 ms "
                              "each: %7\n")
                   .arg(opened)
                   .arg(double(opened) / floodSeconds, 0, 'f', 0)
                   .arg(flood->DroppedByPeer.load())
                   .arg(failed)
                   .arg(floodPairings)
                   .arg(slowest, 0, 'f', 1)
                   .arg(Bench::Verdict(failed == 0 && slowest < 2000));
    }
    return 0;
}
