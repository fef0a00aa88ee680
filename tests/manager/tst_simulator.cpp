// The simulated manager end to end over 127.0.0.1, through the real link: in this process, and
// as the built program in a child process where a crash, a kill or a freeze has to be seen.
#include "support/TestSupport.h"
#include "uManagerSimulator.h"
#include "uSimTestPeer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QUuid>
#include <ZXing/ReadBarcode.h>
#include <csignal>
#include <memory>

namespace {
// Keys are passed in full only to Add and to permission requests; the journal and output tests
// check the key never appears elsewhere.
const QString AdminKey = QStringLiteral("chave-admin#1"); // a key may hold "#"
const QString LogKey = QStringLiteral("chave-só-logs");
const QString NoneKey = QStringLiteral("chave-sem-acesso");
// The text TSimConfig writes by default, which a monitor receives right after connecting.
const QString DefaultConfig = QStringLiteral("1;1;60000;0;120000");
// The equipment list reply for ThreeTurnstiles: entries joined by ";", fields by "^", online as 1
// or 0.
const QString EquipmentListText =
    QStringLiteral("1^Portão Norte^192.0.2.1:3000^1^Facial^Entrada;"
                   "2^Portão Sul^192.0.2.2:3000^1^Cartão RFID^Saída;"
                   "3^Garagem^192.0.2.3:3000^0^Biometria^Bidirecional");

// The third turnstile is offline, which gives the "skipped" record and the offline refusals in
// commandsHaveVisibleEffects.
QList<TSimEquipment> ThreeTurnstiles() {
    return {
        {"1", "Portão Norte", "192.0.2.1:3000", true, "Facial", "Entrada"},
        {"2", "Portão Sul", "192.0.2.2:3000", true, "Cartão RFID", "Saída"},
        {"3", "Garagem", "192.0.2.3:3000", false, "Biometria", "Bidirecional"},
    };
}

// Three keys, one per mode. LogRate is 0, and the record tests compare the monitor's records to
// exactly what they publish.
TSimOptions Options(const QString &ADisplayName = QStringLiteral("Simulador de teste")) {
    TSimOptions options;
    options.DisplayName = ADisplayName;
    options.Password = QStringLiteral("{A7E3D614-2B8C-4F9E-8D07-5E1B3C96F240}");
    options.Equipment = ThreeTurnstiles();
    options.Keys.Add(AdminKey, TAccessMode::amAdmin);
    options.Keys.Add(LogKey, TAccessMode::amLog);
    options.Keys.Add(NoneKey, TAccessMode::amNone);
    options.LogRate = 0;
    return options;
}

// Builds the pairing target from the running simulator, with its session port on the loopback.
TTetheringManagerInfo InfoOf(const TManagerSimulator &ASim) {
    return {ASim.Manager()->Identifier(), ASim.Manager()->Text, ASim.Manager()->ManagerText,
            QStringLiteral("127.0.0.1$%1").arg(ASim.Manager()->SessionPort())};
}

// The named builders, so the texts sent are the ones the monitor sends.
TManagerRequest CommandRequest(const QString &ACommand, const QString &AArgument) {
    using TWithArgument = TManagerRequest (*)(const QString &);
    using TPlain = TManagerRequest (*)();
    // Commands are matched by name to the builder the monitor uses. Commands with an argument
    // receive it; plain ones ignore it.
    static const QHash<QString, TWithArgument> withArgument{
        {ManagerCommands::UpdateVisitorCards, &TManagerRequest::UpdateVisitorCards},
        {ManagerCommands::ClearVisitorCards, &TManagerRequest::ClearVisitorCards},
        {ManagerCommands::SendBeepAccessGranted, &TManagerRequest::SendBeepAccessGranted},
        {ManagerCommands::SendBeepAccessDenied, &TManagerRequest::SendBeepAccessDenied}};
    static const QHash<QString, TPlain> plain{
        {ManagerCommands::UpdateEquipments, &TManagerRequest::UpdateEquipments},
        {ManagerCommands::UpdateBiometrics, &TManagerRequest::UpdateBiometrics},
        {ManagerCommands::ClearBiometrics, &TManagerRequest::ClearBiometrics}};
    if (withArgument.contains(ACommand)) {
        return withArgument.value(ACommand)(AArgument);
    }
    return plain.value(ACommand)();
}

// A simulator in this process with one monitor paired and connected to it.
struct TSimSession {
    // Declared before Monitor, so the monitor is destroyed first and the simulator outlives its
    // only peer.
    std::unique_ptr<TManagerSimulator> Sim;
    std::unique_ptr<TSimTestMonitor> Monitor;

