/*
 * Test helpers for both ends of the tethering link. TSimTestMonitor plays a monitor that pairs
 * with a manager, connects to its command profile, sends requests, and gathers what arrives into
 * public lists. TSimProcess runs the simulator program as a child process and reads its standard
 * output to learn the record of the manager it started. A typical order is: build the monitor, get
 * a manager record (from FindByDisplayName over discovery results, or from Info() after
 * WaitReady), call PairAndConnect, then Send and WaitForReply. The lists and FOutput fill only
 * while the event loop runs, which happens inside the QTest waits.
 */
#include "uSimTestPeer.h"

#include "support/LinkSupport.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>
#include <csignal>
#include <sys/prctl.h>

TSimTestMonitor::TSimTestMonitor() {
    Manager.Text = QStringLiteral("monitorManager");
    Manager.Password = QStringLiteral("{5C1E6F02-7D94-4B3A-9E61-0F2D8C4A7B19}");
    // Answers a remote manager's password request with a fixed value that differs from this
    // manager's own Password.
    Manager.OnRequestManagerPassword = [](QObject *, const QString &, QString &APassword) {
        APassword = QStringLiteral("{A7E3D614-2B8C-4F9E-8D07-5E1B3C96F240}");
    };
    // Keeps, in order of arrival, the identifier of each remote manager that announces its
    // shutdown.
    Manager.OnRemoteManagerShutdown = [this](QObject *, const QString &AIdentifier) {
        Shutdowns.append(AIdentifier);
    };
    Profile.Text = QStringLiteral("monitorCommand");
    Profile.Group = ManagerNames::ProfileGroup;
    // Gives each mirror resource a handler that appends the value's text to the list passed in.
    // The captured reference is to a member list, so it stays valid as long as the monitor does.
    const auto record = [this](QStringList &AList, const QString &AName) {
        Profile.AddResource(AName, rkMirror)->OnResourceReceived =
            [&AList](QObject *, const TRemoteResource &AResource) {
                AList.append(AResource.AsString());
            };
    };
    record(Logs, ManagerResources::LogList);
    record(Counts, ManagerResources::EquipmentCounts);
    record(Configs, ManagerResources::EquipmentManagerConfig);
    // Values received at profile level are kept whole, with their Hint, so that WaitForReply can
    // pick them out by name.
    Profile.OnResourceReceived = [this](QObject *, const TRemoteResource &AResource) {
        Replies.append(AResource);
    };
    // Enabled last, once every resource and handler is in place.
    Manager.SetEnabled(true);
    Profile.SetEnabled(true);
}

bool TSimTestMonitor::PairAndConnect(const TTetheringManagerInfo &AManager) {
    // The spy exists before PairManager is called, so an end of discovery signalled during or
    // right after the call is still counted.
    QSignalSpy profiles(&Manager, &TTetheringManager::EndProfilesDiscovery);
    Manager.PairManager(AManager);
    if (!profiles.wait(10000)) {
        return false;
    }
    // Only the command profile of the manager just paired qualifies. If discovery listed none, the
    // result is false.
    for (const TTetheringProfileInfo &profile : Manager.RemoteProfiles()) {
        if (profile.ManagerIdentifier == AManager.ManagerIdentifier &&
            profile.ProfileText == ManagerNames::CommandProfile) {
            // Waits for the manager's answer, so that every record it publishes from now on
            // reaches this profile.
            auto outcome = std::make_shared<std::optional<TLinkOutcome>>();
            // The outcome sits in a shared_ptr because the callback may outlive this frame if it
            // fires after a timeout. The && chain stops at the first failure: a refused Connect
            // skips the wait, an expired wait returns false, and otherwise the result is whether
            // the manager executed the connect.
            return Profile.Connect(
                       profile, [outcome](const TLinkOutcome &AOutcome) { *outcome = AOutcome; }) &&
                   QTest::qWaitFor([&outcome] { return outcome->has_value(); }, 10000) &&
                   (*outcome)->Executed();
        }
    }
    return false;
}

// Gives a default-constructed record when nothing is connected, so Send is then addressed to an
// empty profile record.
TTetheringProfileInfo TSimTestMonitor::Command() const {
    const QList<TTetheringProfileInfo> connected = Profile.ConnectedProfiles();
    return connected.isEmpty() ? TTetheringProfileInfo() : connected.first();
}

