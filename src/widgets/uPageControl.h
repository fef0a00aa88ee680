#pragma once

#include <QPointer>
#include <QStackedWidget>

class QParallelAnimationGroup;

enum class TTabTransition { None, Slide };
// Normal slides the new page in from the right (forward); Reversed from the left (back).
enum class TTabTransitionDirection { Normal, Reversed };

// Pages without tab headers: the program changes the page, either at once or by sliding the new
// page in while the old one slides out. `currentWidget()` changes when a slide ends;
// `ActiveTab()` is already the new page while it slides in.
class TPageControl : public QStackedWidget {
    Q_OBJECT
    Q_PROPERTY(int transitionDuration READ TransitionDuration WRITE SetTransitionDuration)

public:
    explicit TPageControl(QWidget *AParent = nullptr);
    ~TPageControl() override;

    QWidget *ActiveTab() const;
    // Shows ATab at once; a slide under way is cut short.
    void SetActiveTab(QWidget *ATab);
    // Slides to ATab. A slide under way ends at once before the new one starts; a hidden control
    // or a zero duration changes the page at once.
    void SetActiveTabWithTransition(QWidget *ATab, TTabTransition ATransition,
                                    TTabTransitionDirection ADirection);

    bool IsTransitioning() const;
    // Milliseconds a slide lasts.
    int TransitionDuration() const { return FTransitionDuration; }
    void SetTransitionDuration(int AMilliseconds);

Q_SIGNALS:
    // A page change has ended (at once or after its slide); ATab is the page now shown.
    void activeTabChanged(QWidget *ATab);

protected:
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void FinishTransition();

    QParallelAnimationGroup *FAnimation = nullptr;
    QPointer<QWidget> FOutgoing;
    QPointer<QWidget> FIncoming;
    int FTransitionDuration = 250;
};
