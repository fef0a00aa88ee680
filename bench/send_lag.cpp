// The window's event loop while a command waits on the manager: the real monitor window, paired
// with the simulated manager (on a thread of its own) over 127.0.0.1, sends "UpdateEquipments"
// by a click on its button while the manager never acknowledges, then while it is frozen
// (no acknowledgement and no heartbeat, as a stopped process). From the click until the
// "Falha de comunicação" banner, a 1 ms timer on the window's thread measures how late events
// run. Prints p50, p99 and max lateness and how long the wait lasted.
//
// Usage: send_lag   (QT_QPA_PLATFORM=offscreen, or xvfb-run -a)
#include "MonitorBench.h"

#include "app/uApplication.h"
#include "link/uLinkFaultSeam.h"
#include "widgets/uRectangle.h"

#include <QTextStream>
#include <QTimer>

using Bench::NowNs;

namespace {
constexpr double GoalP99Ms = 20;
constexpr double GoalMaxMs = 50;

struct TLagFigures {
    std::vector<double> LateMs;
    double WaitMs = 0;
};

bool HasBanner(const TBenchMonitor &AMonitor, const QString &AText) {
    for (const auto *message : AMonitor.Window()->Notifications()->Messages()) {
        if (message->Message() == AText) {
            return true;
        }
    }
    return false;
}

TLagFigures MeasureSend(TBenchMonitor &AMonitor) {
    TLagFigures figures;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    qint64 last = NowNs();
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = NowNs();
        figures.LateMs.push_back(std::max(0.0, double(now - last) / 1e6 - 1.0));
        last = now;
    });
    const QString failure = QStringLiteral("Falha de comunicação");
    const qint64 clicked = NowNs();
    probe.start();
    last = NowNs();
    AMonitor.Find<TRectButton>("rectAtualizarEquipamentos")->Click();
    if (!Bench::WaitFor([&] { return HasBanner(AMonitor, failure); }, 30000)) {
        qFatal("the send never ended");
    }
    figures.WaitMs = double(NowNs() - clicked) / 1e6;
    probe.stop();
    return figures;
}
} // namespace

int main(int argc, char *argv[]) {
    Bench::PrepareEnvironment();
    Bench::StartWatchdog(300);
    TMonitorApplication app(argc, argv);
    QTextStream out(stdout);
    out << "send_lag: TfrmMonitorCatraca against zelvora_sim over 127.0.0.1, platform "
        << QGuiApplication::platformName() << "; " << Bench::MachineNote() << "\n";
    out << QStringLiteral("%1 %2 %3 %4 %5\n")
               .arg(QStringLiteral("manager"), -28)
               .arg(QStringLiteral("wait ms"), 9)
               .arg(QStringLiteral("lag p50"), 9)
               .arg(QStringLiteral("lag p99"), 9)
               .arg(QStringLiteral("lag max"), 9);
    bool met = true;
    for (const auto &[name, faults] :
         {std::pair{QStringLiteral("never acknowledges"), TLinkFaults{false, true, 0, false}},
          std::pair{QStringLiteral("frozen"), TLinkFaults{false, true, 0, true}}}) {
        TBenchManager manager;
        TBenchMonitor monitor;
        monitor.Connect(TBenchManager::AdminKey, manager.DisplayName());
        manager.Run([&manager, faults = faults] {
            TLinkFaultSeam::SetFaults(*manager.Simulator()->Manager(), faults);
        });
        const TLagFigures figures = MeasureSend(monitor);
        const double p99 = Bench::Percentile(figures.LateMs, 0.99);
        const double max = Bench::Percentile(figures.LateMs, 1.0);
        met = met && p99 < GoalP99Ms && max < GoalMaxMs;
        out << QStringLiteral("%1 %2 %3 %4 %5\n")
                   .arg(name, -28)
                   .arg(figures.WaitMs, 9, 'f', 0)
                   .arg(Bench::Median(figures.LateMs), 9, 'f', 2)
                   .arg(p99, 9, 'f', 2)
                   .arg(max, 9, 'f', 2);
    }
    out << "goal: lag p99 < " << GoalP99Ms << " ms and max < " << GoalMaxMs
        << " ms while waiting: " << Bench::Verdict(met) << "\n";
    return 0;
}
