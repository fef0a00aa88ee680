// The operator's history: the journal every record and command goes into, the "Histórico" page,
// and the log view's options of the options popup (pause, plain lines, export).
#include "monitor/uMonitorCatraca.h"

#include "ui_uMonitorCatraca.h"

#include "history/uHistoryDatabase.h"
#include "history/uHistoryExport.h"
#include "monitor/uHistoryPage.h"
#include "protocol/uManagerProtocol.h"
#include "protocol/uStringUtils.h"

#include <QDateTime>
#include <QDir>

namespace {
QString OutcomeText(const TLinkOutcome &AOutcome) {
    const QString reason = DisplayLine(AOutcome.Reason);
    switch (AOutcome.Kind) {
    case TLinkOutcome::okExecuted:
        return TfrmMonitorCatraca::tr("executado");
    case TLinkOutcome::okRefused:
        return reason.isEmpty() ? TfrmMonitorCatraca::tr("recusado")
                                : TfrmMonitorCatraca::tr("recusado: %1").arg(reason);
    case TLinkOutcome::okFailed:
        break;
    }
    return reason.isEmpty() ? TfrmMonitorCatraca::tr("falhou")
                            : TfrmMonitorCatraca::tr("falhou: %1").arg(reason);
}
} // namespace

void TfrmMonitorCatraca::SetupHistory() {
    // The journal's own thread opens the file: nothing of it runs on the window's.
    FHistoryJournal = std::make_unique<THistoryJournal>(THistoryConnection::DefaultFileName());
    // Once per spell of failures; the live view goes on regardless.
    connect(FHistoryJournal.get(), &THistoryJournal::ErrorOccurred, this,
            &TfrmMonitorCatraca::ShowWarning);

    connect(ui->txtHistorico, &TTextButton::clicked, this, &TfrmMonitorCatraca::txtHistoricoClick);
    connect(ui->imgVoltarHistorico, &TImage::clicked, this,
            &TfrmMonitorCatraca::imgVoltarHistoricoClick);
    connect(ui->txtPausarLogs, &TTextButton::clicked, this,
            &TfrmMonitorCatraca::txtPausarLogsClick);
    connect(ui->txtFormatoLinhas, &TTextButton::clicked, this,
            &TfrmMonitorCatraca::txtFormatoLinhasClick);
    connect(ui->txtExportarLogs, &TTextButton::clicked, this,
            &TfrmMonitorCatraca::txtExportarLogsClick);
    // Paused from the popup, by scrolling up or by the view's own "Retomar": the caption follows.
    connect(ui->Memo1, &TLogMemo::PausedChanged, this, &TfrmMonitorCatraca::ShowLogViewOptions);
    ShowLogViewOptions();
}

void TfrmMonitorCatraca::ShowLogViewOptions() {
    ui->txtPausarLogs->setText(ui->Memo1->Paused() ? tr("Retomar") : tr("Pausar"));
    ui->txtFormatoLinhas->setText(ui->Memo1->Detailed() ? tr("Mostrar só o texto")
                                                        : tr("Mostrar hora e equipamento"));
    // As wide as the longer caption asks (its height follows its items when it opens).
    TCalloutPopup *popup = ui->PopupMaisOpcoes;
    popup->resize(std::max(popup->width(), popup->sizeHint().width()), popup->height());
}

const QString &TfrmMonitorCatraca::HistoryManagerName(const QString &AIdentifier) {
    if (AIdentifier == FHistoryManagerIdentifier) {
        return FHistoryManagerName;
    }
    // By its display name: that is what the operator knows it by and searches for.
    FHistoryManagerIdentifier = AIdentifier;
    FHistoryManagerName = AIdentifier;
    for (const QList<TTetheringManagerInfo> &managers :
         {FMonitorManager->PairedManagers(), FMonitorManager->RemoteManagers()}) {
        for (const TTetheringManagerInfo &manager : managers) {
            if (manager.ManagerIdentifier != AIdentifier) {
                continue;
            }
            const QString name = TManagerAdvertisement::Parse(manager.ManagerText).DisplayName;
            if (!name.isEmpty()) {
                FHistoryManagerName = name;
                return FHistoryManagerName;
            }
        }
    }
    return FHistoryManagerName;
}

