#include "widgets/uBusyShield.h"

#include <QApplication>
#include <QEvent>

TBusyShield::TBusyShield(QWidget *AParent)
    : QWidget(AParent) {
    setObjectName(QStringLiteral("BusyShield"));
    setCursor(Qt::BusyCursor);
    hide();
    AParent->installEventFilter(this);
}

void TBusyShield::Hold() {
    if (FHolds++ > 0) {
        return;
    }
    setGeometry(parentWidget()->rect());
    show();
    raise();
    // Keys go to whatever has the focus: they are held off on their way there, so the focus
    // itself stays where the operator left it.
    qApp->installEventFilter(this);
}

void TBusyShield::Release() {
    if (FHolds == 0 || --FHolds > 0) {
        return;
    }
    qApp->removeEventFilter(this);
    hide();
}

bool TBusyShield::eventFilter(QObject *AWatched, QEvent *AEvent) {
    switch (AEvent->type()) {
    case QEvent::Resize:
        if (AWatched == parentWidget()) {
            setGeometry(parentWidget()->rect());
        }
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        if (auto *widget = qobject_cast<QWidget *>(AWatched);
            widget != nullptr && widget->window() == window()) {
            AEvent->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

bool TBusyShield::event(QEvent *AEvent) {
    switch (AEvent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        // Taken here, so nothing under the shield starts anything.
        AEvent->accept();
        return true;
    default:
        return QWidget::event(AEvent);
    }
}
