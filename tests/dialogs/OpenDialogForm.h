#pragma once

#include "dialogs/VEXA.FMX.DialogHelper.h"

#include <QApplication>

// The dialog form on screen now, if any.
inline TDialogForm *OpenForm() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto *form = qobject_cast<TDialogForm *>(window);
            form != nullptr && form->isVisible()) {
            return form;
        }
    }
    return nullptr;
}
