/*
 * Implements the native Windows dialog service: message boxes through MessageBoxIndirectW, print
 * and page setup through the common dialogs, and file dialogs through the shell's IFileDialog. Two
 * button sets the system box lacks are shown as the nearest system box and then reshaped. A thread
 * CBT hook, held while MessageDialog runs, binds the box on activation to the newest FHookList
 * entry, then creates, captions, moves or hides its buttons and subclasses it so a posted message
 * can redo the layout. ConvertResult maps the borrowed button ids back. The printer chosen in any
 * printer dialog stays in FPrinter for the next one.
 */
#include "dialogs/win32/VEXA.FMX.Dialogs.Win.h"

#include "dialogs/VEXA.FMX.Dialogs.Consts.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shobjidl.h>
#include <versionhelpers.h>
#include <winspool.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

namespace {

// Wide depends on this to hand char16_t text to the wide API by reinterpreting the pointer.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide strings are UTF-16");

const wchar_t *Wide(const char16_t *AText) {
    return reinterpret_cast<const wchar_t *>(AText);
}

// The two sets the system box cannot show; they select the hooked path and are compared with Help
// left out.
constexpr TMsgDlgButtons ToAllButtons{mbYes, mbNo, mbCancel, mbNoToAll, mbYesToAll};
constexpr TMsgDlgButtons AbortIgnoreButtons{mbAbort, mbIgnore};
// Id under which BoxProc subclasses a box; adding and removing the subclass both use BoxProc with
// this id.
constexpr UINT_PTR BoxSubclassId = 1;

int Width(const RECT &ARect) {
    return ARect.right - ARect.left;
}
int Height(const RECT &ARect) {
    return ARect.bottom - ARect.top;
}

// The window rectangle of AWindow in ADialog's client coordinates.
RECT ClientRectOf(HWND ADialog, HWND AWindow) {
    RECT rect{};
    GetWindowRect(AWindow, &rect);
    // Maps two points at once, so the top-left and bottom-right corners convert together.
    MapWindowPoints(nullptr, ADialog, reinterpret_cast<POINT *>(&rect), 2);
    return rect;
}

void MoveTo(HWND AWindow, const RECT &ARect, UINT AFlags) {
    SetWindowPos(AWindow, HWND_NOTOPMOST, ARect.left, ARect.top, Width(ARect), Height(ARect),
                 AFlags);
}

std::wstring WindowText(HWND AWindow) {
    // One extra character for the terminating null GetWindowTextW writes; the string is then cut
    // to the count it reports.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(AWindow)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(AWindow, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The size of AText drawn with AFont on a display context of AWindow.
SIZE MeasureText(HWND AWindow, HFONT AFont, const std::wstring &AText) {
    // DT_CALCRECT shrinks this rectangle to the text; if no device context is obtained the size
    // returned stays 2000 by 2000.
    RECT rect{0, 0, 2000, 2000};
    if (HDC dc = GetDC(AWindow)) {
        const HGDIOBJ previous = SelectObject(dc, AFont);
        DrawTextW(dc, AText.c_str(), static_cast<int>(AText.size()), &rect, DT_CALCRECT);
        SelectObject(dc, previous);
        ReleaseDC(AWindow, dc);
    }
    return {Width(rect), Height(rect)};
}

// A registered message, posted to a reshaped box so that its reshape outlives the box's own
// layout (Wine lays the buttons out again after activation).
UINT ReshapeMessage() {
    // Registered once per process, so every call gets the same message id.
    static const UINT message = RegisterWindowMessageW(L"VexaDialogReshape");
    return message;
}

// Keeps every other visible, enabled top-level window of the thread disabled while a common
// dialog is open.
class TTaskWindowsDisabled {
public:
    // Collects first and disables afterwards, recording only windows enabled now, so the
    // destructor re-enables exactly those.
    TTaskWindowsDisabled() {
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND AWindow, LPARAM AList) -> BOOL {
                if (IsWindowVisible(AWindow) && IsWindowEnabled(AWindow)) {
                    reinterpret_cast<std::vector<HWND> *>(AList)->push_back(AWindow);
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&FWindows));
        for (HWND window : FWindows) {
            EnableWindow(window, FALSE);
        }
    }
    ~TTaskWindowsDisabled() {
        for (HWND window : FWindows) {
            // A window destroyed while the dialog was open is skipped.
            if (IsWindow(window)) {
                EnableWindow(window, TRUE);
            }
        }
    }
    TTaskWindowsDisabled(const TTaskWindowsDisabled &) = delete;
    TTaskWindowsDisabled &operator=(const TTaskWindowsDisabled &) = delete;

private:
    std::vector<HWND> FWindows;
};

// Frees a global memory block handed to a common dialog when it goes out of scope.
class TGlobalBlock {
public:
    // Holds a reference to the handle field rather than a copy, so a block the dialog puts in
    // place of the one it was given is the block that gets freed.
    explicit TGlobalBlock(HGLOBAL &ABlock)
        : FBlock(ABlock) {}
    ~TGlobalBlock() {
        if (FBlock != nullptr) {
            GlobalFree(FBlock);
            // Clears the referenced field too, so the dialog structure never keeps a freed handle.
            FBlock = nullptr;
        }
    }
    TGlobalBlock(const TGlobalBlock &) = delete;
    TGlobalBlock &operator=(const TGlobalBlock &) = delete;

private:
    HGLOBAL &FBlock;
};

// Copies the stored DEVMODE bytes into a movable block for the dialog; an empty record gives null.
HGLOBAL DevModeBlock(const TNativePrinter &APrinter) {
    if (APrinter.DevMode.empty()) {
        return nullptr;
    }
    HGLOBAL block = GlobalAlloc(GHND, APrinter.DevMode.size());
    // GHND zero-fills the block, so a block that cannot be locked goes back zeroed and without
    // data.
    if (void *data = block != nullptr ? GlobalLock(block) : nullptr) {
        std::memcpy(data, APrinter.DevMode.data(), APrinter.DevMode.size());
        GlobalUnlock(block);
    }
    return block;
}

HGLOBAL DevNamesBlock(const TNativePrinter &APrinter) {
    if (APrinter.Device.empty()) {
        return nullptr;
    }
    // The DEVNAMES header measured in wchar_t, since its offsets count characters from the block
    // start. With driver, device and port of 8, 5 and 5 characters: 4 + 8 + 5 + 5 + 3 = 25
    // characters, offsets 4, 13 and 19.
    const std::size_t header = sizeof(DEVNAMES) / sizeof(wchar_t);
    // The 3 covers the three terminating nulls, which the zero fill supplies because put copies
    // only the characters.
    const std::size_t chars =
        header + APrinter.Driver.size() + APrinter.Device.size() + APrinter.Port.size() + 3;
    HGLOBAL block = GlobalAlloc(GHND, chars * sizeof(wchar_t));
    auto *names = block != nullptr ? static_cast<DEVNAMES *>(GlobalLock(block)) : nullptr;
    if (names == nullptr) {
        // A block that cannot be locked is returned as allocated, with no names written.
        return block;
    }
    auto *text = reinterpret_cast<wchar_t *>(names);
    std::size_t at = header;
    // Copies one string at the running offset, returns that offset and moves past the string and
    // its null.
    const auto put = [text, &at](const std::wstring &AValue) {
        const auto offset = static_cast<WORD>(at);
        std::copy(AValue.begin(), AValue.end(), text + at);
        at += AValue.size() + 1;
        return offset;
    };
    names->wDriverOffset = put(APrinter.Driver);
    names->wDeviceOffset = put(APrinter.Device);
    names->wOutputOffset = put(APrinter.Port);
    GlobalUnlock(block);
    return block;
}

// The printer described by the blocks a common dialog handed back.
void ReadPrinter(HGLOBAL ADevMode, HGLOBAL ADevNames, TNativePrinter &APrinter) {
    if (const auto *mode =
            ADevMode != nullptr ? static_cast<const BYTE *>(GlobalLock(ADevMode)) : nullptr) {
        // Copies the whole block as GlobalSize reports it.
        APrinter.DevMode.assign(mode, mode + GlobalSize(ADevMode));
        GlobalUnlock(ADevMode);
    }
    if (const auto *names =
            ADevNames != nullptr ? static_cast<const DEVNAMES *>(GlobalLock(ADevNames)) : nullptr) {
        const auto *text = reinterpret_cast<const wchar_t *>(names);
        // Offsets count wchar_t units from the block start, the same layout DevNamesBlock builds.
        APrinter.Driver = text + names->wDriverOffset;
        APrinter.Device = text + names->wDeviceOffset;
        APrinter.Port = text + names->wOutputOffset;
        GlobalUnlock(ADevNames);
    }
}

// Runs the common dialog AExecute (PrintDlgW or PageSetupDlgW) over a copy of APrinter, owned by
// AOwner, with every other window of the thread disabled; on confirmation APrinter becomes the
// chosen printer. The memory blocks are freed whatever happens.
template <class TDialog>
bool ExecutePrinterDialog(TDialog &ADialog, BOOL(WINAPI *AExecute)(TDialog *), HWND AOwner,
                          TNativePrinter &APrinter) {
    // Serves both PRINTDLGW and PAGESETUPDLGW, which share these four fields.
    ADialog.lStructSize = sizeof(ADialog);
    ADialog.hwndOwner = AOwner;
    ADialog.hDevMode = DevModeBlock(APrinter);
    ADialog.hDevNames = DevNamesBlock(APrinter);
    // The guards hold references to the fields, so whatever blocks the dialog leaves there are
    // freed on every return path, after ReadPrinter has copied them.
    TGlobalBlock mode(ADialog.hDevMode);
    TGlobalBlock names(ADialog.hDevNames);
    bool confirmed = false;
    {
        // The inner scope re-enables the other windows as soon as the dialog closes, before the
        // printer is read.
        const TTaskWindowsDisabled disabled;
        confirmed = AExecute(&ADialog) != FALSE;
    }
    if (confirmed) {
        ReadPrinter(ADialog.hDevMode, ADialog.hDevNames, APrinter);
    }
    return confirmed;
}

// The paper and margins a page-setup dialog starts from.
void SetPage(PAGESETUPDLGW &ADialog, const TRect &AMargin, const TRect &AMinMargin,
             const TPointF &APaperSize) {
    // The paper size is rounded to whole units, in the unit PageSetupFlags chose.
    ADialog.ptPaperSize = {std::lround(APaperSize.X), std::lround(APaperSize.Y)};
    ADialog.rtMargin = {AMargin.Left, AMargin.Top, AMargin.Right, AMargin.Bottom};
    ADialog.rtMinMargin = {AMinMargin.Left, AMinMargin.Top, AMinMargin.Right, AMinMargin.Bottom};
}

// The paper and margin a page-setup dialog hands back.
void GetPage(const PAGESETUPDLGW &ADialog, TRect &AMargin, TPointF &APaperSize) {
    // Minimum margins are passed in only and never read back.
    APaperSize = {static_cast<float>(ADialog.ptPaperSize.x),
                  static_cast<float>(ADialog.ptPaperSize.y)};
    AMargin = {ADialog.rtMargin.left, ADialog.rtMargin.top, ADialog.rtMargin.right,
               ADialog.rtMargin.bottom};
}

bool HasPrinters() {
    DWORD needed = 0;
    DWORD count = 0;
    // Level 4 with no buffer: the call only reports in needed how many bytes the list would take,
    // which is nonzero as soon as any printer exists.
    EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &needed,
                  &count);
    return needed > 0;
}

