/*
 * Draws an image from a path, scaled to fit the widget and centred. SetSource uses a QSvgRenderer
 * for paths ending in .svg and a QPixmap otherwise. HasImage, sizeHint and paintEvent all read
 * whichever one is set. Presses are taken only when IsClickable finds clicked connected, and
 * clicked fires on a left release inside the widget.
 */
#include "widgets/uImage.h"

#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

TImage::TImage(QWidget *AParent)
    : QWidget(AParent) {}

TImage::~TImage() = default;

void TImage::SetSource(const QString &ASource) {
    FSource = ASource;
    // Both holders are cleared, so a failed load leaves no earlier image behind.
    FSvg.reset();
    FPixmap = QPixmap();
    if (ASource.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        auto renderer = std::make_unique<QSvgRenderer>(ASource);
        if (renderer->isValid()) {
            FSvg = std::move(renderer);
        }
    } else if (!ASource.isEmpty()) {
        FPixmap.load(ASource);
    }
    if (!ASource.isEmpty() && !HasImage()) {
        qWarning("Imagem %s não encontrada", qUtf8Printable(ASource));
    }
    updateGeometry();
    update();
}

bool TImage::HasImage() const {
    return FSvg != nullptr || !FPixmap.isNull();
}

QSize TImage::sizeHint() const {
    if (FSvg) {
        return FSvg->defaultSize();
    }
    // With no image at all, the hint falls back to 24x24.
    return FPixmap.isNull() ? QSize(24, 24) : FPixmap.deviceIndependentSize().toSize();
}

void TImage::paintEvent(QPaintEvent *) {
    if (!HasImage()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF natural = FSvg ? QSizeF(FSvg->defaultSize()) : FPixmap.deviceIndependentSize();
    // Example: a 100x50 image in a 40x40 widget becomes 40x20, centred from y 10 to 30.
    QSizeF fitted = natural.scaled(QSizeF(size()), Qt::KeepAspectRatio);
    QRectF target(QPointF(), fitted);
    target.moveCenter(QRectF(rect()).center());
    if (FSvg) {
        FSvg->render(&painter, target);
    } else {
        painter.drawPixmap(target, FPixmap, FPixmap.rect());
    }
}

bool TImage::IsClickable() const {
    // The method is looked up once and shared by every instance.
    static const QMetaMethod clickedSignal = QMetaMethod::fromSignal(&TImage::clicked);
    return isEnabled() && isSignalConnected(clickedSignal);
}

void TImage::mousePressEvent(QMouseEvent *AEvent) {
    if (AEvent->button() != Qt::LeftButton || !IsClickable()) {
        // An ignored press goes on to the parent widget.
        AEvent->ignore();
        return;
    }
    FPressed = true;
}

void TImage::mouseReleaseEvent(QMouseEvent *AEvent) {
    if (AEvent->button() != Qt::LeftButton || !FPressed) {
        AEvent->ignore();
        return;
    }
    FPressed = false;
    // Releasing outside the widget cancels the click.
    if (rect().contains(AEvent->position().toPoint())) {
        Q_EMIT clicked();
    }
}
