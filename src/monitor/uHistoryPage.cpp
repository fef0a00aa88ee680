/*
 * Drives the history page. Each change to a filter widget builds a THistoryQuery from all the
 * filters and hands it to the model; the model's results fill the list, and the end of a search or
 * newly fetched rows update the count label. The equipment combo is refilled whenever the model's
 * reader reports the equipment list, and it keeps the chosen entry while that entry still exists.
 * Export takes the model's current query and a file name from the save dialog. The export object's
 * progress and finish signals then drive the progress bar, the cancel button and the export
 * button.
 */
#include "monitor/uHistoryPage.h"

#include "ui_uHistoryPage.h"

#include "dialogs/uPlatformServices.h"
#include "protocol/uStringUtils.h"

#include <QFileInfo>
#include <QHeaderView>

namespace {
// These values follow the item order of the combo boxes: Search and PeriodChanged compare
// currentIndex against them, so the items of cbxPeriodo and cbxTipo must stay in this order.
enum TPeriod { pdAny, pdLastHour, pdToday, pdLastWeek, pdRange };
enum TKindItem { kiRecords, kiActions };
} // namespace

THistoryPage::THistoryPage(const QString &AHistoryFileName, QWidget *AParent)
    : QWidget(AParent)
    , ui(std::make_unique<Ui::THistoryPage>())
    , FModel(AHistoryFileName)
    , FExport(AHistoryFileName) {
    ui->setupUi(this);
    ui->lstResultados->setModel(&FModel);
    ui->lstResultados->header()->setStretchLastSection(true);
    ui->lstResultados->header()->setDefaultSectionSize(150);
    // Id 0 is the "all equipment" entry; EquipmentReady adds it again first with the same id and
    // falls back to it.
    ui->cbxEquipamento->addItem(tr("Todos os equipamentos"), qint64(0));
    const QDateTime now = QDateTime::currentDateTime();
    // The range fields start at today from 00:00 to 23:59, and they only take effect when the
    // period is pdRange.
    ui->dteDe->setDateTime(QDateTime(now.date(), QTime(0, 0)));
    ui->dteAte->setDateTime(QDateTime(now.date(), QTime(23, 59)));

    connect(ui->edtPesquisa, &QLineEdit::textChanged, this, &THistoryPage::Search);
    connect(ui->cbxTipo, &QComboBox::currentIndexChanged, this, &THistoryPage::Search);
    connect(ui->cbxEquipamento, &QComboBox::currentIndexChanged, this, &THistoryPage::Search);
    connect(ui->cbxPeriodo, &QComboBox::currentIndexChanged, this, &THistoryPage::PeriodChanged);
    connect(ui->dteDe, &QDateTimeEdit::dateTimeChanged, this, &THistoryPage::Search);
    connect(ui->dteAte, &QDateTimeEdit::dateTimeChanged, this, &THistoryPage::Search);
    connect(FModel.Reader(), &THistoryReader::EquipmentReady, this, &THistoryPage::EquipmentReady);
    // Both the end of a search and rows fetched later by scrolling update the count label.
    connect(&FModel, &THistoryModel::SearchFinished, this, &THistoryPage::ShowCount);
    connect(&FModel, &QAbstractItemModel::rowsInserted, this, &THistoryPage::ShowCount);
    connect(&FModel, &THistoryModel::ErrorOccurred, this, [this](const QString &AMessage) {
        ui->lblResultados->setText(AMessage);
        Q_EMIT ErrorOccurred(AMessage);
    });
    connect(ui->btnExportar, &QPushButton::clicked, this, &THistoryPage::btnExportarClick);
    connect(ui->btnCancelarExportacao, &QPushButton::clicked, &FExport, &THistoryExport::Cancel);
    connect(&FExport, &THistoryExport::Progress, this, &THistoryPage::ExportProgress);
    connect(&FExport, &THistoryExport::Finished, this, &THistoryPage::ExportDone);
    // This runs only after every connection is made, so the first equipment list and the first
    // search results reach their slots.
    Refresh();
}

THistoryPage::~THistoryPage() = default;

void THistoryPage::Refresh() {
    FModel.Reader()->RequestEquipment();
    Search();
}

void THistoryPage::Search() {
    THistoryQuery query;
    // Any index other than kiActions searches records, including -1 for an empty combo.
    query.Kind = ui->cbxTipo->currentIndex() == kiActions ? THistoryKind::hkActions
                                                          : THistoryKind::hkRecords;
    query.Text = ui->edtPesquisa->text();
    query.EquipmentId = ui->cbxEquipamento->currentData().toLongLong();
    const QDateTime now = QDateTime::currentDateTime();
    // pdAny and any unlisted index leave From and To unset, so the search has no time limit; the
    // relative periods set only From, measured from the moment of the search.
    switch (ui->cbxPeriodo->currentIndex()) {
    case pdLastHour:
        query.From = now.addSecs(-3600);
        break;
    case pdToday:
        query.From = QDateTime(now.date(), QTime(0, 0));
        break;
    case pdLastWeek:
        query.From = now.addDays(-7);
        break;
    case pdRange:
        // Whole minutes, as the fields show them.
        query.From = ui->dteDe->dateTime();
        // An end field showing 23:59 becomes 23:59:59, so records inside that last minute are
        // included.
        query.To = ui->dteAte->dateTime().addSecs(59);
        break;
    default:
        break;
    }
    ui->lblResultados->setText(tr("Pesquisando..."));
    // The label keeps "Pesquisando..." until ShowCount sees that the model is no longer searching.
    FModel.SetQuery(query);
}

