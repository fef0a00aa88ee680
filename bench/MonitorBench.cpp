/*
 * Prepares what every monitor benchmark shares: an environment on loopback with its own temporary
 * profile, a watchdog that kills a stuck run, and small timing and statistics helpers.
 * TBenchManager runs a TManagerSimulator on a thread of its own and does all work on it through
 * Run, which blocks. TBenchMonitor builds the real monitor window, finds its controls by object
 * name, and drives it as an operator would: Show, then wait for discovery, click the manager's
 * row, and wait until the window is online in admin mode. Any step that fails ends the process
 * with qFatal.
 */
#include "MonitorBench.h"

#include "access/uDMAccessConfig.h"
#include "app/uApplication.h"
#include "common/uMonitorSettings.h"
#include "notifications/uImageList.h"
#include "resources/uResources.h"
#include "widgets/uListView.h"
#include "widgets/uPageControl.h"
#include "widgets/uRectangle.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {
constexpr int OnlineGlyph = 4;

// Leaves any value the caller already set.
void SetDefault(const char *AName, const QByteArray &AValue) {
    if (qEnvironmentVariableIsEmpty(AName)) {
        qputenv(AName, AValue);
    }
}
} // namespace

void Bench::PrepareEnvironment() {
    SetDefault("MONITOR_DISCOVERY_TARGETS", "127.0.0.1");
    SetDefault("MONITOR_LINK_LISTEN_ADDRESS", "127.0.0.1");
    // Away from the demo's and the tests' ports, so their managers stay out of the picker.
    SetDefault("MONITOR_DISCOVERY_PORT", "47400");
    // The access-key store and the settings of a run live in a folder of its own.
    static QTemporaryDir profile;
    // The static directory lives until exit, so the profile stays valid for the whole run.
    if (!profile.isValid()) {
        qFatal("no temporary folder: %s", qUtf8Printable(profile.errorString()));
    }
    qputenv("USERPROFILE", QFile::encodeName(profile.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(profile.path()));
}

void Bench::StartWatchdog(int ASeconds) {
    // Detached, so it never blocks exit; if main returns first, the process ends with it.
    std::thread([ASeconds] {
        std::this_thread::sleep_for(std::chrono::seconds(ASeconds));
        std::fprintf(stderr, "benchmark still running after %d s: stopped\n", ASeconds);
        // Ends at once with status 2, with no destructors or exit handlers.
        std::_Exit(2);
    }).detach();
}

qint64 Bench::NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double Bench::Percentile(std::vector<double> AValues, double AFraction) {
    if (AValues.empty()) {
        return 0;
    }
    // Index is floor(fraction × size), clamped to the last element. With 30 values, 0.95 gives 28
    // and 1.0 gives 29, the maximum. With 4 values, 0.5 gives the upper of the two middle ones.
    const size_t index =
        std::min(AValues.size() - 1, static_cast<size_t>(AFraction * double(AValues.size())));
    // Works on the copy, so the caller's order is kept; it only puts the chosen element in place.
    std::nth_element(AValues.begin(), AValues.begin() + static_cast<std::ptrdiff_t>(index),
                     AValues.end());
    return AValues[index];
}

qint64 Bench::StatusKb(const char *AField) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // Matches a line such as "VmRSS:   1234 kB"; where /proc is missing, the open fails first.
    const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+) kB$").arg(QLatin1String(AField)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

