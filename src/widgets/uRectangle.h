#pragma once

#include <QColor>
#include <QWidget>

// A filled and/or outlined rectangle with rounded corners; a plain surface for other controls.
// A transparent fill or stroke colour draws nothing for that part.
class TRectangle : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor fillColor READ FillColor WRITE SetFillColor)
    Q_PROPERTY(QColor strokeColor READ StrokeColor WRITE SetStrokeColor)
    Q_PROPERTY(qreal strokeThickness READ StrokeThickness WRITE SetStrokeThickness)
    Q_PROPERTY(qreal cornerRadius READ CornerRadius WRITE SetCornerRadius)

public:
    explicit TRectangle(QWidget *AParent = nullptr);

    QColor FillColor() const { return FFillColor; }
    void SetFillColor(const QColor &AColor);
    QColor StrokeColor() const { return FStrokeColor; }
    void SetStrokeColor(const QColor &AColor);
    qreal StrokeThickness() const { return FStrokeThickness; }
    void SetStrokeThickness(qreal AThickness);
    qreal CornerRadius() const { return FCornerRadius; }
    void SetCornerRadius(qreal ARadius);

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    // The colours actually painted; a button shades them by its state.
    virtual QColor PaintedFill() const { return FFillColor; }
    virtual QColor PaintedStroke() const { return FStrokeColor; }

private:
    QColor FFillColor = Qt::white;
    QColor FStrokeColor = Qt::transparent;
    qreal FStrokeThickness = 1.0;
    qreal FCornerRadius = 0.0;
};

// A rectangle used as a button: hand cursor, shaded while hovered and pressed, `clicked` on a
// left-button release inside it, and on Space or Enter while it has the keyboard focus. Its child
// widgets (labels, icons) are its face: they take no mouse events, so every click reaches the
// button itself.
class TRectButton : public TRectangle {
    Q_OBJECT

public:
    explicit TRectButton(QWidget *AParent = nullptr);

    // Clicks as if the operator had clicked it (only when enabled).
    void Click();

Q_SIGNALS:
    void clicked();

protected:
    QColor PaintedFill() const override;
    QColor PaintedStroke() const override;

    void childEvent(QChildEvent *AEvent) override;
    void changeEvent(QEvent *AEvent) override;
    void enterEvent(QEnterEvent *AEvent) override;
    void leaveEvent(QEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;
    void focusInEvent(QFocusEvent *AEvent) override;
    void focusOutEvent(QFocusEvent *AEvent) override;
    void paintEvent(QPaintEvent *AEvent) override;

private:
    QColor Shaded(const QColor &AColor) const;

    bool FHovered = false;
    bool FPressed = false;
};
