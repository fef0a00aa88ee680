/*
 * A checkable QAbstractButton drawn as a rounded track with a round knob. Toggling, by click or by
 * code, calls AnimateTo through toggled. AnimateTo moves the KnobPosition property from where it
 * is to 0 or 1, and each step goes through SetKnobPosition, which repaints. paintEvent turns that
 * 0 to 1 position into the knob's left edge.
 */
#include "widgets/uSwitch.h"

#include <QPainter>

namespace {
const QColor TrackOn(0x29, 0xB6, 0xC5);
const QColor TrackOff(0xBD, 0xBD, 0xBD);
} // namespace

TSwitch::TSwitch(QWidget *AParent)
    : QAbstractButton(AParent)
    , FAnimation(this, "KnobPosition") {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    FAnimation.setDuration(120);
    connect(this, &QAbstractButton::toggled, this, &TSwitch::AnimateTo);
}

QSize TSwitch::sizeHint() const {
    return {44, 24};
}

void TSwitch::SetKnobPosition(qreal APosition) {
    FKnobPosition = APosition;
    update();
}

void TSwitch::AnimateTo(bool AChecked) {
    FAnimation.stop();
    // A hidden switch jumps straight to its end position, so it is already in place when it is
    // shown later.
    if (!isVisible()) {
        SetKnobPosition(AChecked ? 1 : 0);
        return;
    }
    // Starting from the current position means a toggle during a slide turns the knob back from
    // where it is, not from an end.
    FAnimation.setStartValue(FKnobPosition);
    FAnimation.setEndValue(AChecked ? 1.0 : 0.0);
    FAnimation.start();
}

bool TSwitch::hitButton(const QPoint &APosition) const {
    // The whole widget counts as the hit area, including the margin around the smaller track.
    return rect().contains(APosition);
}

void TSwitch::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The track is at most 40 by 20, at the right edge and centred vertically. At the 44 by 24
    // size hint it sits at (4, 2).
    const QSizeF track(qMin<qreal>(width(), 40), qMin<qreal>(height(), 20));
    const QRectF trackRect(QPointF(width() - track.width(), (height() - track.height()) / 2),
                           track);
    QColor fill = isChecked() ? TrackOn : TrackOff;
    if (!isEnabled()) {
        fill.setAlpha(110);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(trackRect, track.height() / 2, track.height() / 2);

    const qreal knob = track.height() - 4;
    // With a 20-high track the knob is 16, so its left edge is 6 + 20 * position: 6 when off and
    // 26 when on. That leaves 2 pixels of track on each side.
    const qreal left = trackRect.left() + 2 + FKnobPosition * (track.width() - knob - 4);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(left, trackRect.top() + 2, knob, knob));
    if (hasFocus()) {
        painter.setPen(QPen(TrackOn.darker(130), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(trackRect.adjusted(0.5, 0.5, -0.5, -0.5), track.height() / 2,
                                track.height() / 2);
    }
}
