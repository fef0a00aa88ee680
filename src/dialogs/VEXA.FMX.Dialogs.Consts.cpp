/*
 * Defines the dialog texts declared in the header, each as a UTF-16 literal marked for lupdate
 * under the context TDialogForm. It also defines the caption lookup by dialog kind and the table
 * that ties each button to its caption and modal result. The Qt forms and the native Windows boxes
 * both read from this table.
 */
#include "dialogs/VEXA.FMX.Dialogs.Consts.h"

// Marks the texts for lupdate: the Qt forms translate them (context TDialogForm). Spelled out
// here because this file is also built without Qt, for the native Windows boxes.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(context, text) text
#endif

// Joining the empty u"" with the plain literal the macro yields turns the whole text into one
// char16_t literal. In either build the macro leaves only its text behind.
const char16_t *const SMsgDlgWarning = u"" QT_TRANSLATE_NOOP("TDialogForm", "Aviso");
const char16_t *const SMsgDlgError = u"" QT_TRANSLATE_NOOP("TDialogForm", "Erro");
const char16_t *const SMsgDlgInformation = u"" QT_TRANSLATE_NOOP("TDialogForm", "Informação");
const char16_t *const SMsgDlgConfirm = u"" QT_TRANSLATE_NOOP("TDialogForm", "Confirmar");

const char16_t *const SMsgDlgYes = u"" QT_TRANSLATE_NOOP("TDialogForm", "Sim");
const char16_t *const SMsgDlgNo = u"" QT_TRANSLATE_NOOP("TDialogForm", "Não");
const char16_t *const SMsgDlgOK = u"" QT_TRANSLATE_NOOP("TDialogForm", "OK");
const char16_t *const SMsgDlgCancel = u"" QT_TRANSLATE_NOOP("TDialogForm", "Cancelar");
const char16_t *const SMsgDlgAbort = u"" QT_TRANSLATE_NOOP("TDialogForm", "Abortar");
const char16_t *const SMsgDlgRetry = u"" QT_TRANSLATE_NOOP("TDialogForm", "Tentar novamente");
const char16_t *const SMsgDlgIgnore = u"" QT_TRANSLATE_NOOP("TDialogForm", "Ignorar");
const char16_t *const SMsgDlgAll = u"" QT_TRANSLATE_NOOP("TDialogForm", "Todos");
const char16_t *const SMsgDlgNoToAll = u"" QT_TRANSLATE_NOOP("TDialogForm", "Não para Todos");
const char16_t *const SMsgDlgYesToAll = u"" QT_TRANSLATE_NOOP("TDialogForm", "Sim para &Todos");
const char16_t *const SMsgDlgHelp = u"" QT_TRANSLATE_NOOP("TDialogForm", "Ajuda");
const char16_t *const SMsgDlgClose = u"" QT_TRANSLATE_NOOP("TDialogForm", "Fechar");

const char16_t *const SPromptArrayTooShort = u"" QT_TRANSLATE_NOOP(
    "TDialogForm", "Comprimento do valor da matriz deve ser >= ao comprimento do prompt da matriz");
const char16_t *const SPromptArrayEmpty =
    u"" QT_TRANSLATE_NOOP("TDialogForm", "O prompt da matriz não pode estar vazio");
// This one is narrow and not marked for translation. The service turns it into a QString with
// fromLatin1, so it must stay within Latin-1.
const char *const SMessagesInMainThread = "Messages must be shown in the main UI thread.";

// mtCustom leaves the switch through its break and gets nullptr. So does any value outside the
// five kinds, so callers must be ready for nullptr.
const char16_t *MsgDlgCaption(TMsgDlgType AType) {
    switch (AType) {
    case mtWarning:
        return SMsgDlgWarning;
    case mtError:
        return SMsgDlgError;
    case mtInformation:
        return SMsgDlgInformation;
    case mtConfirmation:
        return SMsgDlgConfirm;
    case mtCustom:
        break;
    }
    return nullptr;
}

// Entry n belongs to the button whose value is n (mbYes 0 up to mbClose 11), so the table can be
// indexed by button. A button value and its result differ: mbCancel is 3 and sits at index 3, but
// its result is mrCancel, 2. mbHelp carries mrNone, so it yields no modal result of its own.
const TMsgDlgButtonText MsgDlgButtonTexts[12] = {
    {mbYes, SMsgDlgYes, mrYes},
    {mbNo, SMsgDlgNo, mrNo},
    {mbOK, SMsgDlgOK, mrOk},
    {mbCancel, SMsgDlgCancel, mrCancel},
    {mbAbort, SMsgDlgAbort, mrAbort},
    {mbRetry, SMsgDlgRetry, mrRetry},
    {mbIgnore, SMsgDlgIgnore, mrIgnore},
    {mbAll, SMsgDlgAll, mrAll},
    {mbNoToAll, SMsgDlgNoToAll, mrNoToAll},
    {mbYesToAll, SMsgDlgYesToAll, mrYesToAll},
    {mbHelp, SMsgDlgHelp, mrNone},
    {mbClose, SMsgDlgClose, mrClose},
};
