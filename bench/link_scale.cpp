// The link at a larger scale, all over 127.0.0.1:
//   (a) 20 simulated managers (each on a thread of its own) are discovered by the real monitor
//       window and listed in its manager picker;
//   (b) 10 monitors paired with one manager that publishes 1 000 numbered records a second for
//       five seconds. Each monitor shows the records in a log view of its own (the window's
//       TLogMemo), as the window does; a record is visible when the view's repaint that shows it
//       begins. All ten live on this one thread, so the figures are for ten monitors sharing one
//       core's worth of event loop, not ten processes.
// Prints, per monitor, records received (all, in order, none lost or doubled) and publish ->
// visible p50/p99.
//
// Usage: link_scale   (QT_QPA_PLATFORM=offscreen, or xvfb-run -a)
#include "MonitorBench.h"

#include "app/uApplication.h"
#include "monitor/uLogMemo.h"
#include "protocol/uManagerProtocol.h"
#include "widgets/uListView.h"

#include <QEvent>
#include <QTextStream>
#include <QTimer>
#include <deque>

using Bench::NowNs;

namespace {
constexpr int Managers = 20;
constexpr int Monitors = 10;
constexpr double Rate = 1000;
constexpr int FeedMs = 5000;
constexpr qint64 Records = qint64(Rate * FeedMs / 1000);
const QString Equipment = QStringLiteral("Catraca 1");

QString RecordText(qint64 ANumber, qint64 AStampNs) {
    return QStringLiteral("Acesso liberado - crachá %1 #%2@%3")
        .arg(ANumber % 1000000, 6, 10, QLatin1Char('0'))
        .arg(ANumber)
        .arg(AStampNs);
}

// The record number and publish stamp at the end of a line; -1 when there is none.
std::pair<qint64, qint64> StampOf(const QString &ALine) {
    const qsizetype hash = ALine.lastIndexOf(QLatin1Char('#'));
    const qsizetype at = ALine.lastIndexOf(QLatin1Char('@'));
    if (hash < 0 || at < hash) {
        return {-1, 0};
    }
    return {QStringView(ALine).mid(hash + 1, at - hash - 1).toLongLong(),
            QStringView(ALine).mid(at + 1).toLongLong()};
}

// A monitor reduced to its link and its log view.
class TScaleMonitor : public QObject {
public:
    TScaleMonitor() {
        Bench::SetUpMonitorLink(Manager, Profile);
        Profile.AddResource(ManagerResources::LogList, rkMirror)->OnResourceReceived =
            [this](QObject *, const TRemoteResource &AResource) { Arrived(AResource.AsString()); };
        Manager.SetEnabled(true);
        Profile.SetEnabled(true);
        View.resize(600, 400);
        View.show();
        View.viewport()->installEventFilter(this);
    }

    bool Pair(const TTetheringManagerInfo &AManager) {
        bool paired = false;
        Manager.OnEndProfilesDiscovery = [&](QObject *, const auto &) { paired = true; };
        Manager.PairManager(AManager);
        if (!Bench::WaitFor([&paired] { return paired; }, 10000) ||
            Manager.RemoteProfiles().isEmpty()) {
            return false;
        }
        bool connected = false;
        Profile.Connect(
            Manager.RemoteProfiles().first(),
            [&connected](const TLinkOutcome &AOutcome) { connected = AOutcome.Executed(); });
        return Bench::WaitFor([&connected] { return connected; }, 10000);
    }

