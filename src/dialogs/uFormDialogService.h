#pragma once

#include "dialogs/uPlatformServices.h"

// What every dialog service of the program shares: input queries, the dialogs that do not wait
// and the waiting message dialogs built on MessageDialog, all on the program's own dialog forms.
// A platform adds its message box, its file dialogs and its print dialogs.
class TFormDialogService : public IFMXDialogService,
                           public IFMXDialogServiceSync,
                           public IFMXDialogServiceAsync {
public:
    // Registers AService under the three dialog interfaces, in place of whatever was there.
    static void Register(const std::shared_ptr<TFormDialogService> &AService);

    // IFMXDialogService
    void MessageDialog(const QString &AMessage, TMsgDlgType ADialogType, TMsgDlgButtons AButtons,
                       TMsgDlgBtn ADefaultButton, int AX, int AY, int AHelpCtx,
                       const QString &AHelpFileName,
                       const TInputCloseDialogProc &ACloseDialogProc) override;
    using IFMXDialogService::MessageDialog;
    bool InputQuery(const QString &ACaption, const QStringList &APrompts, QStringList &AValues,
                    const TInputCloseQueryFunc &ACloseQueryFunc) override;
    void InputQuery(const QString &ACaption, const QStringList &APrompts,
                    const QStringList &AValues,
                    const TInputCloseQueryProc &ACloseQueryProc) override;

    // IFMXDialogServiceSync
    void ShowMessageSync(const QString &AMessage) override;
    TModalResult MessageDialogSync(const QString &AMessage, TMsgDlgType ADialogType,
                                   TMsgDlgButtons AButtons, TMsgDlgBtn ADefaultButton,
                                   int AHelpCtx) override;
    bool InputQuerySync(const QString &ACaption, const QStringList &APrompts,
                        QStringList &AValues) override;

    // IFMXDialogServiceAsync
    void ShowMessageAsync(const QString &AMessage) override;
    void ShowMessageAsync(const QString &AMessage,
                          const TInputCloseDialogProc &ACloseDialogProc) override;
    void ShowMessageAsync(const QString &AMessage, const TInputCloseDialogEvent &ACloseDialogEvent,
                          QObject *AContext) override;
    void MessageDialogAsync(const QString &AMessage, TMsgDlgType ADialogType,
                            TMsgDlgButtons AButtons, TMsgDlgBtn ADefaultButton, int AHelpCtx,
                            const TInputCloseDialogProc &ACloseDialogProc) override;
    void MessageDialogAsync(const QString &AMessage, TMsgDlgType ADialogType,
                            TMsgDlgButtons AButtons, TMsgDlgBtn ADefaultButton, int AHelpCtx,
                            const TInputCloseDialogEvent &ACloseDialogEvent,
                            QObject *AContext) override;
    void InputQueryAsync(const QString &ACaption, const QStringList &APrompts,
                         const QStringList &ADefaultValues,
                         const TInputCloseQueryProc &ACloseQueryProc) override;
    void InputQueryAsync(const QString &ACaption, const QStringList &APrompts,
                         const QStringList &ADefaultValues,
                         const TInputCloseQueryWithResultEvent &ACloseQueryEvent,
                         QObject *AContext) override;

protected:
    // Throws unless called on the user-interface thread.
    static void CheckMainThread();
};
