#pragma once

#include <QWidget>

// A top-level window of the program with the life of a form: FormShow on every showing,
// FormCloseQuery and FormClose on every closing, centred on its screen when first shown.
// Closing the application's main window ends the program; closing any other only hides it.
class TForm : public QWidget {
    Q_OBJECT

public:
    explicit TForm(QWidget *AParent = nullptr);

protected:
    virtual void FormShow() {}
    // False keeps the window open.
    virtual bool FormCloseQuery() { return true; }
    virtual void FormClose() {}

    void showEvent(QShowEvent *AEvent) override;
    void closeEvent(QCloseEvent *AEvent) override;

private:
    bool FPlaced = false;
};
