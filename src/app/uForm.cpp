#include "app/uForm.h"

#include "app/uApplication.h"

#include <QCloseEvent>
#include <QScreen>
#include <QShowEvent>

TForm::TForm(QWidget *AParent)
    : QWidget(AParent, Qt::Window) {}

void TForm::showEvent(QShowEvent *AEvent) {
    QWidget::showEvent(AEvent);
    if (AEvent->spontaneous()) {
        return; // restored by the window system, not shown by the program
    }
    if (!FPlaced) {
        FPlaced = true;
        if (const QScreen *screen = this->screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    FormShow();
    if (!isVisible() && !testAttribute(Qt::WA_DontShowOnScreen)) {
        // Closed by its own show handling (the hand-over with a stored key): Qt maps the native
        // window after this event returns, so keep this one showing off the screen.
        setAttribute(Qt::WA_DontShowOnScreen);
        QMetaObject::invokeMethod(
            this, [this] { setAttribute(Qt::WA_DontShowOnScreen, false); }, Qt::QueuedConnection);
    }
}

void TForm::closeEvent(QCloseEvent *AEvent) {
    if (!FormCloseQuery()) {
        AEvent->ignore();
        return;
    }
    FormClose();
    AEvent->accept();
    auto *application = TMonitorApplication::Instance();
    if (application != nullptr && application->MainForm() == this) {
        application->Terminate();
    }
}
