// A monitor's link cut while the simulated manager publishes, then paired and connected again,
// all over 127.0.0.1: zelvora_sim generates numbered records at the rate on a thread of its own
// (as a separate process would) and keeps its default log backlog; the manager drops the session
// without a word, the monitor waits the cut out without reconnecting, then pairs and connects
// again and gets what it missed. Prints records published, received, lost, doubled and out of
// order, the resume report, and the time from the reconnect to the report and to caught up
// (every missed record delivered). Goal: a 10 s cut at 1 000 records/s loses none.
//
// Usage: link_resume [cut seconds] [records/s] [backlog records]   (defaults 10, 1000 and the
// simulator's own, 20 000; 0 shows what a cut cost without a backlog)
#include "MonitorBench.h"

#include "link/uLinkFaultSeam.h"
#include "protocol/uManagerProtocol.h"

#include <QCoreApplication>
#include <QTextStream>
#include <algorithm>
#include <optional>
#include <vector>

using Bench::NowNs;

namespace {
constexpr int LiveSeconds = 3; // before the cut and after the return

// The monitor reduced to its link: one profile with the log mirror, counting what arrives.
class TResumeMonitor {
public:
    TResumeMonitor() {
        Bench::SetUpMonitorLink(Manager, Profile);
        Profile.AddResource(ManagerResources::LogList, rkMirror)->OnResourceReceived =
            [this](QObject *, const TRemoteResource &AResource) { Take(AResource.AsString()); };
        Profile.OnResumed = [this](QObject *, const TResumeReport &AReport) {
            Report = AReport;
            ReportedNs = NowNs();
            ReceivedAtReport = Received;
        };
        Manager.SetEnabled(true);
        Profile.SetEnabled(true);
    }

    // Pairs with AManager and connects to its command profile; false when either fails.
    bool PairAndConnect(const TTetheringManagerInfo &AManager) {
        Manager.PairManager(AManager);
        if (!Bench::WaitFor([&] { return !Manager.RemoteProfiles().isEmpty(); }, 10000)) {
            return false;
        }
        bool done = false;
        bool executed = false;
        Profile.Connect(Manager.RemoteProfiles().first(), [&](const TLinkOutcome &AOutcome) {
            done = true;
            executed = AOutcome.Executed();
        });
        return Bench::WaitFor([&] { return done; }, 10000) && executed;
    }

    TTetheringManager Manager;
    TTetheringAppProfile Profile{&Manager};
    std::vector<bool> Seen; // by record number
    qint64 Received = 0;
    qint64 Doubled = 0;
    qint64 OutOfOrder = 0;
    qint64 Last = 0;
    std::optional<TResumeReport> Report;
    qint64 ReportedNs = 0;
    qint64 ReceivedAtReport = 0;

private:
    // The simulator ends each generated record with " #<number>".
    void Take(const QString &ARecord) {
        ++Received;
        const qint64 number = QStringView(ARecord).mid(ARecord.lastIndexOf(u'#') + 1).toLongLong();
        if (number < 1) {
            qFatal("a record without its number: %s", qUtf8Printable(ARecord));
        }
        if (size_t(number) >= Seen.size()) {
            Seen.resize(size_t(number) + 1);
        }
        if (Seen[size_t(number)]) {
            ++Doubled;
        }
        Seen[size_t(number)] = true;
        if (number < Last) {
            ++OutOfOrder;
        }
        Last = std::max(Last, number);
    }
};
} // namespace

