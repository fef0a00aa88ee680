#pragma once

#include "dialogs/uFormDialogService.h"

// The program's dialog service on Windows: native message boxes, shell file dialogs and print
// dialogs from the native service, everything that does not wait (and every input query) on
// the program's own dialog forms.
class TWinDialogService final : public TFormDialogService {
public:
    // Binds the native service to the thread that registers it, the user-interface thread.
    TWinDialogService();

    bool ExecuteOpenDialog(TOpenDialog &ADialog) override;
    bool ExecutePrintDialog(bool &ACollate, bool &APrintToFile, int &AFromPage, int &AToPage,
                            int &ACopies, int AMinPage, int AMaxPage, TPrintRange &APrintRange,
                            TPrintDialogOptions AOptions) override;
    bool GetPageSetupDefaults(TRect &AMargin, TRect &AMinMargin, TPointF &APaperSize,
                              TPageMeasureUnits AUnits, TPageSetupDialogOptions AOptions) override;
    bool ExecutePageSetup(TRect &AMargin, TRect &AMinMargin, TPointF &APaperSize,
                          TPageMeasureUnits AUnits, TPageSetupDialogOptions AOptions) override;
    bool ExecuteSaveDialog(TOpenDialog &ADialog) override;
    bool ExecutePrinterSetup() override;
    TModalResult MessageDialog(const QString &AMessage, TMsgDlgType ADialogType,
                               TMsgDlgButtons AButtons, TMsgDlgBtn ADefaultButton, int AX, int AY,
                               int AHelpCtx, const QString &AHelpFileName) override;
    using TFormDialogService::MessageDialog;
};
