#pragma once

#include <QApplication>
#include <QPointer>

class QWidget;

// The application object: keeps the main-window reference of the window flow and is the
// application error handler (an exception escaping an event handler is shown as "Erro").
class TMonitorApplication : public QApplication {
    Q_OBJECT

public:
    TMonitorApplication(int &argc, char **argv);
    ~TMonitorApplication() override;

    static TMonitorApplication *Instance();

    QWidget *MainForm() const { return FMainForm; }
    void SetMainForm(QWidget *AForm) { FMainForm = AForm; }

    // Ends the event loop; called when the main window closes.
    void Terminate();
    bool Terminated() const { return FTerminated; }

    bool notify(QObject *AReceiver, QEvent *AEvent) override;

    // Shows AError's message through the dialog service, captioned "Erro".
    static void HandleException(const std::exception &AError);

private:
    QPointer<QWidget> FMainForm;
    bool FTerminated = false;
};
