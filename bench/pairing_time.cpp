// Pairing to permissions with the real monitor window against the simulated manager (on its own
// thread) over 127.0.0.1: a fresh window is shown with an admin key; when discovery ends and the
// picker settles, the manager's row is clicked; the figure runs until the "AccessKeyPermissions"
// reply has been applied. Also prints window shown -> picker (mostly the discovery's fixed wait)
// and window shown -> permissions. Then as many runs with the manager remembered from the last
// pairing: window shown -> permissions, no picker. Median and slowest of the runs.
//
// Usage: pairing_time [runs]   (default 7)
#include "MonitorBench.h"

#include "app/uApplication.h"
#include "protocol/uManagerProtocol.h"

#include <QLabel>
#include <QSettings>
#include <QTextStream>

using Bench::NowNs;

int main(int argc, char *argv[]) {
    Bench::PrepareEnvironment();
    Bench::StartWatchdog(300);
    TMonitorApplication app(argc, argv);
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 7;
    if (runs < 1) {
        qFatal("usage: pairing_time [runs >= 1]");
    }
    TBenchManager manager;
    std::vector<double> toPicker;
    std::vector<double> pairing;
    std::vector<double> total;
    std::vector<double> remembered;
    for (int run = 0; run < 2 * runs; ++run) {
        const bool picker = run < runs;
        if (picker) {
            // Nothing remembered: the picker decides.
            QSettings().clear();
        }
        TBenchMonitor monitor;
        TTetheringAppProfile *command = monitor.Window()->monitorCommand();
        qint64 appliedNs = 0;
        command->OnResourceReceived = [&appliedNs, original = command->OnResourceReceived](
                                          QObject *ASender, const TRemoteResource &AResource) {
            original(ASender, AResource);
            if (AResource.Hint == ManagerReplies::AccessKeyPermissions) {
                appliedNs = NowNs();
            }
        };
        const qint64 shownNs = NowNs();
        monitor.Show(TBenchManager::AdminKey);
        if (!picker) {
            if (!Bench::WaitFor([&appliedNs] { return appliedNs != 0; }, 15000)) {
                qFatal("the remembered manager was not paired with");
            }
            remembered.push_back(double(appliedNs - shownNs) / 1e6);
            continue;
        }
        if (!monitor.WaitForPicker()) {
            qFatal("discovery did not end");
        }
        const qint64 clickedNs = NowNs();
        if (!monitor.PickManager(manager.DisplayName())) {
            qFatal("manager not found on 127.0.0.1");
        }
        if (!Bench::WaitFor([&appliedNs] { return appliedNs != 0; }, 15000) ||
            monitor.Find<QLabel>("lblModoAcesso")->text() != QLatin1String("Administrador")) {
            qFatal("the permissions were not applied");
        }
        toPicker.push_back(double(clickedNs - shownNs) / 1e6);
        pairing.push_back(double(appliedNs - clickedNs) / 1e6);
        total.push_back(double(appliedNs - shownNs) / 1e6);
    }

    QTextStream out(stdout);
    out << "pairing_time: TfrmMonitorCatraca against zelvora_sim over 127.0.0.1, " << runs
        << " runs, platform " << QGuiApplication::platformName() << "; " << Bench::MachineNote()
        << "\n";
    out << QStringLiteral("%1 %2 %3\n")
               .arg(QStringLiteral("interval"), -44)
               .arg(QStringLiteral("median ms"), 10)
               .arg(QStringLiteral("max ms"), 10);
    for (const auto &[name, values] :
         {std::pair{QStringLiteral("manager row clicked -> permissions applied"), pairing},
          std::pair{QStringLiteral("window shown -> picker (discovery)"), toPicker},
          std::pair{QStringLiteral("window shown -> permissions applied"), total},
          std::pair{QStringLiteral("the same, manager remembered (no picker)"), remembered}}) {
        out << QStringLiteral("%1 %2 %3\n")
                   .arg(name, -44)
                   .arg(Bench::Median(values), 10, 'f', 1)
                   .arg(Bench::Percentile(values, 1.0), 10, 'f', 1);
    }
    return 0;
}