    TTetheringManager Manager;
    TTetheringAppProfile Profile{&Manager};
    TLogMemo View;
    std::vector<double> LatencyMs;
    qint64 Received = 0;
    qint64 OutOfOrder = 0;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override {
        if (AEvent->type() == QEvent::Paint && View.model()->rowCount() > 0) {
            const QString newest =
                View.model()->index(View.model()->rowCount() - 1, 0).data().toString();
            const qint64 shown = StampOf(newest).first;
            const qint64 now = NowNs();
            while (!FWaiting.empty() && FWaiting.front().first <= shown) {
                LatencyMs.push_back(double(now - FWaiting.front().second) / 1e6);
                FWaiting.pop_front();
            }
        }
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    void Arrived(const QString &AValue) {
        const TLogRecord record = TLogRecord::Parse(AValue);
        const auto [number, stamp] = StampOf(record.Text);
        if (number != FLast + 1) {
            ++OutOfOrder;
        }
        FLast = number;
        ++Received;
        FWaiting.emplace_back(number, stamp);
        View.Append(record.Text);
    }

    qint64 FLast = 0;
    std::deque<std::pair<qint64, qint64>> FWaiting;
};

// Publishes the numbered records at the rate, on the manager's thread.
class TFeeder : public QObject {
public:
    explicit TFeeder(TManagerSimulator *ASimulator)
        : FSimulator(ASimulator) {
        FTimer.setTimerType(Qt::PreciseTimer);
        FTimer.setInterval(1);
        connect(&FTimer, &QTimer::timeout, this, [this] {
            const qint64 due =
                std::min<qint64>(Records, qint64(Rate * double(NowNs() - FStart) / 1e9) + 1);
            while (FSent < due) {
                ++FSent;
                FSimulator->PublishLog(Equipment, RecordText(FSent, NowNs()));
            }
            if (FSent == Records) {
                FTimer.stop();
            }
        });
    }
    void Start() {
        FStart = NowNs();
        FTimer.start();
    }

private:
    TManagerSimulator *FSimulator;
    QTimer FTimer;
    qint64 FStart = 0;
    qint64 FSent = 0;
};

int ListedManagers(const QString &ADisplayName) {
    TBenchMonitor monitor;
    monitor.Show(TBenchManager::AdminKey);
    if (!monitor.WaitForPicker()) {
        qFatal("discovery did not end");
    }
    auto *list = monitor.Find<TListView>("ListViewManagers");
    int listed = 0;
    for (int row = 0; row < list->Count(); ++row) {
        listed += list->Item(row).Text(QStringLiteral("txtManagerText")) == ADisplayName ? 1 : 0;
    }
    return listed;
}
} // namespace

int main(int argc, char *argv[]) {
    Bench::PrepareEnvironment();
    // One discovery port each: the default range holds 16 managers on one host.
    qputenv("MONITOR_DISCOVERY_PORT_COUNT", QByteArray::number(2 * Managers));
    Bench::StartWatchdog(300);
    TMonitorApplication app(argc, argv);
    QTextStream out(stdout);
    out << "link_scale: over 127.0.0.1, platform " << QGuiApplication::platformName() << "; "
        << Bench::MachineNote() << "\n";

    std::vector<std::unique_ptr<TBenchManager>> managers;
    for (int index = 0; index < Managers; ++index) {
        managers.push_back(std::make_unique<TBenchManager>());
    }
    const int listed = ListedManagers(managers.front()->DisplayName());
    out << "(a) managers running " << Managers << ", listed in the window's picker " << listed
        << ": " << Bench::Verdict(listed == Managers) << "\n";
    managers.resize(1);

    TBenchManager &manager = *managers.front();
    const TManagerSimulator *simulator = manager.Simulator();
    const TTetheringManagerInfo info{
        simulator->Manager()->Identifier(), simulator->Manager()->Text,
        simulator->Manager()->ManagerText,
        QStringLiteral("127.0.0.1$%1").arg(simulator->Manager()->SessionPort())};
    std::vector<std::unique_ptr<TScaleMonitor>> monitors;
    for (int index = 0; index < Monitors; ++index) {
        monitors.push_back(std::make_unique<TScaleMonitor>());
        if (!monitors.back()->Pair(info)) {
            qFatal("monitor %d did not pair", index + 1);
        }
    }
    std::unique_ptr<TFeeder> feeder;
    manager.Run([&] {
        feeder = std::make_unique<TFeeder>(manager.Simulator());
        feeder->Start();
    });
    const bool arrived = Bench::WaitFor(
        [&monitors] {
            return std::all_of(monitors.cbegin(), monitors.cend(),
                               [](const auto &AMonitor) { return AMonitor->Received >= Records; });
        },
        FeedMs + 30000);
    Bench::WaitFor([] { return false; }, 200); // the last repaints
    manager.Run([&feeder] { feeder.reset(); });

    out << "(b) " << Monitors << " monitors on one manager, " << Rate << " records/s each for "
        << FeedMs / 1000 << " s (" << Records << " records)\n";
    out << QStringLiteral("%1 %2 %3 %4 %5\n")
               .arg(QStringLiteral("monitor"), -8)
               .arg(QStringLiteral("received"), 9)
               .arg(QStringLiteral("disorder"), 9)
               .arg(QStringLiteral("p50 ms"), 8)
               .arg(QStringLiteral("p99 ms"), 8);
    bool allServed = arrived;
    for (size_t index = 0; index < monitors.size(); ++index) {
        const TScaleMonitor &monitor = *monitors[index];
        allServed = allServed && monitor.Received == Records && monitor.OutOfOrder == 0;
        out << QStringLiteral("%1 %2 %3 %4 %5\n")
                   .arg(index + 1, -8)
                   .arg(monitor.Received, 9)
                   .arg(monitor.OutOfOrder, 9)
                   .arg(Bench::Median(monitor.LatencyMs), 8, 'f', 1)
                   .arg(Bench::Percentile(monitor.LatencyMs, 0.99), 8, 'f', 1);
    }
    out << "all served, none lost, in order: " << Bench::Verdict(allServed) << "\n";
    return 0;
}
