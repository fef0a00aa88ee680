/*
 * Switches QStackedWidget pages either at once or with a slide run by a parallel group of two pos
 * animations. SetActiveTabWithTransition records the pages in FOutgoing and FIncoming and starts
 * the group. Its finished signal calls FinishTransition, which makes the incoming page current and
 * emits activeTabChanged. A new change or a resize first jumps a running slide to its end, so at
 * most one slide runs.
 */
#include "widgets/uPageControl.h"

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

TPageControl::TPageControl(QWidget *AParent)
    : QStackedWidget(AParent)
    , FAnimation(new QParallelAnimationGroup(this)) {
    connect(FAnimation, &QAbstractAnimation::finished, this, &TPageControl::FinishTransition);
}

TPageControl::~TPageControl() {
    // Stopping would still report the end to pages that are being destroyed.
    FAnimation->disconnect(this);
}

QWidget *TPageControl::ActiveTab() const {
    // While sliding, the incoming page counts as active even though currentWidget is still the old
    // one.
    return IsTransitioning() && FIncoming ? FIncoming.data() : currentWidget();
}

bool TPageControl::IsTransitioning() const {
    return FAnimation->state() == QAbstractAnimation::Running;
}

void TPageControl::SetTransitionDuration(int AMilliseconds) {
    FTransitionDuration = qMax(0, AMilliseconds);
}

void TPageControl::SetActiveTab(QWidget *ATab) {
    SetActiveTabWithTransition(ATab, TTabTransition::None, TTabTransitionDirection::Normal);
}

void TPageControl::SetActiveTabWithTransition(QWidget *ATab, TTabTransition ATransition,
                                              TTabTransitionDirection ADirection) {
    if (ATab == nullptr || indexOf(ATab) < 0) {
        return;
    }
    if (IsTransitioning()) {
        FAnimation->setCurrentTime(FAnimation->totalDuration()); // ends it: FinishTransition
    }
    QWidget *outgoing = currentWidget();
    if (ATab == outgoing) {
        return;
    }
    // With the control hidden or no current page, there is nothing to animate.
    if (ATransition == TTabTransition::None || FTransitionDuration == 0 || !isVisible() ||
        outgoing == nullptr) {
        setCurrentWidget(ATab);
        Q_EMIT activeTabChanged(ATab);
        return;
    }

    const QRect area = contentsRect();
    const QPoint home = area.topLeft();
    const QPoint right(area.width(), 0);
    // Example with a 400 px wide area: Normal starts the new page at x +400 and moves the old one
    // to -400. Reversed mirrors both.
    const int sign = ADirection == TTabTransitionDirection::Normal ? 1 : -1;
    FOutgoing = outgoing;
    FIncoming = ATab;
    ATab->setGeometry(area.translated(sign * right));
    ATab->show();
    // The new page is raised so it draws over the current page while it slides.
    ATab->raise();

    // The group owns the last slide's animations, and clearing removes them.
    FAnimation->clear();
    const auto slide = [this](QWidget *APage, QPoint AFrom, QPoint ATo) {
        auto *animation = new QPropertyAnimation(APage, "pos", FAnimation);
        animation->setDuration(FTransitionDuration);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setStartValue(AFrom);
        animation->setEndValue(ATo);
        FAnimation->addAnimation(animation);
    };
    slide(outgoing, home, home - sign * right);
    slide(ATab, home + sign * right, home);
    FAnimation->start();
}

void TPageControl::FinishTransition() {
    QWidget *incoming = FIncoming;
    QWidget *outgoing = FOutgoing;
    FIncoming = nullptr;
    FOutgoing = nullptr;
    if (incoming == nullptr) {
        return; // the page was removed while it slid in
    }
    // setCurrentWidget hides the other pages, so the outgoing page disappears here.
    setCurrentWidget(incoming);
    incoming->setGeometry(contentsRect());
    if (outgoing != nullptr) {
        outgoing->move(contentsRect().topLeft()); // hidden now; back in place for its next turn
    }
    Q_EMIT activeTabChanged(incoming);
}

void TPageControl::resizeEvent(QResizeEvent *AEvent) {
    if (IsTransitioning()) {
        // Ending the slide first lets the stacked widget lay the current page out at the new size.
        FAnimation->setCurrentTime(FAnimation->totalDuration());
    }
    QStackedWidget::resizeEvent(AEvent);
}
