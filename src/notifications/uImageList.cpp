/*
 * Keeps icons in insertion order, addressed by index, and draws one of them in a widget. Each
 * TGlyph setter re-runs UpdateVisibility, which shows the widget only while its list holds a
 * non-null icon at its index; paintEvent applies the same test again before drawing.
 */
#include "notifications/uImageList.h"

#include <QPainter>

TImageList::TImageList(QObject *AOwner)
    : QObject(AOwner) {}

int TImageList::Add(const QIcon &AIcon) {
    FImages.append(AIcon);
    // The first icon added gets index 0, the next 1.
    return FImages.size() - 1;
}

bool TImageList::HasImage(int AIndex) const {
    return AIndex >= 0 && AIndex < FImages.size() && !FImages.at(AIndex).isNull();
}

QIcon TImageList::Image(int AIndex) const {
    return HasImage(AIndex) ? FImages.at(AIndex) : QIcon();
}

TGlyph::TGlyph(QWidget *AParent)
    : QWidget(AParent) {
    UpdateVisibility();
}

void TGlyph::SetImages(TImageList *AImages) {
    FImages = AImages;
    UpdateVisibility();
}

void TGlyph::SetImageIndex(int AImageIndex) {
    FImageIndex = AImageIndex;
    UpdateVisibility();
}

void TGlyph::UpdateVisibility() {
    setVisible(FImages != nullptr && FImages->HasImage(FImageIndex));
    update();
}

void TGlyph::paintEvent(QPaintEvent *) {
    if (FImages == nullptr || !FImages->HasImage(FImageIndex)) {
        return;
    }
    const QIcon icon = FImages->Image(FImageIndex);
    const QPixmap pixmap = icon.pixmap(size(), devicePixelRatioF());
    if (pixmap.isNull()) {
        return;
    }
    // Scale to fit either way: a small bitmap grows to the box like a vector icon does.
    const QSizeF natural = pixmap.deviceIndependentSize();
    // A 16 by 16 bitmap in a 48 by 24 box fits to 24 by 24, then sits centred with 12 pixels on
    // either side.
    const QSizeF fitted = natural.scaled(QSizeF(size()), Qt::KeepAspectRatio);
    QRectF target(QPointF(), fitted);
    target.moveCenter(QRectF(rect()).center());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
}
