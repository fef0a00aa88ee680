/*
 * Implements the portable dialog service on Qt's file dialog, with its waiting message dialog
 * handed to the program's dialog helper. QtFileFilter turns the program's bar-separated filter
 * into Qt's syntax. ExecuteFileDialog drives a QFileDialog from a TOpenDialog and writes the
 * choice back, serving both open and save. The print and page-setup entry points report that
 * nothing was confirmed.
 */
#include "dialogs/uPortableDialogService.h"

#include "dialogs/VEXA.FMX.DialogHelper.h"

#include <QApplication>
#include <QFileDialog>

// Pairs are read two at a time and a trailing name with no mask is dropped. For example "Text
// (*.txt)|*.txt|Images|*.png; *.jpg" gives "Text (*.txt);;Images (*.png *.jpg)": any " (" suffix
// is cut from the name and rebuilt from the masks.
QString QtFileFilter(const QString &AFilter) {
    const QStringList parts = AFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype at = 0; at + 1 < parts.size(); at += 2) {
        QString name = parts.at(at);
        const qsizetype open = name.indexOf(QLatin1String(" ("));
        if (open >= 0) {
            name.truncate(open);
        }
        // SkipEmptyParts drops the empty entry a trailing ';' would leave, and trimming removes
        // the space after each ';'.
        QStringList masks = parts.at(at + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &mask : masks) {
            mask = mask.trimmed();
        }
        filters << QStringLiteral("%1 (%2)").arg(name, masks.join(QLatin1Char(' ')));
    }
    return filters.join(QLatin1String(";;"));
}

namespace {

bool ExecuteFileDialog(TOpenDialog &ADialog, QFileDialog::AcceptMode AMode) {
    const QString filter = QtFileFilter(ADialog.Filter);
    // The same list Qt is given, split back so FilterIndex can be matched against Qt's filter
    // strings both ways.
    const QStringList filters = filter.split(QLatin1String(";;"), Qt::SkipEmptyParts);
    // A stack dialog run with exec, so the call blocks until it closes; the parent is whichever
    // window is active and may be null.
    QFileDialog dialog(QApplication::activeWindow(), ADialog.Title, ADialog.InitialDir, filter);
    dialog.setObjectName(QStringLiteral("dlgFile"));
    dialog.setAcceptMode(AMode);
    // Directory mode wins over the accept mode, so a directory save dialog also picks a folder.
    if (ADialog.Kind == dkDirectory) {
        dialog.setFileMode(QFileDialog::Directory);
    } else if (AMode == QFileDialog::AcceptSave) {
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setFileMode(ADialog.AllowMultiSelect ? QFileDialog::ExistingFiles
                                                    : QFileDialog::ExistingFile);
    }
    // An index outside 1..pair count, such as 0 or any index on an empty filter, leaves Qt's own
    // default filter in place.
    if (ADialog.FilterIndex >= 1 && ADialog.FilterIndex <= filters.size()) {
        dialog.selectNameFilter(filters.at(ADialog.FilterIndex - 1));
    }
    if (!ADialog.FileName.isEmpty()) {
        dialog.selectFile(ADialog.FileName);
    }
    // A cancel, or an accept with nothing selected, returns false and leaves ADialog untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    ADialog.Files = dialog.selectedFiles();
    ADialog.FileName = ADialog.Files.constFirst();
    // Matched only when Qt reports one of the strings built above; otherwise FilterIndex keeps the
    // value passed in.
    const qsizetype filterAt = filters.indexOf(dialog.selectedNameFilter());
    if (filterAt >= 0) {
        ADialog.FilterIndex = static_cast<int>(filterAt) + 1;
    }
    return true;
}

} // namespace

bool TPortableDialogService::ExecuteOpenDialog(TOpenDialog &ADialog) {
    return ExecuteFileDialog(ADialog, QFileDialog::AcceptOpen);
}

bool TPortableDialogService::ExecuteSaveDialog(TOpenDialog &ADialog) {
    return ExecuteFileDialog(ADialog, QFileDialog::AcceptSave);
}

// All four print entry points leave their arguments alone and report that nothing was confirmed.
bool TPortableDialogService::ExecutePrintDialog(bool &, bool &, int &, int &, int &, int, int,
                                                TPrintRange &, TPrintDialogOptions) {
    return false;
}

bool TPortableDialogService::GetPageSetupDefaults(TRect &, TRect &, TPointF &, TPageMeasureUnits,
                                                  TPageSetupDialogOptions) {
    return false;
}

bool TPortableDialogService::ExecutePageSetup(TRect &, TRect &, TPointF &, TPageMeasureUnits,
                                              TPageSetupDialogOptions) {
    return false;
}

bool TPortableDialogService::ExecutePrinterSetup() {
    return false;
}

TModalResult TPortableDialogService::MessageDialog(const QString &AMessage, TMsgDlgType ADialogType,
                                                   TMsgDlgButtons AButtons,
                                                   TMsgDlgBtn ADefaultButton, int, int,
                                                   int AHelpCtx, const QString &) {
    // mrCancel stands if the helper returns without calling back.
    TModalResult result = mrCancel;
    // The lambda writes into the local result by reference, and result is read as soon as the
    // helper returns, so only an answer delivered before then reaches the caller.
    TDialogHelper::MessageDialog(
        AMessage, ADialogType, AButtons, ADefaultButton, AHelpCtx,
        [&result](TModalResult AResult) { result = AResult; }, true);
    return result;
}
