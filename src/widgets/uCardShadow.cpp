/*
 * Draws a blurred rounded-rectangle shadow for a TRectangle card from a sibling widget. The
 * constructor hooks the card with an event filter and a destroyed connection. Follow copies the
 * card's geometry, grown by the blur and moved by the offset, along with its visibility and
 * stacking. paintEvent draws the card's shape into an alpha mask and blurs it with BlurAlpha. It
 * keeps the result in FPicture until the widget's size changes.
 */
#include "widgets/uCardShadow.h"

#include <QEvent>
#include <QPainter>
#include <vector>

namespace {

// Three box blurs in each direction of an alpha mask: close to a Gaussian of about 3 x ARadius.
void BlurAlpha(QImage &AMask, int ARadius) {
    const int width = AMask.width();
    const int height = AMask.height();
    const int span = 2 * ARadius + 1;
    // One buffer, sized for the longer side, serves both the row and the column passes.
    std::vector<int> line(static_cast<size_t>(qMax(width, height)));
    const auto pass = [&](int ACount, int ALength, auto &&AAt) {
        for (int index = 0; index < ACount; ++index) {
            for (int at = 0; at < ALength; ++at) {
                // Each line is copied first because the window sums must read unblurred values
                // while AAt writes results in place.
                line[static_cast<size_t>(at)] = AAt(index, at);
            }
            int sum = 0;
            for (int at = -ARadius; at <= ARadius; ++at) {
                sum += at >= 0 && at < ALength ? line[static_cast<size_t>(at)] : 0;
            }
            for (int at = 0; at < ALength; ++at) {
                AAt(index, at) = static_cast<uchar>(sum / span);
                const int out = at - ARadius;
                const int in = at + ARadius + 1;
                // Slides the window one step: the pixel leaving on the left is dropped and the one
                // entering on the right is added.
                sum += (in < ALength ? line[static_cast<size_t>(in)] : 0) -
                       (out >= 0 ? line[static_cast<size_t>(out)] : 0);
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(height, width,
             [&](int ARow, int AColumn) -> uchar & { return AMask.scanLine(ARow)[AColumn]; });
        pass(width, height,
             [&](int AColumn, int ARow) -> uchar & { return AMask.scanLine(ARow)[AColumn]; });
    }
}

} // namespace

TCardShadow::TCardShadow(TRectangle *ACard, int ABlur, QPoint AOffset, int AAlpha)
    : QWidget(ACard->parentWidget())
    , FCard(ACard)
    , FBlur(ABlur)
    , FOffset(AOffset)
    , FAlpha(AAlpha) {
    setObjectName(ACard->objectName() + QStringLiteral("Shadow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    ACard->installEventFilter(this);
    // The shadow is a child of the card's parent, not of the card, so it removes itself when the
    // card goes.
    connect(ACard, &QObject::destroyed, this, [this] {
        hide();
        deleteLater();
    });
    Follow();
}

bool TCardShadow::eventFilter(QObject *, QEvent *AEvent) {
    switch (AEvent->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
        Follow();
        break;
    default:
        break;
    }
    return false;
}

void TCardShadow::paintEvent(QPaintEvent *) {
    if (FCard == nullptr) {
        return;
    }
    if (FPicture.size() != size()) {
        QImage mask(size(), QImage::Format_Alpha8);
        mask.fill(0);
        {
            QPainter painter(&mask);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, FAlpha));
            // The card shape sits FBlur in from each edge, matching the margin Follow adds.
            // Example: a 200x80 card with FBlur 12 gives a 224x104 widget.
            painter.drawRoundedRect(QRectF(FBlur, FBlur, FCard->width(), FCard->height()),
                                    FCard->CornerRadius(), FCard->CornerRadius());
        }
        // Three passes of radius FBlur / 3 spread about FBlur past the shape. The radius is at
        // least 1, so small blurs still soften.
        BlurAlpha(mask, qMax(1, FBlur / 3));
        FPicture = mask;
    }
    QPainter(this).drawImage(0, 0, FPicture);
}

void TCardShadow::Follow() {
    if (FCard == nullptr) {
        return;
    }
    setGeometry(FCard->geometry().translated(FOffset).adjusted(-FBlur, -FBlur, FBlur, FBlur));
    setVisible(!FCard->isHidden());
    // Restacking on every change keeps the shadow directly under the card when siblings are
    // raised.
    stackUnder(FCard);
}