WORD PageNumber(int AValue) {
    // The dialog's page fields are WORD: -1 becomes 0 and 70000 becomes 65535.
    return static_cast<WORD>(std::clamp(AValue, 0, 0xFFFF));
}

// Releases a COM interface when it goes out of scope.
template <class TInterface> class TComRef {
public:
    TComRef() = default;
    ~TComRef() {
        if (FValue != nullptr) {
            FValue->Release();
        }
    }
    TComRef(const TComRef &) = delete;
    TComRef &operator=(const TComRef &) = delete;
    TInterface *operator->() const { return FValue; }
    // The slot an out-parameter fills; it is expected to be empty, since a pointer already there
    // would be overwritten without Release.
    TInterface **operator&() { return &FValue; }
    TInterface *Get() const { return FValue; }

private:
    TInterface *FValue = nullptr;
};

std::wstring FileSystemPath(IShellItem *AItem) {
    PWSTR path = nullptr;
    std::wstring result;
    // An item without a file system path gives an empty string, which ExecuteFileDialog later
    // drops.
    if (SUCCEEDED(AItem->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
        result = path;
        CoTaskMemFree(path);
    }
    return result;
}

} // namespace

// Only the exact sets count, with or without Help: {Yes, No, Cancel, NoToAll, YesToAll} or {Abort,
// Ignore}; {Yes, No, YesToAll} is not hooked.
bool IsHookedButtonSet(TMsgDlgButtons AButtons) {
    const TMsgDlgButtons set = AButtons.Without(mbHelp);
    return set == ToAllButtons || set == AbortIgnoreButtons;
}

