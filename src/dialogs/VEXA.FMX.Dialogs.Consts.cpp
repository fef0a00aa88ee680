#include "dialogs/VEXA.FMX.Dialogs.Consts.h"

const char16_t *const SMsgDlgWarning = u"Aviso";
const char16_t *const SMsgDlgError = u"Erro";
const char16_t *const SMsgDlgInformation = u"Informação";
const char16_t *const SMsgDlgConfirm = u"Confirmar";

const char16_t *const SMsgDlgYes = u"Sim";
const char16_t *const SMsgDlgNo = u"Não";
const char16_t *const SMsgDlgOK = u"OK";
const char16_t *const SMsgDlgCancel = u"Cancelar";
const char16_t *const SMsgDlgAbort = u"Abortar";
const char16_t *const SMsgDlgRetry = u"Tentar novamente";
const char16_t *const SMsgDlgIgnore = u"Ignorar";
const char16_t *const SMsgDlgAll = u"Todos";
const char16_t *const SMsgDlgNoToAll = u"Não para Todos";
const char16_t *const SMsgDlgYesToAll = u"Sim para &Todos";
const char16_t *const SMsgDlgHelp = u"Ajuda";
const char16_t *const SMsgDlgClose = u"Fechar";

const char16_t *const SPromptArrayTooShort =
    u"Comprimento do valor da matriz deve ser >= ao comprimento do prompt da matriz";
const char16_t *const SPromptArrayEmpty = u"O prompt da matriz não pode estar vazio";
const char *const SMessagesInMainThread = "Messages must be shown in the main UI thread.";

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
