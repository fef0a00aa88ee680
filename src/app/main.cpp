#include "access/uDMAccessConfig.h"
#include "app/uApplication.h"
#include "auth/uAuthentication.h"
#include "common/uErrors.h"
#include "common/uLanguage.h"
#include "dialogs/uDialogServices.h"
#include "monitor/uMonitorCatraca.h"
#include "resources/uResources.h"

#include <QCommandLineParser>
#include <QTextStream>

namespace {

// AArguments less the options AParser does not know, each reported on a line of its own: the
// program goes on without them. Qt's own options (-platform, -style, ...) are gone by now.
QStringList KnownArguments(QCommandLineParser &AParser, const QStringList &AArguments) {
    if (AParser.parse(AArguments)) {
        return AArguments;
    }
    const QStringList unknown = AParser.unknownOptionNames();
    QStringList known;
    QTextStream errors(stderr);
    bool options = true;
    for (const QString &argument : AArguments) {
        options = options && argument != QLatin1String("--");
        QString name = argument.section(QLatin1Char('='), 0, 0);
        while (name.startsWith(QLatin1Char('-'))) {
            name.remove(0, 1);
        }
        if (options && argument.startsWith(QLatin1Char('-')) && unknown.contains(name)) {
            errors << QCoreApplication::translate("main", "Opção desconhecida ignorada: %1\n")
                          .arg(argument);
        } else {
            known << argument;
        }
    }
    return known;
}

} // namespace

int main(int argc, char *argv[]) {
    // Before any window exists, so that every message of the run goes through our service.
    RegisterDialogServices();

#ifndef Q_OS_WIN
    // --help and --version only print and leave: they must work on a console without a display.
    const QStringList printOnly{"-h", "-?", "--help", "--help-all", "-v", "--version"};
    for (int index = 1; index < argc; ++index) {
        if (printOnly.contains(QString::fromLocal8Bit(argv[index]))) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    }
#endif

    TMonitorApplication application(argc, argv);
    // Before the first text: --help is already in the operator's language.
    InstallTranslations(ConfiguredInterfaceLanguage());
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "main",
        "Monitor de catracas: acompanha os logs e gerencia as catracas de um gerente Zelvora."));
    parser.addHelpOption();
    parser.addVersionOption();
    // "-foo" is one unknown option, not the letters f and o.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.process(KnownArguments(parser, application.arguments()));
    // While the fonts and the first window are made. Not before the parser, whose --help and
    // --version end the program at once.
    TDMAccessConfig::PreloadDriver();
    // Without the bundled font the windows use the system's; that is no reason to stop.
    LoadApplicationFonts();

    frmAuthentication = new TfrmAuthentication();
    application.StartWindowFlow(frmAuthentication, frmMonitorCatraca);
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
