// The equipment picker with 5 000 turnstiles: the real window asks the simulated manager (on its
// own thread, over 127.0.0.1) for "GetEquipmentsList" by the "Selecionar equipamento" button;
// the reply goes through the window's own FillEquipmentList into ListViewEquipments. Prints the
// time of the reply's handling (parse and fill) and the time from the click until the list's
// first repaint with the rows. Median and slowest of the runs.
//
// Usage: equipment_fill [runs] [equipment]   (defaults 7 and 5000)
#include "MonitorBench.h"

#include "app/uApplication.h"
#include "protocol/uManagerProtocol.h"
#include "widgets/uListView.h"
#include "widgets/uPageControl.h"
#include "widgets/uRectangle.h"

#include <QTextStream>

using Bench::NowNs;

namespace {
// The moment the watched widget starts its first repaint after Arm().
class TPaintWatch : public QObject {
public:
    explicit TPaintWatch(QWidget *AWidget) { AWidget->installEventFilter(this); }
    void Arm() {
        FArmed = true;
        PaintedNs = 0;
    }
    qint64 PaintedNs = 0;

protected:
    bool eventFilter(QObject *, QEvent *AEvent) override {
        if (FArmed && AEvent->type() == QEvent::Paint) {
            FArmed = false;
            PaintedNs = NowNs();
        }
        return false;
    }

private:
    bool FArmed = false;
};
} // namespace

int main(int argc, char *argv[]) {
    Bench::PrepareEnvironment();
    Bench::StartWatchdog(300);
    TMonitorApplication app(argc, argv);
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 7;
    const int count = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5000;
    if (runs < 1 || count < 1) {
        qFatal("usage: equipment_fill [runs >= 1] [equipment >= 1]");
    }
    TBenchManager manager(count);
    TBenchMonitor monitor;
    monitor.Connect(TBenchManager::AdminKey, manager.DisplayName());

    auto *list = monitor.Find<TListView>("ListViewEquipments");
    auto *pages = monitor.Find<TPageControl>("TabControlMain");
    auto *button = monitor.Find<TRectButton>("RectSelecionarEquipamento");
    TPaintWatch painted(list->viewport());
    TTetheringAppProfile *command = monitor.Window()->monitorCommand();
    qint64 fillNs = 0;
    qint64 filledNs = 0;
    qsizetype replyBytes = 0;
    command->OnResourceReceived = [&, original = command->OnResourceReceived](
                                      QObject *ASender, const TRemoteResource &AResource) {
        const bool equipment = AResource.Hint == ManagerReplies::EquipmentsList;
        const qint64 started = NowNs();
        if (equipment) {
            painted.Arm();
        }
        original(ASender, AResource);
        if (equipment) {
            fillNs = NowNs() - started;
            filledNs = NowNs();
            replyBytes = AResource.Value.size();
        }
    };

    std::vector<double> fill;
    std::vector<double> clickToRows;
    for (int run = 0; run < runs; ++run) {
        filledNs = 0;
        const qint64 clickedNs = NowNs();
        button->Click();
        if (!Bench::WaitFor([&] { return filledNs != 0 && painted.PaintedNs != 0; }, 30000) ||
            list->Count() != count + 1) {
            qFatal("the list was not filled (%d rows)", list->Count());
        }
        fill.push_back(double(fillNs) / 1e6);
        clickToRows.push_back(double(painted.PaintedNs - clickedNs) / 1e6);
        // Back to the log page by picking "Todos os equipamentos", as the operator would.
        TBenchMonitor::ClickRow(list, 0);
        if (!Bench::WaitFor([&] { return !pages->IsTransitioning(); }, 5000)) {
            qFatal("the picker did not close");
        }
    }

    QTextStream out(stdout);
    out << "equipment_fill: " << count << " turnstiles (reply of " << replyBytes
        << " bytes) through FillEquipmentList into ListViewEquipments, " << runs
        << " runs, platform " << QGuiApplication::platformName() << "; " << Bench::MachineNote()
        << "\n";
    out << QStringLiteral("%1 %2 %3\n")
               .arg(QStringLiteral("interval"), -52)
               .arg(QStringLiteral("median ms"), 10)
               .arg(QStringLiteral("max ms"), 10);
    for (const auto &[name, values] :
         {std::pair{QStringLiteral("reply handled (parse and fill)"), fill},
          std::pair{QStringLiteral("button clicked -> list repainted with the rows"),
                    clickToRows}}) {
        out << QStringLiteral("%1 %2 %3\n")
                   .arg(name, -52)
                   .arg(Bench::Median(values), 10, 'f', 1)
                   .arg(Bench::Percentile(values, 1.0), 10, 'f', 1);
    }
    return 0;
}
