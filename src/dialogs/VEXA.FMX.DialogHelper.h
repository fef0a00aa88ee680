#pragma once

#include "dialogs/uPlatformServices.h"

#include <QDialog>
#include <QList>
#include <functional>

class QLineEdit;

// A message or input dialog built at run time. It vets every attempt to close it, hands the
// result to its caller exactly once, at the accepted close, and then frees itself.
class TDialogForm : public QDialog {
    Q_OBJECT

public:
    explicit TDialogForm(QWidget *AParent = nullptr);

    QStringList FValues;
    QList<QLineEdit *> FEdits;
    std::function<void()> FCloseQueryProc;
    bool FCanCancel = false;

    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult AResult) { FModalResult = AResult; }
    // Whether the form shows the close box (and so may be left with Escape).
    bool HasCloseBox() const;

    // Shows the form and waits until it has closed; the form is gone when this returns.
    TModalResult ShowModal();
    // Shows the form and returns at once.
    void ShowNonModal();

    // False keeps the form open.
    virtual bool CloseQuery();
    void FormKeyDown(QObject *ASender, int &AKey, QChar &AKeyChar, Qt::KeyboardModifiers AShift);
    void ButtonClick(QObject *ASender);

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;
    void closeEvent(QCloseEvent *AEvent) override;
    void reject() override;

private:
    // Asks the form to close with the result it carries now.
    void RequestClose();

    TModalResult FModalResult = mrNone;
    bool FModalDisplay = false;
    bool FOwnRequest = false;
    bool FClosed = false;
};

// Builds complete dialog forms, sized and placed but not shown.
class TDialogBuilder {
public:
    // nullptr when the form could not be built.
    static TDialogForm *MessageDialog(const QString &AMessage, TMsgDlgType ADialogType,
                                      TMsgDlgButtons AButtons, TMsgDlgBtn ADefaultButton,
                                      int AHelpCtx, const TInputCloseDialogProc &ACloseDialogProc,
                                      bool ForceCanCancel);
    // Throws Exception for bad arrays; nullptr when the form could not be built.
    static TDialogForm *InputQuery(const QString &ACaption, const QStringList &APrompts,
                                   const QStringList &ADefaultValues,
                                   const TInputCloseQueryProc &ACloseQueryProc);
};

// Builds a form and shows it, waiting (AModalAndSync) or not; the outcome reaches the caller
// only through the callback. A form that cannot be built counts as cancelled: the callback
// still runs once, with Cancel (and the default values of an input query).
class TDialogHelper {
public:
    static void ShowMessage(const QString &AMessage, const TInputCloseDialogProc &ACloseDialogProc,
                            bool AModalAndSync);
    static void ShowMessage(const QString &AMessage,
                            const TInputCloseDialogEvent &ACloseDialogEvent, QObject *AContext,
                            bool AModalAndSync);
    static void MessageDialog(const QString &AMessage, TMsgDlgType ADialogType,
                              TMsgDlgButtons AButtons, TMsgDlgBtn ADefaultButton, int AHelpCtx,
                              const TInputCloseDialogProc &ACloseDialogProc, bool AModalAndSync);
    static void MessageDialog(const QString &AMessage, TMsgDlgType ADialogType,
                              TMsgDlgButtons AButtons, TMsgDlgBtn ADefaultButton, int AHelpCtx,
                              const TInputCloseDialogEvent &ACloseDialogEvent, QObject *AContext,
                              bool AModalAndSync);
    static void InputQuery(const QString &ACaption, const QStringList &APrompts,
                           const QStringList &ADefaultValues,
                           const TInputCloseQueryProc &ACloseQueryProc, bool AModalAndSync);
    static void InputQuery(const QString &ACaption, const QStringList &APrompts,
                           const QStringList &ADefaultValues,
                           const TInputCloseQueryWithResultEvent &ACloseDialogEvent,
                           QObject *AContext, bool AModalAndSync);
};