TLinkOutcome TSimTestMonitor::Send(const TManagerRequest &ARequest) {
    return SendAndWait(Profile, Command(), ARequest.Command, ARequest.Stream());
}

// Removes the first matching reply it finds, so a second call waits for a later one, while replies
// with other hints stay queued. On timeout the result is a null QString.
QString TSimTestMonitor::WaitForReply(const QString &AReply, int ATimeoutMs) {
    const auto take = [this, &AReply](QString &AText) {
        for (qsizetype i = 0; i < Replies.size(); ++i) {
            if (Replies.at(i).Hint == AReply) {
                AText = Replies.takeAt(i).AsString();
                return true;
            }
        }
        return false;
    };
    QString text;
    if (!QTest::qWaitFor([&] { return take(text); }, ATimeoutMs)) {
        return {};
    }
    return text;
}

// Parses each advertisement text and returns the first whose display name matches. When none
// matches, the result is a default-constructed record.
TTetheringManagerInfo FindByDisplayName(const QList<TTetheringManagerInfo> &AManagers,
                                        const QString &ADisplayName) {
    for (const TTetheringManagerInfo &manager : AManagers) {
        if (TManagerAdvertisement::Parse(manager.ManagerText).DisplayName == ADisplayName) {
            return manager;
        }
    }
    return {};
}

TSimProcess::TSimProcess(const QStringList &AArguments, const QString &ASettingsFolder) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (ASettingsFolder.isEmpty()) {
        // A fresh braced, upper-case UUID for each process, so two simulators never share an
        // identifier.
        environment.insert(QStringLiteral("ZELVORA_SIM_IDENTIFIER"),
                           QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
    } else {
        // Removed so that an identifier inherited from the test's environment cannot replace the
        // one kept in the settings folder.
        environment.remove(QStringLiteral("ZELVORA_SIM_IDENTIFIER"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), ASettingsFolder);
    }
    FProcess.setProcessEnvironment(environment);
    FProcess.setProgram(QStringLiteral(ZELVORA_SIM_PATH));
    // The fixed options come first and AArguments are appended after them.
    FProcess.setArguments(QStringList{QStringLiteral("--log-rate"), QStringLiteral("0"),
                                      QStringLiteral("--generate"), QStringLiteral("4")} +
                          AArguments);
    // Its diagnostics go with the test's own; an unread pipe could fill and stall it.
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that dies must not leave managers behind to answer the next run's discovery.
    FProcess.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // Starting is asynchronous. WaitReady is what tells that the program is up.
    FProcess.start();
}

TSimProcess::~TSimProcess() {
    // Kills only a running process, and waits at most 5 s for it to end.
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }
}

bool TSimProcess::WaitReady() {
    static const QRegularExpression ready(
        QStringLiteral("Gerente pronto: (\\S+) (\\{[0-9A-F-]+\\}), .* porta (\\d+),"));
    const bool found = QTest::qWaitFor(
        [&] {
            // Output is read in pieces, so the pattern is matched against everything gathered so
            // far, and a line split across two reads still matches.
            FOutput += QString::fromUtf8(FProcess.readAllStandardOutput());
            const QRegularExpressionMatch match = ready.match(FOutput);
            if (match.hasMatch()) {
                FInfo = {match.captured(2), match.captured(1), QString(),
                         QStringLiteral("127.0.0.1$") + match.captured(3)};
            }
            // The wait also ends early if the program exits. In that case FInfo stays empty and
            // the check below fails.
            return match.hasMatch() || FProcess.state() == QProcess::NotRunning;
        },
        10000);
    if (!found || FInfo.ManagerIdentifier.isEmpty()) {
        qWarning("zelvora-manager-sim did not start: %s", qUtf8Printable(FOutput));
        return false;
    }
    return true;
}

void TSimProcess::Signal(int ASignal) {
    ::kill(static_cast<pid_t>(FProcess.processId()), ASignal);
}

QString TSimProcess::Output() {
    // Drains whatever is still unread and returns all output, including what WaitReady already
    // consumed.
    FOutput += QString::fromUtf8(FProcess.readAllStandardOutput());
    return FOutput;
}
