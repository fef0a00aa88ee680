#pragma once

#include <QTimer>
#include <QWidget>

// A busy indicator: an arc that turns while Enabled.
class TAniIndicator : public QWidget {
    Q_OBJECT

public:
    explicit TAniIndicator(QWidget *AParent = nullptr);

    bool Enabled() const { return FTimer.isActive(); }
    void SetEnabled(bool AEnabled);

    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent *AEvent) override;

private:
    QTimer FTimer;
    int FAngle = 0;
};
