#pragma once

#include <QColor>
#include <QLabel>
#include <QVariantAnimation>

// A text that acts as a link-like button: hand cursor, a colour that turns while the mouse is
// over it, `clicked` on a left-button release inside it.
class TTextButton : public QLabel {
    Q_OBJECT

public:
    explicit TTextButton(QWidget *AParent = nullptr);

    void SetColors(const QColor &ANormal, const QColor &AHover);
    void Click();

Q_SIGNALS:
    void clicked();

protected:
    void enterEvent(QEnterEvent *AEvent) override;
    void leaveEvent(QEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;

private:
    void ApplyColor(const QColor &AColor);

    QColor FNormal = QColor(0x0C, 0x9A, 0xBE);
    QColor FHover = QColor(0x0A, 0x7B, 0x98);
    QVariantAnimation FFade;
    bool FPressed = false;
};