UINT MessageBoxStyle(TMsgDlgType ADialogType, TMsgDlgButtons AButtons, TMsgDlgBtn ADefaultButton) {
    struct TDefaultFlag {
        TMsgDlgBtn Button;
        UINT Flag;
    };
    struct TRow {
        TMsgDlgButtons Buttons;
        UINT Flags;
        std::vector<TDefaultFlag> Defaults;
    };
    // Maps each exact button set to a system style and gives the MB_DEFBUTTONn flag for each
    // default other than the first button. Help, when shown, is the last button, hence one step
    // past the set. The to-all set borrows Yes/No/Cancel and Abort/Ignore borrows
    // Abort/Retry/Ignore, for the hook to reshape.
    static const TRow rows[] = {
        {{mbOK}, MB_OK, {{mbHelp, MB_DEFBUTTON2}}},
        {{mbOK, mbCancel}, MB_OKCANCEL, {{mbCancel, MB_DEFBUTTON2}, {mbHelp, MB_DEFBUTTON3}}},
        {{mbYes, mbNo}, MB_YESNO, {{mbNo, MB_DEFBUTTON2}, {mbHelp, MB_DEFBUTTON3}}},
        {{mbYes, mbNo, mbCancel},
         MB_YESNOCANCEL,
         {{mbNo, MB_DEFBUTTON2}, {mbCancel, MB_DEFBUTTON3}, {mbHelp, MB_DEFBUTTON4}}},
        {ToAllButtons,
         MB_YESNOCANCEL,
         {{mbNo, MB_DEFBUTTON2}, {mbCancel, MB_DEFBUTTON3}, {mbHelp, MB_DEFBUTTON4}}},
        {{mbAbort, mbRetry, mbIgnore},
         MB_ABORTRETRYIGNORE,
         {{mbRetry, MB_DEFBUTTON2}, {mbIgnore, MB_DEFBUTTON3}, {mbHelp, MB_DEFBUTTON4}}},
        {AbortIgnoreButtons,
         MB_ABORTRETRYIGNORE,
         {{mbRetry, MB_DEFBUTTON2}, {mbIgnore, MB_DEFBUTTON3}, {mbHelp, MB_DEFBUTTON4}}},
        {{mbRetry, mbCancel}, MB_RETRYCANCEL, {{mbCancel, MB_DEFBUTTON2}, {mbHelp, MB_DEFBUTTON3}}},
    };
    static const UINT icons[] = {MB_ICONWARNING, MB_ICONERROR, MB_ICONINFORMATION, MB_ICONQUESTION,
                                 0};

    // A set no row matches falls back to a plain OK box that still keeps Help and the icon.
    // {mbYes, mbNo} with default mbNo gives MB_YESNO | MB_DEFBUTTON2.
    UINT style = MB_OK;
    const TMsgDlgButtons set = AButtons.Without(mbHelp);
    for (const TRow &row : rows) {
        if (row.Buttons == set) {
            style = row.Flags;
            for (const TDefaultFlag &entry : row.Defaults) {
                if (entry.Button == ADefaultButton) {
                    style |= entry.Flag;
                }
            }
            break;
        }
    }
    if (AButtons.Contains(mbHelp)) {
        style |= MB_HELP;
    }
    // icons is indexed by ADialogType's value, so its order has to follow the enum's, with custom
    // last and iconless.
    return style | icons[ADialogType];
}

// The initial range, collate and print-to-file states go in as set bits; options the caller did
// not ask for hide or disable the matching controls.
DWORD PrintDialogFlags(TPrintDialogOptions AOptions, TPrintRange APrintRange, bool ACollate,
                       bool APrintToFile) {
    DWORD flags = 0;
    if (APrintRange == prSelection) {
        flags |= PD_SELECTION;
    } else if (APrintRange == prPageNums) {
        flags |= PD_PAGENUMS;
    }
    if (ACollate) {
        flags |= PD_COLLATE;
    }
    if (APrintToFile) {
        flags |= PD_PRINTTOFILE;
    }
    if (!AOptions.Contains(poPrintToFile)) {
        flags |= PD_HIDEPRINTTOFILE;
    }
    if (!AOptions.Contains(poPageNums)) {
        flags |= PD_NOPAGENUMS;
    }
    if (!AOptions.Contains(poSelection)) {
        flags |= PD_NOSELECTION;
    }
    if (!AOptions.Contains(poWarning)) {
        flags |= PD_NOWARNING;
    }
    if (AOptions.Contains(poHelp)) {
        flags |= PD_SHOWHELP;
    }
    if (AOptions.Contains(poDisablePrintToFile)) {
        flags |= PD_DISABLEPRINTTOFILE;
    }
    return flags;
}

