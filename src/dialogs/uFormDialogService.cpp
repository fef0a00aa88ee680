/*
 * Implements the plain, synchronous and asynchronous dialog interfaces on top of a virtual
 * MessageDialog and the Qt forms of TDialogHelper. Register puts one object under all three
 * interfaces. Synchronous calls run the helper modally, so callbacks that write to captured locals
 * have finished before the helper returns. Asynchronous calls pass false and leave the outcome to
 * the callback. Overloads taking an event and a context wrap them into a plain callback and
 * forward to the matching overload. The Sync and Async entry points check for the main thread,
 * either themselves or through the overload they forward to; the callback-taking MessageDialog and
 * InputQuery do not.
 */
#include "dialogs/uFormDialogService.h"

#include "common/uErrors.h"
#include "common/uThreading.h"
#include "dialogs/VEXA.FMX.DialogHelper.h"
#include "dialogs/VEXA.FMX.Dialogs.Consts.h"

// Each interface is removed before it is added, so calling Register again swaps in the new service
// under all three.
void TFormDialogService::Register(const std::shared_ptr<TFormDialogService> &AService) {
    auto &registry = TPlatformServices::Current();
    registry.RemovePlatformService<IFMXDialogService>();
    registry.RemovePlatformService<IFMXDialogServiceSync>();
    registry.RemovePlatformService<IFMXDialogServiceAsync>();
    registry.AddPlatformService<IFMXDialogService>(AService);
    registry.AddPlatformService<IFMXDialogServiceSync>(AService);
    registry.AddPlatformService<IFMXDialogServiceAsync>(AService);
}

void TFormDialogService::CheckMainThread() {
    if (!TThread::IsMainThread()) {
        throw Exception(QString::fromLatin1(SMessagesInMainThread));
    }
}

void TFormDialogService::MessageDialog(const QString &AMessage, TMsgDlgType ADialogType,
                                       TMsgDlgButtons AButtons, TMsgDlgBtn ADefaultButton, int AX,
                                       int AY, int AHelpCtx, const QString &AHelpFileName,
                                       const TInputCloseDialogProc &ACloseDialogProc) {
    // The callback runs only after the virtual overload has returned its result. An empty callback
    // drops the result.
    const TModalResult result = MessageDialog(AMessage, ADialogType, AButtons, ADefaultButton, AX,
                                              AY, AHelpCtx, AHelpFileName);
    if (ACloseDialogProc) {
        ACloseDialogProc(result);
    }
}

bool TFormDialogService::InputQuery(const QString &ACaption, const QStringList &APrompts,
                                    QStringList &AValues,
                                    const TInputCloseQueryFunc &ACloseQueryFunc) {
    // The caller's list is changed only when an answer is confirmed and accepted.
    QStringList values = AValues;
    for (;;) {
        TModalResult result = mrNone;
        TDialogHelper::InputQuery(
            ACaption, APrompts, values,
            [&result, &values](TModalResult AResult, const QStringList &AEdited) {
                result = AResult;
                for (qsizetype at = 0; at < AEdited.size(); ++at) {
                    values[at] = AEdited.at(at);
                }
            },
            true);
        // Cancel, or a form that could not be built, ends the loop at once and leaves AValues
        // untouched.
        if (result != mrOk) {
            return false;
        }
        // A refused answer asks again, with what the operator typed.
        if (!ACloseQueryFunc || ACloseQueryFunc(values)) {
            AValues = values;
            return true;
        }
    }
}

void TFormDialogService::InputQuery(const QString &ACaption, const QStringList &APrompts,
                                    const QStringList &AValues,
                                    const TInputCloseQueryProc &ACloseQueryProc) {
    QStringList values = AValues;
    // An empty validator means one round only. On Cancel, values still holds the caller's
    // defaults, so the callback receives mrCancel with the defaults.
    const bool confirmed = InputQuery(ACaption, APrompts, values, TInputCloseQueryFunc());
    if (ACloseQueryProc) {
        ACloseQueryProc(confirmed ? mrOk : mrCancel, values);
    }
}

void TFormDialogService::ShowMessageSync(const QString &AMessage) {
    // mtCustom gives the form no kind caption of its own.
    MessageDialogSync(AMessage, mtCustom, {mbOK}, mbOK, 0);
}

