/*
 * Draws a grey ring with a 100-degree blue arc on it. While the timer runs, each 16 ms tick
 * advances FAngle by 6 degrees and repaints, so one turn takes 60 ticks, about a second.
 */
#include "widgets/uAniIndicator.h"

#include <QPainter>

TAniIndicator::TAniIndicator(QWidget *AParent)
    : QWidget(AParent) {
    FTimer.setInterval(16);
    connect(&FTimer, &QTimer::timeout, this, [this] {
        FAngle = (FAngle + 6) % 360;
        update();
    });
}

void TAniIndicator::SetEnabled(bool AEnabled) {
    if (AEnabled) {
        FTimer.start();
    } else {
        FTimer.stop();
    }
    update();
}

void TAniIndicator::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int side = qMin(width(), height()) - 6;
    const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    painter.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 4));
    painter.drawEllipse(box);
    painter.setPen(QPen(QColor(0x0C, 0x9A, 0xBE), 4, Qt::SolidLine, Qt::RoundCap));
    // Qt measures angles in sixteenths of a degree, counterclockwise, so the negated start turns
    // the arc clockwise.
    painter.drawArc(box, -FAngle * 16, 100 * 16);
}