bool Bench::WaitFor(const std::function<bool()> &ACondition, int ATimeoutMs) {
    QElapsedTimer clock;
    clock.start();
    // The condition is checked before the clock, so a condition that already holds returns true
    // even with a zero timeout.
    while (!ACondition()) {
        if (clock.elapsed() >= ATimeoutMs) {
            return false;
        }
        // Handles events for up to 5 ms per pass, so the timeout is checked at least that often.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

QString Bench::MachineNote() {
    QFile load(QStringLiteral("/proc/loadavg"));
    // The first three fields are the 1-, 5- and 15-minute averages; without the file the note ends
    // in an empty average.
    const QStringList averages = load.open(QIODevice::ReadOnly)
                                     ? QString::fromLatin1(load.readAll()).split(u' ')
                                     : QStringList();
    return QStringLiteral("%1 cores, load average %2")
        .arg(QThread::idealThreadCount())
        .arg(averages.mid(0, 3).join(u' '));
}

QString Bench::Verdict(bool AMet) {
    return AMet ? QStringLiteral("met") : QStringLiteral("not met");
}

void Bench::SetUpMonitorLink(TTetheringManager &AManager, TTetheringAppProfile &AProfile) {
    AManager.Text = QStringLiteral("monitorManager");
    AManager.AcceptsSessions = false;
    AManager.OnRequestManagerPassword = [](QObject *, const QString &, QString &APassword) {
        APassword = TMonitorSettings::ManagerPairingPassword();
    };
    AProfile.Text = QStringLiteral("monitorCommand");
    AProfile.Group = ManagerNames::ProfileGroup;
}

const QString TBenchManager::AdminKey = QStringLiteral("chave-bench#admin");

TBenchManager::TBenchManager(int AEquipment, const std::function<void(TSimOptions &)> &AAdjust)
    : FDisplayName(QStringLiteral("Bench Simulador %1").arg(QCoreApplication::applicationPid())) {
    // Moved before the thread starts, so every call queued to FContext runs on FThread.
    FContext.moveToThread(&FThread);
    FThread.start();
    TSimOptions options;
    options.DisplayName = FDisplayName;
    options.Password = TMonitorSettings::ManagerPairingPassword();
    options.LogRate = 0; // the benchmark publishes its own records
    options.Equipment = TSimEquipmentSet::Generate(AEquipment);
    options.Keys.Add(AdminKey, TAccessMode::amAdmin);
    if (AAdjust) {
        AAdjust(options);
    }
    // Capturing options by reference is sound only because Run blocks until the work is done.
    Run([this, &options] {
        FSimulator = std::make_unique<TManagerSimulator>(std::move(options));
        QString error;
        if (!FSimulator->Start(error)) {
            qFatal("simulator: %s", qUtf8Printable(error));
        }
    });
}

TBenchManager::~TBenchManager() {
    // The simulator is made and destroyed on the manager's thread, and before the thread is told
    // to quit.
    Run([this] { FSimulator.reset(); });
    FThread.quit();
    FThread.wait();
}

void TBenchManager::Run(const std::function<void()> &AWork) {
    // The caller waits until AWork returns, so it must not be called from FThread itself, where it
    // would never return.
    QMetaObject::invokeMethod(&FContext, AWork, Qt::BlockingQueuedConnection);
}

TBenchMonitor::TBenchMonitor() {
    LoadApplicationFonts();
    // DMAccessConfig is created before the window, and the destructor removes them in the reverse
    // order, clearing both globals.
    DMAccessConfig = new TDMAccessConfig();
    FWindow = new TfrmMonitorCatraca();
    frmMonitorCatraca = FWindow;
    TMonitorApplication::Instance()->SetMainForm(FWindow);
}

TBenchMonitor::~TBenchMonitor() {
    delete FWindow;
    frmMonitorCatraca = nullptr;
    delete DMAccessConfig;
    DMAccessConfig = nullptr;
}

void TBenchMonitor::Show(const QString &AKey) {
    FWindow->SetAccessKey(AKey);
    FWindow->show();
}

bool TBenchMonitor::WaitForPicker(int ATimeoutMs) {
    auto *busy = Find<QWidget>("LayoutAniIndicatorConectar");
    auto *pages = Find<TPageControl>("TabControlMain");
    // Settled once the busy indicator is hidden and the page control has ended its slide.
    return Bench::WaitFor([busy, pages] { return !busy->isVisible() && !pages->IsTransitioning(); },
                          ATimeoutMs);
}

bool TBenchMonitor::PickManager(const QString &ADisplayName) {
    auto *list = Find<TListView>("ListViewManagers");
    // The first row whose txtManagerText equals the name is clicked.
    for (int row = 0; row < list->Count(); ++row) {
        if (list->Item(row).Text(QStringLiteral("txtManagerText")) == ADisplayName) {
            ClickRow(list, row);
            return true;
        }
    }
    return false;
}

void TBenchMonitor::ClickRow(TListView *AList, int ARow) {
    const QModelIndex index = AList->model()->index(ARow, 0);
    // Scrolled into view first, so the row's rectangle lies inside the viewport.
    AList->scrollTo(index);
    const QPointF at = AList->visualRect(index).center();
    const QPointF global = AList->viewport()->mapToGlobal(at);
    // The press carries the left button as held and the release carries none. Both are sent
    // directly, so the click is handled before this returns.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, at, global, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(AList->viewport(), &click);
    }
}

bool TBenchMonitor::Online() const {
    return Find<TGlyph>("GlyphGerenteStatus")->ImageIndex() == OnlineGlyph;
}

void TBenchMonitor::Connect(const QString &AKey, const QString &ADisplayName) {
    Show(AKey);
    PickAndWait(ADisplayName);
}

void TBenchMonitor::Reconnect(const QString &ADisplayName) {
    // The status button starts a new discovery, as a click by the operator would.
    Find<TRectButton>("layoutGerenteStatus")->Click();
    PickAndWait(ADisplayName);
}

void TBenchMonitor::PickAndWait(const QString &ADisplayName) {
    if (!WaitForPicker()) {
        qFatal("discovery did not end");
    }
    if (!PickManager(ADisplayName)) {
        qFatal("manager \"%s\" not found on 127.0.0.1", qUtf8Printable(ADisplayName));
    }
    auto *mode = Find<QLabel>("lblModoAcesso");
    auto *pages = Find<TPageControl>("TabControlMain");
    // Online alone is not enough: the access-mode label must read "Administrador" and the page
    // must have settled, or the benchmark would start measuring too early.
    if (!Bench::WaitFor(
            [this, mode, pages] {
                return Online() && mode->text() == QLatin1String("Administrador") &&
                       !pages->IsTransitioning();
            },
            15000)) {
        qFatal("the window did not connect (mode \"%s\")", qUtf8Printable(mode->text()));
    }
}
