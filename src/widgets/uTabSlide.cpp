/*
 * Switches a tab widget's page at once, then hides the switch behind a short slide. SlideToTab
 * grabs a picture of the old page and of the new one, and puts a TSlideCover over the page
 * container. The cover's animation moves both pictures sideways by its progress, then the cover
 * hides and deletes itself. Any cover still present is found by its object name and deleted before
 * the next change.
 */
#include "widgets/uTabSlide.h"

#include <QPainter>
#include <QPixmap>
#include <QTabWidget>
#include <QVariantAnimation>

namespace {

const QString CoverName = QStringLiteral("TabSlideCover");

// Lies over a tab widget's pages while they slide: draws the old page leaving and the new one
// coming, then goes. Input passes through to the page under it.
class TSlideCover : public QWidget {
public:
    TSlideCover(QWidget *AParent, QPixmap AOld, QPixmap ANew, int ASign, int AMilliseconds)
        : QWidget(AParent)
        , FOld(std::move(AOld))
        , FNew(std::move(ANew))
        , FSign(ASign) {
        // The fixed name lets SlideToTab find and remove a cover whose slide has not ended.
        setObjectName(CoverName);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *animation = new QVariantAnimation(this);
        animation->setDuration(AMilliseconds);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &AValue) {
            FProgress = AValue.toReal();
            update();
        });
        // The animation is the cover's child, so deleting the cover also removes it.
        connect(animation, &QAbstractAnimation::finished, this, [this] {
            hide();
            deleteLater();
        });
        animation->start();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        // At width 400 and progress 0.5 the shift is 200. With sign 1 the old picture is drawn at
        // -200 and the new one at 200. With sign -1 both move the other way, so the new page comes
        // in from the left.
        const int shift = qRound(FProgress * width());
        painter.drawPixmap(-FSign * shift, 0, FOld);
        painter.drawPixmap(FSign * (width() - shift), 0, FNew);
    }

private:
    QPixmap FOld;
    QPixmap FNew;
    int FSign;
    qreal FProgress = 0.0;
};

} // namespace

void SlideToTab(QTabWidget *ATabs, QWidget *APage, TTabTransitionDirection ADirection,
                int AMilliseconds) {
    QWidget *outgoing = ATabs->currentWidget();
    // A page that does not belong to ATabs, or is already current, changes nothing and leaves any
    // running slide alone.
    if (ATabs->indexOf(APage) < 0 || APage == outgoing) {
        return;
    }
    // The cover becomes a child of the pages' own parent, so it covers the pages and not the tab
    // bar.
    QWidget *pages = APage->parentWidget();
    // Deleting the old cover ends its slide at once. findChild returns null when there is none,
    // and deleting null does nothing.
    delete pages->findChild<QWidget *>(CoverName, Qt::FindDirectChildrenOnly);
    if (AMilliseconds <= 0 || !ATabs->isVisible() || outgoing == nullptr) {
        ATabs->setCurrentWidget(APage);
        return;
    }
    // The old page is measured and grabbed before the switch hides it.
    const QRect area = outgoing->geometry();
    const QPixmap before = outgoing->grab();
    ATabs->setCurrentWidget(APage);
    // The new page gets the old page's area before it is grabbed, so both pictures are the same
    // size.
    APage->setGeometry(area);
    const int sign = ADirection == TTabTransitionDirection::Normal ? 1 : -1;
    auto *cover = new TSlideCover(pages, before, APage->grab(), sign, AMilliseconds);
    cover->setGeometry(area);
    cover->show();
    // Raising puts the cover above the new page, which was just made current.
    cover->raise();
}
