#pragma once

#include "access/uDMAccessConfig.h"
#include "common/uMonitorSettings.h"
#include "link/uLinkFaultSeam.h"
#include "monitor/uLogMemo.h"
#include "monitor/uMonitorCatraca.h"
#include "notifications/uImageList.h"
#include "protocol/uManagerProtocol.h"
#include "support/TestSupport.h"
#include "uManagerSimulator.h"
#include "widgets/uListView.h"
#include "widgets/uPageControl.h"

#include <QLabel>
#include <QTabWidget>

// A stand-in manager on the bare link, for answers a well-behaved manager never gives (a short
// advertisement, "NONE" lists, odd words): it replies to every request with what the test set.
class TFakeManager {
public:
    explicit TFakeManager(const QString &AManagerText);
    ~TFakeManager();

    QHash<QString, QString> Replies; // command name -> reply value
    QStringList Received;            // "command payload", in order
    void Publish(const QString &AResource, const QString &AValue);
    void SetFaults(const TLinkFaults &AFaults) { TLinkFaultSeam::SetFaults(FManager, AFaults); }

private:
    TTetheringManager FManager;
    TTetheringAppProfile FProfile;
};

// The monitor window as the program shows it, next to managers on loopback. Its settings are
// its own; the turnstile alerts are off, as their list requests would mix with the traffic the
// tests count, until a test switches them on before Open().
class TMonitorFixture {
public:
    TMonitorFixture();
    ~TMonitorFixture();

    // A simulator with three turnstiles (two online) and one key per access mode.
    TManagerSimulator *StartSimulator(TSimOptions AOptions = DefaultOptions());
    static TSimOptions DefaultOptions();

    // Shows the window with AKey and waits for the manager picker.
    void Open(const QString &AKey);
    // Open, pick the manager whose display name is ADisplayName and wait for the access mode.
    void Connect(const QString &AKey,
                 const QString &ADisplayName = QStringLiteral("Zelvora Simulador"));
    // Waits for the end of the discovery under way.
    void WaitForPicker();
    void PickManager(const QString &ADisplayName);
    // Clicks row ARow of AList as the operator would.
    static void ClickRow(TListView *AList, int ARow);
    int RowOf(TListView *AList, const QString &AObject, const QString &AText) const;

    QStringList Banners() const;
    bool HasBanner(const QString &AText) const { return Banners().contains(AText); }
    // Journal lines "command payload" of the simulator ASimulator received.
    static QStringList Received(const TManagerSimulator *ASimulator);

    template <class T> T *Find(const char *AName) const {
        T *control = Window->findChild<T *>(QLatin1String(AName));
        if (control == nullptr) {
            qFatal("no control %s", AName);
        }
        return control;
    }
    QWidget *MainPage() const;
    const TTemporaryProfile &Profile() const { return FProfile; }
    // Clicks the control named AName in its middle, as the operator would.
    void Click(const char *AName) const;
    // Clicks where the control named AName is on screen, through the window as real input
    // arrives: whatever lies on top there, and every event filter on the way, gets it first.
    void ClickOnScreen(const char *AName) const;
    // Opens the "Gerenciar" or "Log" tab by clicking it.
    void OpenTab(int AIndex) const;
    QWidget *ActiveMonitorTab() const {
        return Find<QTabWidget>("TabControlMonitor")->currentWidget();
    }
    QWidget *ActiveMainTab() const { return Find<TPageControl>("TabControlMain")->ActiveTab(); }
    int StatusImage() const;
    // A slide of the log and "Gerenciar" pages is under way.
    bool MonitorPagesSliding() const;

    TfrmMonitorCatraca *Window = nullptr;
    std::shared_ptr<TRecordingDialogService> Dialogs;
    std::vector<std::unique_ptr<TManagerSimulator>> Simulators;

private:
    TTemporaryProfile FProfile;
};

// Keys the default simulator knows.
inline const QString AdminKey = QStringLiteral("chave#admin 1");
inline const QString LogKey = QStringLiteral("chave-log");
inline const QString NoneKey = QStringLiteral("chave-sem-acesso");
