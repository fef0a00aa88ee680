/*
 * Supplies the one process-wide service registry and the program's entry points that forward to
 * whatever dialog service is registered there. Each entry point looks its interface up at call
 * time, so a service registered or replaced later is used from the next call on. With nothing
 * registered, Execute reports false, ShowMessage does nothing and MessageDialog logs the text.
 */
#include "dialogs/uPlatformServices.h"

#include <QtGlobal>

// A function-local static, built on the first call and handed back unchanged by every later one.
TPlatformServices &TPlatformServices::Current() {
    static TPlatformServices registry;
    return registry;
}

bool TOpenDialog::Execute() {
    const auto service = TPlatformServices::Current().GetPlatformService<IFMXDialogService>();
    // No registered service counts the same as a cancelled dialog: false, with ADialog untouched.
    return service && service->ExecuteOpenDialog(*this);
}

void TDialogService::ShowMessage(const QString &AMessage) {
    if (const auto service =
            TPlatformServices::Current().GetPlatformService<IFMXDialogServiceSync>()) {
        service->ShowMessageSync(AMessage);
    }
}

TModalResult TDialogService::MessageDialog(const QString &AMessage, TMsgDlgType ADialogType,
                                           TMsgDlgButtons AButtons, TMsgDlgBtn ADefaultButton,
                                           int AHelpCtx) {
    if (const auto service =
            TPlatformServices::Current().GetPlatformService<IFMXDialogServiceSync>()) {
        return service->MessageDialogSync(AMessage, ADialogType, AButtons, ADefaultButton,
                                          AHelpCtx);
    }
    // Nothing registered to show it: keep the message where a developer will see it.
    qWarning("%s", qUtf8Printable(AMessage));
    return mrNone;
}
