/*
 * A QLabel used as a clickable text. Its colour is the palette's WindowText colour, and FFade
 * moves it between the normal and hover colours over 200 ms. Each animation step calls ApplyColor.
 * A left press followed by a left release inside the label calls Click, which emits clicked only
 * while the label is enabled.
 */
#include "widgets/uTextButton.h"

#include <QMouseEvent>

TTextButton::TTextButton(QWidget *AParent)
    : QLabel(AParent) {
    setCursor(Qt::PointingHandCursor);
    setTextFormat(Qt::PlainText);
    setAttribute(Qt::WA_Hover);
    FFade.setDuration(200);
    connect(&FFade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &AValue) { ApplyColor(AValue.value<QColor>()); });
    ApplyColor(FNormal);
}

void TTextButton::SetColors(const QColor &ANormal, const QColor &AHover) {
    FNormal = ANormal;
    FHover = AHover;
    // New colours take effect at once, with no fade. The one shown matches whether the mouse is
    // over the label now.
    ApplyColor(underMouse() ? FHover : FNormal);
}

void TTextButton::ApplyColor(const QColor &AColor) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, AColor);
    setPalette(palette);
}

void TTextButton::Click() {
    if (isEnabled()) {
        Q_EMIT clicked();
    }
}

void TTextButton::enterEvent(QEnterEvent *AEvent) {
    QLabel::enterEvent(AEvent);
    FFade.stop();
    // The fade starts from the colour on screen, so leaving in mid-fade turns back smoothly from
    // there.
    FFade.setStartValue(palette().color(QPalette::WindowText));
    FFade.setEndValue(FHover);
    FFade.start();
}

void TTextButton::leaveEvent(QEvent *AEvent) {
    QLabel::leaveEvent(AEvent);
    FFade.stop();
    FFade.setStartValue(palette().color(QPalette::WindowText));
    FFade.setEndValue(FNormal);
    FFade.start();
}

void TTextButton::mousePressEvent(QMouseEvent *AEvent) {
    // Only a left press arms the click. Accepting the event keeps it from reaching the parent.
    FPressed = AEvent->button() == Qt::LeftButton;
    AEvent->accept();
}

void TTextButton::mouseReleaseEvent(QMouseEvent *AEvent) {
    // Dragging out of the label before releasing cancels the click. FPressed is cleared either
    // way.
    const bool click = FPressed && AEvent->button() == Qt::LeftButton &&
                       rect().contains(AEvent->position().toPoint());
    FPressed = false;
    AEvent->accept();
    if (click) {
        Click();
    }
}
