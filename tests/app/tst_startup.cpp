/*
 * Runs the built program as a child process with the probe plugin loaded through
 * QT_QPA_GENERIC_PLUGINS and QT_PLUGIN_PATH. It then checks the probe's tab-separated lines on
 * standard output, along with standard error and the exit code. Each test points USERPROFILE at
 * its own folder under one temporary directory, so the store is created, or fails to be created,
 * there. The tests cover four cases: a first start, a store that cannot be made, unknown
 * command-line options, and a language that follows the locale, the setting and MONITOR_LANGUAGE
 * in both the window caption and the --help text.
 */
#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

// The real program, started as a child with a probe plugin that reports what it shows and
// answers it (probe/StartupProbe.cpp).
class TestStartup : public QObject {
    Q_OBJECT

private:
    // ExitCode stays -1 on a timeout or a crash. Lines is standard output split on newlines, so
    // the final newline leaves an empty last entry, which the prefix filters ignore.
    struct TRun {
        int ExitCode = -1;
        QStringList Lines;
        QString Errors;
    };

    // AEnvironment's entries replace the test's own; an empty value removes the variable.
    static TRun RunMonitor(const QString &AProfile, const QStringList &AArguments = {},
                           const QMap<QString, QString> &AEnvironment = {}) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (auto variable = AEnvironment.cbegin(); variable != AEnvironment.cend(); ++variable) {
            if (variable.value().isEmpty()) {
                environment.remove(variable.key());
            } else {
                environment.insert(variable.key(), variable.value());
            }
        }
        // These are inserted after the caller's entries, so AEnvironment cannot replace the
        // profile or turn off the probe.
        environment.insert(QStringLiteral("USERPROFILE"), AProfile);
        environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"),
                           QStringLiteral("startupprobe"));
        environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(PROBE_PLUGIN_DIR));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(MONITOR_PROGRAM), AArguments);
        TRun run;
        // Thirty seconds is the limit. A program still running then, for example behind a window
        // the probe did not answer, is killed, and the run comes back with ExitCode -1 and no
        // lines.
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        // A crash ends with CrashExit, so it is also reported as -1 rather than as whatever
        // exitCode holds.
        run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.Lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
        run.Errors = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    // The directory is shared by every test, and each test picks its own subfolder name under it.
    QTemporaryDir FFolder;

