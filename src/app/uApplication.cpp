#include "app/uApplication.h"

#include "common/uErrors.h"
#include "dialogs/uPlatformServices.h"

TMonitorApplication::TMonitorApplication(int &argc, char **argv)
    : QApplication(argc, argv) {
    // The window flow decides when the program ends, not the number of visible windows.
    setQuitOnLastWindowClosed(false);
    setOrganizationName(QStringLiteral("Quorvane"));
    // The name is also the application's title (dialogs of no kind take it). No display name:
    // Qt would append it to every window caption.
    setApplicationName(QStringLiteral("Monitor de Catracas"));
    setApplicationVersion(QStringLiteral(MONITOR_VERSION));
}

TMonitorApplication::~TMonitorApplication() = default;

TMonitorApplication *TMonitorApplication::Instance() {
    return qobject_cast<TMonitorApplication *>(QCoreApplication::instance());
}

void TMonitorApplication::Terminate() {
    FTerminated = true;
    quit();
}

void TMonitorApplication::SwitchMainForm(QWidget *APrevious, QWidget *ANext) {
    SetMainForm(ANext);
    ANext->show();
    APrevious->close();
}

bool TMonitorApplication::notify(QObject *AReceiver, QEvent *AEvent) {
    try {
        return QApplication::notify(AReceiver, AEvent);
    } catch (const std::exception &error) {
        HandleException(error);
    } catch (...) {
        HandleException(Exception(tr("Erro desconhecido.")));
    }
    return false;
}

void TMonitorApplication::HandleException(const std::exception &AError) {
    TDialogService::MessageDialog(ExceptionMessage(AError), mtError, {mbOK}, mbOK, 0);
}
