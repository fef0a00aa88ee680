// zelvora-manager-sim: a reference Zelvora turnstile manager on the tethering link.
#include "common/uLanguage.h"
#include "common/uMonitorSettings.h"
#include "uManagerSimulator.h"
#include "uSimQrCodes.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>
#include <QUuid>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Both ends of a Unix socket pair, -1 until WatchSignals creates it: the signal handler writes
// into end 0 and the event loop's notifier reads from end 1.
int SignalPipe[2] = {-1, -1};

// Only async-signal-safe work here: the event loop does the rest.
void OnSignal(int ASignal) {
    // The byte only wakes the event loop; the reader discards it, so the signal number it carries
    // is never used.
    const char byte = static_cast<char>(ASignal);
    // The result is ignored because nothing more may safely be done inside a handler; the pair
    // exists before the handlers are installed, so end 0 is already open here.
    [[maybe_unused]] const ssize_t written = ::write(SignalPipe[0], &byte, 1);
}

// Returns false if the socket pair or either handler cannot be set up; on success AOnSignal runs
// from the event loop, not inside the signal handler.
bool WatchSignals(QObject *AContext, std::function<void()> AOnSignal) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, SignalPipe) != 0) {
        return false;
    }
    // Parented to AContext, so the notifier is deleted with it; it is connected before the
    // handlers are installed, so a signal arriving at once is already watched.
    auto *notifier = new QSocketNotifier(SignalPipe[1], QSocketNotifier::Read, AContext);
    QObject::connect(notifier, &QSocketNotifier::activated, AContext,
                     [notifier, AOnSignal = std::move(AOnSignal)] {
                         char byte = 0;
                         // One byte is drained and the notifier is then disabled, so AOnSignal
                         // runs at most once even if SIGINT and SIGTERM both arrive; later bytes
                         // stay unread.
                         [[maybe_unused]] const ssize_t got = ::read(SignalPipe[1], &byte, 1);
                         notifier->setEnabled(false);
                         AOnSignal();
                     });
    // Zero-initialised so unused fields such as sa_flags bits start clear; SA_RESTART lets system
    // calls interrupted by the signal resume instead of failing with EINTR.
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Short-circuits: if SIGINT cannot be handled, SIGTERM is not installed and the caller sees
    // false.
    return ::sigaction(SIGINT, &action, nullptr) == 0 &&
           ::sigaction(SIGTERM, &action, nullptr) == 0;
}

// Prints the prefixed message and ends the process with status 2 at once; std::exit skips the
// destructors of locals in main.
[[noreturn]] void Fail(const QString &AMessage) {
    QTextStream(stderr) << "zelvora-manager-sim: " << AMessage << Qt::endl;
    std::exit(2);
}

// Reads AName's value, or the default set on its option; non-numeric text, text beyond int range
// and values under AMinimum all end the program, e.g. "--log-limit -1" against minimum 0. There is
// no upper bound.
int IntegerOption(const QCommandLineParser &AParser, const QString &AName, int AMinimum) {
    bool ok = false;
    const int value = AParser.value(AName).toInt(&ok);
    if (!ok || value < AMinimum) {
        Fail(QCoreApplication::translate("sim", "--%1 espera um número inteiro a partir de %2.")
                 .arg(AName)
                 .arg(AMinimum));
    }
    return value;
}

// A file wins over every other source; its content is trimmed, so a trailing newline is dropped
// and a whitespace-only file counts as empty and is rejected.
QString PairingPassword(const QCommandLineParser &AParser) {
    if (AParser.isSet(QStringLiteral("password-file"))) {
        QFile file(AParser.value(QStringLiteral("password-file")));
        if (!file.open(QIODevice::ReadOnly)) {
            Fail(QCoreApplication::translate("sim", "Não foi possível ler o arquivo de senha: %1")
                     .arg(file.errorString()));
        }
        const QString password = QString::fromUtf8(file.readAll()).trimmed();
        if (password.isEmpty()) {
            Fail(QCoreApplication::translate("sim", "O arquivo de senha está vazio."));
        }
        return password;
    }
    // With no file, the lookup is left to TMonitorSettings::Text, given the setting key, the
    // variable name and a built-in fallback.
    return TMonitorSettings::Text("sim/pairingPassword", "ZELVORA_SIM_PAIRING_PASSWORD",
                                  QStringLiteral("{A7E3D614-2B8C-4F9E-8D07-5E1B3C96F240}"));
}

