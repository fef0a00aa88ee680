// The manager's settings card on the "Gerenciar" page: filled from what the manager sends or
// publishes, validated and sent back.
#include "monitor/uMonitorCatraca.h"

#include "ui_uMonitorCatraca.h"

#include "protocol/uManagerProtocol.h"

#include <QBoxLayout>
#include <QPropertyAnimation>
#include <algorithm>
#include <optional>

namespace {

constexpr int RowHeight = 36;
constexpr int LabelShare = 62; // per cent of a settings row
constexpr int AnimationMs = 200;

// The height animation of a group of two rows: 36 shows only the switch row, 72 both.
QPropertyAnimation *GroupAnimation(QWidget *AGroup, QObject *AOwner) {
    // Animates the group's maximum height. The Process slots then copy that height to the rows and
    // to the group.
    auto *animation = new QPropertyAnimation(AGroup, "maximumHeight", AOwner);
    animation->setDuration(AnimationMs);
    animation->setStartValue(RowHeight);
    animation->setEndValue(2 * RowHeight);
    return animation;
}

// Growing runs this animation forward from 36 to 72, and shrinking runs it backward.
void RunGroupAnimation(QPropertyAnimation *AAnimation, bool AGrow) {
    const auto direction = AGrow ? QAbstractAnimation::Forward : QAbstractAnimation::Backward;
    const int target = AGrow ? 2 * RowHeight : RowHeight;
    auto *group = static_cast<QWidget *>(AAnimation->targetObject());
    // Already at the target and idle, so nothing runs. Setting a switch to the state it already
    // shows, as each received configuration does, replays no animation.
    if (group->maximumHeight() == target && AAnimation->state() != QAbstractAnimation::Running) {
        return;
    }
    // Stopped first so that a switch flipped during a run starts a new run in the new direction.
    AAnimation->stop();
    AAnimation->setDirection(direction);
    AAnimation->start();
}

// A whole number the box can show, or nothing for a text that is not one.
std::optional<QString> NumberText(const QString &AText, int AMax) {
    bool ok = false;
    // Trims the text, parses a 64-bit whole number and clamps it to 0..AMax. With a maximum of
    // 60000, " 90000 " gives "60000" and "-5" gives "0", while "abc", "1.5" and an empty text give
    // nothing.
    const qlonglong value = AText.trimmed().toLongLong(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return QString::number(std::clamp<qlonglong>(value, 0, AMax));
}

} // namespace

// These defaults show until a configuration arrives: reconnect offline on with 60000 ms, log files
// on, biometrics off with 120000 ms.
void TfrmMonitorCatraca::SetupSettings() {
    ui->SwitchReconectarOfflineAuto->setChecked(true);
    ui->SwitchGerarLogArquivos->setChecked(true);
    ui->SwitchBiometriasAuto->setChecked(false);
    ui->nbTempoReconectarOffline->setText(QStringLiteral("60000"));
    ui->nbTempoSincronizarBiometrias->setText(QStringLiteral("120000"));
    // A minimum of 0 lets the animated maximum height bring the group down to 36.
    ui->GridPanelLayout1->setMinimumHeight(0);
    ui->GridPanelLayout3->setMinimumHeight(0);

    // FloatAnimation2 drives GridPanelLayout1, the reconnect-offline group, and FloatAnimation1
    // drives GridPanelLayout3, the biometrics group. Each Process slot reads the group its
    // animation drives.
    FloatAnimation2 = GroupAnimation(ui->GridPanelLayout1, this);
    FloatAnimation1 = GroupAnimation(ui->GridPanelLayout3, this);
    // Every animation step reapplies the animated height to that group's rows.
    connect(FloatAnimation2, &QVariantAnimation::valueChanged, this,
            &TfrmMonitorCatraca::FloatAnimation2Process);
    connect(FloatAnimation1, &QVariantAnimation::valueChanged, this,
            &TfrmMonitorCatraca::FloatAnimation1Process);

    connect(ui->TabControlMonitor, &QTabWidget::currentChanged, this,
            &TfrmMonitorCatraca::TabControlMonitorChange);
    connect(ui->SwitchReconectarOfflineAuto, &TSwitch::toggled, this,
            &TfrmMonitorCatraca::SwitchReconectarOfflineAutoSwitch);
    connect(ui->SwitchBiometriasAuto, &TSwitch::toggled, this,
            &TfrmMonitorCatraca::SwitchBiometriasAutoSwitch);
    connect(ui->nbTempoReconectarOffline, &QLineEdit::textChanged, this,
            &TfrmMonitorCatraca::nbTempoReconectarOfflineChangeTracking);
    connect(ui->nbTempoSincronizarBiometrias, &QLineEdit::textChanged, this,
            &TfrmMonitorCatraca::nbTempoSincronizarBiometriasChangeTracking);
    for (TNumberBox *box : {ui->nbTempoReconectarOffline, ui->nbTempoSincronizarBiometrias}) {
        // Reaching a box by focus or by mouse selects the whole number, ready to be replaced.
        connect(box, &TNumberBox::Enter, box, &QLineEdit::selectAll, Qt::QueuedConnection);
        connect(box, &TNumberBox::MouseUp, box, &QLineEdit::selectAll);
    }
    connect(ui->imgClearOffline, &TImage::clicked, this, &TfrmMonitorCatraca::imgClearOfflineClick);
    connect(ui->imgClearBiometrics, &TImage::clicked, this,
            &TfrmMonitorCatraca::imgClearBiometricsClick);
    connect(ui->txtEnviarConfiguracoes, &TTextButton::clicked, this,
            &TfrmMonitorCatraca::txtEnviarConfiguracoesClick);

    // Every row gives its label the left 62 % and its control the right 38 %, whatever their
    // texts would ask for; only a control's own minimum width can take more.
    for (QWidget *row :
         {ui->GridPanelLayout1Row1, ui->GridPanelLayout1Row2, ui->GridPanelLayout2Row1,
          ui->GridPanelLayout3Row1, ui->GridPanelLayout3Row2}) {
        // The label must be the layout's first item and the control its second, because the
        // stretch indices and itemAt below rely on that order.
        auto *layout = static_cast<QBoxLayout *>(row->layout());
        layout->setStretch(0, LabelShare);
        layout->setStretch(1, 100 - LabelShare);
        QWidget *control = layout->itemAt(1)->widget();
        // The Ignored policy set below would let the control shrink to nothing, so its hinted
        // minimum width is pinned first.
        control->setMinimumWidth(control->minimumSizeHint().width());
        for (QWidget *part : {layout->itemAt(0)->widget(), control}) {
            QSizePolicy policy = part->sizePolicy();
            // Ignored makes the layout disregard both size hints, so only the stretch factors
            // divide the width.
            policy.setHorizontalPolicy(QSizePolicy::Ignored);
            part->setSizePolicy(policy);
        }
    }
    // Both interval rows show at start.
    ui->GridPanelLayout1->setMaximumHeight(2 * RowHeight);
    ui->GridPanelLayout3->setMaximumHeight(2 * RowHeight);
    // Applies the initial height of 72 to the rows at once, since no animation has run yet.
    FloatAnimation2Process();
    FloatAnimation1Process();
}

// Opening any page other than Logs asks for a fresh configuration, and a reply with the
// EquipmentManagerConfig hint is applied by ApplyEquipmentManagerConfig. Without a connection, the
// page is left at once.
void TfrmMonitorCatraca::TabControlMonitorChange() {
    if (ui->TabControlMonitor->currentWidget() == ui->TabItemLogs) {
        return;
    }
    if (CheckConnected()) {
        // A failure is told; the page stays with the values it shows.
        SendRequest(TManagerRequest::GetEquipmentManagerConfig(FMonitorCommand->Identifier()));
    } else {
        // Going back to Logs changes the current tab again, and that second call returns at the
        // first check.
        ShowLogsPage(TTabTransition::None);
    }
}

void TfrmMonitorCatraca::monitorCommandResources1ResourceReceived(
    QObject *, const TRemoteResource &AResource) {
    const QString value = AResource.AsString();
    // The published configuration. Values from another manager, and empty values, are ignored.
    if (FromChosenManager(AResource) && !value.isEmpty()) {
        ApplyEquipmentManagerConfig(value);
    }
}

void TfrmMonitorCatraca::ApplyEquipmentManagerConfig(const QString &AText) {
    // A field that is missing or not a number leaves its control as it is: a short or garbled
    // configuration must not overwrite good values with nonsense.
    const TConfigText config = TConfigText::Parse(AText);
    if (const auto on = TConfigText::Switch(config.GenerateLogFiles)) {
        ui->SwitchGerarLogArquivos->setChecked(*on);
    }
    if (const auto on = TConfigText::Switch(config.ReconnectOffline)) {
        ui->SwitchReconectarOfflineAuto->setChecked(*on);
        // Called directly so the group height follows the switch. RunGroupAnimation does nothing
        // when the height already matches.
        SwitchReconectarOfflineAutoSwitch();
    }
    if (const auto text =
            NumberText(config.ReconnectInterval, ui->nbTempoReconectarOffline->Max())) {
        ui->nbTempoReconectarOffline->setText(*text);
    }
    if (const auto on = TConfigText::Switch(config.RegisterBiometrics)) {
        ui->SwitchBiometriasAuto->setChecked(*on);
        SwitchBiometriasAutoSwitch();
    }
    if (const auto text =
            NumberText(config.BiometricsInterval, ui->nbTempoSincronizarBiometrias->Max())) {
        ui->nbTempoSincronizarBiometrias->setText(*text);
    }
}

void TfrmMonitorCatraca::SwitchReconectarOfflineAutoSwitch() {
    RunGroupAnimation(FloatAnimation2, ui->SwitchReconectarOfflineAuto->isChecked());
}

void TfrmMonitorCatraca::SwitchBiometriasAutoSwitch() {
    RunGroupAnimation(FloatAnimation1, ui->SwitchBiometriasAuto->isChecked());
}

// Row 1 stays at 36 and row 2 gets the rest, never below 0. At a height of 54 mid-run row 2 is 18,
// and at 36 it is 0. The group is then fixed to the same height.
void TfrmMonitorCatraca::FloatAnimation2Process() {
    const int height = ui->GridPanelLayout1->maximumHeight();
    ui->GridPanelLayout1Row1->setFixedHeight(RowHeight);
    ui->GridPanelLayout1Row2->setFixedHeight(qMax(0, height - RowHeight));
    ui->GridPanelLayout1->setFixedHeight(height);
}

void TfrmMonitorCatraca::FloatAnimation1Process() {
    const int height = ui->GridPanelLayout3->maximumHeight();
    ui->GridPanelLayout3Row1->setFixedHeight(RowHeight);
    ui->GridPanelLayout3Row2->setFixedHeight(qMax(0, height - RowHeight));
    ui->GridPanelLayout3->setFixedHeight(height);
}

void TfrmMonitorCatraca::nbTempoReconectarOfflineChangeTracking() {
    // The clear icon shows only while the box holds text.
    ui->imgClearOffline->setVisible(!ui->nbTempoReconectarOffline->text().isEmpty());
}

void TfrmMonitorCatraca::nbTempoSincronizarBiometriasChangeTracking() {
    ui->imgClearBiometrics->setVisible(!ui->nbTempoSincronizarBiometrias->text().isEmpty());
}

void TfrmMonitorCatraca::imgClearOfflineClick() {
    // Sets 0 rather than an empty text, so the box keeps a number and its clear icon stays shown.
    ui->nbTempoReconectarOffline->setText(QStringLiteral("0"));
}

void TfrmMonitorCatraca::imgClearBiometricsClick() {
    ui->nbTempoSincronizarBiometrias->setText(QStringLiteral("0"));
}

void TfrmMonitorCatraca::txtEnviarConfiguracoesClick() {
    if (!CheckConnected()) {
        return;
    }
    // Only an interval whose switch is on is checked against its minimum. With the switch off, any
    // value is sent as it stands.
    if (ui->SwitchReconectarOfflineAuto->isChecked() &&
        ui->nbTempoReconectarOffline->Value() < TConfigText::MinReconnectIntervalMs) {
        ShowInformation(tr("Tempo de checagem offline mínimo é 10000 ms"));
        return;
    }
    if (ui->SwitchBiometriasAuto->isChecked() &&
        ui->nbTempoSincronizarBiometrias->Value() < TConfigText::MinBiometricsIntervalMs) {
        ShowInformation(tr("Tempo de integração biometrias mínimo é 60000 ms"));
        return;
    }
    TConfigText config;
    // Switches are sent as "1" or "0", and intervals as the boxes' text.
    config.GenerateLogFiles = ui->SwitchGerarLogArquivos->isChecked() ? u"1"_qs : u"0"_qs;
    config.ReconnectOffline = ui->SwitchReconectarOfflineAuto->isChecked() ? u"1"_qs : u"0"_qs;
    config.ReconnectInterval = ui->nbTempoReconectarOffline->text();
    config.RegisterBiometrics = ui->SwitchBiometriasAuto->isChecked() ? u"1"_qs : u"0"_qs;
    config.BiometricsInterval = ui->nbTempoSincronizarBiometrias->text();
    const TManagerRequest request = TManagerRequest::SetConfigEquipmentManager(config);
    // The success message shows only when the outcome reports that the request was executed.
    SendRequest(request,
                Audited(request, {},
                        [this](const TLinkOutcome &AOutcome) {
                            if (AOutcome.Executed()) {
                                ShowSuccess(tr("Configurações enviadas"));
                            }
                        }),
                true);
}
