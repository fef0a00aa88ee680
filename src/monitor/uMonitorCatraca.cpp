// The window's frame: creation, showing and closing, the options popup, the access modes and the
// layout rules.
#include "monitor/uMonitorCatraca.h"

#include "ui_uMonitorCatraca.h"

#include "widgets/uBusyShield.h"
#include "widgets/uCardShadow.h"
#include "widgets/uRectangle.h"
#include "widgets/uTabSlide.h"

#include "access/uDMAccessConfig.h"
#include "common/uMonitorSettings.h"
#include "common/uThreading.h"
#include "monitor/uManagerMemory.h"
#include "notifications/FMX.QiraUI.Notifications.h"
#include "notifications/uNotificationIcons.h"
#include "protocol/uManagerProtocol.h"

#include <QFont>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QResizeEvent>
#include <QTabBar>

TfrmMonitorCatraca *frmMonitorCatraca = nullptr;

namespace {

// Above 500 pixels wide, the forms and the equipment list sit in a centred column 468 wide. At 500
// or less, they stretch.
constexpr int CenteredColumnWidth = 468;
constexpr int StretchLimit = 500;
constexpr int MinimumWidth = 360;
constexpr int MinimumHeight = 480;
// The icon size and the gap are counted into each tab's content width when LayoutResized centres
// it.
constexpr int TabIconSize = 16;
constexpr int TabIconGap = 6;

void AddShadow(QWidget *AWidget, qreal ABlur, qreal AOffset, int AAlpha) {
    // The effect is parented to the widget. The offset is vertical only and the alpha runs from 0
    // to 255, so 40 gives a faint shadow and 80 a stronger one. setGraphicsEffect replaces any
    // effect the widget already had.
    auto *shadow = new QGraphicsDropShadowEffect(AWidget);
    shadow->setBlurRadius(ABlur);
    shadow->setOffset(0, AOffset);
    shadow->setColor(QColor(0, 0, 0, AAlpha));
    AWidget->setGraphicsEffect(shadow);
}

// A page being left keeps no focus: Qt would hand it to the first control of the page shown
// next (the status area, which then wears its focus frame).
void DropFocusWithin(QWidget *APage) {
    QWidget *focus = APage->window()->focusWidget();
    // Focus outside the page is left alone.
    if (focus != nullptr && APage->isAncestorOf(focus)) {
        focus->clearFocus();
    }
}

} // namespace

