#pragma once

#include "app/uForm.h"
#include "history/uHistoryJournal.h"
#include "link/uTethering.h"
#include "monitor/uMonitorState.h"
#include "notifications/FMX.QiraUI.Notifications.h"
#include "widgets/uPageControl.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTime>
#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TfrmMonitorCatraca;
}
class QPropertyAnimation;
class QTimer;
class TBusyShield;
class THistoryPage;
class TListViewItem;
class TTrayStatus;
class TTurnstileWatch;
struct TTurnstileAlert;

// The pictures of the window's image list `ImageListGeneral`, by index.
enum TGeneralImage : int {
    giLogs,
    giGerenciar,
    giSignalOnline,
    giSignalOffline,
    giSignalOnlineWhite,
    giSignalOfflineWhite,
    giMoreVertWhite,
};

// The monitor window: finds Zelvora managers, pairs with one, shows its live logs, counts and
// equipment, its settings, and sends its commands. One class; its methods are spread over one
// source file per concern (frame, discovery, logs and equipment, settings, commands, alerts).
class TfrmMonitorCatraca : public TForm {
    Q_OBJECT

public:
    // The pending click handler of a picker: called with the list and the clicked row.
    using TItemClickEvent = std::function<void(QObject *ASender, const TListViewItem &AItem)>;

    explicit TfrmMonitorCatraca(QWidget *AParent = nullptr);
    ~TfrmMonitorCatraca() override;

    const QString &AccessKey() const { return FAccessKey; }
    void SetAccessKey(const QString &AAccessKey) { FAccessKey = AAccessKey; }

    TTetheringManager *monitorManager() const { return FMonitorManager.get(); }
    TTetheringAppProfile *monitorCommand() const { return FMonitorCommand.get(); }
    TQiraNotification *Notifications() const { return FNotification; }
    // Values that came from anywhere but the session opened to the chosen manager: dropped.
    qint64 DroppedValues() const { return FDroppedValues; }

    // The operator's history: every log record received and every command sent.
    THistoryJournal *HistoryJournal() const { return FHistoryJournal.get(); }

    // Frame and access modes.
    void txtTrocarChaveAcessoClick();
    void txtSairClick();
    void LayoutMaisOpcoesClick();
    void imgVoltarMainInformarClick();
    void ConfigureAccessKeyPermissions(const QString &AWord);

    // Discovery and connection.
    void txtTrocarServidorGerenteClick();
    void layoutGerenteStatusClick();
    void DisconnectFromManager();
    bool CheckConnected();

    // Logs and equipment.
    void RectSelecionarEquipamentoClick();
    bool CheckManagedEquipment();

    // Settings.
    void txtEnviarConfiguracoesClick();
    void ApplyEquipmentManagerConfig(const QString &AText);

    // Commands.
    void rectAtualizarEquipamentosClick();
    void rectAtualizarCrachasVisitantesClick();
    void rectLimparCrachasVisitantesClick();
    void rectAtualizarBiometriasClick();
    void rectLimparBiometriasClick();
    void rectBeepLiberadoClick();
    void rectBeepNegadoClick();

Q_SIGNALS:
    // "Trocar chave de acesso": the stored key is cleared and the wait before the return is over.
    void changeKeyRequested();

protected:
    void FormShow() override;
    bool FormCloseQuery() override;
    void resizeEvent(QResizeEvent *AEvent) override;
    void keyReleaseEvent(QKeyEvent *AEvent) override;

private:
    // Frame.
    void FormCreate();
    void CreateLink();
    void ConnectControls();
    void FormKeyUp();
    void LayoutResized();
    void PlaceConnectingIndicator();

    // Discovery and connection.
    void monitorManagerEndManagersDiscovery(QObject *ASender,
                                            const QList<TTetheringManagerInfo> &AManagers);
    void OpenManagerPicker(TItemClickEvent AHandler);
    void FillManagerList(const QString &AText);
    void AddManagerItem(const QString &AEntry);
    void ListViewManagersItemClick(QObject *ASender, const TListViewItem &AItem);
    void PairSelectedManager(QObject *ASender, const TListViewItem &AItem);
    void monitorManagerRequestManagerPassword(QObject *ASender, const QString &ARemoteIdentifier,
                                              QString &APassword);
    void monitorManagerEndProfilesDiscovery(QObject *ASender,
                                            const QList<TTetheringProfileInfo> &AProfiles);
    void RequestAccessKeyPermissions();
    void monitorManagerRemoteManagerShutdown(QObject *ASender, const QString &AManagerIdentifier);
    void monitorManagerPairingFailed(QObject *ASender, const QString &AManagerIdentifier,
                                     TPairingFailure AFailure);
    // Whether AResource came on the session opened to the chosen manager; counts it when not.
    bool FromChosenManager(const TRemoteResource &AResource);
    void ShowConnectingIndicator();
    void HideConnectingIndicator();
    void WarnNoManagersFound();
    // Sends ARequest to the connected command profile and returns at once. What the manager did
    // comes later: a failure shows "Falha de comunicação", a refusal a warning with the
    // manager's reason; then ADone hears what became of it. While a request the operator
    // started waits (AHoldInput), input that would start another is held off.
    using TRequestDone = std::function<void(const TLinkOutcome &AOutcome)>;
    void SendRequest(const TManagerRequest &ARequest, TRequestDone ADone = {},
                     bool AHoldInput = false);