// With AShown false, PSD_RETURNDEFAULT shows no dialog and only the unit and disabling flags are
// added. The margin, help, warning and network flags apply to a shown dialog only. Other units
// leave the choice to the dialog.
DWORD PageSetupFlags(TPageMeasureUnits AUnits, TPageSetupDialogOptions AOptions, bool AShown) {
    DWORD flags = AShown ? 0 : PSD_RETURNDEFAULT;
    if (AUnits == pmMillimeters) {
        flags |= PSD_INHUNDREDTHSOFMILLIMETERS;
    } else if (AUnits == pmInches) {
        flags |= PSD_INTHOUSANDTHSOFINCHES;
    }
    const std::pair<TPageSetupDialogOption, DWORD> disabling[] = {
        {psoDisableMargins, PSD_DISABLEMARGINS},
        {psoDisableOrientation, PSD_DISABLEORIENTATION},
        {psoDisablePagePainting, PSD_DISABLEPAGEPAINTING},
        {psoDisablePaper, PSD_DISABLEPAPER},
        {psoDisablePrinter, PSD_DISABLEPRINTER}};
    for (const auto &[option, flag] : disabling) {
        if (AOptions.Contains(option)) {
            flags |= flag;
        }
    }
    if (AShown) {
        if (AOptions.Contains(psoMargins)) {
            flags |= PSD_MARGINS;
        }
        if (AOptions.Contains(psoMinMargins)) {
            flags |= PSD_MINMARGINS;
        }
        if (AOptions.Contains(psoShowHelp)) {
            flags |= PSD_SHOWHELP;
        }
        if (!AOptions.Contains(psoWarning)) {
            flags |= PSD_NOWARNING;
        }
        if (AOptions.Contains(psoNoNetworkButton)) {
            flags |= PSD_NONETWORKBUTTON;
        }
    }
    return flags;
}

// Splits on '|' keeping empty parts, then pairs them and drops an odd trailing name:
// "Text|*.txt|All|*.*" gives (Text, *.txt) and (All, *.*); an empty filter gives no pairs.
std::vector<std::pair<std::wstring, std::wstring>> FileFilterPairs(const std::wstring &AFilter) {
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    while (start <= AFilter.size() && !AFilter.empty()) {
        const std::size_t bar = AFilter.find(L'|', start);
        parts.push_back(AFilter.substr(start, bar == std::wstring::npos ? bar : bar - start));
        if (bar == std::wstring::npos) {
            break;
        }
        start = bar + 1;
    }
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    for (std::size_t at = 0; at + 1 < parts.size(); at += 2) {
        pairs.emplace_back(parts[at], parts[at + 1]);
    }
    return pairs;
}

// The single instance HookProc and BoxProc reach, since those callbacks carry no pointer to a
// service; hooked boxes are only reshaped when shown through it.
TFMXDialogService &FMXDialogService() {
    static TFMXDialogService service;
    return service;
}

// The owner and the title are replaceable functions, and the thread that builds the service is the
// only one CheckMainThread accepts. The default title is the executable's name without folder or
// extension: C:\App\Tool.exe gives Tool.
TFMXDialogService::TFMXDialogService()
    : OwnerWindow([] { return GetActiveWindow(); })
    , ApplicationTitle([] {
        std::wstring path(MAX_PATH, L'\0');
        path.resize(GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
        const std::size_t slash = path.find_last_of(L"\\/");
        std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
        // A name without a dot is kept whole.
        return name.substr(0, name.rfind(L'.'));
    })
    , FMainThreadId(GetCurrentThreadId()) {}

TFMXDialogService::~TFMXDialogService() {
    // The list goes first; the hook and the font are then released even if a box never reached
    // EndHook.
    FHookList.reset();
    if (FOldHook != nullptr) {
        UnhookWindowsHookEx(FOldHook);
    }
    if (FFont != nullptr) {
        DeleteObject(FFont);
    }
}

void TFMXDialogService::CheckMainThread() const {
    if (GetCurrentThreadId() != FMainThreadId) {
        throw EDialogThreadError(SMessagesInMainThread);
    }
}

void TFMXDialogService::ShowMessageSync(const std::wstring &AMessage) {
    MessageDialogSync(AMessage, mtCustom, {mbOK}, mbOK, 0);
}

TModalResult TFMXDialogService::MessageDialogSync(const std::wstring &AMessage,
                                                  TMsgDlgType ADialogType, TMsgDlgButtons AButtons,
                                                  TMsgDlgBtn ADefaultButton, int) {
    // Throws EDialogThreadError on any other thread before a box is shown.
    CheckMainThread();
    // No help file goes with a help context here, so the box gets none.
    return MessageDialog(AMessage, ADialogType, AButtons, ADefaultButton, 0, 0, 0, {});
}

TModalResult TFMXDialogService::MessageDialog(const std::wstring &AMessage, TMsgDlgType ADialogType,
                                              TMsgDlgButtons AButtons, TMsgDlgBtn ADefaultButton,
                                              int, int, int AHelpCtx, const std::wstring &) {
    // The custom type has no caption of its own and takes the application title.
    const char16_t *kindCaption = MsgDlgCaption(ADialogType);
    const std::wstring caption =
        kindCaption != nullptr ? std::wstring(Wide(kindCaption)) : ApplicationTitle();
    MSGBOXPARAMSW params{};
    params.cbSize = sizeof(params);
    params.hwndOwner = OwnerWindow();
    params.hInstance = GetModuleHandleW(nullptr);
    params.lpszText = AMessage.c_str();
    params.lpszCaption = caption.c_str();
    params.dwStyle = MessageBoxStyle(ADialogType, AButtons, ADefaultButton);
    params.dwContextHelpId = static_cast<DWORD_PTR>(AHelpCtx);
    // Sets the system box can show go straight through, and its result is returned unconverted.
    if (!IsHookedButtonSet(AButtons)) {
        return MessageBoxIndirectW(&params);
    }
    // The hook is set before the box exists so HCBT_ACTIVATE can catch it; the guard pops the
    // entry on every exit.
    BeginHook(AButtons);
    struct TEndHook {
        TFMXDialogService &Service;
        ~TEndHook() { Service.EndHook(); }
    } endHook{*this};
    // The entry is still on the list while ConvertResult reads it, because the guard runs only
    // after this expression.
    return ConvertResult(MessageBoxIndirectW(&params));
}

// Created lazily and cached in FFont until EndHook empties the list or the service is destroyed.
// Before Vista the structure is cut at iPaddedBorderWidth, the size older systems accept.
HFONT TFMXDialogService::Font() {
    if (FFont == nullptr) {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = IsWindowsVistaOrGreater()
                             ? sizeof(metrics)
                             : static_cast<UINT>(offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth));
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0)) {
            FFont = CreateFontIndirectW(&metrics.lfMessageFont);
        }
    }
    return FFont;
}

