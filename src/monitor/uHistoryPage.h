#pragma once

#include "history/uHistoryExport.h"
#include "history/uHistoryModel.h"

#include <QWidget>
#include <memory>

namespace Ui {
class THistoryPage;
}

// The "Histórico" page: searches the history as the operator types (words, equipment, period,
// the turnstiles' records or the operator's own actions), lists the results newest first as the
// list scrolls, and exports the current search to CSV through the dialog service's save dialog,
// with a progress bar and "Cancelar".
class THistoryPage : public QWidget {
    Q_OBJECT

public:
    explicit THistoryPage(const QString &AHistoryFileName, QWidget *AParent = nullptr);
    ~THistoryPage() override;

    // Reads the equipment list again and repeats the search (for when the page is shown).
    void Refresh();
    THistoryModel *Model() { return &FModel; }
    // The page's own title, for when it is shown under a header that names it.
    void SetTitleVisible(bool AVisible);

    // Asks, through the dialog service's save dialog titled ATitle, where to write a CSV file
    // (proposed as AProposed with the date and time for its %1); empty when the operator cancels.
    static QString AskCsvFileName(const QString &ATitle, const QString &AProposed);

Q_SIGNALS:
    // For the window's banners, in Portuguese.
    void ExportFinished(bool ASucceeded, const QString &AMessage);
    void ErrorOccurred(const QString &AMessage);

private:
    void Search();
    void PeriodChanged();
    void EquipmentReady(const QList<THistoryEquipment> &AEquipment);
    void ShowCount();
    void btnExportarClick();
    void ExportProgress(int APercent, qint64 ARows);
    void ExportDone(bool ASucceeded, const QString &AMessage, qint64 ARows);

    std::unique_ptr<Ui::THistoryPage> ui;
    THistoryModel FModel;
    THistoryExport FExport;
};