// Builds the window, the tethering link and the wiring of every part, in an order where each Setup
// step finds what the earlier steps created.
TfrmMonitorCatraca::TfrmMonitorCatraca(QWidget *AParent)
    : TForm(AParent)
    , ui(std::make_unique<Ui::TfrmMonitorCatraca>())
    , ImageListGeneral(std::make_unique<TImageList>())
    , ImageListNotifications(std::make_unique<TImageList>()) {
    // setupUi comes first, because every later step reaches the controls through ui.
    ui->setupUi(this);
    // In the order of TGeneralImage.
    for (const char *icon : {"logs", "gerenciar", "signal-online", "signal-offline",
                             "signal-online-white", "signal-offline-white", "more-vert-white"}) {
        // Each icon's position in this list is its index. Adding an icon anywhere but at the end
        // shifts every later index.
        ImageListGeneral->Add(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon))));
    }
    AddNotificationIcons(ImageListNotifications.get());

    // Tab 0 is Logs and tab 1 is Gerenciar. ShowManagementAllowed enables tab 1 by the same index.
    ui->TabControlMonitor->setTabIcon(0, ImageListGeneral->Image(giLogs));
    ui->TabControlMonitor->setTabIcon(1, ImageListGeneral->Image(giGerenciar));
    ui->GlyphGerenteStatus->SetImages(ImageListGeneral.get());
    ui->GlyphMaisOpcoes->SetImages(ImageListGeneral.get());
    ui->GlyphMaisOpcoes->SetImageIndex(giMoreVertWhite);
    // The connecting card starts hidden. PlaceConnectingIndicator centres it on show and on
    // resize.
    ui->LayoutAniIndicatorConectar->hide();
    AddShadow(ui->LayoutAniIndicatorConectar, 18, 3, 80);
    new TCardShadow(ui->MemoCard, 12, QPoint(0, 2), 40);
    AddShadow(ui->GerenciarConfigLayout, 12, 2, 40);
    // The seven command buttons share one lighter shadow: blur 6, offset 1, alpha 40.
    for (QWidget *button : {static_cast<QWidget *>(ui->rectAtualizarEquipamentos),
                            static_cast<QWidget *>(ui->rectAtualizarCrachasVisitantes),
                            static_cast<QWidget *>(ui->rectLimparCrachasVisitantes),
                            static_cast<QWidget *>(ui->rectAtualizarBiometrias),
                            static_cast<QWidget *>(ui->rectLimparBiometrias),
                            static_cast<QWidget *>(ui->rectBeepLiberado),
                            static_cast<QWidget *>(ui->rectBeepNegado)}) {
        AddShadow(button, 6, 1, 40);
    }
    // The rows draw with the list's own font; the window's labels get theirs from the style.
    for (QWidget *list : {static_cast<QWidget *>(ui->ListViewManagers),
                          static_cast<QWidget *>(ui->ListViewEquipments)}) {
        list->setFont(QFont(QStringLiteral("Nunito Sans")));
    }

    // CreateLink must run before SetupReconnection, which sets handlers on FMonitorCommand and
    // FMonitorManager. ConnectState must also run first, since SetupReconnection connects to
    // FState.
    CreateLink();
    ConnectControls();
    ConnectState();
    SetupSettings();
    SetupCommands();
    SetupHistory();
    SetupReconnection();
    SetupTurnstileAlerts();
    SetupAddressDiscovery();
    FormCreate();
}

// The unique pointers release ui and the image lists, and the children parented to the window are
// deleted with it.
TfrmMonitorCatraca::~TfrmMonitorCatraca() = default;

void TfrmMonitorCatraca::FormCreate() {
    // This is the starting size. The minimum set below lets the window narrow to 360 by 480.
    resize(960, 698);
    // Explicit, so the centred columns (fixed at 468 while the window is wider than 500) do not
    // stop the window from narrowing into the stretched layout.
    setMinimumSize(MinimumWidth, MinimumHeight);
}