// The unnamed help context is ignored, and position, help context and help file are all passed as
// zero or empty.
TModalResult TFormDialogService::MessageDialogSync(const QString &AMessage, TMsgDlgType ADialogType,
                                                   TMsgDlgButtons AButtons,
                                                   TMsgDlgBtn ADefaultButton, int) {
    CheckMainThread();
    return MessageDialog(AMessage, ADialogType, AButtons, ADefaultButton, 0, 0, 0, QString());
}

bool TFormDialogService::InputQuerySync(const QString &ACaption, const QStringList &APrompts,
                                        QStringList &AValues) {
    CheckMainThread();
    bool confirmed = false;
    QStringList recorded;
    TDialogHelper::InputQuery(
        ACaption, APrompts, AValues,
        [&confirmed, &recorded](TModalResult AResult, const QStringList &AEdited) {
            confirmed = AResult == mrOk;
            recorded = AEdited;
        },
        true);
    // AValues is overwritten on Cancel as well, with whatever the form reported. Only the overlap
    // is copied: with 3 values and 2 recorded, the third keeps its old text.
    for (qsizetype at = 0; at < AValues.size() && at < recorded.size(); ++at) {
        AValues[at] = recorded.at(at);
    }
    return confirmed;
}

void TFormDialogService::ShowMessageAsync(const QString &AMessage) {
    ShowMessageAsync(AMessage, TInputCloseDialogProc());
}

void TFormDialogService::ShowMessageAsync(const QString &AMessage,
                                          const TInputCloseDialogProc &ACloseDialogProc) {
    CheckMainThread();
    // Returns before the form closes. The callback runs later, when the form is accepted.
    TDialogHelper::ShowMessage(AMessage, ACloseDialogProc, false);
}

void TFormDialogService::ShowMessageAsync(const QString &AMessage,
                                          const TInputCloseDialogEvent &ACloseDialogEvent,
                                          QObject *AContext) {
    // The closure keeps only the raw AContext pointer, so that object must outlive the dialog.
    ShowMessageAsync(AMessage, [ACloseDialogEvent, AContext](TModalResult AResult) {
        if (ACloseDialogEvent) {
            ACloseDialogEvent(AContext, AResult);
        }
    });
}

void TFormDialogService::MessageDialogAsync(const QString &AMessage, TMsgDlgType ADialogType,
                                            TMsgDlgButtons AButtons, TMsgDlgBtn ADefaultButton,
                                            int AHelpCtx,
                                            const TInputCloseDialogProc &ACloseDialogProc) {
    CheckMainThread();
    TDialogHelper::MessageDialog(AMessage, ADialogType, AButtons, ADefaultButton, AHelpCtx,
                                 ACloseDialogProc, false);
}

void TFormDialogService::MessageDialogAsync(const QString &AMessage, TMsgDlgType ADialogType,
                                            TMsgDlgButtons AButtons, TMsgDlgBtn ADefaultButton,
                                            int AHelpCtx,
                                            const TInputCloseDialogEvent &ACloseDialogEvent,
                                            QObject *AContext) {
    MessageDialogAsync(AMessage, ADialogType, AButtons, ADefaultButton, AHelpCtx,
                       [ACloseDialogEvent, AContext](TModalResult AResult) {
                           if (ACloseDialogEvent) {
                               ACloseDialogEvent(AContext, AResult);
                           }
                       });
}

void TFormDialogService::InputQueryAsync(const QString &ACaption, const QStringList &APrompts,
                                         const QStringList &ADefaultValues,
                                         const TInputCloseQueryProc &ACloseQueryProc) {
    CheckMainThread();
    // The callback goes straight to the form, without the validate-and-ask-again loop of the
    // synchronous InputQuery.
    TDialogHelper::InputQuery(ACaption, APrompts, ADefaultValues, ACloseQueryProc, false);
}

void TFormDialogService::InputQueryAsync(const QString &ACaption, const QStringList &APrompts,
                                         const QStringList &ADefaultValues,
                                         const TInputCloseQueryWithResultEvent &ACloseQueryEvent,
                                         QObject *AContext) {
    // Empty events are checked inside the closure, so a form may still be shown with no one to
    // receive its outcome.
    InputQueryAsync(ACaption, APrompts, ADefaultValues,
                    [ACloseQueryEvent, AContext](TModalResult AResult, const QStringList &AValues) {
                        if (ACloseQueryEvent) {
                            ACloseQueryEvent(AContext, AResult, AValues);
                        }
                    });
}
