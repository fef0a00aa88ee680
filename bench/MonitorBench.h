// What the monitor's benchmarks share: loopback-only surroundings, a simulated manager on a thread
// of its own (as a separate process would be), the real monitor window connected to it, and the
// small sums every benchmark prints.
#pragma once

#include "monitor/uMonitorCatraca.h"
#include "uManagerSimulator.h"

#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <memory>
#include <vector>

namespace Bench {
// Keeps discovery and sessions on 127.0.0.1 unless the caller chose otherwise, and the store,
// the settings and the discovery port out of the operator's: call first thing in main.
void PrepareEnvironment();
// Ends the process with a message after ASeconds, so a frozen event loop cannot hold a run.
void StartWatchdog(int ASeconds);

qint64 NowNs();
// AFraction of the sorted values (0.5 the median); 0 for none.
double Percentile(std::vector<double> AValues, double AFraction);
inline double Median(std::vector<double> AValues) {
    return Percentile(std::move(AValues), 0.5);
}
// AField ("VmRSS", "VmHWM") of /proc/self/status in KiB; -1 when unreadable.
qint64 StatusKb(const char *AField);
// Runs the event loop until ACondition holds or ATimeoutMs passed; whether it held.
bool WaitFor(const std::function<bool()> &ACondition, int ATimeoutMs);
// Cores and load average now, for the figures' context.
QString MachineNote();
// "met" or "not met".
QString Verdict(bool AMet);
// A monitor's side of the link, as the window sets it up: no listening, the manager's pairing
// password, the command profile's text and group. The caller adds its mirrors and enables both.
void SetUpMonitorLink(TTetheringManager &AManager, TTetheringAppProfile &AProfile);
} // namespace Bench

// A simulated manager with one admin key, living on its own thread.
class TBenchManager {
public:
    // AEquipment turnstiles (all online); the display name carries the process id, so a run
    // never pairs with another run's manager. AAdjust may change the options before it starts.
    explicit TBenchManager(int AEquipment = 3,
                           const std::function<void(TSimOptions &)> &AAdjust = {});
    ~TBenchManager();

    static const QString AdminKey;
    const QString &DisplayName() const { return FDisplayName; }
    TManagerSimulator *Simulator() const { return FSimulator.get(); }
    QThread *Thread() { return &FThread; }
    // Runs AWork on the manager's thread and waits for it.
    void Run(const std::function<void()> &AWork);

private:
    QString FDisplayName;
    QThread FThread;
    QObject FContext; // lives on FThread; destroyed after the thread ended
    std::unique_ptr<TManagerSimulator> FSimulator;
};

// The real monitor window, shown with a key, as the program shows it.
class TListView;

class TBenchMonitor {
public:
    TBenchMonitor();
    ~TBenchMonitor();

    TfrmMonitorCatraca *Window() const { return FWindow; }
    template <class T> T *Find(const char *AName) const {
        T *control = FWindow->findChild<T *>(QLatin1String(AName));
        if (control == nullptr) {
            qFatal("no control %s", AName);
        }
        return control;
    }
    // Shows the window with AKey; returns at once.
    void Show(const QString &AKey);
    // Waits for the end of the discovery that showing started (the busy card goes).
    bool WaitForPicker(int ATimeoutMs = 15000);
    // Clicks the manager picker's row of ADisplayName as the operator would; false without one.
    bool PickManager(const QString &ADisplayName);
    // A left click in the middle of AList's row ARow.
    static void ClickRow(TListView *AList, int ARow);
    // Show, pick, and wait until the manager is online and the access mode applied.
    void Connect(const QString &AKey, const QString &ADisplayName);
    // After the session was lost: the status glyph's click, then as Connect.
    void Reconnect(const QString &ADisplayName);
    // The manager's glyph shows online.
    bool Online() const;

private:
    void PickAndWait(const QString &ADisplayName);

    TfrmMonitorCatraca *FWindow = nullptr;
};