// Nested boxes share one hook: it is installed only when the list is empty, and each box pushes
// its own entry. If the hook cannot be set nothing is pushed, so the box shows unreshaped and
// EndHook finds nothing to pop.
void TFMXDialogService::BeginHook(TMsgDlgButtons AMsgDlgButtons) {
    if (!FHookList || FHookList->empty()) {
        FOldHook = SetWindowsHookExW(WH_CBT, HookProc, nullptr, GetCurrentThreadId());
    }
    if (FOldHook == nullptr) {
        return;
    }
    if (!FHookList) {
        FHookList = std::make_unique<std::vector<TDialogData>>();
    }
    TDialogData entry;
    entry.MsgDlgButtons = AMsgDlgButtons;
    FHookList->push_back(entry);
}

// Pops the innermost box's entry; the last pop removes the hook and drops the cached font.
void TFMXDialogService::EndHook() {
    if (!FHookList || FHookList->empty()) {
        return;
    }
    FHookList->pop_back();
    if (!FHookList->empty()) {
        return;
    }
    if (FOldHook != nullptr) {
        UnhookWindowsHookEx(FOldHook);
        FOldHook = nullptr;
    }
    if (FFont != nullptr) {
        DeleteObject(FFont);
        FFont = nullptr;
    }
}

// Only for the to-all set: the borrowed Retry and Ignore ids stand for Yes to All and No to All,
// so IDRETRY becomes mrYesToAll. Every other result passes through.
TModalResult TFMXDialogService::ConvertResult(TModalResult ModalResult) const {
    if (FHookList && !FHookList->empty() &&
        FHookList->back().MsgDlgButtons.ContainsAll(ToAllButtons)) {
        if (ModalResult == IDRETRY) {
            return mrYesToAll;
        }
        if (ModalResult == IDIGNORE) {
            return mrNoToAll;
        }
    }
    return ModalResult;
}

// True while the innermost entry still waits for its box window.
bool TFMXDialogService::NeedInit() const {
    return FHookList && !FHookList->empty() && FHookList->back().Dialog == nullptr;
}

