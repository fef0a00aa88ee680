#pragma once

#include "link/uTethering.h"
#include "protocol/uManagerProtocol.h"

#include <QList>
#include <QProcess>
#include <QString>

// The monitor's side of the link, as a test drives it: a manager and the command profile with
// the three mirror resources, recording every value that arrives.
class TSimTestMonitor {
public:
    TSimTestMonitor();

    // Pairs with AManager and connects to its command profile; false when either step fails.
    bool PairAndConnect(const TTetheringManagerInfo &AManager);
    // The connected command profile of the manager (the first connected one).
    TTetheringProfileInfo Command() const;
    // Sends ARequest and waits for what the manager did with it.
    TLinkOutcome Send(const TManagerRequest &ARequest);
    // Waits for the next reply named AReply and returns its text; a null text when none came.
    QString WaitForReply(const QString &AReply, int ATimeoutMs = 10000);

    TTetheringManager Manager;
    TTetheringAppProfile Profile{&Manager};
    QList<TRemoteResource> Replies;
    QStringList Logs;
    QStringList Counts;
    QStringList Configs;
    QStringList Shutdowns;
};

// A record of the manager list that discovery delivered, by its advertised display name.
TTetheringManagerInfo FindByDisplayName(const QList<TTetheringManagerInfo> &AManagers,
                                        const QString &ADisplayName);

// zelvora-manager-sim as a child process, as the demo and a real installation run it.
class TSimProcess {
public:
    // Starts the program with four generated turnstiles and no generated logs, then AArguments.
    // Without ASettingsFolder it gets an identifier of its own, so that programs started side
    // by side never pose as one manager; with it, that folder holds its settings and it keeps
    // its identifier there.
    explicit TSimProcess(const QStringList &AArguments, const QString &ASettingsFolder = {});
    ~TSimProcess();
    // Waits for the line the program prints once its link listens.
    bool WaitReady();
    void Signal(int ASignal);
    const TTetheringManagerInfo &Info() const { return FInfo; }
    QProcess &Process() { return FProcess; }
    QString Output();

private:
    QProcess FProcess;
    QString FOutput;
    TTetheringManagerInfo FInfo;
};
