// The window's memory after a million log lines: the simulated manager (on its own thread)
// publishes numbered records over the link on 127.0.0.1 into the real window's log view, never
// more than 20 000 ahead of what the window received; VmRSS of the process is read from
// /proc/self/status once the window is connected and again after the last line is shown.
//
// Usage: log_memory [lines]   (default 1000000)
#include "MonitorBench.h"

#include "app/uApplication.h"
#include "monitor/uLogMemo.h"
#include "protocol/uManagerProtocol.h"

#include <QTextStream>
#include <QTimer>

#include <atomic>

int main(int argc, char *argv[]) {
    Bench::PrepareEnvironment();
    Bench::StartWatchdog(600);
    TMonitorApplication app(argc, argv);
    const qint64 lines = argc > 1 ? QString::fromLocal8Bit(argv[1]).toLongLong() : 1000000;
    if (lines < 1) {
        qFatal("usage: log_memory [lines >= 1]");
    }
    constexpr qint64 Ahead = 20000;
    TBenchManager manager;
    TBenchMonitor monitor;
    monitor.Connect(TBenchManager::AdminKey, manager.DisplayName());
    auto *memo = monitor.Find<TLogMemo>("Memo1");
    const QString equipment = manager.Simulator()->Equipment().first().Name;
    // The text the final published line carries. With 1000000 lines the last sent index is 999999,
    // so it reads "crachá 999999 - linha 1000000".
    const QString last = QStringLiteral("Acesso liberado - crachá %1 - linha %2")
                             .arg((lines - 1) % 1000000, 6, 10, QLatin1Char('0'))
                             .arg(lines);

    // Atomic because the wrapped handler below increments it as records arrive, while the feeder
    // reads it inside manager.Run.
    std::atomic<qint64> received{0};
    TLocalResource *log = monitor.Window()->monitorCommand()->Resource(ManagerResources::LogList);
    // The window's own handler is copied into the wrapper and called first, so the log view still
    // takes every record; only then is the record counted.
    log->OnResourceReceived = [&received, original = log->OnResourceReceived](
                                  QObject *ASender, const TRemoteResource &AResource) {
        original(ASender, AResource);
        received.fetch_add(1);
    };
    Bench::WaitFor([] { return false; }, 1000); // let start-up work settle
    const qint64 before = Bench::StatusKb("VmRSS");

    const qint64 started = Bench::NowNs();
    std::unique_ptr<QTimer> feeder;
    manager.Run([&] {
        feeder = std::make_unique<QTimer>();
        qint64 sent = 0;
        // The lambda is mutable and captures sent by value, so the count lives inside it and
        // carries across timeouts. Each tick publishes up to the least of all lines, 20000 past
        // what the window received, and 5000 more than so far. At the start that is min(1000000,
        // 20000, 5000) = 5000 lines.
        QObject::connect(feeder.get(), &QTimer::timeout, [&, sent]() mutable {
            const qint64 until = std::min({lines, received.load() + Ahead, sent + 5000});
            for (; sent < until; ++sent) {
                manager.Simulator()->PublishLog(
                    equipment, QStringLiteral("Acesso liberado - crachá %1 - linha %2")
                                   .arg(sent % 1000000, 6, 10, QLatin1Char('0'))
                                   .arg(sent + 1));
            }
            // Once every line is out the timer stops; later ticks would publish nothing anyway.
            if (sent == lines) {
                feeder->stop();
            }
        });
        feeder->start(1);
    });
    // Compares the model's last row with the expected final text, which shows that the view has
    // taken the newest line.
    const auto shownLast = [memo, &last] {
        const QAbstractItemModel *rows = memo->model();
        return rows->rowCount() > 0 &&
               rows->index(rows->rowCount() - 1, 0).data().toString() == last;
    };
    // Arrival and display are checked separately, so a failure tells whether records were lost on
    // the link or merely not shown.
    if (!Bench::WaitFor([&received, lines] { return received.load() == lines; }, 500000)) {
        qFatal("only %lld of %lld lines arrived", received.load(), lines);
    }
    if (!Bench::WaitFor(shownLast, 2000)) {
        qFatal("all lines arrived, but the view does not show the last one");
    }
    // The elapsed time runs until the view shows the last line, before the settling wait.
    const double seconds = double(Bench::NowNs() - started) / 1e9;
    Bench::WaitFor([] { return false; }, 1000);
    const qint64 after = Bench::StatusKb("VmRSS");
    // The timer was made inside manager.Run, so it is destroyed there as well.
    manager.Run([&feeder] { feeder.reset(); });

    QTextStream out(stdout);
    out << "log_memory: " << lines << " log lines through the link into the window's log view ("
        << received.load() << " received, " << memo->model()->rowCount() << " rows kept) in "
        << QString::number(seconds, 'f', 1) << " s, platform " << QGuiApplication::platformName()
        << "; " << Bench::MachineNote() << "\n";
    const auto mib = [](qint64 AKb) { return QString::number(double(AKb) / 1024.0, 'f', 1); };
    out << "VmRSS connected: " << mib(before) << " MiB; after the lines: " << mib(after)
        << " MiB; growth " << mib(after - before) << " MiB; peak (VmHWM) "
        << mib(Bench::StatusKb("VmHWM")) << " MiB\n";
    return 0;
}
