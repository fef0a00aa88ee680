// Start-up to the first frame of the first window: monitor-catracas (which opens on its
// authentication window, with an empty profile folder) against a Qt Widgets program whose window
// has nothing in it. Each run starts the program afresh and times, from outside, the moment Qt's
// widget painting log reports the first frame flushed to the window; then the program is ended.
// Nothing is added to the programs: the log category is switched on by QT_LOGGING_RULES.
// Median and slowest of the runs.
//
// Usage: startup_time [runs]   (default 11; run under QT_QPA_PLATFORM=offscreen or xvfb-run)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {
// Qt's widget painting log: its first "Flushing" line is the first frame of a window.
const QByteArray FrameMarker = "Flushing";

// Milliseconds from the start of AProgram to its first frame; -1 when none came within 20 s.
double TimeToFirstFrame(const QString &AProgram, const QString &AProfile) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("qt.widgets.painting.info=true"));
    environment.insert(QStringLiteral("USERPROFILE"), AProfile);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), AProfile);
    if (!environment.contains(QStringLiteral("MONITOR_DISCOVERY_TARGETS"))) {
        environment.insert(QStringLiteral("MONITOR_DISCOVERY_TARGETS"),
                           QStringLiteral("127.0.0.1"));
    }
    if (!environment.contains(QStringLiteral("MONITOR_LINK_LISTEN_ADDRESS"))) {
        environment.insert(QStringLiteral("MONITOR_LINK_LISTEN_ADDRESS"),
                           QStringLiteral("127.0.0.1"));
    }
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(AProgram, {});
    QByteArray seen;
    double frameMs = -1;
    while (clock.elapsed() < 20000 && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(5);
        seen += process.readAllStandardError();
        if (seen.contains(FrameMarker)) {
            frameMs = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
        seen = seen.right(FrameMarker.size());
    }
    process.kill();
    process.waitForFinished(5000);
    return frameMs;
}
} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 11;
    if (runs < 1) {
        qFatal("usage: startup_time [runs >= 1]");
    }
    QTemporaryDir profile;
    if (!profile.isValid()) {
        qFatal("no temporary folder");
    }
    const QString programs[] = {QStringLiteral(EMPTY_WINDOW_PROGRAM),
                                QStringLiteral(MONITOR_PROGRAM)};
    std::vector<double> times[2];
    // Alternated, so both meet the same load of a shared machine.
    for (int run = 0; run < runs; ++run) {
        for (int which = 0; which < 2; ++which) {
            const double ms = TimeToFirstFrame(programs[which], profile.path());
            if (ms < 0) {
                qFatal("%s showed no frame within 20 s", qUtf8Printable(programs[which]));
            }
            times[which].push_back(ms);
        }
    }
    QTextStream out(stdout);
    out << "startup_time: start -> first frame of the first window, " << runs
        << " runs each, QT_QPA_PLATFORM=" << qEnvironmentVariable("QT_QPA_PLATFORM", "(default)")
        << "\n";
    out << QStringLiteral("%1 %2 %3\n")
               .arg(QStringLiteral("program"), -36)
               .arg(QStringLiteral("median ms"), 10)
               .arg(QStringLiteral("max ms"), 10);
    double medians[2] = {};
    for (int which = 0; which < 2; ++which) {
        std::sort(times[which].begin(), times[which].end());
        medians[which] = times[which][times[which].size() / 2];
        out << QStringLiteral("%1 %2 %3\n")
                   .arg(which == 0 ? QStringLiteral("empty Qt Widgets window")
                                   : QStringLiteral("monitor-catracas (authentication)"),
                        -36)
                   .arg(medians[which], 10, 'f', 1)
                   .arg(times[which].back(), 10, 'f', 1);
    }
    out << QStringLiteral("monitor-catracas / empty window: %1x, +%2 ms\n")
               .arg(medians[1] / medians[0], 0, 'f', 2)
               .arg(medians[1] - medians[0], 0, 'f', 1);
    return 0;
}
