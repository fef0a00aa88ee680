#pragma once

#include "link/uLinkFaultSeam.h"
#include "link/uTethering.h"
#include "uSimModel.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <memory>

// How one simulator runs; everything a command line or a test can choose.
struct TSimOptions {
    QString ManagerName = ManagerNames::Manager; // another name poses as a foreign manager
    QString DisplayName = QStringLiteral("Zelvora Simulador");
    QString Database1 = QStringLiteral("SQLite");
    QString Database2 = QStringLiteral("zelvora-sim");
    QString Password; // pairing password
    QList<TSimEquipment> Equipment;
    QString EquipmentFile; // reread by "UpdateEquipments" when set
    TSimAccessKeys Keys;
    double LogRate = 1.0;   // published log records per second; 0 publishes none
    qint64 LogLimit = 0;    // stop after that many generated records; 0 never stops
    int FlapIntervalMs = 0; // one turnstile changes state that often; 0 never
    QString JournalPath;    // JSON lines of what arrived
    TLinkFaults Faults;
    // The manager's identifier (GUID text in braces) that monitors know it by across restarts;
    // empty: a fresh one for this run.
    QString Identifier;
    // Log records kept for a monitor that comes back after a gap: how many, and for how long
    // (0: no age bound).
    int LogBacklogCount = 20000;
    int LogBacklogAgeSeconds = 300;
};

// One request as the simulator saw it. The access key never appears: its tag stands in.
struct TSimJournalEntry {
    QDateTime At;
    QString Command;
    QString Payload;
    QString Outcome; // "respondido", "aplicado", or "recusado: <motivo>" / "ignorado: <motivo>"

    QByteArray JsonLine() const;
};

// A Zelvora turnstile manager in miniature: the manager side of the link and of every message,
// simulated equipment, published logs and counts, access decided from a key file.
class TManagerSimulator : public QObject {
    Q_OBJECT
public:
    explicit TManagerSimulator(TSimOptions AOptions, QObject *AParent = nullptr);
    ~TManagerSimulator() override;

    // Opens the journal and starts the link; false with AError when it cannot run.
    bool Start(QString &AError);
    // Announces the shutdown to every peer and stops.
    void Stop();

    TTetheringManager *Manager() const { return FManager; }
    TTetheringAppProfile *CommandProfile() const { return FCommand; }
    const QList<TSimEquipment> &Equipment() const { return FEquipment; }
    const TSimConfig &Config() const { return FConfig; }
    const QList<TSimJournalEntry> &Journal() const { return FJournal; }
    qint64 PublishedLogRecords() const { return FPublished; }

    // Publishes one log record for AName (a managed turnstile's name).
    void PublishLog(const QString &AName, const QString &AText);
    void SetOnline(const QString &AHardwareId, bool AOnline);

Q_SIGNALS:
    void RequestHandled(const TSimJournalEntry &AEntry);

private:
    struct TOutcome {
        QString Text; // as the journal shows it
        bool Refused = false;
        QString Reason; // what the sender hears when refused
    };
    static TOutcome Done(const QString &AText) { return {AText, false, {}}; }
    static TOutcome Refused(const QString &AReason) {
        return {QStringLiteral("recusado: ") + AReason, true, AReason};
    }
    static TOutcome Ignored(const QString &AReason) {
        return {QStringLiteral("ignorado: ") + AReason, true, AReason};
    }
    // Access is granted to a profile on the session it asked on, never to a name.
    static QString SessionKey(const TTetheringProfileInfo &AProfile);

    TOutcome ResourceReceived(const TRemoteResource &AResource);
    TOutcome Handle(const TTetheringProfileInfo &ASender, const QString &ACommand,
                    const TRequestPayload &APayload);
    TOutcome Reply(const TTetheringProfileInfo &AProfile, const QString &AReply,
                   const QString &AValue);
    TOutcome AnswerPermissions(const TTetheringProfileInfo &ASender,
                               const TRequestPayload &APayload);
    TOutcome RunCommand(const QString &ACommand, const QString &AArgument);
    TOutcome ApplyConfig(const QString &AText);
    TOutcome UpdateEquipments();
    TOutcome ForEquipment(const QString &AHardwareId, bool AAllowAll,
                          const std::function<void(TSimEquipment &)> &AWork);
    TSimEquipment *Find(const QString &AHardwareId);
    QString RedactedPayload(const QString &ACommand, const QString &APayload) const;
    void Record(const QString &ACommand, const QString &APayload, const TOutcome &AOutcome);

    void PublishCounts();
    void PublishConfig();
    void ApplyTimers();
    void PublishDueLogs();
    void Flap();
    quint32 NextRandom();
    void ReconnectOffline();
    void RegisterBiometrics();
    QString Advertisement() const;

    TSimOptions FOptions;
    QList<TSimEquipment> FEquipment;
    TSimConfig FConfig;
    TTetheringManager *FManager;
    TTetheringAppProfile *FCommand;
    TLocalResource *FLogList;
    TLocalResource *FConfigResource;
    TLocalResource *FCounts;
    // Mode each monitor profile obtained with its key, by session and profile.
    QHash<QString, TAccessMode> FSessionModes;
    QList<TSimJournalEntry> FJournal;
    std::unique_ptr<QFile> FJournalFile;

    QTimer FLogTimer;
    QElapsedTimer FLogClock;
    qint64 FPublished = 0; // every log record, generated or caused by a command
    qint64 FLogTicks = 0;  // records due so far at the chosen rate
    qint64 FGenerated = 0; // records published for the rate
    QTimer FFlapTimer;
    QTimer FReconnectTimer;
    QTimer FBiometricsTimer;
    quint32 FRandom = 12345; // deterministic, so runs repeat
};