// Monitors know the manager again after a restart by its identifier: --identifier, else the
// environment, else the one saved in the settings on the first run.
QString ManagerIdentifier(const QCommandLineParser &AParser) {
    // The given identifier is taken as is, with no check that it is a GUID.
    if (AParser.isSet(QStringLiteral("identifier"))) {
        return AParser.value(QStringLiteral("identifier"));
    }
    const QString fromEnvironment = qEnvironmentVariable("ZELVORA_SIM_IDENTIFIER");
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    // QSettings with no arguments uses the organisation and application names, so main must set
    // those before this runs.
    QSettings settings;
    const QString key = QStringLiteral("sim/identifier");
    if (settings.contains(key)) {
        return settings.value(key).toString();
    }
    // A new identifier is a braced, upper-case GUID, stored so later runs find it under
    // sim/identifier.
    const QString identifier = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    settings.setValue(key, identifier);
    settings.sync();
    // A failed write is only warned about: this run still uses the new identifier, and the next
    // run will make another, so monitors would not recognise the manager.
    if (settings.status() != QSettings::NoError) {
        QTextStream(stderr) << QCoreApplication::translate(
                                   "sim", "Aviso: o identificador do gerente não pôde ser "
                                          "gravado; outro será usado na próxima execução.")
                            << Qt::endl;
    }
    return identifier;
}