namespace {

struct TCollect {
    HWND Dialog;
    TFMXDialogService::TDialogData *Data;
};

// Takes the box's own push buttons and where they stand now; created buttons are left out.
void CollectButtons(HWND ADialog, TFMXDialogService::TDialogData &AData) {
    // Ids 1 to 11 are the system button ids, used directly as array slots id - 1. Buttons made by
    // CreateButton are skipped, so they never take a system button's slot.
    TCollect collect{ADialog, &AData};
    EnumChildWindows(
        ADialog,
        [](HWND AChild, LPARAM AParam) -> BOOL {
            auto &state = *reinterpret_cast<TCollect *>(AParam);
            // 16 characters are enough to compare against "Button"; longer class names are cut and
            // cannot match.
            wchar_t className[16] = {};
            GetClassNameW(AChild, className, 16);
            const int id = GetDlgCtrlID(AChild);
            if (lstrcmpiW(className, L"Button") == 0 && id >= 1 && id <= 11 &&
                state.Data->CustomButtons[id - 1] != AChild) {
                state.Data->Buttons[id - 1] = AChild;
                state.Data->Rects[id - 1] = ClientRectOf(state.Dialog, AChild);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&collect));
}

} // namespace

bool TFMXDialogService::InitLastData(HWND ADialog) {
    // Only the first activation of the innermost box binds it, since later ones find Dialog
    // already set; -1 is refused as well as null.
    if (ADialog == nullptr || ADialog == reinterpret_cast<HWND>(-1) || !NeedInit()) {
        return false;
    }
    TDialogData &entry = FHookList->back();
    entry.Dialog = ADialog;
    CollectButtons(ADialog, entry);
    return true;
}

bool TFMXDialogService::GetData(HWND ADialog, TDialogData &AData) const {
    if (ADialog == nullptr || ADialog == reinterpret_cast<HWND>(-1) || !FHookList) {
        return false;
    }
    for (auto entry = FHookList->rbegin(); entry != FHookList->rend(); ++entry) {
        if (entry->Dialog == ADialog) {
            // Searches newest first and copies out; a change only takes effect through SetData.
            AData = *entry;
            return true;
        }
    }
    return false;
}

bool TFMXDialogService::SetData(HWND ADialog, const TDialogData &AData) {
    if (ADialog == nullptr || ADialog == reinterpret_cast<HWND>(-1) || !FHookList) {
        return false;
    }
    for (auto entry = FHookList->rbegin(); entry != FHookList->rend(); ++entry) {
        if (entry->Dialog == ADialog) {
            *entry = AData;
            // Dialog is put back after the copy, so the entry stays bound to its window whatever
            // AData held.
            entry->Dialog = ADialog;
            return true;
        }
    }
    return false;
}

// Clones the style of the first system button found, without default-push, so the new button
// matches its neighbours; the position given here is provisional until Reshape moves it. With no
// system button nothing is created.
void TFMXDialogService::CreateButton(TDialogData &AData, int AId, const wchar_t *ACaption) {
    const auto model = std::find_if(std::begin(AData.Buttons), std::end(AData.Buttons),
                                    [](HWND AButton) { return AButton != nullptr; });
    if (model == std::end(AData.Buttons)) {
        return;
    }
    const auto style =
        static_cast<DWORD>(GetWindowLongW(*model, GWL_STYLE)) & ~DWORD(BS_DEFPUSHBUTTON);
    const auto exStyle = static_cast<DWORD>(GetWindowLongW(*model, GWL_EXSTYLE));
    // The control id is the borrowed system id that ConvertResult maps back.
    HWND button =
        CreateWindowExW(exStyle, L"Button", ACaption, style, 0, AId * 22, 60, 20, GetParent(*model),
                        reinterpret_cast<HMENU>(INT_PTR(AId)), GetModuleHandleW(nullptr), nullptr);
    if (button == nullptr) {
        return;
    }
    AData.CustomButtons[AId - 1] = button;
    HFONT font = Font();
    if (font == nullptr) {
        // Without the system's message font, the box's own font is the next best.
        font = reinterpret_cast<HFONT>(SendMessageW(*model, WM_GETFONT, 0, 0));
    }
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

void TFMXDialogService::Reshape(TDialogData &AData) {
    AData.Reshaped = true;
    const TMsgDlgButtons set = AData.MsgDlgButtons;
    // Checked first, so a set holding both Abort and Ignore never reaches the to-all branch; Retry
    // is hidden and Abort takes its place.
    if (set.Contains(mbAbort) && set.Contains(mbIgnore)) {
        HWND retry = AData.Buttons[IDRETRY - 1];
        HWND abort = AData.Buttons[IDABORT - 1];
        // Without a Retry button there is no place to move Abort to.
        if (retry != nullptr) {
            ShowWindow(retry, SW_HIDE);
            if (abort != nullptr) {
                MoveTo(abort, AData.Rects[IDRETRY - 1], SWP_NOZORDER | SWP_NOACTIVATE);
                // The recorded rectangle follows the move, so ReapplyReshape compares against
                // Abort's new place.
                AData.Rects[IDABORT - 1] = AData.Rects[IDRETRY - 1];
            }
        }
        return;
    }
    if (!set.ContainsAll(ToAllButtons)) {
        return;
    }
    HWND yes = AData.Buttons[IDYES - 1];
    if (yes == nullptr || AData.Buttons[IDCANCEL - 1] == nullptr) {
        return;
    }
    HFONT font = Font();
    if (font == nullptr) {
        font = reinterpret_cast<HFONT>(SendMessageW(yes, WM_GETFONT, 0, 0));
    }
    const RECT &yesRect = AData.Rects[IDYES - 1];
    const RECT &noRect = AData.Rects[IDNO - 1];
    // The space between Yes and No: Yes at 10..85 and No at 95..170 give 95 - 10 - 75 = 10.
    const int gap = noRect.left - yesRect.left - Width(noRect);
    // The room between a caption and the button's border, taken from the Yes button.
    const int padding = (Height(yesRect) - MeasureText(yes, font, WindowText(yes)).cy) / 2;

    // Created once per box; a repeated reshape reuses them.
    if (AData.CustomButtons[IDRETRY - 1] == nullptr) {
        CreateButton(AData, IDRETRY, Wide(SMsgDlgYesToAll));
    }
    if (AData.CustomButtons[IDIGNORE - 1] == nullptr) {
        CreateButton(AData, IDIGNORE, Wide(SMsgDlgNoToAll));
    }
    // Every caption comes from the program's strings, on system and created buttons alike.
    const std::pair<int, const char16_t *> captions[] = {
        {IDYES, SMsgDlgYes}, {IDNO, SMsgDlgNo}, {IDCANCEL, SMsgDlgCancel}, {IDHELP, SMsgDlgHelp}};
    for (const auto &[id, caption] : captions) {
        for (HWND button : {AData.Buttons[id - 1], AData.CustomButtons[id - 1]}) {
            if (button != nullptr) {
                SetWindowTextW(button, Wide(caption));
            }
        }
    }

    // Lays out right to left from Cancel's right edge: each button is as wide as its caption plus
    // padding and sits one gap left of the previous one. Left to right the row reads Yes, Yes to
    // All, No, No to All, Cancel.
    RECT rect = AData.Rects[IDCANCEL - 1];
    const int barRight = rect.right;
    // Seeded one gap right of Cancel, so the first offset brings Cancel's right edge back to
    // barRight.
    rect.left = rect.right + gap;
    int leftmost = barRight;
    for (const int id : {IDCANCEL, IDIGNORE, IDNO, IDRETRY, IDYES}) {
        HWND button =
            AData.Buttons[id - 1] != nullptr ? AData.Buttons[id - 1] : AData.CustomButtons[id - 1];
        if (button == nullptr) {
            continue;
        }
        const int width = MeasureText(button, font, WindowText(button)).cx;
        rect.right = rect.left + width + padding;
        OffsetRect(&rect, -(Width(rect) + gap), 0);
        // SWP_SHOWWINDOW makes every placed button visible, created ones included.
        MoveTo(button, rect, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING | SWP_SHOWWINDOW);
        AData.Rects[id - 1] = rect;
        leftmost = rect.left;
    }

    // Five captions may not fit a box sized for three: widen it rather than cut "Sim" off.
    RECT client{};
    GetClientRect(AData.Dialog, &client);
    // margin is the room right of the bar, and the left side must get at least as much: margin 12
    // with leftmost -30 gives a shift of 42.
    const int margin = client.right - barRight;
    if (leftmost >= margin) {
        return;
    }
    const int shift = margin - leftmost;
    RECT frame{};
    GetWindowRect(AData.Dialog, &frame);
    // The frame grows by shift and moves left by half of it, staying centred; every visible button
    // then moves right by shift.
    SetWindowPos(AData.Dialog, nullptr, frame.left - shift / 2, frame.top, Width(frame) + shift,
                 Height(frame), SWP_NOZORDER | SWP_NOACTIVATE);
    for (int id = 1; id <= 11; ++id) {
        for (HWND button : {AData.Buttons[id - 1], AData.CustomButtons[id - 1]}) {
            // Hidden buttons, such as Retry in an Abort/Ignore box, keep their place.
            if (button != nullptr && (GetWindowLongW(button, GWL_STYLE) & WS_VISIBLE) != 0) {
                RECT moved = ClientRectOf(AData.Dialog, button);
                OffsetRect(&moved, shift, 0);
                MoveTo(button, moved, SWP_NOZORDER | SWP_NOACTIVATE);
                AData.Rects[id - 1] = moved;
            }
        }
    }
}

// Runs from the posted message. A reshaped box whose buttons are still where Reshape left them,
// with Retry still hidden in the Abort/Ignore case, is left alone. Otherwise the box's own layout
// has moved them and the reshape is redone from the new positions.
void TFMXDialogService::ReapplyReshape(HWND ADialog) {
    TDialogData data;
    if (!GetData(ADialog, data)) {
        return;
    }
    if (data.Reshaped) {
        bool unchanged = true;
        for (int id = 1; id <= 11; ++id) {
            if (HWND button = data.Buttons[id - 1]) {
                const RECT now = ClientRectOf(ADialog, button);
                const bool hiddenRetry = id == IDRETRY && data.MsgDlgButtons.Contains(mbAbort) &&
                                         data.MsgDlgButtons.Contains(mbIgnore);
                if (hiddenRetry ? (GetWindowLongW(button, GWL_STYLE) & WS_VISIBLE) != 0
                                : !EqualRect(&now, &data.Rects[id - 1])) {
                    unchanged = false;
                }
            }
        }
        if (unchanged) {
            return;
        }
    }
    // Start from where the box's own layout left its buttons.
    CollectButtons(ADialog, data);
    Reshape(data);
    SetData(ADialog, data);
}

LRESULT CALLBACK TFMXDialogService::BoxProc(HWND AWindow, UINT AMessage, WPARAM AWParam,
                                            LPARAM ALParam, UINT_PTR, DWORD_PTR) {
    // Handled here and not passed on, so the box never sees the registered message.
    if (AMessage == ReshapeMessage()) {
        FMXDialogService().ReapplyReshape(AWindow);
        return 0;
    }
    if (AMessage == WM_NCDESTROY) {
        // Removed at WM_NCDESTROY so no subclass outlives the window.
        RemoveWindowSubclass(AWindow, BoxProc, BoxSubclassId);
    }
    return DefSubclassProc(AWindow, AMessage, AWParam, ALParam);
}

LRESULT CALLBACK TFMXDialogService::HookProc(int ACode, WPARAM AWParam, LPARAM ALParam) {
    TFMXDialogService &service = FMXDialogService();
    auto *window = reinterpret_cast<HWND>(AWParam);
    TDialogData data;
    // Created buttons are destroyed along with the box and cleared from its entry.
    if (ACode == HCBT_DESTROYWND) {
        if (service.GetData(window, data)) {
            for (HWND &button : data.CustomButtons) {
                if (button != nullptr) {
                    DestroyWindow(button);
                    button = nullptr;
                }
            }
            service.SetData(window, data);
        }
    } else if (ACode == HCBT_ACTIVATE) {
        // InitLastData binds the window only while the innermost entry is unbound, so activations
        // of other windows and later activations of the box do nothing here.
        if (service.InitLastData(window) && service.GetData(window, data)) {
            // A box activated while it is still being built (Wine does so from WM_INITDIALOG)
            // lays its buttons out afterwards; its reshape waits for the posted message.
            if (IsWindowVisible(window)) {
                service.Reshape(data);
                service.SetData(window, data);
            }
            // Posted whether or not the box was reshaped just now: a reshaped box is checked again
            // after its own layout, and one not yet visible is reshaped then.
            if (SetWindowSubclass(window, BoxProc, BoxSubclassId, 0)) {
                PostMessageW(window, ReshapeMessage(), 0, 0);
            }
        }
    }
    // FOldHook holds the handle of this service's own hook, which CallNextHookEx takes as its
    // first argument.
    return CallNextHookEx(service.FOldHook, ACode, AWParam, ALParam);
}

// Fills FPrinter from the system default only while no device is known; after a confirmed printer
// dialog it keeps that choice. Returns whether a device is known.
bool TFMXDialogService::LoadDefaultPrinter() {
    if (FPrinter.Device.empty()) {
        PRINTDLGW dialog{};
        dialog.lStructSize = sizeof(dialog);
        dialog.Flags = PD_RETURNDEFAULT;
        const bool found = PrintDlgW(&dialog) != FALSE;
        // Freed whether or not a default was found.
        TGlobalBlock mode(dialog.hDevMode);
        TGlobalBlock names(dialog.hDevNames);
        if (found) {
            ReadPrinter(dialog.hDevMode, dialog.hDevNames, FPrinter);
        }
    }
    return !FPrinter.Device.empty();
}

bool TFMXDialogService::ExecutePrintDialog(bool &ACollate, bool &APrintToFile, int &AFromPage,
                                           int &AToPage, int &, int AMinPage, int AMaxPage,
                                           TPrintRange &APrintRange, TPrintDialogOptions AOptions) {
    // With no default known the dialog starts without a preset printer.
    LoadDefaultPrinter();
    PRINTDLGW dialog{};
    dialog.Flags = PrintDialogFlags(AOptions, APrintRange, ACollate, APrintToFile);
    // Page numbers are clamped to the dialog's WORD range.
    dialog.nFromPage = PageNumber(AFromPage);
    dialog.nToPage = PageNumber(AToPage);
    dialog.nMinPage = PageNumber(AMinPage);
    dialog.nMaxPage = PageNumber(AMaxPage);
    if (!ExecutePrinterDialog(dialog, PrintDlgW, OwnerWindow(), FPrinter)) {
        return false;
    }
    ACollate = (dialog.Flags & PD_COLLATE) != 0;
    APrintToFile = (dialog.Flags & PD_PRINTTOFILE) != 0;
    // Selection wins if both range bits are set; neither means all pages.
    APrintRange = (dialog.Flags & PD_SELECTION) != 0  ? prSelection
                  : (dialog.Flags & PD_PAGENUMS) != 0 ? prPageNums
                                                      : prAllPages;
    AFromPage = dialog.nFromPage;
    AToPage = dialog.nToPage;
    return true;
}

bool TFMXDialogService::ExecutePrinterSetup() {
    LoadDefaultPrinter();
    PRINTDLGW dialog{};
    // Only FPrinter changes on confirmation.
    dialog.Flags = PD_PRINTSETUP;
    return ExecutePrinterDialog(dialog, PrintDlgW, OwnerWindow(), FPrinter);
}

bool TFMXDialogService::GetPageSetupDefaults(TRect &AMargin, TRect &AMinMargin, TPointF &APaperSize,
                                             TPageMeasureUnits AUnits,
                                             TPageSetupDialogOptions AOptions) {
    // Returns false without calling the dialog when no printer is installed.
    if (!HasPrinters()) {
        return false;
    }
    PAGESETUPDLGW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = OwnerWindow();
    // With PSD_RETURNDEFAULT no dialog is shown; no device blocks go in, and any the call returns
    // are freed below.
    dialog.Flags = PageSetupFlags(AUnits, AOptions, false);
    SetPage(dialog, AMargin, AMinMargin, APaperSize);
    const bool found = PageSetupDlgW(&dialog) != FALSE;
    TGlobalBlock mode(dialog.hDevMode);
    TGlobalBlock names(dialog.hDevNames);
    if (found) {
        GetPage(dialog, AMargin, APaperSize);
    }
    return found;
}

bool TFMXDialogService::ExecutePageSetup(TRect &AMargin, TRect &AMinMargin, TPointF &APaperSize,
                                         TPageMeasureUnits AUnits,
                                         TPageSetupDialogOptions AOptions) {
    // ExecutePrinterDialog fills in the structure size and the owner.
    LoadDefaultPrinter();
    PAGESETUPDLGW dialog{};
    dialog.Flags = PageSetupFlags(AUnits, AOptions, true);
    SetPage(dialog, AMargin, AMinMargin, APaperSize);
    if (!ExecutePrinterDialog(dialog, PageSetupDlgW, OwnerWindow(), FPrinter)) {
        return false;
    }
    GetPage(dialog, AMargin, APaperSize);
    return true;
}

bool TFMXDialogService::ExecuteOpenDialog(TNativeFileDialog &ADialog) {
    return ExecuteFileDialog(ADialog, false);
}

bool TFMXDialogService::ExecuteSaveDialog(TNativeFileDialog &ADialog) {
    return ExecuteFileDialog(ADialog, true);
}

bool TFMXDialogService::ExecuteFileDialog(TNativeFileDialog &ADialog, bool ASave) {
    // Any success code, including S_FALSE for an apartment already set up, is balanced by
    // CoUninitialize on exit; a failure owns nothing.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    struct TComScope {
        bool Owned;
        ~TComScope() {
            if (Owned) {
                CoUninitialize();
            }
        }
    } comScope{SUCCEEDED(com)};

    TComRef<IFileDialog> dialog;
    if (FAILED(CoCreateInstance(ASave ? CLSID_FileSaveDialog : CLSID_FileOpenDialog, nullptr,
                                CLSCTX_INPROC_SERVER, IID_IFileDialog,
                                reinterpret_cast<void **>(&dialog)))) {
        return false;
    }
    // filters has to outlive every use of fileTypes, whose specs point into its strings.
    const auto filters = FileFilterPairs(ADialog.Filter);
    std::vector<COMDLG_FILTERSPEC> fileTypes;
    for (const auto &[name, mask] : filters) {
        fileTypes.push_back({name.c_str(), mask.c_str()});
    }
    if (!fileTypes.empty()) {
        dialog->SetFileTypes(static_cast<UINT>(fileTypes.size()), fileTypes.data());
        // FilterIndex is clamped to 1..pair count: with three pairs 0 selects the first and 9 the
        // third.
        dialog->SetFileTypeIndex(static_cast<UINT>(
            std::clamp(ADialog.FilterIndex, 1, static_cast<int>(fileTypes.size()))));
    }
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    options |= FOS_FORCEFILESYSTEM;
    if (!ASave && ADialog.AllowMultiSelect) {
        options |= FOS_ALLOWMULTISELECT;
    }
    if (ADialog.Kind == dkDirectory) {
        options |= FOS_PICKFOLDERS;
    }
    dialog->SetOptions(options);

    std::wstring folder = ADialog.InitialDir;
    std::wstring name = ADialog.FileName;
    // A FileName with a folder part is split: the folder is used only when InitialDir is empty,
    // and the rest becomes the name. C:\Data\a.txt with no InitialDir opens C:\Data with a.txt.
    const std::size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos) {
        if (folder.empty()) {
            folder = name.substr(0, slash);
        }
        name = name.substr(slash + 1);
    }
    if (!folder.empty()) {
        TComRef<IShellItem> item;
        if (SUCCEEDED(SHCreateItemFromParsingName(folder.c_str(), nullptr, IID_IShellItem,
                                                  reinterpret_cast<void **>(&item)))) {
            dialog->SetFolder(item.Get());
        }
    }
    if (!name.empty()) {
        dialog->SetFileName(name.c_str());
    }
    if (!ADialog.Title.empty()) {
        dialog->SetTitle(ADialog.Title.c_str());
    }
    // A cancel also makes Show fail, returning false with ADialog unchanged.
    if (FAILED(dialog->Show(OwnerWindow()))) {
        return false;
    }

