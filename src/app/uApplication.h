#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>

// The application object: runs the window flow between the authentication window and the
// monitor window, keeps the main-window reference, and is the application error handler (an
// exception escaping an event handler is shown as "Erro").
class TMonitorApplication : public QApplication {
    Q_OBJECT
    // Read by the dialog forms, which place themselves on the main window's screen.
    Q_PROPERTY(QWidget *mainForm READ MainForm WRITE SetMainForm)

public:
    TMonitorApplication(int &argc, char **argv);
    ~TMonitorApplication() override;

    static TMonitorApplication *Instance();

    QWidget *MainForm() const { return FMainForm; }
    void SetMainForm(QWidget *AForm) { FMainForm = AForm; }

    // Ends the event loop; called when the main window closes.
    void Terminate();
    bool Terminated() const { return FTerminated; }

    // The window flow. AAuthentication is the main window from start-up on; its keyAccepted
    // hands over to the monitor window (made on first need, then hidden and reused), whose
    // changeKeyRequested returns to it. The windows know nothing of each other: the flow keeps the
    // program's references to them, AAuthentication and AMonitor, which must outlive it.
    template <class TAuthentication, class TMonitor>
    void StartWindowFlow(TAuthentication *&AAuthentication, TMonitor *&AMonitor);

    bool notify(QObject *AReceiver, QEvent *AEvent) override;

    // Shows AError's message through the dialog service, captioned "Erro".
    static void HandleException(const std::exception &AError);

private:
    template <class TAuthentication, class TMonitor>
    void WatchAuthentication(TAuthentication *&AAuthentication, TMonitor *&AMonitor);
    // ANext becomes the main window and is shown; then APrevious closes. In the other order,
    // closing APrevious while it is still the main window would end the program.
    void SwitchMainForm(QWidget *APrevious, QWidget *ANext);

    QPointer<QWidget> FMainForm;
    bool FTerminated = false;
};

template <class TAuthentication, class TMonitor>
void TMonitorApplication::StartWindowFlow(TAuthentication *&AAuthentication, TMonitor *&AMonitor) {
    SetMainForm(AAuthentication);
    WatchAuthentication(AAuthentication, AMonitor);
}

template <class TAuthentication, class TMonitor>
void TMonitorApplication::WatchAuthentication(TAuthentication *&AAuthentication,
                                              TMonitor *&AMonitor) {
    connect(AAuthentication, &TAuthentication::keyAccepted, this,
            [this, &AAuthentication, &AMonitor](const QString &AKey) {
                if (AMonitor == nullptr) {
                    AMonitor = new TMonitor();
                    connect(AMonitor, &TMonitor::changeKeyRequested, this,
                            [this, &AAuthentication, &AMonitor] {
                                if (AAuthentication == nullptr) {
                                    AAuthentication = new TAuthentication();
                                    WatchAuthentication(AAuthentication, AMonitor);
                                }
                                SwitchMainForm(AMonitor, AAuthentication);
                            });
                }
                AMonitor->SetAccessKey(AKey);
                SwitchMainForm(AAuthentication, AMonitor);
            });
}
