#pragma once

#include <QAbstractButton>
#include <QPropertyAnimation>

// An on/off switch: a rounded track with a knob that slides to the side of its state.
// IsChecked() is the state; toggled(bool) reports every change, by click or by code.
class TSwitch : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(qreal KnobPosition READ KnobPosition WRITE SetKnobPosition)

public:
    explicit TSwitch(QWidget *AParent = nullptr);

    QSize sizeHint() const override;

    qreal KnobPosition() const { return FKnobPosition; }
    void SetKnobPosition(qreal APosition);

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    bool hitButton(const QPoint &APosition) const override;

private:
    void AnimateTo(bool AChecked);

    qreal FKnobPosition = 0; // 0 off .. 1 on
    QPropertyAnimation FAnimation;
};