// AName's value, else the setting AKey (or its variable AEnvironment), within AMinimum–AMaximum.
int BoundedSetting(const QCommandLineParser &AParser, const QString &AName, const char *AKey,
                   const char *AEnvironment, int ADefault, int AMinimum, int AMaximum) {
    // Starts true because both branches overwrite it; the fallback is passed as text so it goes
    // through the same parse and range check.
    bool ok = true;
    const int value =
        AParser.isSet(AName)
            ? AParser.value(AName).toInt(&ok)
            : TMonitorSettings::Text(AKey, AEnvironment, QString::number(ADefault)).toInt(&ok);
    // E.g. "--log-backlog 2000000" against maximum 1000000 fails; the message names the option,
    // the variable and the setting, since any of them may hold the bad value.
    if (!ok || value < AMinimum || value > AMaximum) {
        Fail(QCoreApplication::translate("sim", "--%1 (ou %2, ou a configuração %3) espera um "
                                                "número inteiro de %4 a %5.")
                 .arg(AName, QString::fromLatin1(AEnvironment), QString::fromLatin1(AKey))
                 .arg(AMinimum)
                 .arg(AMaximum));
    }
    return value;
}
} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    // Set before anything reads QSettings, such as ManagerIdentifier and perhaps TMonitorSettings.
    QCoreApplication::setOrganizationName(QStringLiteral("Zelvora"));
    QCoreApplication::setApplicationName(QStringLiteral("zelvora-manager-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MONITOR_VERSION));
    // Installed before the parser is built, so the description, option help and error messages
    // below come out translated.
    InstallTranslations(ConfiguredInterfaceLanguage());

    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "sim",
        "Gerente de catracas Zelvora simulado: responde à descoberta, aceita o pareamento, publica "
        "logs e contagens de equipamentos e atende aos pedidos e comandos do monitor.\n"
        "A senha de pareamento vem de --password-file, da variável ZELVORA_SIM_PAIRING_PASSWORD "
        "ou da configuração sim/pairingPassword."));
    parser.addHelpOption();
    parser.addVersionOption();
    // Registers one option: QT_TRANSLATE_NOOP only marks the texts, and they are translated here
    // in the same "sim" context; an option gets a value name or default only when one is given,
    // otherwise it is a plain flag.
    const auto option = [&parser](const char *AName, const char *ADescription,
                                  const char *AValueName = nullptr,
                                  const char *ADefault = nullptr) {
        QCommandLineOption one(QString::fromLatin1(AName),
                               QCoreApplication::translate("sim", ADescription));
        if (AValueName != nullptr) {
            one.setValueName(QCoreApplication::translate("sim", AValueName));
        }
        if (ADefault != nullptr) {
            one.setDefaultValue(QString::fromUtf8(ADefault));
        }
        parser.addOption(one);
    };
    // Options with a default always yield a value, so IntegerOption may read them unguarded; those
    // without one are read only after isSet.
    option("name", QT_TRANSLATE_NOOP("sim", "Nome do gerente anunciado na descoberta."),
           QT_TRANSLATE_NOOP("sim", "nome"), "zelvoraServiceManager");
    option("display-name", QT_TRANSLATE_NOOP("sim", "Nome de exibição do gerente (sem \";\")."),
           QT_TRANSLATE_NOOP("sim", "texto"), "Zelvora Simulador");
    option("database1", QT_TRANSLATE_NOOP("sim", "Primeiro descritor de banco anunciado."),
           QT_TRANSLATE_NOOP("sim", "texto"), "SQLite");
    option("database2", QT_TRANSLATE_NOOP("sim", "Segundo descritor de banco anunciado."),
           QT_TRANSLATE_NOOP("sim", "texto"), "zelvora-sim");
    option("equipment",
           QT_TRANSLATE_NOOP("sim", "Equipamentos de um arquivo JSON ({\"equipment\": [...]})."),
           QT_TRANSLATE_NOOP("sim", "arquivo"));
    option("generate", QT_TRANSLATE_NOOP("sim", "Gera N equipamentos (quando não há --equipment)."),
           "N", "24");
    option("keys",
           QT_TRANSLATE_NOOP(
               "sim", "Chaves de acesso de um arquivo JSON ({\"keys\": [{\"key\", \"mode\"}]}); "
                      "sem ele toda chave recebe NONE."),
           QT_TRANSLATE_NOOP("sim", "arquivo"));
    option("log-rate",
           QT_TRANSLATE_NOOP("sim", "Registros de log publicados por segundo (0: nenhum)."), "R",
           "1");
    option("log-limit",
           QT_TRANSLATE_NOOP("sim", "Para de gerar logs depois de N registros (0: nunca)."), "N",
           "0");
    option("flap-interval",
           QT_TRANSLATE_NOOP("sim",
                             "Um equipamento muda de estado a cada MS milissegundos (0: nunca)."),
           "MS", "0");
    option("journal",
           QT_TRANSLATE_NOOP("sim",
                             "Grava cada pedido recebido (linhas JSON, sem a chave de acesso)."),
           QT_TRANSLATE_NOOP("sim", "arquivo"));
    option("identifier",
           QT_TRANSLATE_NOOP("sim", "Identificador do gerente, um GUID entre chaves (sem ele: "
                                    "ZELVORA_SIM_IDENTIFIER ou a configuração sim/identifier, "
                                    "criada e gravada na primeira execução)."),
           QT_TRANSLATE_NOOP("sim", "guid"));
    option("log-backlog",
           QT_TRANSLATE_NOOP("sim", "Registros de log guardados para o monitor que volta depois "
                                    "de uma queda do link (0: nenhum; padrão: "
                                    "ZELVORA_SIM_LOG_BACKLOG ou sim/logBacklogCount, senão "
                                    "20000)."),
           "N");
    option("log-backlog-age",
           QT_TRANSLATE_NOOP("sim", "Idade máxima, em segundos, dos registros guardados (0: sem "
                                    "limite; padrão: ZELVORA_SIM_LOG_BACKLOG_AGE ou "
                                    "sim/logBacklogAgeSeconds, senão 300)."),
           "S");
    option("write-qr",
           QT_TRANSLATE_NOOP(
               "sim",
               "Grava na PASTA um BMP com o QR code de cada chave de --keys (<modo>.bmp) e segue "
               "em execução."),
           QT_TRANSLATE_NOOP("sim", "pasta"));
    option("password-file", QT_TRANSLATE_NOOP("sim", "Lê a senha de pareamento deste arquivo."),
           QT_TRANSLATE_NOOP("sim", "arquivo"));
    option("discovery-port", QT_TRANSLATE_NOOP("sim", "Primeira porta UDP de descoberta."),
           QT_TRANSLATE_NOOP("sim", "porta"));
    option("discovery-port-count", QT_TRANSLATE_NOOP("sim", "Quantas portas de descoberta tentar."),
           "N");
    option("session-port", QT_TRANSLATE_NOOP("sim", "Porta TCP das sessões (0: qualquer livre)."),
           QT_TRANSLATE_NOOP("sim", "porta"));
    // The fault switches without values are only tested with isSet.
    option("refuse-pairing", QT_TRANSLATE_NOOP("sim", "Falha: recusa todo pareamento."));
    option("drop-acks", QT_TRANSLATE_NOOP("sim", "Falha: nunca confirma o que recebe."));
    option("ack-delay", QT_TRANSLATE_NOOP("sim", "Falha: confirma com MS milissegundos de atraso."),
           "MS");
    option("stop-heartbeats",
           QT_TRANSLATE_NOOP("sim",
                             "Falha: fica conectado mas em silêncio, como um processo congelado."));
    option("abort-after",
           QT_TRANSLATE_NOOP(
               "sim", "Falha: derruba todas as sessões sem aviso depois de MS milissegundos."),
           "MS");
    option("malformed-after",
           QT_TRANSLATE_NOOP("sim", "Falha: envia um quadro inválido a cada sessão depois de MS "
                                    "milissegundos."),
           "MS");
    // Qt's process ends the program itself on --help, --version or an unknown option.
    parser.process(app);
    if (!parser.positionalArguments().isEmpty()) {
        Fail(QCoreApplication::translate("sim", "argumento inesperado: %1")
                 .arg(parser.positionalArguments().first()));
    }

    // The link reads its ports from these.
    const std::pair<const char *, const char *> portOptions[] = {
        {"discovery-port", "MONITOR_DISCOVERY_PORT"},
        {"discovery-port-count", "MONITOR_DISCOVERY_PORT_COUNT"},
        {"session-port", "MONITOR_SESSION_PORT"}};
    // Exported before the simulator is built, since the link reads its ports from the environment;
    // an option not given leaves any variable already set untouched.
    for (const auto &[name, variable] : portOptions) {
        if (parser.isSet(QString::fromLatin1(name))) {
            qputenv(variable,
                    QByteArray::number(IntegerOption(parser, QString::fromLatin1(name), 0)));
        }
    }

    TSimOptions options;
    options.ManagerName = parser.value(QStringLiteral("name"));
    options.DisplayName = parser.value(QStringLiteral("display-name"));
    options.Database1 = parser.value(QStringLiteral("database1"));
    options.Database2 = parser.value(QStringLiteral("database2"));
    // Only the display name and the two database descriptors are checked; the manager name is not.
    for (const QString &field : {options.DisplayName, options.Database1, options.Database2}) {
        if (field.contains(u';')) {
            Fail(
                QCoreApplication::translate("sim", "os textos anunciados não podem conter \";\"."));
        }
    }
    options.Password = PairingPassword(parser);
    // One error text is shared by the loaders below; each failure passes it straight to Fail.
    QString error;
    if (parser.isSet(QStringLiteral("equipment"))) {
        options.EquipmentFile = parser.value(QStringLiteral("equipment"));
        const std::optional<QList<TSimEquipment>> equipment =
            TSimEquipmentSet::Load(options.EquipmentFile, error);
        if (!equipment) {
            Fail(error);
        }
        options.Equipment = *equipment;
    } else {
        // --generate defaults to "24", so equipment is always generated when no file is given.
        options.Equipment =
            TSimEquipmentSet::Generate(IntegerOption(parser, QStringLiteral("generate"), 0));
    }
    // Without --keys, options.Keys keeps whatever TSimOptions starts with.
    if (parser.isSet(QStringLiteral("keys"))) {
        const std::optional<TSimAccessKeys> keys =
            TSimAccessKeys::Load(parser.value(QStringLiteral("keys")), error);
        if (!keys) {
            Fail(error);
        }
        options.Keys = *keys;
    }
    QStringList qrCodes;
    // The key file is read a second time, through ReadEntries, to write the images; they are
    // written before the simulator starts and the program then keeps running.
    if (parser.isSet(QStringLiteral("write-qr"))) {
        if (!parser.isSet(QStringLiteral("keys"))) {
            Fail(QCoreApplication::translate("sim", "--write-qr precisa de --keys."));
        }
        const std::optional<QList<TSimKeyEntry>> entries =
            TSimAccessKeys::ReadEntries(parser.value(QStringLiteral("keys")), error);
        const std::optional<QStringList> written =
            entries ? WriteKeyQrCodes(*entries, parser.value(QStringLiteral("write-qr")), error)
                    : std::nullopt;
        if (!written) {
            Fail(error);
        }
        qrCodes = *written;
    }
    bool rateOk = false;
    options.LogRate = parser.value(QStringLiteral("log-rate")).toDouble(&rateOk);
    // Fractional rates such as 0.5 are accepted; the range is 0 to one million per second.
    if (!rateOk || options.LogRate < 0 || options.LogRate > 1e6) {
        Fail(QCoreApplication::translate("sim", "--log-rate espera um número de 0 a 1000000."));
    }
    options.LogLimit = IntegerOption(parser, QStringLiteral("log-limit"), 0);
    options.FlapIntervalMs = IntegerOption(parser, QStringLiteral("flap-interval"), 0);
    options.JournalPath = parser.value(QStringLiteral("journal"));
    options.Identifier = ManagerIdentifier(parser);
    // The value TSimOptions already holds is the last fallback, after the option, the setting and
    // the variable.
    options.LogBacklogCount =
        BoundedSetting(parser, QStringLiteral("log-backlog"), "sim/logBacklogCount",
                       "ZELVORA_SIM_LOG_BACKLOG", options.LogBacklogCount, 0, 1000000);
    options.LogBacklogAgeSeconds =
        BoundedSetting(parser, QStringLiteral("log-backlog-age"), "sim/logBacklogAgeSeconds",
                       "ZELVORA_SIM_LOG_BACKLOG_AGE", options.LogBacklogAgeSeconds, 0, 86400);
    options.Faults.RefusePairing = parser.isSet(QStringLiteral("refuse-pairing"));
    options.Faults.DropAcks = parser.isSet(QStringLiteral("drop-acks"));
    options.Faults.StopHeartbeats = parser.isSet(QStringLiteral("stop-heartbeats"));
    // Only set when given, so otherwise the TSimOptions default stays.
    if (parser.isSet(QStringLiteral("ack-delay"))) {
        options.Faults.AckDelayMs = IntegerOption(parser, QStringLiteral("ack-delay"), 0);
    }

    // Lives on main's stack until app.exec returns, so the lambdas below may capture it by
    // reference.
    TManagerSimulator simulator(options);
    if (!simulator.Start(error)) {
        Fail(error);
    }
    // Installed only after Start succeeds; on SIGINT or SIGTERM, Stop runs before quit, so
    // monitors are told while the event loop still runs.
    if (!WatchSignals(&app, [&simulator] {
            QTextStream(stdout) << "Encerrando: avisando os monitores conectados." << Qt::endl;
            simulator.Stop();
            QCoreApplication::quit();
        })) {
        Fail(QCoreApplication::translate("sim", "Não foi possível tratar os sinais de término."));
    }
    // The timer fires once and has the simulator as its context, so it is dropped if the simulator
    // is destroyed first.
    if (parser.isSet(QStringLiteral("abort-after"))) {
        QTimer::singleShot(IntegerOption(parser, QStringLiteral("abort-after"), 0), &simulator,
                           [&simulator] { TLinkFaultSeam::AbortSessions(*simulator.Manager()); });
    }
    if (parser.isSet(QStringLiteral("malformed-after"))) {
        QTimer::singleShot(
            IntegerOption(parser, QStringLiteral("malformed-after"), 0), &simulator,
            [&simulator] { TLinkFaultSeam::SendMalformedFrame(*simulator.Manager()); });
    }

    // Printed after Start, so the paths are reported only when the manager actually runs.
    for (const QString &path : std::as_const(qrCodes)) {
        QTextStream(stdout) << "QR code gravado: " << path << Qt::endl;
    }
    // One line once the link listens, for scripts and tests that start us.
    QTextStream(stdout) << "Gerente pronto: " << options.ManagerName << " "
                        << simulator.Manager()->Identifier() << ", " << options.Equipment.size()
                        << " equipamentos, sessões na porta " << simulator.Manager()->SessionPort()
                        << ", descoberta na porta " << simulator.Manager()->DiscoveryPort()
                        << Qt::endl;
    // After a signal, quit makes this return 0.
    return app.exec();
}