TfrmMonitorCatraca::TRequestDone TfrmMonitorCatraca::Audited(const TManagerRequest &ARequest,
                                                             const QString &AEquipment,
                                                             TRequestDone ADone) {
    // When the operator sent it; kept once the link knows what became of it.
    THistoryAction action{QDateTime::currentMSecsSinceEpoch(),
                          HistoryManagerName(FRemoteManagerIdentifier),
                          AEquipment,
                          ARequest.Command,
                          ARequest.Payload,
                          QString()};
    return [this, action, ADone](const TLinkOutcome &AOutcome) mutable {
        action.Outcome = OutcomeText(AOutcome);
        FHistoryJournal->Audit(action);
        if (ADone) {
            ADone(AOutcome);
        }
    };
}

void TfrmMonitorCatraca::txtHistoricoClick() {
    ui->PopupMaisOpcoes->ClosePopup();
    if (FHistoryPage == nullptr) {
        FHistoryPage = new THistoryPage(FHistoryJournal->FileName(), ui->HistoricoLayout);
        FHistoryPage->SetTitleVisible(false);
        ui->HistoricoLayout->layout()->addWidget(FHistoryPage);
        connect(FHistoryPage, &THistoryPage::ExportFinished, this,
                [this](bool ASucceeded, const QString &AMessage) {
                    ASucceeded ? ShowSuccess(AMessage) : ShowWarning(AMessage);
                });
    }
    // Searched again once what arrived until now is in the file.
    THistoryPage *page = FHistoryPage;
    FHistoryJournal->WhenWritten(page, [page] { page->Refresh(); });
    ui->TabControlMain->SetActiveTabWithTransition(ui->TabItemHistorico, TTabTransition::Slide,
                                                   TTabTransitionDirection::Normal);
}

void TfrmMonitorCatraca::imgVoltarHistoricoClick() {
    ShowMainPage(TTabTransition::Slide);
}

void TfrmMonitorCatraca::txtPausarLogsClick() {
    ui->PopupMaisOpcoes->ClosePopup();
    if (ui->Memo1->Paused()) {
        ui->Memo1->Resume();
    } else {
        ui->Memo1->Pause();
    }
}

void TfrmMonitorCatraca::txtFormatoLinhasClick() {
    ui->PopupMaisOpcoes->ClosePopup();
    ui->Memo1->SetDetailed(!ui->Memo1->Detailed());
    ShowLogViewOptions();
}

void TfrmMonitorCatraca::txtExportarLogsClick() {
    ui->PopupMaisOpcoes->ClosePopup();
    // The lines of the moment the operator asked, not those that come while the dialog is open.
    const std::vector<TLogLine> lines = ui->Memo1->Entries();
    const QString fileName = THistoryPage::AskCsvFileName(tr("Exportar logs"), tr("logs-%1.csv"));
    if (fileName.isEmpty()) {
        return;
    }
    // The view holds the lines of the manager whose records came last: it is emptied whenever
    // the window leaves a manager.
    const QString manager = FHistoryManagerName;
    QList<THistoryRow> rows;
    rows.reserve(qsizetype(lines.size()));
    for (const TLogLine &line : lines) {
        rows.append({0, line.ArrivedMs / 1000, {manager, line.Equipment, line.Text}});
    }
    QString error;
    const QString shownName = QDir::toNativeSeparators(fileName);
    if (THistoryCsv::Save(fileName, THistoryKind::hkRecords, rows, error)) {
        ShowSuccess(
            tr("Exportação concluída: %1 linhas em \"%2\".").arg(rows.size()).arg(shownName));
    } else {
        ShowError(tr("Não foi possível gravar \"%1\": %2").arg(shownName, error));
    }
}