    // When Start fails the error is logged and no monitor is made, so callers only use Monitor
    // after Open returned true.
    bool Open(TSimOptions AOptions) {
        Sim = std::make_unique<TManagerSimulator>(std::move(AOptions));
        QString error;
        if (!Sim->Start(error)) {
            qWarning("%s", qUtf8Printable(error));
            return false;
        }
        Monitor = std::make_unique<TSimTestMonitor>();
        return Monitor->PairAndConnect(InfoOf(*Sim));
    }
    // What the manager answered to the key; a null text when nothing came.
    QString Permissions(const QString &AKey) {
        // A request the link did not execute gives a null text, and callers treat an empty result
        // as failure.
        if (!Monitor
                 ->Send(
                     TManagerRequest::GetAccessKeyPermissions(Monitor->Profile.Identifier(), AKey))
                 .Executed()) {
            return {};
        }
        return Monitor->WaitForReply(ManagerReplies::AccessKeyPermissions);
    }
    // Sends ARequest and waits until the manager has dealt with it; its journal outcome.
    QString Handle(const TManagerRequest &ARequest) {
        // The journal index before this call is where the new entry lands. A failed send or 10 s
        // without a new entry gives a null text.
        const qsizetype before = Sim->Journal().size();
        if (Monitor->Send(ARequest).Kind == TLinkOutcome::okFailed ||
            !QTest::qWaitFor([&] { return Sim->Journal().size() > before; }, 10000)) {
            return {};
        }
        return Sim->Journal().at(before).Outcome;
    }
    // Every record published before this call has reached the monitor once it returns true:
    // records travel in order, so a marker published now arrives after them.
    bool Drain() {
        // A fresh GUID as marker, so a stray or earlier marker can never satisfy the wait.
        const QString marker = QUuid::createUuid().toString();
        Sim->PublishLog(QStringLiteral("marcador"), marker);
        const QString expected = QStringLiteral("marcador;") + marker;
        const bool arrived =
            QTest::qWaitFor([&] { return Monitor->Logs.contains(expected); }, 10000);
        // The marker is removed, so comparisons that follow see only the records under test.
        Monitor->Logs.removeAll(expected);
        return arrived;
    }
};

// The text of the QR code in an image file; a null text when there is none.
QString DecodeQrCode(const QString &APath) {
    // Grayscale8 stores one byte per pixel, which matches the Lum format handed to ZXing.
    // bytesPerLine is passed as the stride because QImage rows may be padded.
    const QImage image = QImage(APath).convertToFormat(QImage::Format_Grayscale8);
    if (image.isNull()) {
        return {};
    }
    const ZXing::Result result =
        ZXing::ReadBarcode({image.constBits(), image.width(), image.height(),
                            ZXing::ImageFormat::Lum, int(image.bytesPerLine())},
                           ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    return result.isValid() ? QString::fromStdString(result.text()) : QString();
}

} // namespace

class TestSimulator : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Discovery must be aimed at the loopback only, and the built program must exist for the
        // child-process tests.
        QCOMPARE(qgetenv("MONITOR_DISCOVERY_TARGETS"), QByteArray("127.0.0.1"));
        QVERIFY(QFile::exists(QStringLiteral(ZELVORA_SIM_PATH)));
    }

    void discoveryFindsEveryManagerAndTheNameFiltersThem() {
        std::vector<std::unique_ptr<TManagerSimulator>> sims;
        // Three simulators, each told apart only by the display name in its advertisement.
        for (const char *name : {"Sim A", "Sim B", "Sim C"}) {
            sims.push_back(std::make_unique<TManagerSimulator>(Options(QString::fromUtf8(name))));
            QString error;
            QVERIFY2(sims.back()->Start(error), qPrintable(error));
        }
        // Hosts a profile the query asks for, but is no Zelvora manager.
        TTetheringManager other;
        other.Text = QStringLiteral("outroGerente");
        other.ManagerText = QStringLiteral("Outro;1;x;y");
        other.Password = QStringLiteral("{A7E3D614-2B8C-4F9E-8D07-5E1B3C96F240}");
        TTetheringAppProfile otherProfile(&other);
        otherProfile.Text = ManagerNames::CommandProfile;
        otherProfile.Group = ManagerNames::ProfileGroup;
        other.SetEnabled(true);
        otherProfile.SetEnabled(true);

        TSimTestMonitor monitor;
        QSignalSpy ended(&monitor.Manager, &TTetheringManager::EndManagersDiscovery);
        monitor.Manager.DiscoverManagersFiltered({ManagerNames::ProfileGroup},
                                                 {ManagerNames::CommandProfile}, {}, 1500);
        QVERIFY(ended.wait(10000));
        const QList<TTetheringManagerInfo> found = monitor.Manager.RemoteManagers();
        // Four answers: the three simulators and other.
        QCOMPARE(found.size(), 4);
        QList<TTetheringManagerInfo> zelvora;
        std::copy_if(found.cbegin(), found.cend(), std::back_inserter(zelvora),
                     [](const TTetheringManagerInfo &AManager) {
                         // IsZelvoraManager on the manager name leaves out other, whose name
                         // differs, giving three.
                         return TManagerAdvertisement::IsZelvoraManager(AManager.ManagerName);
                     });
        QCOMPARE(zelvora.size(), 3);
        QVERIFY(std::any_of(found.cbegin(), found.cend(), [&](const TTetheringManagerInfo &A) {
            return A.ManagerIdentifier == other.Identifier() && A.ManagerName == other.Text;
        }));
        for (const auto &sim : sims) {
            const TTetheringManagerInfo expected = InfoOf(*sim);
            const TTetheringManagerInfo seen = FindByDisplayName(
                zelvora, TManagerAdvertisement::Parse(expected.ManagerText).DisplayName);
            QCOMPARE(seen.ManagerIdentifier, expected.ManagerIdentifier);
            QCOMPARE(seen.ConnectionString, expected.ConnectionString);
            const TManagerAdvertisement advertised = TManagerAdvertisement::Parse(seen.ManagerText);
            // Each advertisement counts the three turnstiles from Options and names the
            // simulator's databases.
            QCOMPARE(advertised.EquipmentCount, QStringLiteral("3"));
            QCOMPARE(advertised.Database1, QStringLiteral("SQLite"));
            QCOMPARE(advertised.Database2, QStringLiteral("zelvora-sim"));
        }
    }

    void pairing_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("paired");
        const QString right = QStringLiteral("{A7E3D614-2B8C-4F9E-8D07-5E1B3C96F240}");
        QTest::newRow("right password") << QStringList() << right << true;
        QTest::newRow("password from a file")
            << QStringList{QStringLiteral("--password-file"), QStringLiteral("@password")}
            << QStringLiteral("senha de teste ç") << true;
        QTest::newRow("wrong password")
            << QStringList() << QStringLiteral("{00000000-0000-0000-0000-000000000000}") << false;
        QTest::newRow("empty password") << QStringList() << QString() << false;
        QTest::newRow("manager refuses pairing")
            << QStringList{QStringLiteral("--refuse-pairing")} << right << false;
    }
    void pairing() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, answer);
        QFETCH(bool, paired);
        QTemporaryDir folder;
        const QString passwordFile = folder.filePath(QStringLiteral("senha"));
        QFile file(passwordFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file ends in a newline that the expected answer lacks, so that row pairs only if the
        // program drops the line break when reading the file.
        file.write("senha de teste ç\n");
        file.close();
        // Replaces the "@password" placeholder in the row's arguments with the real temporary
        // path.
        arguments.replaceInStrings(QStringLiteral("@password"), passwordFile);

        TSimProcess sim(arguments);
        QVERIFY(sim.WaitReady());
        TSimTestMonitor monitor;
        monitor.Manager.OnRequestManagerPassword = [&](QObject *, const QString &AIdentifier,
                                                       QString &APassword) {
            QCOMPARE(AIdentifier, sim.Info().ManagerIdentifier);
            APassword = answer;
        };
        if (paired) {
            QVERIFY(monitor.PairAndConnect(sim.Info()));
            QCOMPARE(monitor.Manager.PairedManagers().size(), 1);
            QCOMPARE(monitor.Command().ProfileText, ManagerNames::CommandProfile);
            QCOMPARE(monitor.Command().ProfileGroup, ManagerNames::ProfileGroup);
            QTRY_COMPARE(monitor.Counts, QStringList{QStringLiteral("4;0")});
            QTRY_COMPARE(monitor.Configs, QStringList{DefaultConfig});
            return;
        }
        // Counts callbacks that would mean a pairing went further than it should; after a refused
        // password none may fire.
        int events = 0;
        monitor.Manager.OnEndProfilesDiscovery = [&](QObject *, const auto &) { ++events; };
        monitor.Manager.OnRemoteManagerShutdown = [&](QObject *, const auto &) { ++events; };
        QSignalSpy failures(&monitor.Manager, &TTetheringManager::PairingFailed);
        monitor.Manager.PairManager(sim.Info());
        QVERIFY(failures.wait(10000));
        QCOMPARE(failures.first().at(1).value<TPairingFailure>(), TPairingFailure::pfWrongPassword);
        // A short wait lets any late callback or message arrive before the checks below.
        QTest::qWait(300);
        QCOMPARE(events, 0);
        QVERIFY(monitor.Manager.PairedManagers().isEmpty());
        QVERIFY(monitor.Manager.RemoteProfiles().isEmpty());
        QVERIFY(monitor.Logs.isEmpty() && monitor.Counts.isEmpty() && monitor.Replies.isEmpty());
        // A failed pairing must leave the child running.
        QVERIFY(sim.Process().state() == QProcess::Running);
    }

    void requestsAreAnswered_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("withEquipment");
        QTest::addColumn<QString>("command"); // empty: only the permissions
        QTest::addColumn<QString>("reply");   // null: no reply comes
        const QString list = ManagerCommands::GetEquipmentsList;
        const QString config = ManagerCommands::GetEquipmentManagerConfig;
        // An empty command checks the permissions alone; a null reply means the manager must
        // refuse and send nothing.
        QTest::newRow("ADMIN key, holding #") << AdminKey << "ADMIN" << true << "" << QString();
        QTest::newRow("LOG key") << LogKey << "LOG" << true << "" << QString();
        QTest::newRow("NONE key") << NoneKey << "NONE" << true << "" << QString();
        QTest::newRow("unknown key") << "chave-desconhecida"
                                     << "NONE" << true << "" << QString();
        QTest::newRow("empty key") << ""
                                   << "NONE" << true << "" << QString();
        QTest::newRow("key differing in case")
            << AdminKey.toUpper() << "NONE" << true << "" << QString();
        QTest::newRow("equipment list") << AdminKey << "ADMIN" << true << list << EquipmentListText;
        QTest::newRow("equipment list for LOG")
            << LogKey << "LOG" << true << list << EquipmentListText;
        // With no equipment the list reply is the text "NONE".
        QTest::newRow("no equipment") << AdminKey << "ADMIN" << false << list << "NONE";
        QTest::newRow("configuration") << LogKey << "LOG" << true << config << DefaultConfig;
        QTest::newRow("list refused to NONE") << NoneKey << "NONE" << true << list << QString();
        QTest::newRow("configuration refused to NONE")
            << NoneKey << "NONE" << true << config << QString();
    }
    void requestsAreAnswered() {
        QFETCH(QString, key);
        QFETCH(QString, mode);
        QFETCH(bool, withEquipment);
        QFETCH(QString, command);
        QFETCH(QString, reply);
        TSimOptions options = Options();
        if (!withEquipment) {
            options.Equipment.clear();
        }
        TSimSession session;
        QVERIFY(session.Open(std::move(options)));
        QCOMPARE(session.Permissions(key), mode);
        // The journal shows which key asked, never the key.
        QCOMPARE(session.Sim->Journal().size(), 1);
        const TSimJournalEntry asked = session.Sim->Journal().first();
        QCOMPARE(asked.Command, ManagerCommands::GetAccessKeyPermissions);
        QCOMPARE(asked.Outcome, QStringLiteral("respondido: ") + mode);
        QVERIFY(asked.Payload.contains(TSimAccessKeys::Tag(key)));
        // Skipped for the empty key, since every payload contains the empty string.
        if (!key.isEmpty()) {
            QVERIFY(!asked.Payload.contains(key));
        }
        if (command.isEmpty()) {
            return;
        }
        const TManagerRequest request =
            command == ManagerCommands::GetEquipmentsList
                ? TManagerRequest::GetEquipmentsList(session.Monitor->Profile.Identifier())
                : TManagerRequest::GetEquipmentManagerConfig(session.Monitor->Profile.Identifier());
        const QString outcome = session.Handle(request);
        if (reply.isNull()) {
            // The refusal must reach the journal, and after draining the record stream no reply
            // may have arrived.
            QVERIFY2(outcome.startsWith(QLatin1String("recusado")), qPrintable(outcome));
            QVERIFY(session.Drain());
            QVERIFY(session.Monitor->Replies.isEmpty());
            return;
        }
        QCOMPARE(outcome, QStringLiteral("respondido"));
        // ReplyOf maps the command to the reply name the answer is filed under.
        QCOMPARE(session.Monitor->WaitForReply(TRequestPayload::ReplyOf(command)), reply);
    }

    void configurationIsAppliedAndRepublished_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("applied");
        QTest::newRow("changed") << AdminKey << "0;1;30000;1;90000" << true;
        QTest::newRow("everything off") << AdminKey << "0;0;0;0;0" << true;
        // Texts FromText refuses, and a LOG key, must all leave the configuration as it was.
        QTest::newRow("interval below the minimum") << AdminKey << "1;1;5000;0;120000" << false;
        QTest::newRow("four fields") << AdminKey << "0;1;30000;1" << false;
        QTest::newRow("switch not 0 or 1") << AdminKey << "2;1;60000;0;120000" << false;
        QTest::newRow("LOG key") << LogKey << "0;1;30000;1;90000" << false;
    }
    void configurationIsAppliedAndRepublished() {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(bool, applied);
        TSimSession session;
        QVERIFY(session.Open(Options()));
        QVERIFY(!session.Permissions(key).isEmpty());
        // The configuration is published once on connection, before anything changes it.
        QTRY_COMPARE(session.Monitor->Configs, QStringList{DefaultConfig});

        const QString outcome =
            session.Handle(TManagerRequest::SetConfigEquipmentManager(TConfigText::Parse(text)));
        QCOMPARE(outcome.startsWith(QLatin1String("aplicado")), applied);
        QVERIFY(session.Drain());
        // An applied change is both stored and republished, giving two published texts; a refused
        // one leaves the default and a single entry.
        const QString now = applied ? text : DefaultConfig;
        QCOMPARE(session.Sim->Config().Text(), now);
        QCOMPARE(session.Monitor->Configs.last(), now);
        QCOMPARE(session.Monitor->Configs.size(), applied ? 2 : 1);
        QVERIFY(session.Monitor
                    ->Send(TManagerRequest::GetEquipmentManagerConfig(
                        session.Monitor->Profile.Identifier()))
                    .Executed());
        // A direct query must agree with what was published.
        QCOMPARE(session.Monitor->WaitForReply(ManagerReplies::EquipmentManagerConfig), now);
    }

    void commandsHaveVisibleEffects_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("before"); // a command run first, with "-1"
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QStringList>("logs");       // patterns of the records it publishes
        QTest::addColumn<QList<int>>("cards");       // visitor cards per turnstile afterwards
        QTest::addColumn<QList<bool>>("biometrics"); // whether each has biometrics afterwards

        const QString north = QStringLiteral("Portão Norte;");
        const QString south = QStringLiteral("Portão Sul;");
        // The offline Garagem gets this record instead of the effect, whenever a command targets
        // every turnstile.
        const QString skipped =
            QStringLiteral("Garagem;Comando não executado: equipamento offline");
        const QString cardsLoaded = QStringLiteral("Crachás de visitantes atualizados: 17");
        const QString cardsCleared = QStringLiteral("Crachás de visitantes removidos");
        // A regex: the number of fingerprints may vary, so only its digits are matched.
        const QString fingerprints = QStringLiteral("Biometrias atualizadas: \\d+ digitais");
        const QString none;
        const QList<int> noCards{0, 0, 0};
        const QList<bool> noBiometrics{false, false, false};
        const QString update = ManagerCommands::UpdateVisitorCards;
        const QString clear = ManagerCommands::ClearVisitorCards;

        QTest::newRow("UpdateBiometrics")
            << AdminKey << none << QString(ManagerCommands::UpdateBiometrics) << none << "aplicado"
            << QStringList{north + fingerprints, south + fingerprints, skipped} << noCards
            << QList<bool>{true, true, false};
        QTest::newRow("ClearBiometrics")
            << AdminKey << QString(ManagerCommands::UpdateBiometrics)
            << QString(ManagerCommands::ClearBiometrics) << none << "aplicado"
            << QStringList{north + "Biometrias removidas", south + "Biometrias removidas", skipped}
            << noCards << noBiometrics;
        QTest::newRow("UpdateVisitorCards of all")
            << AdminKey << none << update << "-1"
            << "aplicado" << QStringList{north + cardsLoaded, south + cardsLoaded, skipped}
            << QList<int>{17, 17, 0} << noBiometrics;
        QTest::newRow("UpdateVisitorCards of one") << AdminKey << none << update << "2"
                                                   << "aplicado" << QStringList{south + cardsLoaded}
                                                   << QList<int>{0, 17, 0} << noBiometrics;
        QTest::newRow("ClearVisitorCards of one") << AdminKey << update << clear << "1"
                                                  << "aplicado" << QStringList{north + cardsCleared}
                                                  << QList<int>{0, 17, 0} << noBiometrics;
        QTest::newRow("ClearVisitorCards of all")
            << AdminKey << update << clear << "-1"
            << "aplicado" << QStringList{north + cardsCleared, south + cardsCleared, skipped}
            << noCards << noBiometrics;
        QTest::newRow("SendBeepAccessGranted")
            << AdminKey << none << QString(ManagerCommands::SendBeepAccessGranted) << "1"
            << "aplicado" << QStringList{north + "Beep de acesso liberado"} << noCards
            << noBiometrics;
        QTest::newRow("SendBeepAccessDenied")
            << AdminKey << none << QString(ManagerCommands::SendBeepAccessDenied) << "2"
            << "aplicado" << QStringList{south + "Beep de acesso negado"} << noCards
            << noBiometrics;
        QTest::newRow("beep for all equipment")
            << AdminKey << none << QString(ManagerCommands::SendBeepAccessGranted) << "-1"
            << "recusado: comando exige um equipamento" << QStringList() << noCards << noBiometrics;
        QTest::newRow("beep to an offline turnstile")
            << AdminKey << none << QString(ManagerCommands::SendBeepAccessDenied) << "3"
            << "recusado: equipamento offline" << QStringList() << noCards << noBiometrics;
        QTest::newRow("unknown turnstile")
            << AdminKey << none << update << "99"
            << "recusado: equipamento desconhecido" << QStringList() << noCards << noBiometrics;
        QTest::newRow("LOG key may not command")
            << LogKey << none << QString(ManagerCommands::UpdateBiometrics) << none
            << "recusado: sem permissão de administrador" << QStringList() << noCards
            << noBiometrics;
        QTest::newRow("NONE key may not command")
            << NoneKey << none << QString(ManagerCommands::SendBeepAccessGranted) << "1"
            << "recusado: sem permissão de administrador" << QStringList() << noCards
            << noBiometrics;
    }
    void commandsHaveVisibleEffects() {
        QFETCH(QString, key);
        QFETCH(QString, before);
        QFETCH(QString, command);
        QFETCH(QString, argument);
        QFETCH(QString, outcome);
        QFETCH(QStringList, logs);
        QFETCH(QList<int>, cards);
        QFETCH(QList<bool>, biometrics);
        TSimSession session;
        QVERIFY(session.Open(Options()));
        QVERIFY(!session.Permissions(key).isEmpty());
        if (!before.isEmpty()) {
            // The preparatory command runs on every turnstile and must itself be applied.
            QCOMPARE(session.Handle(CommandRequest(before, AllEquipmentHardwareId)),
                     QStringLiteral("aplicado"));
        }
        // Drains the records of connection and of the preparatory command, then clears them, so
        // only the command under test is compared.
        QVERIFY(session.Drain());
        session.Monitor->Logs.clear();

        QCOMPARE(session.Handle(CommandRequest(command, argument)), outcome);
        QVERIFY(session.Drain());
        const QStringList seen = session.Monitor->Logs;
        QCOMPARE(seen.size(), logs.size());
        for (qsizetype index = 0; index < logs.size(); ++index) {
            // anchoredPattern makes each pattern match a whole record, in publishing order.
            const QRegularExpression pattern(QRegularExpression::anchoredPattern(logs.at(index)));
            QVERIFY2(pattern.match(seen.at(index)).hasMatch(), qUtf8Printable(seen.at(index)));
        }
        const QList<TSimEquipment> &equipment = session.Sim->Equipment();
        QCOMPARE(equipment.size(), cards.size());
        for (qsizetype index = 0; index < equipment.size(); ++index) {
            QCOMPARE(equipment.at(index).VisitorCards, cards.at(index));
            // Cards and biometrics are read from the simulator's own state, showing the effect and
            // not just the record.
            QCOMPARE(equipment.at(index).Biometrics > 0, biometrics.at(index));
        }
    }

    // Access belongs to the session that showed the key: a LOG monitor beside an ADMIN one
    // neither gains nor costs anything, and a payload naming another profile is refused.
    void permissionsFollowTheSession() {
        TSimSession admin;
        QVERIFY(admin.Open(Options()));
        TSimTestMonitor log;
        // A second monitor on the same simulator, which gets only LOG access.
        QVERIFY(log.PairAndConnect(InfoOf(*admin.Sim)));
        QCOMPARE(admin.Permissions(AdminKey), QStringLiteral("ADMIN"));
        QVERIFY(log.Send(TManagerRequest::GetAccessKeyPermissions(log.Profile.Identifier(), LogKey))
                    .Executed());
        QCOMPARE(log.WaitForReply(ManagerReplies::AccessKeyPermissions), QStringLiteral("LOG"));

        // The same command that the ADMIN monitor may run is refused to the LOG one, with the
        // reason text.
        QVERIFY(admin.Monitor->Send(TManagerRequest::UpdateEquipments()).Executed());
        const TLinkOutcome refused = log.Send(TManagerRequest::UpdateEquipments());
        QCOMPARE(refused.Kind, TLinkOutcome::okRefused);
        QCOMPARE(refused.Reason, QStringLiteral("sem permissão de administrador"));
        QVERIFY(admin.Monitor->Send(TManagerRequest::ClearBiometrics()).Executed());

        // The LOG monitor asks in the ADMIN monitor's name: refused, and nothing reaches either.
        const TLinkOutcome forged = log.Send(TManagerRequest::GetAccessKeyPermissions(
            admin.Monitor->Profile.Identifier(), AdminKey));
        QCOMPARE(forged.Kind, TLinkOutcome::okRefused);
        QCOMPARE(
            log.Send(TManagerRequest::GetEquipmentsList(admin.Monitor->Profile.Identifier())).Kind,
            TLinkOutcome::okRefused);
        // Gives any reply time to arrive before checking that neither monitor got one.
        QTest::qWait(200);
        QVERIFY(log.Replies.isEmpty());
        QVERIFY(admin.Monitor->Replies.isEmpty());
        // The ADMIN monitor's successful commands have not widened the LOG monitor's rights.
        QCOMPARE(log.Send(TManagerRequest::UpdateBiometrics()).Kind, TLinkOutcome::okRefused);
    }

    void updateEquipmentsRereadsTheFile() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("equipamentos.json"));
        // Truncates and rewrites the file, so each call fully replaces what the simulator will
        // read next.
        const auto write = [&path](const QByteArray &AText) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                   file.write(AText) == AText.size();
        };
        QVERIFY(
            write(R"({"equipment": [{"hardwareId": "7", "name": "Recepção", "online": true}]})"));
        TSimOptions options = Options();
        options.EquipmentFile = path;
        QString error;
        // Loaded once up front; the simulator starts from this list, and UpdateEquipments reads
        // the file again.
        options.Equipment = *TSimEquipmentSet::Load(path, error);
        TSimSession session;
        QVERIFY(session.Open(std::move(options)));
        QCOMPARE(session.Permissions(AdminKey), QStringLiteral("ADMIN"));
        QTRY_COMPARE(session.Monitor->Counts, QStringList{QStringLiteral("1;0")});

        QVERIFY(write(R"({"equipment": [{"hardwareId": "7", "name": "Recepção", "online": true},)"
                      R"({"hardwareId": "8", "name": "Doca", "online": false}]})"));
        QCOMPARE(session.Handle(TManagerRequest::UpdateEquipments()), QStringLiteral("aplicado"));
        QVERIFY(session.Drain());
        // One "Equipamento atualizado" record per turnstile in the new file, in file order.
        QCOMPARE(session.Monitor->Logs,
                 (QStringList{QStringLiteral("Recepção;Equipamento atualizado"),
                              QStringLiteral("Doca;Equipamento atualizado")}));
        QCOMPARE(session.Monitor->Counts.last(), QStringLiteral("1;1"));
        QVERIFY(
            session.Monitor
                ->Send(TManagerRequest::GetEquipmentsList(session.Monitor->Profile.Identifier()))
                .Executed());
        QCOMPARE(session.Monitor->WaitForReply(ManagerReplies::EquipmentsList),
                 QStringLiteral("7^Recepção^^1^^;8^Doca^^0^^"));
        // The advertisement's equipment count follows the reload too.
        QCOMPARE(TManagerAdvertisement::Parse(session.Sim->Manager()->ManagerText).EquipmentCount,
                 QStringLiteral("2"));

        // A broken file changes nothing.
        QVERIFY(write("{"));
        QVERIFY(session.Handle(TManagerRequest::UpdateEquipments()).startsWith(u"recusado"));
        // A refused reload keeps the two turnstiles already loaded.
        QCOMPARE(session.Sim->Equipment().size(), 2);
    }

    void tenThousandRecordsArriveInOrder() {
        TSimSession session;
        QVERIFY(session.Open(Options()));
        QVERIFY(session.Drain());
        session.Monitor->Logs.clear();
        constexpr int Count = 10000;
        const QList<TSimEquipment> turnstiles = ThreeTurnstiles();
        QStringList expected;
        for (int index = 0; index < Count; ++index) {
            // index % 2 alternates between the two online turnstiles.
            const QString &name = turnstiles.at(index % 2).Name;
            const QString text = QStringLiteral("Acesso liberado - registro %1").arg(index);
            session.Sim->PublishLog(name, text);
            expected.append(name + u';' + text);
        }
        // Up to 30 s for all 10000 to arrive.
        QTRY_COMPARE_WITH_TIMEOUT(session.Monitor->Logs.size(), Count, 30000);
        QVERIFY(session.Drain()); // nothing doubled trails behind
        QCOMPARE(session.Monitor->Logs, expected);
        // The count includes the two Drain markers, one before and one after the 10000 records.
        QCOMPARE(session.Sim->PublishedLogRecords(), Count + 2);
    }

    // Records published while a monitor's link is down reach it when it comes back, as far as
    // the log backlog reaches.
    void recordsMissedWhileAwayArrive_data() {
        QTest::addColumn<int>("backlog");
        QTest::addColumn<int>("recovered");
        QTest::newRow("the default backlog") << TSimOptions().LogBacklogCount << 100;
        QTest::newRow("a smaller backlog") << 40 << 40;
        QTest::newRow("no backlog") << 0 << 0;
    }
    void recordsMissedWhileAwayArrive() {
        QFETCH(int, backlog);
        QFETCH(int, recovered);
        TSimOptions options = Options();
        // The backlog size is the only option that changes between rows.
        options.LogBacklogCount = backlog;
        TSimSession session;
        QVERIFY(session.Open(options));
        QVERIFY(session.Drain());
        TSimTestMonitor &monitor = *session.Monitor;
        monitor.Logs.clear();
        // Drops the simulator's sessions; waiting for the monitor's shutdown notice ensures the
        // records below are published while it is away.
        TLinkFaultSeam::AbortSessions(*session.Sim->Manager());
        QTRY_COMPARE_WITH_TIMEOUT(monitor.Shutdowns.size(), 1, 5000);
        QStringList missed;
        for (int index = 0; index < 100; ++index) {
            missed.append(QStringLiteral("Portão Norte;Acesso liberado - registro %1").arg(index));
            // The text published is the part after ";", since the monitor stores records as
            // "name;text".
            session.Sim->PublishLog(QStringLiteral("Portão Norte"), missed.last().section(u';', 1));
        }
        // The spy is made before reconnecting, so the single Resumed report is caught.
        QSignalSpy reports(&monitor.Profile, &TTetheringAppProfile::Resumed);
        QVERIFY(monitor.PairAndConnect(InfoOf(*session.Sim)));
        QVERIFY(session.Drain());
        // Only the newest records within the backlog come back. For example, a backlog of 40 gives
        // records 60 to 99. The default row expects all 100, so it needs a default backlog of at
        // least 100.
        QCOMPARE(monitor.Logs, missed.mid(100 - recovered));
        QCOMPARE(reports.size(), backlog > 0 ? 1 : 0);
        if (backlog > 0) {
            const auto report = reports.first().first().value<TResumeReport>();
            // The report splits the 100 missed records: backlog 40 gives 40 recovered and 60 lost.
            QCOMPARE(report.Recovered, recovered);
            QCOMPARE(report.Lost, 100 - recovered);
            QVERIFY(!report.Restarted);
        }
    }

    // Whatever happens to one manager, the monitor hears of it within 5 s and its session with
    // another manager goes on.
    void shutdownIsNoticed_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("signal"); // sent once paired; 0 sends none
        QTest::newRow("announced (SIGTERM)") << QStringList() << int(SIGTERM);
        QTest::newRow("killed (SIGKILL)") << QStringList() << int(SIGKILL);
        QTest::newRow("frozen (SIGSTOP)") << QStringList() << int(SIGSTOP);
        QTest::newRow("heartbeats stopped")
            << QStringList{QStringLiteral("--stop-heartbeats")} << 0;
        QTest::newRow("sessions dropped")
            << QStringList{QStringLiteral("--abort-after"), QStringLiteral("2000")} << 0;
        QTest::newRow("malformed frames")
            << QStringList{QStringLiteral("--malformed-after"), QStringLiteral("2000")} << 0;
    }
    void shutdownIsNoticed() {
        QFETCH(QStringList, arguments);
        QFETCH(int, signal);
        // The child runs the built program; healthy runs in this process, and the monitor is
        // paired with both.
        TSimProcess child(arguments);
        QVERIFY(child.WaitReady());
        TSimSession healthy;
        QVERIFY(healthy.Open(Options()));
        TSimTestMonitor &monitor = *healthy.Monitor;
        QVERIFY(monitor.PairAndConnect(child.Info()));
        QCOMPARE(monitor.Manager.PairedManagers().size(), 2);
        QCOMPARE(monitor.Profile.ConnectedProfiles().size(), 2);

        // A signal acts at once; the faults set off their own timers or the silence limit.
        const int limit = signal != 0 ? 5000 : 7000;
        QElapsedTimer elapsed;
        elapsed.start();
        if (signal != 0) {
            child.Signal(signal);
        }
        // Exactly one shutdown, naming the child, within the limit.
        QTRY_COMPARE_WITH_TIMEOUT(monitor.Shutdowns, QStringList{child.Info().ManagerIdentifier},
                                  limit);
        qInfo("shutdown noticed after %lld ms", elapsed.elapsed());
        QCOMPARE(monitor.Manager.PairedManagers().size(), 1);
        QCOMPARE(monitor.Profile.ConnectedProfiles().size(), 1);
        // The command target switches to the healthy manager, which still answers and streams
        // records.
        QCOMPARE(monitor.Command().ManagerIdentifier, InfoOf(*healthy.Sim).ManagerIdentifier);
        QCOMPARE(healthy.Permissions(AdminKey), QStringLiteral("ADMIN"));
        QVERIFY(healthy.Drain());
        // Still one notice after the drain: the fault is reported once.
        QCOMPARE(monitor.Shutdowns.size(), 1);

        if (signal == SIGTERM) {
            QTRY_COMPARE_WITH_TIMEOUT(child.Process().state(), QProcess::NotRunning, 5000);
            // Only SIGTERM is expected to end the program by itself, with exit code 0 and the
            // "Encerrando" message.
            QCOMPARE(child.Process().exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.Process().exitCode(), 0);
            QVERIFY(child.Output().contains(QLatin1String("Encerrando")));
        }
    }

    // The files the demo runs with, and keys beyond them: every QR code written reads back as
    // its key, and the manager gives that key the mode the file is named after.
    void qrCodesOfTheKeyFile_data() {
        QTest::addColumn<QString>("keyFile"); // empty: the test writes its own
        QTest::addColumn<QStringList>("files");
        // The demo key file comes with three QR codes, one per mode.
        QTest::newRow("demo") << QStringLiteral(DEMO_FOLDER "/chaves.json")
                              << QStringList{QStringLiteral("ADMIN.bmp"), QStringLiteral("LOG.bmp"),
                                             QStringLiteral("NONE.bmp")};
        // A key file written here, with "ç", "€" and "#" in a key and two ADMIN keys, so the names
        // must avoid a clash.
        QTest::newRow("text beyond Latin-1 and a repeated mode")
            << QString()
            << QStringList{QStringLiteral("ADMIN.bmp"), QStringLiteral("ADMIN-2.bmp"),
                           QStringLiteral("LOG.bmp")};
    }
    void qrCodesOfTheKeyFile() {
        QFETCH(QString, keyFile);
        QFETCH(QStringList, files);
        QTemporaryDir folder;
        if (keyFile.isEmpty()) {
            keyFile = folder.filePath(QStringLiteral("chaves.json"));
            QFile file(keyFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(
                R"({"keys": [{"key": "chave-ação#1 €", "mode": "ADMIN"},)"
                R"({"key": "segunda", "mode": "ADMIN"}, {"key": "chave-de-logs", "mode": "LOG"}]})");
        }
        const QString qr = folder.filePath(QStringLiteral("qr"));
        TSimProcess child({QStringLiteral("--equipment"),
                           QStringLiteral(DEMO_FOLDER "/equipamentos.json"),
                           QStringLiteral("--keys"), keyFile, QStringLiteral("--write-qr"), qr});
        QVERIFY(child.WaitReady());
        // Exactly the expected files, compared as sorted lists so file-system order does not
        // matter.
        QStringList written = QDir(qr).entryList(QDir::Files);
        written.sort();
        QStringList expected = files;
        expected.sort();
        QCOMPARE(written, expected);

        TSimTestMonitor monitor;
        QVERIFY(monitor.PairAndConnect(child.Info()));
        for (const QString &name : std::as_const(files)) {
            const QString key = DecodeQrCode(QDir(qr).filePath(name));
            QVERIFY2(!key.isEmpty(), qPrintable(name));
            // Nothing the program printed gives a key away.
            QVERIFY(!child.Output().contains(key));
            QVERIFY(monitor
                        .Send(TManagerRequest::GetAccessKeyPermissions(monitor.Profile.Identifier(),
                                                                       key))
                        .Executed());
            // The mode is the file name up to its first "-" or ".", for example "ADMIN-2.bmp"
            // gives "ADMIN".
            QCOMPARE(monitor.WaitForReply(ManagerReplies::AccessKeyPermissions),
                     name.section(QRegularExpression(QStringLiteral("[-.]")), 0, 0));
        }
    }

    // Monitors know a restarted manager by its identifier: the program keeps the one it made on
    // its first run in its settings, unless told another.
    void identifierSurvivesARestart_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected"); // empty: the one saved on the first run
        QTest::addColumn<bool>("saved");
        QTest::newRow("kept in the settings") << QStringList() << QString() << true;
        QTest::newRow("given on the command line")
            << QStringList{QStringLiteral("--identifier"),
                           QStringLiteral("{6f1c2a9e-0b7d-4c3e-9a58-2d4e6f8a0b1c}")}
            << QStringLiteral("{6F1C2A9E-0B7D-4C3E-9A58-2D4E6F8A0B1C}") << false;
    }
    void identifierSurvivesARestart() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        QFETCH(bool, saved);
        QTemporaryDir settings;
        QStringList seen;
        for (int run = 0; run < 2; ++run) {
            // Both runs share one settings folder, so the second run sees what the first saved.
            TSimProcess child(arguments, settings.path());
            QVERIFY(child.WaitReady());
            seen.append(child.Info().ManagerIdentifier);
            child.Signal(SIGTERM);
            QVERIFY(child.Process().waitForFinished(5000));
        }
        QCOMPARE(seen.at(1), seen.at(0));
        // The identifier must be a parseable GUID, not merely the same twice.
        QVERIFY(!QUuid::fromString(seen.at(0)).isNull());
        if (!expected.isEmpty()) {
            QCOMPARE(seen.at(0), expected);
        }
        // The setting is stored only when the identifier was made by the program, and is empty
        // when it came from the command line.
        const QSettings stored(
            settings.filePath(QStringLiteral("Zelvora/zelvora-manager-sim.conf")),
            QSettings::IniFormat);
        QCOMPARE(stored.value(QStringLiteral("sim/identifier")).toString(),
                 saved ? seen.at(0) : QString());
    }

    void childrenNeverShareAnIdentifier() {
        // One after the other, so that a second one would find what the first one saved.
        TSimProcess first({});
        QVERIFY(first.WaitReady());
        // Both children run side by side and must report different identifiers.
        TSimProcess second({});
        QVERIFY(second.WaitReady());
        QVERIFY(first.Info().ManagerIdentifier != second.Info().ManagerIdentifier);

        QTemporaryDir settings;
        TSimProcess invalid({QStringLiteral("--identifier"), QStringLiteral("{não-é-um-guid}")},
                            settings.path());
        QVERIFY(invalid.Process().waitForFinished(5000));
        // A malformed identifier ends the program with exit code 2.
        QCOMPARE(invalid.Process().exitCode(), 2);
    }

    void acknowledgements_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("delivered");
        QTest::newRow("prompt") << QStringList() << true;
        QTest::newRow("late within the bound")
            << QStringList{QStringLiteral("--ack-delay"), QStringLiteral("300")} << true;
        QTest::newRow("dropped") << QStringList{QStringLiteral("--drop-acks")} << false;
    }
    void acknowledgements() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, delivered);
        constexpr int Bound = 1500;
        // Sets MONITOR_SEND_TIMEOUT_MS to 1500 ms for this test.
        TEnvironment bound("MONITOR_SEND_TIMEOUT_MS", QByteArray::number(Bound));
        TSimProcess child(arguments);
        QVERIFY(child.WaitReady());
        TSimTestMonitor monitor;
        QVERIFY(monitor.PairAndConnect(child.Info()));
        // Two sends in a row show that one missing acknowledgement does not spoil the next send.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QElapsedTimer elapsed;
            elapsed.start();
            // Answered means executed or refused; without permissions this one is refused.
            const TLinkOutcome outcome =
                monitor.Send(TManagerRequest::SendBeepAccessGranted(QStringLiteral("1")));
            // No permissions were asked for, so a delivered request comes back refused; a dropped
            // acknowledgement comes back failed.
            QCOMPARE(outcome.Kind, delivered ? TLinkOutcome::okRefused : TLinkOutcome::okFailed);
            qInfo("send answered after %lld ms", elapsed.elapsed());
            // Every answer comes within the bound plus 2 s of slack.
            QVERIFY(elapsed.elapsed() < Bound + 2000);
            if (!delivered) {
                // A failure waits out the bound, allowing 50 ms early, so at least 1450 ms.
                QVERIFY(elapsed.elapsed() >= Bound - 50);
            }
        }
        // A missing acknowledgement costs those calls only: the session is still there.
        QVERIFY(monitor.Shutdowns.isEmpty());
        QCOMPARE(monitor.Manager.PairedManagers().size(), 1);
        QCOMPARE(monitor.Profile.ConnectedProfiles().size(), 1);
    }
};

MONITOR_TEST_MAIN(TestSimulator)
#include "tst_simulator.moc"
