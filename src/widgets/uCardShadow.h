#pragma once

#include "widgets/uRectangle.h"

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QWidget>

// The soft shadow of a card, drawn by a widget of its own just under it from a picture made once
// per size. A graphics effect on the card would render the card and all it holds off screen and
// blur it again at every repaint, also when only a widget below it changes (a log view repainting
// up to 60 times a second under the card, or under a banner over it).
//
// The shadow is a sibling of the card: it follows the card's geometry, visibility and stacking,
// takes no mouse input, and goes away with the card.
class TCardShadow final : public QWidget {
    Q_OBJECT

public:
    // ABlur: how far the shadow spreads past the card's edges; AOffset: where it falls; AAlpha:
    // its darkness where the card would sit.
    TCardShadow(TRectangle *ACard, int ABlur, QPoint AOffset, int AAlpha);

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    void paintEvent(QPaintEvent *AEvent) override;

private:
    void Follow();

    QPointer<TRectangle> FCard;
    int FBlur;
    QPoint FOffset;
    int FAlpha;
    QImage FPicture;
};
