#pragma once

// The native Windows dialog service: message boxes (two button sets reshaped by a thread-local
// window hook), the shell's file dialogs and the common print dialogs. Free of Qt, so that it
// builds and is tested on its own.

#include "dialogs/uDialogTypes.h"

#ifndef NOMINMAX
#define NOMINMAX // keeps std::min and std::max usable next to windows.h
#endif
#include <windows.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Raised by the waiting and non-waiting operations when called off the user-interface thread.
class EDialogThreadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file dialog: what it offers and, after a confirmed run, what was chosen.
// Filter is "Name (mask)|mask|Name (mask)|mask"; FilterIndex counts from 1.
struct TNativeFileDialog {
    std::wstring Filter;
    int FilterIndex = 1;
    std::wstring InitialDir;
    std::wstring FileName;
    std::wstring Title;
    std::vector<std::wstring> Files;
    TDialogKind Kind = dkStandard;
    bool AllowMultiSelect = false;
};

// The printer the print dialogs start from and switch: its device mode and names.
struct TNativePrinter {
    std::vector<BYTE> DevMode;
    std::wstring Driver;
    std::wstring Device;
    std::wstring Port;
};

class TFMXDialogService {
public:
    struct TDialogData {
        HWND Dialog = nullptr;
        // By native button identifier 1..11, at index identifier - 1.
        HWND Buttons[11] = {};
        HWND CustomButtons[11] = {};
        RECT Rects[11] = {};
        TMsgDlgButtons MsgDlgButtons;
        // Whether the box has had its reshape (it is re-applied if the box lays itself out).
        bool Reshaped = false;
    };

    TFMXDialogService();
    ~TFMXDialogService();
    TFMXDialogService(const TFMXDialogService &) = delete;
    TFMXDialogService &operator=(const TFMXDialogService &) = delete;

    // The window that owns every native dialog; none by default.
    std::function<HWND()> OwnerWindow;
    // The caption of mtCustom boxes, read when a box is shown; the executable's name by default.
    std::function<std::wstring()> ApplicationTitle;

    // Waiting operations; they raise EDialogThreadError off the user-interface thread.
    void ShowMessageSync(const std::wstring &AMessage);
    TModalResult MessageDialogSync(const std::wstring &AMessage, TMsgDlgType ADialogType,
                                   TMsgDlgButtons AButtons, TMsgDlgBtn ADefaultButton,
                                   int AHelpCtx);

    // The native message box; AX, AY and AHelpFileName are not used (Windows places the box).
    TModalResult MessageDialog(const std::wstring &AMessage, TMsgDlgType ADialogType,
                               TMsgDlgButtons AButtons, TMsgDlgBtn ADefaultButton, int AX, int AY,
                               int AHelpCtx, const std::wstring &AHelpFileName);

    bool ExecuteOpenDialog(TNativeFileDialog &ADialog);
    bool ExecuteSaveDialog(TNativeFileDialog &ADialog);
    bool ExecutePrintDialog(bool &ACollate, bool &APrintToFile, int &AFromPage, int &AToPage,
                            int &ACopies, int AMinPage, int AMaxPage, TPrintRange &APrintRange,
                            TPrintDialogOptions AOptions);
    bool ExecutePrinterSetup();
    bool GetPageSetupDefaults(TRect &AMargin, TRect &AMinMargin, TPointF &APaperSize,
                              TPageMeasureUnits AUnits, TPageSetupDialogOptions AOptions);
    bool ExecutePageSetup(TRect &AMargin, TRect &AMinMargin, TPointF &APaperSize,
                          TPageMeasureUnits AUnits, TPageSetupDialogOptions AOptions);

    // The message font of native boxes, made on first use; 0 when Windows refuses it.
    HFONT Font();
    HHOOK OldHook() const { return FOldHook; }
    const TNativePrinter &Printer() const { return FPrinter; }

    // The hook's bookkeeping: one entry per hooked box now open, the newest last.
    void BeginHook(TMsgDlgButtons AMsgDlgButtons);
    void EndHook();
    TModalResult ConvertResult(TModalResult ModalResult) const;
    bool NeedInit() const;
    bool InitLastData(HWND ADialog);
    bool GetData(HWND ADialog, TDialogData &AData) const;
    bool SetData(HWND ADialog, const TDialogData &AData);

private:
    static LRESULT CALLBACK HookProc(int ACode, WPARAM AWParam, LPARAM ALParam);
    static LRESULT CALLBACK BoxProc(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam,
                                    UINT_PTR AId, DWORD_PTR ARefData);
    void CheckMainThread() const;
    void Reshape(TDialogData &AData);
    void ReapplyReshape(HWND ADialog);
    void CreateButton(TDialogData &AData, int AId, const wchar_t *ACaption);
    bool LoadDefaultPrinter();
    bool ExecuteFileDialog(TNativeFileDialog &ADialog, bool ASave);

    HHOOK FOldHook = nullptr;
    HFONT FFont = nullptr;
    std::unique_ptr<std::vector<TDialogData>> FHookList;
    DWORD FMainThreadId;
    TNativePrinter FPrinter;
};

// The one service of the process, made on first request; the hook reaches it only through here.
TFMXDialogService &FMXDialogService();

// Whether a button set is shown through the reshaping hook.
bool IsHookedButtonSet(TMsgDlgButtons AButtons);
// The style of the native box: button, default-button, help and icon flags.
UINT MessageBoxStyle(TMsgDlgType ADialogType, TMsgDlgButtons AButtons, TMsgDlgBtn ADefaultButton);
// Flags of the print dialog for these options and choices.
DWORD PrintDialogFlags(TPrintDialogOptions AOptions, TPrintRange APrintRange, bool ACollate,
                       bool APrintToFile);
// Flags of the page-setup dialog; AShown adds what only a shown dialog uses.
DWORD PageSetupFlags(TPageMeasureUnits AUnits, TPageSetupDialogOptions AOptions, bool AShown);
// "Name (*.a)|*.a|Other|*.b;*.c" as (name, mask) pairs.
std::vector<std::pair<std::wstring, std::wstring>> FileFilterPairs(const std::wstring &AFilter);
