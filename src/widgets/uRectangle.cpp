/*
 * Paints a rounded rectangle with an optional fill and outline, and builds TRectButton on it.
 * TRectangle's paintEvent takes its colours from PaintedFill and PaintedStroke. TRectButton
 * defines both to shade the colours by its enabled, pressed and hovered state, which its mouse,
 * enter, leave and change handlers keep current. The button emits clicked on a left release that
 * ends a press inside it, or on Space or Return through Click. It draws a dotted ring while
 * focused.
 */
#include "widgets/uRectangle.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

TRectangle::TRectangle(QWidget *AParent)
    : QWidget(AParent) {}

void TRectangle::SetFillColor(const QColor &AColor) {
    FFillColor = AColor;
    update();
}

void TRectangle::SetStrokeColor(const QColor &AColor) {
    FStrokeColor = AColor;
    update();
}

void TRectangle::SetStrokeThickness(qreal AThickness) {
    // Negative values clamp to 0, and 0 turns the outline off.
    FStrokeThickness = qMax<qreal>(0.0, AThickness);
    update();
}

void TRectangle::SetCornerRadius(qreal ARadius) {
    FCornerRadius = qMax<qreal>(0.0, ARadius);
    update();
}

void TRectangle::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = PaintedFill();
    const QColor stroke = PaintedStroke();
    // A transparent colour or a zero thickness draws no outline and needs no inset.
    const bool stroked = stroke.alpha() > 0 && FStrokeThickness > 0.0;
    // Inset by half the pen so the outline lies wholly inside the widget.
    const qreal inset = stroked ? FStrokeThickness / 2.0 : 0.0;
    // Example: a thickness of 2 on a 100x40 widget gives the area from 1,1 to 99,39.
    const QRectF area = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.setPen(stroked ? QPen(stroke, FStrokeThickness) : QPen(Qt::NoPen));
    painter.setBrush(fill.alpha() > 0 ? QBrush(fill) : QBrush(Qt::NoBrush));
    painter.drawRoundedRect(area, FCornerRadius, FCornerRadius);
}

TRectButton::TRectButton(QWidget *AParent)
    : TRectangle(AParent) {
    setCursor(Qt::PointingHandCursor);
    // Reachable by Tab, but a mouse click does not take the focus from the field being edited.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

void TRectButton::Click() {
    if (isEnabled()) {
        Q_EMIT clicked();
    }
}

QColor TRectButton::Shaded(const QColor &AColor) const {
    // Disabled takes precedence over pressed, and pressed over hovered.
    if (!isEnabled()) {
        QColor faded = AColor;
        // Disabled colours keep their hue at 45% of their opacity.
        faded.setAlphaF(AColor.alphaF() * 0.45f);
        return faded;
    }
    if (FPressed) {
        return AColor.darker(118);
    }
    if (FHovered) {
        return AColor.lighter(108);
    }
    return AColor;
}

QColor TRectButton::PaintedFill() const {
    const QColor fill = FillColor();
    if (fill.alpha() == 0 && isEnabled() && (FHovered || FPressed)) {
        // An outlined button has no fill to shade: tint it with its outline instead.
        QColor tint = StrokeColor();
        // A pressed button gets a stronger tint than a hovered one.
        tint.setAlpha(FPressed ? 40 : 18);
        return tint;
    }
    return Shaded(fill);
}

QColor TRectButton::PaintedStroke() const {
    return Shaded(StrokeColor());
}

void TRectButton::childEvent(QChildEvent *AEvent) {
    if (AEvent->added() && AEvent->child()->isWidgetType()) {
        // Children ignore the mouse, so presses on a label or icon inside reach the button.
        static_cast<QWidget *>(AEvent->child())->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    TRectangle::childEvent(AEvent);
}

void TRectButton::changeEvent(QEvent *AEvent) {
    if (AEvent->type() == QEvent::EnabledChange) {
        // A press cut off by disabling is dropped, so the later release emits nothing.
        FPressed = false;
        update();
    }
    TRectangle::changeEvent(AEvent);
}

void TRectButton::enterEvent(QEnterEvent *AEvent) {
    FHovered = true;
    update();
    TRectangle::enterEvent(AEvent);
}

void TRectButton::leaveEvent(QEvent *AEvent) {
    FHovered = false;
    update();
    TRectangle::leaveEvent(AEvent);
}

void TRectButton::mousePressEvent(QMouseEvent *AEvent) {
    if (AEvent->button() != Qt::LeftButton) {
        // Presses of other buttons go on to the parent.
        AEvent->ignore();
        return;
    }
    FPressed = true;
    update();
}

void TRectButton::mouseMoveEvent(QMouseEvent *AEvent) {
    // Dragging out of the button cancels the press, dragging back in restores it.
    const bool inside = rect().contains(AEvent->position().toPoint());
    if ((AEvent->buttons() & Qt::LeftButton) && inside != FPressed) {
        FPressed = inside;
        update();
    }
}

void TRectButton::mouseReleaseEvent(QMouseEvent *AEvent) {
    if (AEvent->button() != Qt::LeftButton) {
        AEvent->ignore();
        return;
    }
    const bool wasPressed = FPressed;
    FPressed = false;
    update();
    // Releasing outside the button, or after a drag cancelled the press, gives no click.
    if (wasPressed && rect().contains(AEvent->position().toPoint())) {
        Q_EMIT clicked();
    }
}

void TRectButton::keyPressEvent(QKeyEvent *AEvent) {
    switch (AEvent->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Holding a key down clicks only once.
        if (!AEvent->isAutoRepeat()) {
            Click();
        }
        break;
    default:
        TRectangle::keyPressEvent(AEvent);
    }
}

void TRectButton::focusInEvent(QFocusEvent *AEvent) {
    // Repaints to draw or remove the focus ring.
    update();
    TRectangle::focusInEvent(AEvent);
}

void TRectButton::focusOutEvent(QFocusEvent *AEvent) {
    update();
    TRectangle::focusOutEvent(AEvent);
}

void TRectButton::paintEvent(QPaintEvent *AEvent) {
    TRectangle::paintEvent(AEvent);
    if (!hasFocus()) {
        return;
    }
    // Keyboard focus: a thin ring just inside the edge, in a shade that shows on the fill.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor base = FillColor().alpha() > 0 ? FillColor() : StrokeColor();
    // Dark bases (lightness under 150) get a translucent white ring, and light ones a darker shade
    // of the base.
    QColor ring = base.lightness() < 150 ? QColor(255, 255, 255, 170) : base.darker(140);
    painter.setPen(QPen(ring, 1.5, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // The ring sits 3 px in, with its radius 2 smaller; a radius of 6 gives 4.
    const qreal radius = qMax<qreal>(0.0, CornerRadius() - 2.0);
    painter.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), radius, radius);
}