    std::vector<std::wstring> files;
    if (ASave) {
        TComRef<IShellItem> item;
        if (SUCCEEDED(dialog->GetResult(&item))) {
            files.push_back(FileSystemPath(item.Get()));
        }
    } else {
        // Open results come as an item array, even for a single selection.
        TComRef<IFileOpenDialog> open;
        TComRef<IShellItemArray> items;
        DWORD count = 0;
        if (SUCCEEDED(
                dialog->QueryInterface(IID_IFileOpenDialog, reinterpret_cast<void **>(&open))) &&
            SUCCEEDED(open->GetResults(&items)) && SUCCEEDED(items->GetCount(&count))) {
            for (DWORD at = 0; at < count; ++at) {
                TComRef<IShellItem> item;
                if (SUCCEEDED(items->GetItemAt(at, &item))) {
                    files.push_back(FileSystemPath(item.Get()));
                }
            }
        }
    }
    // Paths with no file system form are dropped; if none remain the call counts as not confirmed.
    files.erase(std::remove(files.begin(), files.end(), std::wstring()), files.end());
    if (files.empty()) {
        return false;
    }
    UINT index = 0;
    // The 1-based file type index is written back only when filters were set.
    if (!fileTypes.empty() && SUCCEEDED(dialog->GetFileTypeIndex(&index)) && index > 0) {
        ADialog.FilterIndex = static_cast<int>(index);
    }
    ADialog.Files = std::move(files);
    ADialog.FileName = ADialog.Files.front();
    return true;
}
