/*
 * Shows a white callout inside its parent widget, under an anchor control, with a triangular
 * pointer aimed at the anchor. Popup places, raises and focuses it, then installs an
 * application-wide event filter. eventFilter closes it on a press outside it or on Escape.
 * ClosePopup removes the filter, hides it and emits Closed. Popup also stores the pointer position
 * in FPointerX for paintEvent.
 */
#include "widgets/uCalloutPopup.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

TCalloutPopup::TCalloutPopup(QWidget *AParent)
    : QFrame(AParent) {
    setAttribute(Qt::WA_TranslucentBackground);
    // The top margin keeps child content out of the strip the pointer is drawn in.
    setContentsMargins(0, PointerHeight, 0, 0);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 70));
    setGraphicsEffect(shadow);
    hide();
}

void TCalloutPopup::Popup(QWidget *AAnchor, QPoint AOffset) {
    QWidget *host = parentWidget();
    if (host == nullptr || AAnchor == nullptr) {
        return;
    }
    const QPoint anchorBottom =
        AAnchor->mapTo(host, QPoint(AAnchor->width() / 2, AAnchor->height()));
    QPoint topLeft(anchorBottom.x() - width() / 2 + AOffset.x(), anchorBottom.y() + AOffset.y());
    // Clamping keeps the popup inside the host; a popup wider than the host is pinned to 0.
    topLeft.setX(qBound(0, topLeft.x(), qMax(0, host->width() - width())));
    topLeft.setY(qBound(0, topLeft.y(), qMax(0, host->height() - height())));
    move(topLeft);
    // The tip follows the anchor even after clamping, but stays at least 12 px from each side.
    // Example: anchor x 200, width 240 and no offset give left 80 and a tip at 120.
    FPointerX = qBound(12, anchorBottom.x() - topLeft.x(), qMax(12, width() - 12));
    raise();
    show();
    setFocus();
    qApp->installEventFilter(this);
}

void TCalloutPopup::ClosePopup() {
    // Checking visibility keeps a hidden popup from emitting Closed a second time.
    if (!isVisible()) {
        return;
    }
    qApp->removeEventFilter(this);
    hide();
    Q_EMIT Closed();
}

bool TCalloutPopup::eventFilter(QObject *AWatched, QEvent *AEvent) {
    if (AEvent->type() == QEvent::MouseButtonPress) {
        // A real press reaches the top-level QWindow before the widget under it: judge by where
        // it is, not by who receives it, or a click on an item would close the popup first.
        const auto *mouse = static_cast<QMouseEvent *>(AEvent);
        const bool inside = rect().contains(mapFromGlobal(mouse->globalPosition().toPoint()));
        if (!inside) {
            ClosePopup();
        }
    } else if (AEvent->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent *>(AEvent)->key() == Qt::Key_Escape) {
        ClosePopup();
        // Escape is consumed, but outside presses are not, so they still reach their target.
        return true;
    }
    return QFrame::eventFilter(AWatched, AEvent);
}

void TCalloutPopup::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(0.5, PointerHeight + 0.5, width() - 1, height() - PointerHeight - 1),
                        6, 6);
    QPainterPath pointer;
    // The triangle's base at PointerHeight + 1 overlaps the body's top edge, so the union leaves
    // no gap.
    pointer.moveTo(FPointerX - PointerHeight, PointerHeight + 1);
    pointer.lineTo(FPointerX, 0.5);
    pointer.lineTo(FPointerX + PointerHeight, PointerHeight + 1);
    pointer.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(path.united(pointer));
}