    // Logs and equipment.
    void monitorCommandResourceReceived(QObject *ASender, const TRemoteResource &AResource);
    void monitorCommandResources0ResourceReceived(QObject *ASender,
                                                  const TRemoteResource &AResource);
    void monitorCommandResources2ResourceReceived(QObject *ASender,
                                                  const TRemoteResource &AResource);
    void OpenEquipmentPicker(TItemClickEvent AHandler);
    void FillEquipmentList(const QString &AText);
    void AddEquipmentItem(const TEquipmentRow &ARow);
    void ListViewEquipmentsItemClick(QObject *ASender, const TListViewItem &AItem);
    void SelectMonitoredEquipment(QObject *ASender, const TListViewItem &AItem);
    void WarnNoManagedEquipment();

    // Settings.
    void SetupSettings();
    void TabControlMonitorChange();
    void monitorCommandResources1ResourceReceived(QObject *ASender,
                                                  const TRemoteResource &AResource);
    void SwitchReconectarOfflineAutoSwitch();
    void SwitchBiometriasAutoSwitch();
    void FloatAnimation2Process();
    void FloatAnimation1Process();
    void nbTempoReconectarOfflineChangeTracking();
    void nbTempoSincronizarBiometriasChangeTracking();
    void imgClearOfflineClick();
    void imgClearBiometricsClick();

    // Commands.
    void SetupCommands();
    using TEquipmentRequest = TManagerRequest (*)(const QString &AHardwareId);
    // Sends a command (to AEquipment, by name, when it addresses one); once delivered, its
    // success banner and back to the log page.
    void SendCommand(const TManagerRequest &ARequest, const QString &ASuccess,
                     const QString &AEquipment = {});
    void OpenEquipmentCommand(bool ABeep, TItemClickEvent AHandler);
    void SendEquipmentCommand(const TListViewItem &AItem, bool AOnlineOnly,
                              TEquipmentRequest ARequest, const QString &ASuccess);
    void UpdateVisitorCardsOnEquipment(QObject *ASender, const TListViewItem &AItem);
    void ClearVisitorCardsOnEquipment(QObject *ASender, const TListViewItem &AItem);
    void SendBeepAccessGrantedToEquipment(QObject *ASender, const TListViewItem &AItem);
    void SendBeepAccessDeniedToEquipment(QObject *ASender, const TListViewItem &AItem);

    // The controls that show the state follow it.
    void ConnectState();
    void ShowManagerStatus();
    void ShowCounts();
    void ShowAccessMode();
    void ShowManagementAllowed();
    void ShowEquipmentRows();
    void ShowMonitoredEquipment();

    // Page changes that leave a page: a focus left inside it is dropped rather than handed to
    // the next control in line.
    void ShowMainPage(TTabTransition ATransition);
    void ShowLogsPage(TTabTransition ATransition);

    // History and the log view's options (uMonitorCatraca.History.cpp).
    void SetupHistory();
    void txtHistoricoClick();
    void imgVoltarHistoricoClick();
    void txtPausarLogsClick();
    void txtFormatoLinhasClick();
    void txtExportarLogsClick();
    void ShowLogViewOptions();
    // The manager's name as the history keeps it, for the manager of AIdentifier.
    const QString &HistoryManagerName(const QString &AIdentifier);
    // ADone, after ARequest's outcome is added to the history's audit.
    TRequestDone Audited(const TManagerRequest &ARequest, const QString &AEquipment,
                         TRequestDone ADone);