// Creates the manager, then its command profile, then wires every event to its handler method. The
// profile takes the manager's pointer, so the manager must be created first.
void TfrmMonitorCatraca::CreateLink() {
    FMonitorManager = std::make_unique<TTetheringManager>();
    FMonitorManager->Text = QStringLiteral("monitorManager");
    FMonitorManager->AllowedAdapters = QStringLiteral("Network");
    FMonitorManager->Password = TMonitorSettings::MonitorPairingPassword();
    // The monitor only opens sessions to the manager the operator picks: nobody may open one
    // to it, nor find it.
    FMonitorManager->AcceptsSessions = false;

    // The command profile holds the three mirrored resources registered below, each with its own
    // handler.
    FMonitorCommand = std::make_unique<TTetheringAppProfile>(FMonitorManager.get());
    FMonitorCommand->Text = QStringLiteral("monitorCommand");
    FMonitorCommand->Group = ManagerNames::ProfileGroup;
    FMonitorCommand->AddResource(ManagerResources::LogList, rkMirror)->OnResourceReceived =
        [this](QObject *ASender, const TRemoteResource &AResource) {
            // The gap line goes before the first record after a return.
            WritePendingGapLine();
            monitorCommandResources0ResourceReceived(ASender, AResource);
        };
    FMonitorCommand->AddResource(ManagerResources::EquipmentManagerConfig, rkMirror)
        ->OnResourceReceived = [this](QObject *ASender, const TRemoteResource &AResource) {
        monitorCommandResources1ResourceReceived(ASender, AResource);
    };
    FMonitorCommand->AddResource(ManagerResources::EquipmentCounts, rkMirror)->OnResourceReceived =
        [this](QObject *ASender, const TRemoteResource &AResource) {
            monitorCommandResources2ResourceReceived(ASender, AResource);
        };
    // The profile-wide handler passes what it receives to monitorCommandResourceReceived, which
    // sorts it by hint.
    FMonitorCommand->OnResourceReceived = [this](QObject *ASender,
                                                 const TRemoteResource &AResource) {
        monitorCommandResourceReceived(ASender, AResource);
    };

    // Discovery, password, profile, shutdown and pairing-failure events each go to their own
    // handler method with the same arguments.
    FMonitorManager->OnEndManagersDiscovery =
        [this](QObject *ASender, const QList<TTetheringManagerInfo> &AManagers) {
            monitorManagerEndManagersDiscovery(ASender, AManagers);
        };
    FMonitorManager->OnRequestManagerPassword =
        [this](QObject *ASender, const QString &ARemoteIdentifier, QString &APassword) {
            monitorManagerRequestManagerPassword(ASender, ARemoteIdentifier, APassword);
        };
    FMonitorManager->OnEndProfilesDiscovery =
        [this](QObject *ASender, const QList<TTetheringProfileInfo> &AProfiles) {
            monitorManagerEndProfilesDiscovery(ASender, AProfiles);
        };
    FMonitorManager->OnRemoteManagerShutdown = [this](QObject *ASender,
                                                      const QString &AManagerIdentifier) {
        monitorManagerRemoteManagerShutdown(ASender, AManagerIdentifier);
    };
    FMonitorManager->OnPairingFailed = [this](QObject *ASender, const QString &AManagerIdentifier,
                                              TPairingFailure AFailure) {
        monitorManagerPairingFailed(ASender, AManagerIdentifier, AFailure);
    };
}