private Q_SLOTS:
    void initTestCase() { QVERIFY(FFolder.isValid()); }

    void firstStartShowsTheAuthenticationWindowOverANewStore() {
        const QString profile = FFolder.filePath(QStringLiteral("perfil"));
        const TRun run = RunMonitor(profile);
        // Exactly one window line must appear, and it must be the authentication window. The probe
        // closes that window, after which the run must end with code 0 and the store file must
        // exist under the new profile.
        QCOMPARE(run.Lines.filter(QStringLiteral("window\t")),
                 QStringList{QStringLiteral("window\tTfrmAuthentication\tMonitor de Catracas - "
                                            "Autenticação")});
        QCOMPARE(run.ExitCode, 0);
        QVERIFY(QFile::exists(profile + QStringLiteral("/Documents/Quorvane/quorvaneconfig.s3db")));
    }

    void unopenableStoreIsReportedAndEndsTheProgram() {
        // The profile "folder" is a file: the store's folder cannot be made under it.
        const QString profile = FFolder.filePath(QStringLiteral("arquivo"));
        QFile file(profile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const TRun run = RunMonitor(profile);
        // Shown by the program's own dialog service, while the authentication window (made
        // before the store) exists and was never shown.
        const QStringList messages = run.Lines.filter(QStringLiteral("message\t"));
        QCOMPARE(messages.size(), 1);
        const QStringList fields = messages.first().split(QLatin1Char('\t'));
        // The fields are: 0 is the "message" tag, 1 is the caption, 2 is the text, and 3 is the
        // comma-joined classes of all top-level widgets at that moment. The text must name the
        // profile path that failed.
        QCOMPARE(fields.value(1), QStringLiteral("Erro"));
        QVERIFY2(fields.value(2).contains(profile), qPrintable(fields.value(2)));
        QVERIFY2(
            fields.value(3).split(QLatin1Char(',')).contains(QStringLiteral("TfrmAuthentication")),
            qPrintable(fields.value(3)));
        // There is no window line because the probe reports only visible windows, and the
        // authentication window was never shown.
        QVERIFY(run.Lines.filter(QStringLiteral("window\t")).isEmpty());
        // Code 1 marks this failure, as opposed to the 0 of a normal close.
        QCOMPARE(run.ExitCode, 1);
    }

    void unknownOptionsAreReportedAndTheProgramGoesOn() {
        // "-platform offscreen" is a Qt option and must pass silently. "--foo" and "-x=1" must
        // each be reported in Portuguese on standard error, and no English "Unknown" text may
        // appear.
        const TRun run = RunMonitor(FFolder.filePath(QStringLiteral("opcoes")),
                                    {QStringLiteral("--foo"), QStringLiteral("-platform"),
                                     QStringLiteral("offscreen"), QStringLiteral("-x=1")});
        QCOMPARE(run.Errors.split(QLatin1Char('\n')).filter(QStringLiteral("Opção")),
                 (QStringList{QStringLiteral("Opção desconhecida ignorada: --foo"),
                              QStringLiteral("Opção desconhecida ignorada: -x=1")}));
        QVERIFY2(!run.Errors.contains(QStringLiteral("Unknown")), qPrintable(run.Errors));
        QCOMPARE(run.Lines.filter(QStringLiteral("window\t")).size(), 1);
        QCOMPARE(run.ExitCode, 0);
    }

    // The language of the windows and of Qt's own texts (--help), from the setting, its variable
    // and the locale.
    void languageFollowsTheSettingAndTheLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("usage");
        const QString portuguese = QStringLiteral("Monitor de Catracas - Autenticação");
        const QString english = QStringLiteral("Turnstile Monitor - Authentication");
        const QString none;
        QTest::newRow("C locale") << "C" << none << none << portuguese << "Uso:";
        QTest::newRow("English locale") << "en_US.UTF-8" << none << none << english << "Usage:";
        QTest::newRow("English setting, C locale") << "C" << none << "en" << english << "Usage:";
        QTest::newRow("MONITOR_LANGUAGE=pt_BR, English setting and locale")
            << "en_US.UTF-8" << QStringLiteral("pt_BR") << "en" << portuguese << "Uso:";
    }
    void languageFollowsTheSettingAndTheLocale() {
        QFETCH(QString, locale);
        QFETCH(QString, variable);
        QFETCH(QString, setting);
        QFETCH(QString, caption);
        QFETCH(QString, usage);
        // Each row gets its own configuration folder named from its values. For example, the C
        // locale with setting "en" gives "config-Cen", so a setting written for one row cannot
        // reach another.
        const QString configuration =
            FFolder.filePath(QStringLiteral("config-") + locale + variable + setting);
        if (!setting.isEmpty()) {
            // The setting is written to the path the program is expected to read once
            // XDG_CONFIG_HOME points at configuration.
            QSettings(configuration + QStringLiteral("/Quorvane/Monitor de Catracas.conf"),
                      QSettings::IniFormat)
                .setValue(QStringLiteral("interface/language"), setting);
        }
        // The empty values remove LC_ALL, LC_MESSAGES and LANGUAGE from the child's environment,
        // because they take precedence over LANG and would override the row's locale.
        // MONITOR_LANGUAGE is likewise removed when the row's variable is empty.
        const QMap<QString, QString> environment{
            {QStringLiteral("LANG"), locale},
            {QStringLiteral("LC_ALL"), QString()},
            {QStringLiteral("LC_MESSAGES"), QString()},
            {QStringLiteral("LANGUAGE"), QString()},
            {QStringLiteral("MONITOR_LANGUAGE"), variable},
            {QStringLiteral("XDG_CONFIG_HOME"), configuration}};
        const QString profile = FFolder.filePath(QStringLiteral("idioma"));

        const TRun run = RunMonitor(profile, {}, environment);
        QCOMPARE(run.Lines.filter(QStringLiteral("window\t")),
                 QStringList{QStringLiteral("window\tTfrmAuthentication\t") + caption});
        // In the --help run, the first output line must start with the translated word and a space
        // ("Usage: " or "Uso: "), and the run must end with code 0.
        const TRun help = RunMonitor(profile, {QStringLiteral("--help")}, environment);
        QVERIFY2(help.Lines.value(0).startsWith(usage + u' '), qPrintable(help.Lines.value(0)));
        QCOMPARE(help.ExitCode, 0);
    }
};

MONITOR_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
