/*
 * Puts the program's Qt-side dialog service on top of the native Windows one. Each override turns
 * its QString arguments into wide strings and calls the process-wide native service from
 * FMXDialogService(). File dialogs copy the chosen filter, file name and files back only when the
 * native run was confirmed. The constructor gives the native service its owner window and box
 * caption as callbacks, so both are asked again each time a dialog opens rather than fixed when
 * the service is made.
 */
#include "dialogs/win32/uWinDialogService.h"

#include "dialogs/win32/VEXA.FMX.Dialogs.Win.h"

#include <QApplication>
#include <QWidget>

namespace {

// Files is not copied: the native structure starts with none, and only a confirmed run fills it
// for FromNative.
TNativeFileDialog ToNative(const TOpenDialog &ADialog) {
    TNativeFileDialog native;
    native.Filter = ADialog.Filter.toStdWString();
    native.FilterIndex = ADialog.FilterIndex;
    native.InitialDir = ADialog.InitialDir.toStdWString();
    native.FileName = ADialog.FileName.toStdWString();
    native.Title = ADialog.Title.toStdWString();
    native.Kind = ADialog.Kind;
    native.AllowMultiSelect = ADialog.AllowMultiSelect;
    return native;
}

// Takes back what a confirmed native dialog chose.
void FromNative(const TNativeFileDialog &ANative, TOpenDialog &ADialog) {
    // Files is cleared first, so a second confirmed run does not keep the names chosen in the
    // first.
    ADialog.FilterIndex = ANative.FilterIndex;
    ADialog.FileName = QString::fromStdWString(ANative.FileName);
    ADialog.Files.clear();
    for (const std::wstring &file : ANative.Files) {
        ADialog.Files << QString::fromStdWString(file);
    }
}

} // namespace

TWinDialogService::TWinDialogService() {
    TFMXDialogService &native = FMXDialogService();
    // Callbacks rather than values: the active window and display name are read as each box or
    // dialog opens, so a window that became active later still owns the next dialog.
    native.OwnerWindow = [] {
        // The active window's native handle, none when it has none yet.
        const QWidget *window = QApplication::activeWindow();
        return window != nullptr ? reinterpret_cast<HWND>(window->internalWinId()) : nullptr;
    };
    native.ApplicationTitle = [] { return QApplication::applicationDisplayName().toStdWString(); };
}

bool TWinDialogService::ExecuteOpenDialog(TOpenDialog &ADialog) {
    TNativeFileDialog native = ToNative(ADialog);
    // On cancel or failure the Qt dialog is left exactly as it was, since FromNative is skipped.
    if (!FMXDialogService().ExecuteOpenDialog(native)) {
        return false;
    }
    FromNative(native, ADialog);
    return true;
}

bool TWinDialogService::ExecuteSaveDialog(TOpenDialog &ADialog) {
    TNativeFileDialog native = ToNative(ADialog);
    if (!FMXDialogService().ExecuteSaveDialog(native)) {
        return false;
    }
    FromNative(native, ADialog);
    return true;
}

bool TWinDialogService::ExecutePrintDialog(bool &ACollate, bool &APrintToFile, int &AFromPage,
                                           int &AToPage, int &ACopies, int AMinPage, int AMaxPage,
                                           TPrintRange &APrintRange, TPrintDialogOptions AOptions) {
    // A plain forward: the print values are passed by reference straight through, so the native
    // dialog changes the caller's variables directly.
    return FMXDialogService().ExecutePrintDialog(ACollate, APrintToFile, AFromPage, AToPage,
                                                 ACopies, AMinPage, AMaxPage, APrintRange,
                                                 AOptions);
}

bool TWinDialogService::GetPageSetupDefaults(TRect &AMargin, TRect &AMinMargin, TPointF &APaperSize,
                                             TPageMeasureUnits AUnits,
                                             TPageSetupDialogOptions AOptions) {
    return FMXDialogService().GetPageSetupDefaults(AMargin, AMinMargin, APaperSize, AUnits,
                                                   AOptions);
}

bool TWinDialogService::ExecutePageSetup(TRect &AMargin, TRect &AMinMargin, TPointF &APaperSize,
                                         TPageMeasureUnits AUnits,
                                         TPageSetupDialogOptions AOptions) {
    return FMXDialogService().ExecutePageSetup(AMargin, AMinMargin, APaperSize, AUnits, AOptions);
}

bool TWinDialogService::ExecutePrinterSetup() {
    return FMXDialogService().ExecutePrinterSetup();
}

TModalResult TWinDialogService::MessageDialog(const QString &AMessage, TMsgDlgType ADialogType,
                                              TMsgDlgButtons AButtons, TMsgDlgBtn ADefaultButton,
                                              int AX, int AY, int AHelpCtx,
                                              const QString &AHelpFileName) {
    // Only the strings need converting; the native box's modal result comes back unchanged.
    return FMXDialogService().MessageDialog(AMessage.toStdWString(), ADialogType, AButtons,
                                            ADefaultButton, AX, AY, AHelpCtx,
                                            AHelpFileName.toStdWString());
}