// Wires the window's buttons and both list views. The lists get their images, row layouts and
// click handlers here.
void TfrmMonitorCatraca::ConnectControls() {
    connect(ui->LayoutMaisOpcoes, &TRectButton::clicked, this,
            &TfrmMonitorCatraca::LayoutMaisOpcoesClick);
    connect(ui->layoutGerenteStatus, &TRectButton::clicked, this,
            &TfrmMonitorCatraca::layoutGerenteStatusClick);
    connect(ui->txtTrocarChaveAcesso, &TTextButton::clicked, this,
            &TfrmMonitorCatraca::txtTrocarChaveAcessoClick);
    connect(ui->txtTrocarServidorGerente, &TTextButton::clicked, this,
            &TfrmMonitorCatraca::txtTrocarServidorGerenteClick);
    connect(ui->txtSair, &TTextButton::clicked, this, &TfrmMonitorCatraca::txtSairClick);
    // The back image and Image1 both return to the main page.
    connect(ui->imgVoltarMainInformar, &TImage::clicked, this,
            &TfrmMonitorCatraca::imgVoltarMainInformarClick);
    connect(ui->Image1, &TImage::clicked, this, &TfrmMonitorCatraca::imgVoltarMainInformarClick);
    connect(ui->RectSelecionarEquipamento, &TRectButton::clicked, this,
            &TfrmMonitorCatraca::RectSelecionarEquipamentoClick);

    // Both lists draw their images from the general list, so imgStatus indexes such as
    // giSignalOnline use the numbering of the icons loaded in the constructor.
    ui->ListViewManagers->SetImages([this](int AIndex) { return ImageListGeneral->Image(AIndex); });
    // Rows are 116 pixels high. txtManagerIdentifier is hidden, so the row keeps the identifier
    // without showing it.
    ui->ListViewManagers->SetAppearance(116, {
                                                 {.Name = "txtManagerText",
                                                  .Left = 56,
                                                  .Top = 14,
                                                  .Width = -16,
                                                  .Height = 26,
                                                  .PointSize = 13,
                                                  .Weight = 600,
                                                  .Color = QColor(0x33, 0x33, 0x33)},
                                                 {.Name = "txtIpPorta",
                                                  .Left = 56,
                                                  .Top = 42,
                                                  .Width = -16,
                                                  .Height = 20,
                                                  .Color = QColor(0x0B, 0x92, 0xB4)},
                                                 {.Name = "txtQtdEquipamentosGerenciados",
                                                  .Left = 56,
                                                  .Top = 64,
                                                  .Width = -16,
                                                  .Height = 20,
                                                  .Color = QColor(0x75, 0x75, 0x75)},
                                                 {.Name = "txtDatabaseInfo",
                                                  .Left = 56,
                                                  .Top = 86,
                                                  .Width = -16,
                                                  .Height = 20,
                                                  .Color = QColor(0x75, 0x75, 0x75)},
                                                 {.Name = "txtManagerIdentifier", .Visible = false},
                                                 {.Name = "imgStatus",
                                                  .IsImage = true,
                                                  .Left = 16,
                                                  .Top = 46,
                                                  .Width = 24,
                                                  .Height = 24},
                                             });
    ui->ListViewManagers->OnItemClick = [this](QObject *ASender, const TListViewItem &AItem) {
        ListViewManagersItemClick(ASender, AItem);
    };

    ui->ListViewEquipments->SetImages(
        [this](int AIndex) { return ImageListGeneral->Image(AIndex); });
    // Rows are 94 pixels high. These names must match the ones AddEquipmentItem sets, and type and
    // direction share the third line, with direction aligned right.
    ui->ListViewEquipments->SetAppearance(94, {
                                                  {.Name = "txtNome",
                                                   .Left = 56,
                                                   .Top = 12,
                                                   .Width = -16,
                                                   .Height = 24,
                                                   .PointSize = 12,
                                                   .Weight = 600,
                                                   .Color = QColor(0x33, 0x33, 0x33)},
                                                  {.Name = "txtIpPorta",
                                                   .Left = 56,
                                                   .Top = 38,
                                                   .Width = -16,
                                                   .Height = 20,
                                                   .Color = QColor(0x0B, 0x92, 0xB4)},
                                                  {.Name = "txtTipo",
                                                   .Left = 56,
                                                   .Top = 62,
                                                   .Width = -140,
                                                   .Height = 20,
                                                   .Color = QColor(0x75, 0x75, 0x75)},
                                                  {.Name = "txtSentido",
                                                   .Left = -136,
                                                   .Top = 62,
                                                   .Width = -16,
                                                   .Height = 20,
                                                   .Color = QColor(0x75, 0x75, 0x75),
                                                   .Alignment = Qt::AlignRight | Qt::AlignVCenter},
                                                  {.Name = "txtHardwareId", .Visible = false},
                                                  {.Name = "imgStatus",
                                                   .IsImage = true,
                                                   .Left = 16,
                                                   .Top = 35,
                                                   .Width = 24,
                                                   .Height = 24},
                                              });
    // A row click runs the handler that OpenEquipmentPicker installed, if one is pending.
    ui->ListViewEquipments->OnItemClick = [this](QObject *ASender, const TListViewItem &AItem) {
        ListViewEquipmentsItemClick(ASender, AItem);
    };
}

void TfrmMonitorCatraca::ConnectState() {
    // Both are parented to the window and live as long as it does.
    FState = new TMonitorState(this);
    FBusyShield = new TBusyShield(this);
    connect(FState, &TMonitorState::ManagerOnlineChanged, this,
            &TfrmMonitorCatraca::ShowManagerStatus);
    connect(FState, &TMonitorState::CountsChanged, this, &TfrmMonitorCatraca::ShowCounts);
    connect(FState, &TMonitorState::AccessModeChanged, this, &TfrmMonitorCatraca::ShowAccessMode);
    connect(FState, &TMonitorState::ManagementAllowedChanged, this,
            &TfrmMonitorCatraca::ShowManagementAllowed);
    connect(FState, &TMonitorState::EquipmentRowsChanged, this,
            &TfrmMonitorCatraca::ShowEquipmentRows);
    connect(FState, &TMonitorState::MonitoredEquipmentChanged, this,
            &TfrmMonitorCatraca::ShowMonitoredEquipment);
    // One call of each renderer makes the window match the state before any change is signalled.
    // ShowManagementAllowed may already move to the Logs page here.
    ShowManagerStatus();
    ShowCounts();
    ShowAccessMode();
    ShowManagementAllowed();
    ShowEquipmentRows();
    ShowMonitoredEquipment();
}

