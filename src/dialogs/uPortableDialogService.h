#pragma once

#include "dialogs/uFormDialogService.h"

// Dialogs where there is no native service: message boxes are the program's own dialog forms,
// file dialogs are Qt's, and there are no print dialogs (they report "not confirmed").
class TPortableDialogService final : public TFormDialogService {
public:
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

// "Name (*.a)|*.a|Other (*.b; *.c)|*.b;*.c" in Qt's form "Name (*.a);;Other (*.b *.c)".
QString QtFileFilter(const QString &AFilter);
