/*
 * Edits a non-negative whole number through a QIntValidator bound to 0..FMax. Emits Enter on
 * focus-in and MouseUp after a mouse release.
 */
#include "widgets/uNumberBox.h"

#include <QIntValidator>

TNumberBox::TNumberBox(QWidget *AParent)
    : QLineEdit(AParent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setFrame(false);
    setStyleSheet(QStringLiteral("TNumberBox { background: transparent; "
                                 "border: none; border-bottom: 1px solid #0C9ABE; }"));
    // Installs the validator for the default maximum.
    SetMax(FMax);
}

void TNumberBox::SetMax(int AMax) {
    FMax = AMax;
    setValidator(new QIntValidator(0, AMax, this));
}

int TNumberBox::Value() const {
    bool ok = false;
    const int value = text().toInt(&ok);
    // Empty or unreadable text reads as 0.
    return ok ? value : 0;
}

void TNumberBox::focusInEvent(QFocusEvent *AEvent) {
    QLineEdit::focusInEvent(AEvent);
    Q_EMIT Enter();
}

void TNumberBox::mouseReleaseEvent(QMouseEvent *AEvent) {
    QLineEdit::mouseReleaseEvent(AEvent);
    Q_EMIT MouseUp();
}
