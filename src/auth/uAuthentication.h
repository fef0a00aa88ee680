#pragma once

#include "app/uForm.h"

class QLineEdit;
class QPushButton;

// The first window: obtains the access key (stored, typed or read from a QR code) and hands over
// to the monitor window whenever it holds a non-empty key.
class TfrmAuthentication : public TForm {
    Q_OBJECT

public:
    explicit TfrmAuthentication(QWidget *AParent = nullptr);

    // The hand-over to the monitor window.
    void OpenMonitorCatracasWindow();

protected:
    void FormShow() override;

private:
    void Rectangle1Click();

    QLineEdit *AccessKeyEdit = nullptr;
    QPushButton *Rectangle1 = nullptr;
};

extern TfrmAuthentication *frmAuthentication;
