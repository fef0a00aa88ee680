#pragma once

// Texts of the dialogs, shared by the Qt forms and the native Windows boxes; free of Qt on purpose.

#include "dialogs/uDialogTypes.h"

// Window captions by kind; mtCustom has none of its own (the application's title is used).
extern const char16_t *const SMsgDlgWarning;
extern const char16_t *const SMsgDlgError;
extern const char16_t *const SMsgDlgInformation;
extern const char16_t *const SMsgDlgConfirm;

extern const char16_t *const SMsgDlgYes;
extern const char16_t *const SMsgDlgNo;
extern const char16_t *const SMsgDlgOK;
extern const char16_t *const SMsgDlgCancel;
extern const char16_t *const SMsgDlgAbort;
extern const char16_t *const SMsgDlgRetry;
extern const char16_t *const SMsgDlgIgnore;
extern const char16_t *const SMsgDlgAll;
extern const char16_t *const SMsgDlgNoToAll;
extern const char16_t *const SMsgDlgYesToAll;
extern const char16_t *const SMsgDlgHelp;
extern const char16_t *const SMsgDlgClose;

extern const char16_t *const SPromptArrayTooShort;
extern const char16_t *const SPromptArrayEmpty;
extern const char *const SMessagesInMainThread;

// The caption of a kind, or nullptr for mtCustom.
const char16_t *MsgDlgCaption(TMsgDlgType AType);

struct TMsgDlgButtonText {
    TMsgDlgBtn Button;
    const char16_t *Caption;
    TModalResult Result;
};

// Every button in its fixed order.
extern const TMsgDlgButtonText MsgDlgButtonTexts[12];
