#include "access/uDMAccessConfig.h"
#include "app/uApplication.h"
#include "auth/uAuthentication.h"
#include "common/uErrors.h"
#include "dialogs/uDialogServices.h"
#include "monitor/uMonitorCatraca.h"
#include "resources/uResources.h"

#include <QCommandLineParser>

int main(int argc, char *argv[]) {
    // Before any window exists, so that every message of the run goes through our service.
    RegisterDialogServices();

    TMonitorApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Monitor de catracas: acompanha os logs e gerencia as catracas de um gerente Zelvora."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(application);
    // Without the bundled font the windows use the system's; that is no reason to stop.
    LoadApplicationFonts();

    frmAuthentication = new TfrmAuthentication();
    application.SetMainForm(frmAuthentication);
    try {
        DMAccessConfig = new TDMAccessConfig(&application);
    } catch (const std::exception &error) {
        TMonitorApplication::HandleException(error);
        delete frmAuthentication;
        return 1;
    }

    frmAuthentication->show();
    const int result = application.exec();
    delete frmMonitorCatraca;
    delete frmAuthentication;
    return result;
}