void TfrmMonitorCatraca::FormShow() {
    // The count lets a delayed step, such as the one in ConfigureAccessKeyPermissions, tell that
    // the window has been shown again since it was queued.
    ++FShowCount;
    // Forgets the manager of any earlier showing, and lets the next equipment list include the
    // all-equipment row again.
    FRemoteManagerIdentifier.clear();
    FNoShowListViewEquipmentsItemAllEquipments = false;
    ui->TabControlMain->SetActiveTab(ui->TabItemMain);
    ui->TabControlMonitor->setCurrentWidget(ui->TabItemLogs);
    // Discovery is started with whatever manager is remembered for the current access key.
    StartDiscovery(TManagerMemory::Remembered(FAccessKey));

    // A new notification area is created for each showing. FormCloseQuery deletes it, and the Show
    // message methods check it before use.
    FNotification = new TQiraNotification(this);
    FNotification->SetImages(ImageListNotifications.get());
    FNotification->setContentsMargins(0, 0, 0, 50);
    PlaceConnectingIndicator();
}

bool TfrmMonitorCatraca::FormCloseQuery() {
    // Disconnects before the profile and the manager are disabled. The close is never refused.
    DisconnectFromManager();
    FMonitorCommand->SetEnabled(false);
    FMonitorManager->SetEnabled(false);
    delete FNotification;
    ui->PopupMaisOpcoes->ClosePopup();
    return true;
}

void TfrmMonitorCatraca::keyReleaseEvent(QKeyEvent *AEvent) {
    // The base class handles the key first, then FormKeyUp runs for every release.
    TForm::keyReleaseEvent(AEvent);
    FormKeyUp();
}

void TfrmMonitorCatraca::FormKeyUp() {
    // The window handles no keys of its own.
}

void TfrmMonitorCatraca::LayoutMaisOpcoesClick() {
    // As tall as what it shows now, never below its designed height.
    const int width = ui->PopupMaisOpcoes->width();
    ui->PopupMaisOpcoes->resize(width, ui->PopupMaisOpcoes->sizeHint().height());
    // The popup is offset from the button by 20 minus half its width across and by -14 down. A
    // popup 200 wide gets an offset of (-80, -14).
    ui->PopupMaisOpcoes->Popup(ui->LayoutMaisOpcoes, QPoint(20 - width / 2, -14));
}

void TfrmMonitorCatraca::txtSairClick() {
    ui->PopupMaisOpcoes->ClosePopup();
    close();
}

void TfrmMonitorCatraca::txtTrocarChaveAcessoClick() {
    ui->PopupMaisOpcoes->ClosePopup();
    // An empty access configuration is saved, and changeKeyRequested is emitted through
    // TTask::QueueAfter with 1000, after the popup has closed.
    DMAccessConfig->SaveMONITOR_ACCESS_CONFIG(QString());
    TTask::QueueAfter(1000, this, [this] { Q_EMIT changeKeyRequested(); });
}

void TfrmMonitorCatraca::imgVoltarMainInformarClick() {
    ui->TabControlMain->SetActiveTabWithTransition(ui->TabItemMain, TTabTransition::Slide,
                                                   TTabTransitionDirection::Reversed);
}