    // Going back to a manager without the picker: at start to the one remembered for the access
    // key, and after a loss to the one that was lost, trying again with a growing wait.
    void SetupReconnection();
    // Discovery as the operator starts it; APreferredManager, when it answers, is paired with at
    // once and the picker is not shown.
    void StartDiscovery(const QString &APreferredManager);
    // What every discovery the operator starts does first: the link is left, and enabled.
    void PrepareDiscovery(const QString &APreferredManager);
    // A manager answered the discovery under way.
    void monitorManagerManagerFound(QObject *ASender, const TTetheringManagerInfo &AManager);
    // Whether the preferred manager is being paired with or is online; the picker then stays shut.
    bool ReturningToPreferred() const;
    bool Reconnecting() const { return !FReconnectTarget.isEmpty(); }
    void BeginReconnecting(const QString &AManagerIdentifier);
    void StopReconnecting();
    void ScheduleReconnect();
    void TryReconnect();
    // A try found nothing or failed: the next one after the wait grows.
    void ReconnectTryFailed();
    void ShowReconnectState();
    // Back online after a loss: the banner, and the line that marks the gap in the log view.
    void NoteReturn();
    void WritePendingGapLine(const QString &ACounts = {});

    // Turnstile alerts and the system tray.
    void SetupTurnstileAlerts();
    void FollowTurnstileLink();
    void RequestTurnstileList(std::function<void()> AAnswered);
    void ShowTurnstileAlerts(const QList<TTurnstileAlert> &AAlerts);
    void ShowTrayStatus();

    // Banners, each with the default duration and the icon of its kind.
    void ShowSuccess(const QString &AMessage);
    void ShowError(const QString &AMessage);
    void ShowWarning(const QString &AMessage);
    void ShowInformation(const QString &AMessage);

    std::unique_ptr<Ui::TfrmMonitorCatraca> ui;
    std::unique_ptr<TImageList> ImageListGeneral;
    std::unique_ptr<TImageList> ImageListNotifications;
    std::unique_ptr<TTetheringManager> FMonitorManager;
    std::unique_ptr<TTetheringAppProfile> FMonitorCommand;
    TMonitorState *FState = nullptr;
    TBusyShield *FBusyShield = nullptr;
    QPointer<TQiraNotification> FNotification;
    QPropertyAnimation *FloatAnimation1 = nullptr;
    QPropertyAnimation *FloatAnimation2 = nullptr;

    QString FAccessKey;
    QString FRemoteManagerIdentifier;
    TItemClickEvent FOnListViewManagersItemClickEvent;
    TItemClickEvent FOnListViewEquipmentsItemClickEvent;
    bool FNoShowListViewEquipmentsItemAllEquipments = false;
    // Counts the showings, so that late work of an earlier showing can tell it is stale.
    int FShowCount = 0;
    qint64 FDroppedValues = 0;

    // History.
    std::unique_ptr<THistoryJournal> FHistoryJournal;
    THistoryPage *FHistoryPage = nullptr; // made when first shown
    QString FHistoryManagerIdentifier;
    QString FHistoryManagerName;

    // Returning to a manager.
    QString FPreferredManager;             // paired with as soon as it answers; empty: none
    bool FPairingPreferred = false;        // its pairing is under way
    QString FReconnectTarget;              // the manager lost while online; empty: none
    bool FBackgroundDiscovery = false;     // a reconnect try: no picker, no busy card
    int FReconnectDelayMs = 0;             // the wait before the try now scheduled
    QElapsedTimer FOfflineFor;             // since the loss
    QTimer *FReconnectTimer = nullptr;     // the next try
    QTimer *FReconnectCountdown = nullptr; // ticks the popup's countdown
    QTimer *FGapTimer = nullptr;           // writes the gap line when no record comes
    bool FGapPending = false;              // back online; the gap line not yet written
    QTime FReturnedAt;
    qint64 FGapSeconds = 0;

    TTurnstileWatch *FTurnstileWatch = nullptr;
    TTrayStatus *FTrayStatus = nullptr;

    // Managers asked at their address, which a broadcast does not reach (another subnet); the
    // addresses that answered are asked again at every discovery. In
    // uMonitorCatraca.Address.cpp.
public:
    // "Conectar por endereço": asks for the address, then discovers there.
    void btnConectarPorEnderecoClick();

private:
    void SetupAddressDiscovery();
    void DiscoverManagersAtAddress(const QString &AText);
    // The end of the discovery by address: false for any other discovery, and for one that a
    // Zelvora manager answered, which the picker then lists as any discovery's.
    bool AddressDiscoveryEnded(const QList<TTetheringManagerInfo> &AManagers);
    void monitorManagerDiscoveryFailed(QObject *ASender, const QString &AMessage);
    void RememberManagerAddress(const TManagerAddress &AAddress);

    std::optional<TManagerAddress> FAddressAsked; // the discovery by address under way
    quint64 FAddressDiscovery = 0;                // and its number
    QString FAddressTyped;                        // offered again by the next dialog
};

extern TfrmMonitorCatraca *frmMonitorCatraca;