void THistoryPage::PeriodChanged() {
    const bool range = ui->cbxPeriodo->currentIndex() == pdRange;
    ui->dteDe->setVisible(range);
    ui->dteAte->setVisible(range);
    Search();
}

void THistoryPage::EquipmentReady(const QList<THistoryEquipment> &AEquipment) {
    // This is read before the rebuild, because clear() loses the current item.
    const qint64 chosen = ui->cbxEquipamento->currentData().toLongLong();
    // The combo's signals stay blocked until this method returns, so clearing, refilling and
    // selecting again do not each start a search.
    const QSignalBlocker quiet(ui->cbxEquipamento);
    ui->cbxEquipamento->clear();
    ui->cbxEquipamento->addItem(tr("Todos os equipamentos"), qint64(0));
    for (qsizetype n = 0; n < AEquipment.size(); ++n) {
        const THistoryEquipment &equipment = AEquipment.at(n);
        // A name that more than one manager uses says whose it is.
        const bool shared =
            (n > 0 && AEquipment.at(n - 1).Name == equipment.Name) ||
            (n + 1 < AEquipment.size() && AEquipment.at(n + 1).Name == equipment.Name);
        const QString name = DisplayLine(equipment.Name);
        ui->cbxEquipamento->addItem(
            shared ? QStringLiteral("%1 (%2)").arg(name, DisplayLine(equipment.Manager)) : name,
            equipment.Id);
    }
    // findData gives -1 when the chosen id is no longer listed, and std::max turns that into row
    // 0, "all equipment".
    const int index = ui->cbxEquipamento->findData(chosen);
    ui->cbxEquipamento->setCurrentIndex(std::max(0, index));
    // The blocked signals hid that change of filter, so the search runs here; when the choice was
    // already id 0, nothing changed and no search is needed.
    if (index < 0 && chosen != 0) {
        Search(); // the chosen one is gone with its file
    }
}

void THistoryPage::ShowCount() {
    const int rows = FModel.rowCount();
    // Rows that arrive while a search is still running would show a partial count, and
    // SearchFinished calls this again once the search ends.
    if (FModel.Searching()) {
        return;
    }
    if (rows == 0) {
        ui->lblResultados->setText(tr("Nenhum resultado"));
    } else if (FModel.canFetchMore({})) {
        ui->lblResultados->setText(
            tr("%1 resultados mais recentes (role para ver mais)").arg(rows));
    } else {
        ui->lblResultados->setText(rows == 1 ? tr("1 resultado") : tr("%1 resultados").arg(rows));
    }
}

void THistoryPage::SetTitleVisible(bool AVisible) {
    ui->lblTituloHistorico->setVisible(AVisible);
}

QString THistoryPage::AskCsvFileName(const QString &ATitle, const QString &AProposed) {
    const auto service = TPlatformServices::Current().GetPlatformService<IFMXDialogService>();
    // Without a dialog service there is no way to ask, so the result is the same as when the
    // operator cancels.
    if (!service) {
        return {};
    }
    TOpenDialog dialog;
    dialog.Title = ATitle;
    dialog.Filter = tr("Planilha CSV (*.csv)|*.csv");
    // The %1 in AProposed takes the current time in the form yyyyMMdd-HHmmss.
    dialog.FileName =
        AProposed.arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    if (!service->ExecuteSaveDialog(dialog) || dialog.FileName.isEmpty()) {
        return {};
    }
    QString fileName = dialog.FileName;
    // Only a name with no suffix gets ".csv": "historico" becomes "historico.csv", while
    // "dados.txt" stays as it is.
    if (QFileInfo(fileName).suffix().isEmpty()) {
        fileName += QStringLiteral(".csv");
    }
    return fileName;
}

void THistoryPage::btnExportarClick() {
    // A second click while an export runs does nothing; the button also stays disabled until
    // ExportDone.
    if (FExport.Running()) {
        return;
    }
    const QString fileName = AskCsvFileName(tr("Exportar histórico"), tr("historico-%1.csv"));
    // This exports the query the model last received, not what the widgets show now; when Start
    // refuses, the progress controls stay hidden.
    if (fileName.isEmpty() || !FExport.Start(FModel.Query(), fileName)) {
        return;
    }
    ui->lblExportacao->clear();
    ui->pgbExportacao->setValue(0);
    ui->pgbExportacao->show();
    ui->btnCancelarExportacao->show();
    ui->btnExportar->setEnabled(false);
}

void THistoryPage::ExportProgress(int APercent, qint64) {
    ui->pgbExportacao->setValue(APercent);
}

void THistoryPage::ExportDone(bool ASucceeded, const QString &AMessage, qint64) {
    // This undoes what btnExportarClick showed, whatever ASucceeded says, and leaves the message
    // on the page as well as passing it on.
    ui->pgbExportacao->hide();
    ui->btnCancelarExportacao->hide();
    ui->btnExportar->setEnabled(true);
    ui->lblExportacao->setText(AMessage);
    Q_EMIT ExportFinished(ASucceeded, AMessage);
}