void TfrmMonitorCatraca::ConfigureAccessKeyPermissions(const QString &AWord) {
    // A word that FromWord does not recognise changes nothing.
    const auto mode = TAccessModes::FromWord(AWord);
    if (!mode) {
        return;
    }
    // Any granting mode is announced and stored. Storing it fires AccessModeChanged, which updates
    // the label and lets SetupReconnection's handler remember the connected manager for the key.
    if (*mode != TAccessMode::amNone) {
        ShowInformation(*mode == TAccessMode::amAdmin ? tr("Modo de acesso: Administrador")
                                                      : tr("Modo de acesso: Logs"));
        FState->SetAccessMode(*mode);
        return;
    }
    // A key with no permission here is reported at once, but the disconnect waits.
    ShowError(tr("Chave de acesso sem permissões nesse servidor"));
    // Dropped when the window was closed (or shown again) meanwhile: it would otherwise tear
    // down a connection made after the one this answer was about.
    const int showing = FShowCount;
    // For example, if the window is on its third showing, the step records 3. If the window is
    // shown a fourth time before the step runs, 4 differs and the step does nothing.
    TTask::QueueAfter(500, this, [this, showing] {
        if (showing != FShowCount || !isVisible()) {
            return;
        }
        DisconnectFromManager();
        ShowError(tr("Você foi desconectado"));
    });
}

// Runs on each AccessModeChanged and once from ConnectState.
void TfrmMonitorCatraca::ShowAccessMode() {
    switch (FState->AccessMode()) {
    case TAccessMode::amNone:
        ui->lblModoAcesso->setText(tr("Sem acesso"));
        break;
    case TAccessMode::amLog:
        ui->lblModoAcesso->setText(tr("Somente logs"));
        break;
    case TAccessMode::amAdmin:
        ui->lblModoAcesso->setText(tr("Administrador"));
        break;
    }
}

void TfrmMonitorCatraca::ShowManagementAllowed() {
    const bool allowed = FState->ManagementAllowed();
    // Tab 1 is Gerenciar. Whenever management is not allowed, it is disabled, and left if it is
    // open.
    ui->TabControlMonitor->setTabEnabled(1, allowed);
    if (!allowed) {
        ShowLogsPage(TTabTransition::None);
    }
}

void TfrmMonitorCatraca::ShowMainPage(TTabTransition ATransition) {
    QWidget *leaving = ui->TabControlMain->ActiveTab();
    // When the main page already shows, no focus is dropped and no transition runs.
    if (leaving != ui->TabItemMain) {
        DropFocusWithin(leaving);
        ui->TabControlMain->SetActiveTabWithTransition(ui->TabItemMain, ATransition,
                                                       TTabTransitionDirection::Reversed);
    }
}

// Does nothing when Logs already shows. A Slide takes the duration of the main slide, and any
// other transition switches at once.
void TfrmMonitorCatraca::ShowLogsPage(TTabTransition ATransition) {
    QWidget *leaving = ui->TabControlMonitor->currentWidget();
    if (leaving != ui->TabItemLogs) {
        DropFocusWithin(leaving);
        // As long as the slides of the main pages.
        SlideToTab(ui->TabControlMonitor, ui->TabItemLogs, TTabTransitionDirection::Reversed,
                   ATransition == TTabTransition::Slide ? ui->TabControlMain->TransitionDuration()
                                                        : 0);
    }
}

void TfrmMonitorCatraca::resizeEvent(QResizeEvent *AEvent) {
    TForm::resizeEvent(AEvent);
    // Both depend on the window's size: first the columns and tabs, then the centred card.
    LayoutResized();
    PlaceConnectingIndicator();
}

