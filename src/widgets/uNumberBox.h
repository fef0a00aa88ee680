#pragma once

#include <QLineEdit>

// A box for a whole number between 0 and Max, right-aligned on a transparent field with a
// coloured underline. Enter and MouseUp let the owner select the number when it is reached.
class TNumberBox : public QLineEdit {
    Q_OBJECT

public:
    explicit TNumberBox(QWidget *AParent = nullptr);

    void SetMax(int AMax);
    int Max() const { return FMax; }
    // The text read as a whole number; 0 when it is not one.
    int Value() const;

Q_SIGNALS:
    void Enter();
    void MouseUp();

protected:
    void focusInEvent(QFocusEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;

private:
    int FMax = 1000000000;
};
