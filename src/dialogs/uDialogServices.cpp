/*
 * Chooses the dialog service when compiling, native on Windows and portable elsewhere, and
 * registers it.
 */
#include "dialogs/uDialogServices.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include "dialogs/win32/uWinDialogService.h"
#else
#include "dialogs/uPortableDialogService.h"
#endif

void RegisterDialogServices() {
#ifdef Q_OS_WIN
    TFormDialogService::Register(std::make_shared<TWinDialogService>());
#else
    TFormDialogService::Register(std::make_shared<TPortableDialogService>());
#endif
}