void TfrmMonitorCatraca::LayoutResized() {
    // At 480 wide the columns stretch to the window. At 960 they are fixed at 468 and centred.
    const bool stretch = width() <= StretchLimit;
    // An aligned widget in a layout takes its natural width: the column is fixed, not capped.
    const auto fit = [stretch](QWidget *AWidget) {
        // In the wide layout the minimum and maximum are both 468, so the width is fixed. In the
        // narrow layout the width may run from 0 to unlimited.
        AWidget->setMinimumWidth(stretch ? 0 : CenteredColumnWidth);
        AWidget->setMaximumWidth(stretch ? QWIDGETSIZE_MAX : CenteredColumnWidth);
    };
    // An empty alignment lets the layout stretch the widget, while AlignHCenter centres it at its
    // fixed width.
    const Qt::Alignment centred = stretch ? Qt::Alignment() : Qt::AlignHCenter;
    for (QWidget *widget : {static_cast<QWidget *>(ui->GerenciarFormLayout),
                            static_cast<QWidget *>(ui->GerenciarFormButtonsLayout)}) {
        fit(widget);
        ui->GerenciarScrollContentLayout->setAlignment(widget, centred);
    }
    fit(ui->ListViewEquipments);
    ui->SelecionarCatracaLayoutLayout->setAlignment(ui->ListViewEquipments, centred);
    fit(ui->RectSelecionarEquipamento);
    // In the wide layout the select-equipment button keeps its width of 468 but is aligned left
    // instead of centred.
    ui->SelecionarEquipamentoLayoutLayout->setAlignment(ui->RectSelecionarEquipamento,
                                                        stretch ? Qt::Alignment() : Qt::AlignLeft);
    // Two tabs of equal width along the bottom, 49 high, each with its icon next to its caption
    // in the middle (the style puts the icon at the tab's left edge; the padding brings it in).
    QFont font(QStringLiteral("Nunito Sans"), 10);
    // Bold 10 pt is the font the stylesheet sets on the tabs, so the measured captions match what
    // is drawn.
    font.setBold(true);
    const QFontMetrics metrics(font);
    // Each tab takes half the window.
    const int tabWidth = width() / 2;
    const auto padding = [&](int AIndex) {
        const int content = TabIconSize + TabIconGap +
                            metrics.horizontalAdvance(ui->TabControlMonitor->tabText(AIndex));
        // Each side gets half the space left after the icon, the gap and the caption, never
        // negative. In a window 960 wide, a caption 40 pixels wide gives (480 - 62) / 2 = 209 on
        // each side.
        return qMax(0, (tabWidth - content) / 2);
    };
    // The stylesheet width excludes padding, so the width plus both paddings adds back to the
    // tab's half. With the numbers above, 62 + 2 × 209 = 480.
    const QString tabs =
        QStringLiteral(
            "QTabBar::tab { height: 49px; border: none; padding: 0;"
            " background: #FFFFFF; color: #7A8A90; font: bold 10pt \"Nunito Sans\"; }"
            "QTabBar::tab:first { width: %1px; padding-left: %2px; padding-right: %2px; }"
            "QTabBar::tab:last { width: %3px; padding-left: %4px; padding-right: %4px; }"
            "QTabBar::tab:selected { color: #0B92B4; border-top-color: #0B92B4; }"
            "QTabBar::tab:disabled { color: #C4CBCE; }")
            .arg(tabWidth - 2 * padding(0))
            .arg(padding(0))
            .arg(tabWidth - 2 * padding(1))
            .arg(padding(1));
    // Set only when the text changes, since each resize calls this and setting a stylesheet
    // restyles the tab bar.
    if (ui->TabControlMonitor->tabBar()->styleSheet() != tabs) {
        ui->TabControlMonitor->tabBar()->setStyleSheet(tabs);
    }
}

void TfrmMonitorCatraca::PlaceConnectingIndicator() {
    QWidget *card = ui->LayoutAniIndicatorConectar;
    // Centred in the window and raised above its siblings so the card is not covered.
    card->move((width() - card->width()) / 2, (height() - card->height()) / 2);
    card->raise();
}

void TfrmMonitorCatraca::ShowSuccess(const QString &AMessage) {
    // Messages show only while FNotification is set; otherwise they are dropped.
    if (FNotification) {
        FNotification->Success(AMessage, -1, niSuccess);
    }
}

void TfrmMonitorCatraca::ShowError(const QString &AMessage) {
    if (FNotification) {
        FNotification->Error(AMessage, -1, niError);
    }
}

void TfrmMonitorCatraca::ShowWarning(const QString &AMessage) {
    if (FNotification) {
        FNotification->Warning(AMessage, -1, niWarning);
    }
}

void TfrmMonitorCatraca::ShowInformation(const QString &AMessage) {
    if (FNotification) {
        FNotification->Information(AMessage, -1, niInformation);
    }
}