int main(int argc, char *argv[]) {
    Bench::PrepareEnvironment();
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int cutSeconds = arguments.size() > 1 ? arguments.at(1).toInt() : 10;
    const int rate = arguments.size() > 2 ? arguments.at(2).toInt() : 1000;
    const int backlog =
        arguments.size() > 3 ? arguments.at(3).toInt() : TSimOptions().LogBacklogCount;
    if (cutSeconds < 1 || rate < 1 || backlog < 0) {
        qFatal("usage: link_resume [cut seconds >= 1] [records/s >= 1] [backlog records >= 0]");
    }
    // The generator stops by itself once the last live phase is over.
    const qint64 records = qint64(rate) * (2 * LiveSeconds + cutSeconds);
    Bench::StartWatchdog(120 + 2 * cutSeconds);
    QTextStream out(stdout);

    TBenchManager manager(3, [&](TSimOptions &AOptions) {
        AOptions.LogRate = rate;
        AOptions.LogLimit = records;
        AOptions.LogBacklogCount = backlog;
    });
    TManagerSimulator *simulator = manager.Simulator();
    out << "link_resume: " << rate << " records/s, link cut for " << cutSeconds
        << " s, log backlog " << backlog << " records / " << TSimOptions().LogBacklogAgeSeconds
        << " s; " << Bench::MachineNote() << "\n";
    const TTetheringManagerInfo info{
        simulator->Manager()->Identifier(), simulator->Manager()->Text,
        simulator->Manager()->ManagerText,
        QStringLiteral("127.0.0.1$%1").arg(simulator->Manager()->SessionPort())};

    TResumeMonitor monitor;
    if (!monitor.PairAndConnect(info)) {
        qFatal("could not pair with the simulator");
    }
    Bench::WaitFor([] { return false; }, LiveSeconds * 1000);

    // Dropped by the manager without a goodbye, as a pulled cable or a crash would.
    bool noticed = false;
    monitor.Manager.OnRemoteManagerShutdown = [&](QObject *, const QString &) { noticed = true; };
    manager.Run([simulator] { TLinkFaultSeam::AbortSessions(*simulator->Manager()); });
    if (!Bench::WaitFor([&] { return noticed; }, 10000)) {
        qFatal("the cut went unnoticed");
    }
    const qint64 receivedBeforeCut = monitor.Received;
    Bench::WaitFor([] { return false; }, cutSeconds * 1000);

    const qint64 reconnectNs = NowNs();
    if (!monitor.PairAndConnect(info)) {
        qFatal("could not pair again with the simulator");
    }
    const qint64 recovered = monitor.Report ? monitor.Report->Recovered : 0;
    Bench::WaitFor([&] { return monitor.Received >= monitor.ReceivedAtReport + recovered; }, 60000);
    const qint64 caughtUpNs = NowNs();
    qint64 published = 0;
    Bench::WaitFor(
        [&] {
            manager.Run([&] { published = simulator->PublishedLogRecords(); });
            return published == records && monitor.Last == records;
        },
        10000);
    Bench::WaitFor([] { return false; }, 200); // anything doubled trails behind

    // What the generator made before the first connect is no monitor's to get, as on any first
    // connect; from the first record on, every one counts.
    const qint64 first =
        std::find(monitor.Seen.begin(), monitor.Seen.end(), true) - monitor.Seen.begin();
    const qint64 distinct = std::count(monitor.Seen.begin(), monitor.Seen.end(), true);
    const qint64 lost = published - (first - 1) - distinct;
    const auto row = [&out](const QString &AName, const QString &AValue) {
        out << QStringLiteral("%1 %2\n").arg(AName, -30).arg(AValue);
    };
    row(QStringLiteral("records published"), QString::number(published));
    row(QStringLiteral("published before connecting"), QString::number(first - 1));
    row(QStringLiteral("received before the cut"), QString::number(receivedBeforeCut));
    row(QStringLiteral("records received"), QString::number(monitor.Received));
    row(QStringLiteral("lost"), QString::number(lost));
    row(QStringLiteral("duplicates"), QString::number(monitor.Doubled));
    row(QStringLiteral("out of order"), QString::number(monitor.OutOfOrder));
    if (monitor.Report) {
        row(QStringLiteral("resume report"),
            QStringLiteral("recovered %1, lost %2, restarted %3")
                .arg(monitor.Report->Recovered)
                .arg(monitor.Report->Lost)
                .arg(monitor.Report->Restarted ? QStringLiteral("yes") : QStringLiteral("no")));
        row(QStringLiteral("reconnect -> report"),
            QStringLiteral("%1 ms").arg(double(monitor.ReportedNs - reconnectNs) / 1e6, 0, 'f', 1));
        row(QStringLiteral("reconnect -> caught up"),
            QStringLiteral("%1 ms").arg(double(caughtUpNs - reconnectNs) / 1e6, 0, 'f', 1));
    } else {
        row(QStringLiteral("resume report"), QStringLiteral("none"));
    }
    out << QStringLiteral("goal: a %1 s cut at %2 records/s loses none: %3\n")
               .arg(cutSeconds)
               .arg(rate)
               .arg(Bench::Verdict(lost == 0 && monitor.Doubled == 0 && monitor.OutOfOrder == 0));
    return 0;
}
