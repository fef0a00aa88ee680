#pragma once

#include "dialogs/uPlatformServices.h"

// Portable dialogs on Qt's own message boxes and file dialog.
class TSimpleDialogService final : public IFMXDialogService, public IFMXDialogServiceSync {
public:
    // Registers one instance under every dialog interface it serves.
    static void Register();

    bool ExecuteOpenDialog(TOpenDialog &ADialog) override;
    void ShowMessageSync(const QString &AMessage) override;
    TModalResult MessageDialogSync(const QString &AMessage, TMsgDlgType ADialogType,
                                   TMsgDlgButtons AButtons, TMsgDlgBtn ADefaultButton,
                                   int AHelpCtx) override;
    bool InputQuerySync(const QString &ACaption, const QStringList &APrompts,
                        QStringList &AValues) override;
};

// "Name (*.a)|*.a|Other (*.b; *.c)|*.b;*.c" in Qt's form "Name (*.a);;Other (*.b *.c)".
QString QtFileFilter(const QString &AFilter);
