// Tests of the native dialog service, run under Wine. The boxes are driven from a thread timer
// on the user-interface thread, which keeps firing inside the boxes' modal loops.

#include "dialogs/VEXA.FMX.Dialogs.Consts.h"
#include "dialogs/win32/VEXA.FMX.Dialogs.Win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using TStep = std::function<bool()>; // true once done, false to try again at the next tick

// Runs steps one after the other on the user-interface thread. A step may open a box; the steps
// after it then run inside that box's modal loop.
class TBoxDriver {
public:
    // One driver for the whole process, reached through this static from the timer callback, which
    // has no other way to find its state.
    static TBoxDriver &Current() {
        static TBoxDriver driver;
        return driver;
    }

    // Replaces any pending steps and restarts the 10-second clock. SetTimer with no window makes a
    // thread timer, which calls Tick every 15 ms from whatever message loop this thread is
    // running, a box's modal loop included. It must be called on the thread that shows the box,
    // before the blocking call that shows it.
    void Run(std::deque<TStep> ASteps) {
        FSteps = std::move(ASteps);
        FStarted = std::chrono::steady_clock::now();
        FTimer = SetTimer(nullptr, 0, 15, Tick);
    }
    // True once every step has completed; Show checks it after the box closed, to catch a box that
    // ended early.
    bool Done() const { return FSteps.empty(); }
    // Kills the thread timer so no Tick reaches the next test; TearDown calls it again after Show
    // already did, with FTimer then 0.
    void Stop() {
        KillTimer(nullptr, FTimer);
        FTimer = 0;
    }

private:
    // Runs at most one step per tick, and never runs one after the queue is empty.
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        TBoxDriver &driver = Current();
        // Still ticking this late: a box did not appear, or one is left open.
        if (std::chrono::steady_clock::now() - driver.FStarted > std::chrono::seconds(10)) {
            // On timeout the test fails, the pending steps are dropped and the clock restarts, so
            // the failure is reported once per 10 s instead of at every tick. The open dialogs are
            // then cancelled so the blocked call can return.
            ADD_FAILURE() << "a box did not appear or did not close in time";
            driver.FSteps.clear();
            driver.FStarted = std::chrono::steady_clock::now();
            CloseAllBoxes();
            return;
        }
        if (driver.FSteps.empty()) {
            return;
        }
        // The step leaves the queue before it runs. A step that opens a box blocks inside this
        // call, and the ticks that arrive in that box's modal loop re-enter Tick; they must find
        // the next step at the front, not this one again.
        TStep step = std::move(driver.FSteps.front());
        driver.FSteps.pop_front();
        // A step that is not yet done goes back to the front, ahead of later steps; a WhenBoxUntil
        // step keeps its state behind a shared pointer, which moves with it.
        if (!step()) {
            driver.FSteps.push_front(std::move(step));
        }
    }

    // Cancels every dialog-class window of this thread, visible or not: IDCANCEL lets the box end
    // itself the usual way, and EndDialog ends it even if the command did not.
    static void CloseAllBoxes() {
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND AWindow, LPARAM) -> BOOL {
                wchar_t className[16] = {};
                GetClassNameW(AWindow, className, 16);
                // "#32770" is the window class of standard dialog boxes, which message boxes and
                // common dialogs use; it fits in the 16-character buffer.
                if (std::wstring(className) == L"#32770") {
                    SendMessageW(AWindow, WM_COMMAND, IDCANCEL, 0);
                    EndDialog(AWindow, 0);
                }
                return TRUE;
            },
            0);
    }

    std::deque<TStep> FSteps;
    std::chrono::steady_clock::time_point FStarted;
    UINT_PTR FTimer = 0;
};

// One push button as found on a box: its handle, control id, text, and rectangle in the box's
// client coordinates.
struct TShownButton {
    HWND Window;
    int Id;
    std::wstring Caption;
    RECT Rect;
};

// Reads at most 255 characters of the window's text.
std::wstring TextOf(HWND AWindow) {
    wchar_t text[256] = {};
    GetWindowTextW(AWindow, text, 256);
    return text;
}

// The visible dialog of this thread with the caption ACaption, or none.
HWND FindBox(const std::wstring &ACaption) {
    // The caption goes to the callback, and the result comes back, through a struct passed as
    // LPARAM, because the callback is a captureless lambda converted to a plain function pointer.
    struct TSearch {
        std::wstring Caption;
        HWND Found;
    } search{ACaption, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND AWindow, LPARAM AParam) -> BOOL {
            auto &state = *reinterpret_cast<TSearch *>(AParam);
            wchar_t className[16] = {};
            GetClassNameW(AWindow, className, 16);
            if (IsWindowVisible(AWindow) && std::wstring(className) == L"#32770" &&
                TextOf(AWindow) == state.Caption) {
                state.Found = AWindow;
                // Returning FALSE stops the enumeration at the first match.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

bool IsButton(HWND AWindow) {
    wchar_t className[16] = {};
    GetClassNameW(AWindow, className, 16);
    return lstrcmpiW(className, L"Button") == 0;
}

// The box's visible push buttons from left to right.
std::vector<TShownButton> ShownButtons(HWND ABox) {
    // Walks the direct children in z-order and keeps visible buttons only, so native buttons that
    // the service hides, such as Retry in the Abort/Ignore box, drop out.
    std::vector<TShownButton> buttons;
    for (HWND child = GetWindow(ABox, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsButton(child) && IsWindowVisible(child)) {
            RECT rect{};
            GetWindowRect(child, &rect);
            // GetWindowRect gives screen coordinates; MapWindowPoints turns the two corner points
            // into the box's client coordinates, which every layout check uses.
            MapWindowPoints(nullptr, ABox, reinterpret_cast<POINT *>(&rect), 2);
            buttons.push_back({child, GetDlgCtrlID(child), TextOf(child), rect});
        }
    }
    // Sorting by left edge gives the order a user reads, whatever the z-order.
    std::sort(buttons.begin(), buttons.end(),
              [](const TShownButton &ALeft, const TShownButton &ARight) {
                  return ALeft.Rect.left < ARight.Rect.left;
              });
    return buttons;
}

std::vector<std::wstring> Captions(const std::vector<TShownButton> &AButtons) {
    std::vector<std::wstring> captions;
    for (const TShownButton &button : AButtons) {
        captions.push_back(button.Caption);
    }
    return captions;
}

std::vector<int> Ids(const std::vector<TShownButton> &AButtons) {
    std::vector<int> ids;
    for (const TShownButton &button : AButtons) {
        ids.push_back(button.Id);
    }
    return ids;
}

// Counts every button child, hidden ones included, so an extra button that was created and then
// hidden still shows up.
int CountChildButtons(HWND ABox) {
    int count = 0;
    for (HWND child = GetWindow(ABox, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        count += IsButton(child) ? 1 : 0;
    }
    return count;
}

// Returns null unless a visible button has exactly this text, '&' mnemonic included; Click then
// fails the test.
HWND ButtonCaptioned(HWND ABox, const std::wstring &ACaption) {
    for (const TShownButton &button : ShownButtons(ABox)) {
        if (button.Caption == ACaption) {
            return button.Window;
        }
    }
    return nullptr;
}

HWND DefaultButton(HWND ABox) {
    for (const TShownButton &button : ShownButtons(ABox)) {
        // The low four style bits hold the button type, so masking with 0x0F tells a default push
        // button from a plain one, whatever other style flags are set.
        if ((GetWindowLongW(button.Window, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON) {
            return button.Window;
        }
    }
    return nullptr;
}

bool HasIcon(HWND ABox) {
    for (HWND child = GetWindow(ABox, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        // Any child answering STM_GETICON with a non-zero handle counts as the box's icon.
        if (SendMessageW(child, STM_GETICON, 0, 0) != 0) {
            return true;
        }
    }
    return false;
}

// Same walk as HasIcon, but returns the handle, so that two boxes can be compared for showing the
// very same icon.
HICON IconOf(HWND ABox) {
    for (HWND child = GetWindow(ABox, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (const LRESULT icon = SendMessageW(child, STM_GETICON, 0, 0)) {
            return reinterpret_cast<HICON>(icon);
        }
    }
    return nullptr;
}

// The size of AText as AButton draws it in the message font.
SIZE CaptionSize(HWND AButton, const std::wstring &AText) {
    // The rectangle starts large so that DT_CALCRECT, which measures instead of drawing, is not
    // bound by it; the DC's previous object is selected again before the DC is released.
    RECT rect{0, 0, 2000, 2000};
    HDC dc = GetDC(AButton);
    const HGDIOBJ previous = SelectObject(dc, FMXDialogService().Font());
    DrawTextW(dc, AText.c_str(), static_cast<int>(AText.size()), &rect, DT_CALCRECT);
    SelectObject(dc, previous);
    ReleaseDC(AButton, dc);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

// Where a box's buttons stand, measured from its client area's right edge, and its icon.
struct TBoxLayout {
    std::vector<TShownButton> Buttons; // without Help
    RECT Help{};                       // right and left as distances from the client's right edge
    int RightMargin = 0;               // from the rightmost button (without Help) to the edge
    HICON Icon = nullptr;
};

// Example: in a client area 400 wide, a Help button from 300 to 375 is stored as left 100 and
// right 25, and a Cancel ending at 380 gives RightMargin 20. Stored this way, positions compare
// equal between boxes of different widths.
TBoxLayout LayoutOf(HWND ABox) {
    TBoxLayout layout;
    RECT client{};
    GetClientRect(ABox, &client);
    for (const TShownButton &button : ShownButtons(ABox)) {
        // Help is kept apart because the reshaped box must leave it where the native box had it,
        // while the other buttons are rearranged.
        if (button.Id == IDHELP) {
            layout.Help = {client.right - button.Rect.left, button.Rect.top,
                           client.right - button.Rect.right, button.Rect.bottom};
        } else {
            layout.Buttons.push_back(button);
        }
    }
    // A box whose only button is Help leaves RightMargin at 0.
    if (!layout.Buttons.empty()) {
        layout.RightMargin = client.right - layout.Buttons.back().Rect.right;
    }
    layout.Icon = IconOf(ABox);
    return layout;
}

// A step that waits for the box captioned ACaption, settled (seen at two ticks running), and
// then hands it to AAction at every tick until AAction returns true.
TStep WhenBoxUntil(const std::wstring &ACaption, std::function<bool(HWND)> AAction) {
    // The step is copied into the deque and moved back and forth, and std::function calls it
    // through a const operator(). So the handle seen at the previous call lives behind a shared
    // pointer that all copies share.
    auto seen = std::make_shared<HWND>(nullptr);
    return [ACaption, AAction, seen] {
        HWND box = FindBox(ACaption);
        // A box is acted on only after the same handle was found at two calls in a row. Example:
        // tick 1 finds H and stores it, returning false; tick 2 finds H again and calls AAction.
        // Finding a different handle, or none, restarts the wait.
        if (box == nullptr || box != *seen) {
            *seen = box;
            return false;
        }
        return AAction(box);
    };
}

// For actions finished in a single tick: AAction runs once and the step is done.
TStep WhenBox(const std::wstring &ACaption, std::function<void(HWND)> AAction) {
    return WhenBoxUntil(ACaption, [AAction](HWND ABox) {
        AAction(ABox);
        return true;
    });
}

// ASSERT_NE returns only from this function, so a missing button fails the test without a click,
// and the caller carries on. BM_CLICK is sent, not posted, so the button's command is handled
// before SendMessageW returns.
void Click(HWND AButton) {
    ASSERT_NE(AButton, nullptr);
    SendMessageW(AButton, BM_CLICK, 0, 0);
}

const std::wstring Confirm = L"Confirmar";
const TMsgDlgButtons FiveButtons{mbYes, mbNo, mbCancel, mbNoToAll, mbYesToAll};
// The captions in the left-to-right order the tests expect on screen, which is not the order in
// which FiveButtons lists the buttons.
const std::vector<std::wstring> FiveCaptions{L"Sim", L"Sim para &Todos", L"Não", L"Não para Todos",
                                             L"Cancelar"};

class TWinDialogServiceTest : public ::testing::Test {
protected:
    // mtCustom boxes take their caption from ApplicationTitle, so it is set before each test;
    // those boxes are then looked for by this title.
    void SetUp() override {
        Service().ApplicationTitle = [] { return std::wstring(L"Monitor de Catracas"); };
    }
    // Stop covers tests that ran the driver without Show. The hook check catches a BeginHook still
    // without its EndHook after the boxes closed.
    void TearDown() override {
        TBoxDriver::Current().Stop();
        EXPECT_EQ(Service().OldHook(), nullptr) << "the hook outlived its boxes";
    }

    static TFMXDialogService &Service() { return FMXDialogService(); }

    // Shows a box while ASteps drive it; returns its result.
    static TModalResult Show(TMsgDlgType AType, TMsgDlgButtons AButtons, TMsgDlgBtn ADefault,
                             std::deque<TStep> ASteps) {
        // Run must come before the call, since MessageDialogSync blocks until the box closes, and
        // it is the steps that close it.
        TBoxDriver::Current().Run(std::move(ASteps));
        const TModalResult result = Service().MessageDialogSync(
            L"Substituir o arquivo de log existente?", AType, AButtons, ADefault, 0);
        // Steps still queued after the box closed mean that it ended before the driver reached
        // them.
        EXPECT_TRUE(TBoxDriver::Current().Done()) << "the box closed before every step ran";
        TBoxDriver::Current().Stop();
        return result;
    }
};

// Sets with no native box of their own map onto a nearby one: the five onto MB_YESNOCANCEL,
// Abort/Ignore onto MB_ABORTRETRYIGNORE, and unlisted sets onto MB_OK. A default outside the set
// adds no MB_DEFBUTTON flag, so the first native button stays default. Help counts as the last
// native button, hence MB_DEFBUTTON4 with the six buttons.
TEST(MessageBoxStyleTest, ButtonAndDefaultFlagsFollowTheTable) {
    struct TRow {
        TMsgDlgButtons Buttons;
        TMsgDlgBtn Default;
        UINT Style;
    };
    const TRow rows[] = {
        {{mbOK}, mbOK, MB_OK},
        {{mbOK, mbHelp}, mbHelp, MB_OK | MB_DEFBUTTON2 | MB_HELP},
        {{mbOK, mbCancel}, mbCancel, MB_OKCANCEL | MB_DEFBUTTON2},
        {{mbOK, mbCancel, mbHelp}, mbHelp, MB_OKCANCEL | MB_DEFBUTTON3 | MB_HELP},
        {{mbYes, mbNo}, mbNo, MB_YESNO | MB_DEFBUTTON2},
        {{mbYes, mbNo}, mbCancel, MB_YESNO},
        {{mbYes, mbNo, mbCancel}, mbCancel, MB_YESNOCANCEL | MB_DEFBUTTON3},
        {FiveButtons, mbNo, MB_YESNOCANCEL | MB_DEFBUTTON2},
        {{mbYes, mbNo, mbCancel, mbNoToAll, mbYesToAll, mbHelp},
         mbHelp,
         MB_YESNOCANCEL | MB_DEFBUTTON4 | MB_HELP},
        {{mbAbort, mbRetry, mbIgnore}, mbIgnore, MB_ABORTRETRYIGNORE | MB_DEFBUTTON3},
        {{mbAbort, mbRetry, mbIgnore}, mbRetry, MB_ABORTRETRYIGNORE | MB_DEFBUTTON2},
        {{mbAbort, mbIgnore}, mbAbort, MB_ABORTRETRYIGNORE},
        {{mbRetry, mbCancel}, mbCancel, MB_RETRYCANCEL | MB_DEFBUTTON2},
        {{mbYes, mbNo, mbCancel, mbYesToAll}, mbNo, MB_OK},
        {{}, mbOK, MB_OK},
        {{mbHelp}, mbHelp, MB_OK | MB_HELP},
        {{mbClose}, mbClose, MB_OK},
    };
    for (const TRow &row : rows) {
        // Tags failures with the row's bit set and default, since every row runs in one test.
        SCOPED_TRACE(testing::Message() << "buttons 0x" << std::hex << row.Buttons.Bits()
                                        << " default " << std::dec << int(row.Default));
        EXPECT_EQ(MessageBoxStyle(mtCustom, row.Buttons, row.Default), row.Style);
    }
}

// Only the kind picks the icon; mtCustom adds none, so its style is the plain MB_YESNO.
TEST(MessageBoxStyleTest, IconsByKind) {
    const std::pair<TMsgDlgType, UINT> rows[] = {{mtWarning, MB_ICONWARNING},
                                                 {mtError, MB_ICONERROR},
                                                 {mtInformation, MB_ICONINFORMATION},
                                                 {mtConfirmation, MB_ICONQUESTION},
                                                 {mtCustom, 0}};
    for (const auto &[kind, icon] : rows) {
        EXPECT_EQ(MessageBoxStyle(kind, {mbYes, mbNo}, mbYes), MB_YESNO | icon) << int(kind);
    }
}

// Hooked are the five buttons and Abort/Ignore, each with or without Help; Abort/Retry/Ignore and
// the sets that a native box already shows unchanged are not.
TEST(MessageBoxStyleTest, OnlyTheTwoReshapedSetsAreHooked) {
    EXPECT_TRUE(IsHookedButtonSet(FiveButtons));
    EXPECT_TRUE(IsHookedButtonSet({mbYes, mbNo, mbCancel, mbNoToAll, mbYesToAll, mbHelp}));
    EXPECT_TRUE(IsHookedButtonSet({mbAbort, mbIgnore}));
    EXPECT_TRUE(IsHookedButtonSet({mbAbort, mbIgnore, mbHelp}));
    EXPECT_FALSE(IsHookedButtonSet({mbAbort, mbRetry, mbIgnore}));
    EXPECT_FALSE(IsHookedButtonSet({mbYes, mbNo, mbCancel, mbYesToAll}));
    EXPECT_FALSE(IsHookedButtonSet({mbYes, mbNo, mbCancel}));
}

// An empty option set hides print-to-file and turns off page numbers, selection and the warning.
// Each granted option lifts its restriction, the range picks PD_PAGENUMS or PD_SELECTION, and the
// two bools, when true, add PD_COLLATE and PD_PRINTTOFILE.
TEST(PrintFlagsTest, PrintDialogFlags) {
    EXPECT_EQ(PrintDialogFlags({}, prAllPages, false, false),
              DWORD(PD_HIDEPRINTTOFILE | PD_NOPAGENUMS | PD_NOSELECTION | PD_NOWARNING));
    EXPECT_EQ(PrintDialogFlags({poPrintToFile, poPageNums, poSelection, poWarning}, prPageNums,
                               true, true),
              DWORD(PD_PAGENUMS | PD_COLLATE | PD_PRINTTOFILE));
    EXPECT_EQ(PrintDialogFlags({poPageNums, poSelection, poWarning, poHelp, poDisablePrintToFile},
                               prSelection, false, false),
              DWORD(PD_SELECTION | PD_HIDEPRINTTOFILE | PD_SHOWHELP | PD_DISABLEPRINTTOFILE));
}

// With the last argument false, PSD_RETURNDEFAULT is set and psoMargins adds nothing. With it
// true, PSD_RETURNDEFAULT is gone and PSD_NOWARNING appears unless psoWarning is given.
// pmMillimeters and pmInches pick the unit flag; pmDefault adds none.
TEST(PrintFlagsTest, PageSetupFlags) {
    EXPECT_EQ(PageSetupFlags(pmDefault, {}, false), DWORD(PSD_RETURNDEFAULT));
    EXPECT_EQ(PageSetupFlags(pmMillimeters, {psoDisableMargins, psoMargins}, false),
              DWORD(PSD_RETURNDEFAULT | PSD_INHUNDREDTHSOFMILLIMETERS | PSD_DISABLEMARGINS));
    EXPECT_EQ(PageSetupFlags(pmInches,
                             {psoDefaultMinMargins, psoDisableOrientation, psoDisablePagePainting,
                              psoDisablePaper, psoDisablePrinter, psoMargins, psoMinMargins,
                              psoShowHelp, psoNoNetworkButton},
                             true),
              DWORD(PSD_INTHOUSANDTHSOFINCHES | PSD_DISABLEORIENTATION | PSD_DISABLEPAGEPAINTING |
                    PSD_DISABLEPAPER | PSD_DISABLEPRINTER | PSD_MARGINS | PSD_MINMARGINS |
                    PSD_SHOWHELP | PSD_NOWARNING | PSD_NONETWORKBUTTON));
    EXPECT_EQ(PageSetupFlags(pmDefault, {psoWarning}, true), DWORD(0));
}

// A string with no '|', or an empty one, gives no pairs rather than a pair with an empty mask.
TEST(FileFilterTest, PairsOfNameAndMask) {
    using TPairs = std::vector<std::pair<std::wstring, std::wstring>>;
    EXPECT_EQ(FileFilterPairs(L"Imagens (*.bmp;*.jpg)|*.bmp;*.jpg|Todos (*.*)|*.*"),
              (TPairs{{L"Imagens (*.bmp;*.jpg)", L"*.bmp;*.jpg"}, {L"Todos (*.*)", L"*.*"}}));
    EXPECT_EQ(FileFilterPairs(L"Sem máscara"), TPairs{});
    EXPECT_EQ(FileFilterPairs(L""), TPairs{});
}

// Works the hook bookkeeping directly, with no box shown. Once BeginHook has run for the five
// buttons, ConvertResult turns IDRETRY and IDIGNORE into mrYesToAll and mrNoToAll and passes IDYES
// through.
TEST_F(TWinDialogServiceTest, HookBookkeepingStacksAndConverts) {
    TFMXDialogService &service = Service();
    EXPECT_FALSE(service.NeedInit());
    service.BeginHook(FiveButtons);
    EXPECT_NE(service.OldHook(), nullptr);
    EXPECT_TRUE(service.NeedInit());
    EXPECT_EQ(service.ConvertResult(IDRETRY), mrYesToAll);
    EXPECT_EQ(service.ConvertResult(IDIGNORE), mrNoToAll);
    EXPECT_EQ(service.ConvertResult(IDYES), mrYes);
    // Null and invalid handles are refused, and the desktop window, which is not one of the
    // service's boxes, has no data to get or set.
    EXPECT_FALSE(service.InitLastData(nullptr));
    EXPECT_FALSE(service.InitLastData(reinterpret_cast<HWND>(-1)));
    TFMXDialogService::TDialogData data;
    EXPECT_FALSE(service.GetData(GetDesktopWindow(), data));
    EXPECT_FALSE(service.SetData(GetDesktopWindow(), data));

    const HHOOK hook = service.OldHook();
    service.BeginHook({mbAbort, mbIgnore});
    // The nested BeginHook keeps the same hook. Its Abort/Ignore set governs conversion until its
    // EndHook, and then the outer set's mapping is back; only the last EndHook removes the hook.
    EXPECT_EQ(service.OldHook(), hook) << "one hook serves nested boxes";
    EXPECT_EQ(service.ConvertResult(IDRETRY), IDRETRY);
    service.EndHook();
    EXPECT_EQ(service.OldHook(), hook);
    EXPECT_EQ(service.ConvertResult(IDIGNORE), mrNoToAll);
    service.EndHook();
    EXPECT_EQ(service.OldHook(), nullptr);
    EXPECT_EQ(service.ConvertResult(IDRETRY), IDRETRY);
    service.EndHook(); // nothing left: changes nothing
    EXPECT_EQ(service.OldHook(), nullptr);
}

// Each caption gets a fresh box with that button clicked; the box is also checked for one row of
// buttons, all inside the client area, none touching the next.
TEST_F(TWinDialogServiceTest, FiveButtonsReadLeftToRightAndReturnTheirResults) {
    const std::pair<std::wstring, TModalResult> clicks[] = {{L"Sim", mrYes},
                                                            {L"Sim para &Todos", mrYesToAll},
                                                            {L"Não", mrNo},
                                                            {L"Não para Todos", mrNoToAll},
                                                            {L"Cancelar", mrCancel}};
    for (const auto &[caption, expected] : clicks) {
        SCOPED_TRACE(testing::Message() << "clicking " << expected);
        const TModalResult result =
            Show(mtConfirmation, FiveButtons, mbYes, {WhenBox(Confirm, [caption](HWND ABox) {
                     const std::vector<TShownButton> shown = ShownButtons(ABox);
                     EXPECT_EQ(Captions(shown), FiveCaptions);
                     RECT client{};
                     GetClientRect(ABox, &client);
                     for (const TShownButton &button : shown) {
                         EXPECT_EQ(button.Rect.top, shown.front().Rect.top);
                         EXPECT_EQ(button.Rect.bottom, shown.front().Rect.bottom);
                         EXPECT_GE(button.Rect.left, 0) << "cut off on the left";
                         EXPECT_LE(button.Rect.right, client.right) << "cut off on the right";
                     }
                     for (std::size_t at = 1; at < shown.size(); ++at) {
                         EXPECT_LT(shown[at - 1].Rect.right, shown[at].Rect.left) << "overlap";
                     }
                     Click(ButtonCaptioned(ABox, caption));
                 })});
        EXPECT_EQ(result, expected);
    }
}

// Help is not one of the five result buttons: it is removed from the captions wherever it stands
// before they are compared, and clicking another button still returns that button's result.
TEST_F(TWinDialogServiceTest, HelpKeepsItsPlaceBesideTheFive) {
    const TModalResult result =
        Show(mtConfirmation, {mbYes, mbNo, mbCancel, mbNoToAll, mbYesToAll, mbHelp}, mbYes,
             {WhenBox(Confirm, [](HWND ABox) {
                 std::vector<std::wstring> captions = Captions(ShownButtons(ABox));
                 const auto help = std::find(captions.begin(), captions.end(), L"Ajuda");
                 ASSERT_NE(help, captions.end());
                 captions.erase(help);
                 EXPECT_EQ(captions, FiveCaptions);
                 Click(ButtonCaptioned(ABox, L"Não para Todos"));
             })});
    EXPECT_EQ(result, mrNoToAll);
}

// For each kind, with and without Help, the plain Yes/No/Cancel box is shown first and its layout
// recorded. The five-button box of the same kind must then reuse it: Cancel's row and height, the
// gap between the first two native buttons, the right margin, the Help place and the icon.
TEST_F(TWinDialogServiceTest, FiveButtonsAreLaidOutFromTheNativeBox) {
    struct TRow {
        TMsgDlgType Kind;
        std::wstring Caption;
        bool Help;
    };
    const TRow rows[] = {{mtWarning, L"Aviso", false},
                         {mtError, L"Erro", false},
                         {mtInformation, L"Informação", false},
                         {mtConfirmation, Confirm, false},
                         {mtCustom, L"Monitor de Catracas", false},
                         {mtConfirmation, Confirm, true}};
    for (const TRow &row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "kind " << int(row.Kind) << (row.Help ? " with help" : ""));
        const TMsgDlgButtons native = row.Help ? TMsgDlgButtons{mbYes, mbNo, mbCancel, mbHelp}
                                               : TMsgDlgButtons{mbYes, mbNo, mbCancel};
        const TMsgDlgButtons five =
            row.Help ? TMsgDlgButtons{mbYes, mbNo, mbCancel, mbNoToAll, mbYesToAll, mbHelp}
                     : FiveButtons;
        // The plain native box of the same kind: where Windows puts its three buttons.
        TBoxLayout plain;
        Show(row.Kind, native, mbYes, {WhenBox(row.Caption, [&plain](HWND ABox) {
                 plain = LayoutOf(ABox);
                 Click(GetDlgItem(ABox, IDCANCEL));
             })});
        ASSERT_EQ(plain.Buttons.size(), 3U);
        // Sorted left to right, plain.Buttons holds Yes, No and Cancel, so the gap is the one
        // between Yes and No.
        const int gap = plain.Buttons[1].Rect.left - plain.Buttons[0].Rect.right;
        const RECT &cancel = plain.Buttons[2].Rect;

        Show(row.Kind, five, mbYes, {WhenBox(row.Caption, [&](HWND ABox) {
                 const TBoxLayout reshaped = LayoutOf(ABox);
                 ASSERT_EQ(Captions(reshaped.Buttons), FiveCaptions);
                 // Each reshaped button is as wide as its caption plus padding, padding being half
                 // the height left around the text in the native button. Example: height 23 and
                 // text 13 high give padding 5, so a caption 20 wide gets a button 25 wide.
                 const int height = cancel.bottom - cancel.top;
                 const int padding =
                     (height - CaptionSize(reshaped.Buttons[0].Window, L"Sim").cy) / 2;
                 EXPECT_GT(padding, 0);
                 for (std::size_t at = 0; at < reshaped.Buttons.size(); ++at) {
                     const TShownButton &button = reshaped.Buttons[at];
                     SCOPED_TRACE(testing::Message() << "button " << at);
                     EXPECT_EQ(button.Rect.right - button.Rect.left,
                               CaptionSize(button.Window, button.Caption).cx + padding);
                     EXPECT_EQ(button.Rect.top, cancel.top);
                     EXPECT_EQ(button.Rect.bottom, cancel.bottom);
                     if (at > 0) {
                         EXPECT_EQ(button.Rect.left - reshaped.Buttons[at - 1].Rect.right, gap);
                     }
                 }
                 // An equal right margin means that the last button, Cancelar, ends where the
                 // native Cancel ended.
                 EXPECT_EQ(reshaped.RightMargin, plain.RightMargin) << "Cancel's right edge moved";
                 EXPECT_TRUE(EqualRect(&reshaped.Help, &plain.Help)) << "Help left its place";
                 EXPECT_EQ(reshaped.Icon, plain.Icon);
                 // Every kind but mtCustom shows an icon, and the reshaped box must show the very
                 // handle the plain one did.
                 EXPECT_EQ(reshaped.Icon != nullptr, row.Kind != mtCustom);
                 Click(ButtonCaptioned(ABox, L"Cancelar"));
             })});
    }
}

TEST_F(TWinDialogServiceTest, AbortAndIgnoreShowTwoButtons) {
    for (const auto &[clicked, expected] : {std::pair{IDABORT, mrAbort}, {IDIGNORE, mrIgnore}}) {
        const TModalResult result =
            Show(mtWarning, {mbAbort, mbIgnore}, mbAbort, {WhenBox(L"Aviso", [clicked](HWND ABox) {
                     const std::vector<TShownButton> shown = ShownButtons(ABox);
                     EXPECT_EQ(Ids(shown), (std::vector<int>{IDABORT, IDIGNORE}));
                     // Abort stands where Retry stood: the middle place.
                     HWND retry = GetDlgItem(ABox, IDRETRY);
                     ASSERT_NE(retry, nullptr);
                     EXPECT_FALSE(IsWindowVisible(retry));
                     RECT retryRect{};
                     GetWindowRect(retry, &retryRect);
                     MapWindowPoints(nullptr, ABox, reinterpret_cast<POINT *>(&retryRect), 2);
                     // Abort is the leftmost shown button; matching its rectangle against the
                     // hidden Retry's, both in client coordinates, shows it took Retry's place.
                     EXPECT_TRUE(EqualRect(&retryRect, &shown.front().Rect));
                     Click(GetDlgItem(ABox, clicked));
                 })});
        EXPECT_EQ(result, expected);
    }
}

// Unlisted sets, the empty one included, come up as a single OK box returning mrOk; counting
// hidden children as well shows that no other buttons were made and then hidden.
TEST_F(TWinDialogServiceTest, UnlistedSetsGiveOneOkButton) {
    const TMsgDlgButtons sets[] = {{mbYes, mbNo, mbCancel, mbYesToAll}, {}, {mbAll, mbClose}};
    for (const TMsgDlgButtons set : sets) {
        const TModalResult result =
            Show(mtInformation, set, mbYes, {WhenBox(L"Informação", [](HWND ABox) {
                     const std::vector<TShownButton> shown = ShownButtons(ABox);
                     EXPECT_EQ(Ids(shown), std::vector<int>{IDOK});
                     EXPECT_EQ(CountChildButtons(ABox), 1) << "no button was created";
                     Click(GetDlgItem(ABox, IDOK));
                 })});
        EXPECT_EQ(result, mrOk);
    }
}

// DefaultId is the button expected to carry the default style, and CloseId the one clicked. They
// differ only for Help, which does not close the box. A default outside the set, mbOK with Yes/No,
// falls to the first button, Yes.
TEST_F(TWinDialogServiceTest, DefaultButtonFlags) {
    struct TRow {
        TMsgDlgButtons Buttons;
        TMsgDlgBtn Default;
        int DefaultId;
        int CloseId;
    };
    const TRow rows[] = {
        {{mbAbort, mbRetry, mbIgnore}, mbIgnore, IDIGNORE, IDIGNORE},
        {{mbAbort, mbRetry, mbIgnore}, mbRetry, IDRETRY, IDRETRY},
        {{mbOK, mbHelp}, mbHelp, IDHELP, IDOK},
        {FiveButtons, mbNo, IDNO, IDNO},
        {FiveButtons, mbCancel, IDCANCEL, IDCANCEL},
        {{mbYes, mbNo}, mbOK, IDYES, IDYES},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(testing::Message() << "default button " << row.DefaultId);
        const TModalResult result =
            Show(mtConfirmation, row.Buttons, row.Default, {WhenBox(Confirm, [&row](HWND ABox) {
                     HWND defaultButton = DefaultButton(ABox);
                     ASSERT_NE(defaultButton, nullptr);
                     EXPECT_EQ(GetDlgCtrlID(defaultButton), row.DefaultId);
                     Click(GetDlgItem(ABox, row.CloseId));
                 })});
        // Every close id except IDCANCEL is taken as the modal result by value, so this check
        // relies on those mr constants having the Win32 ids' values.
        const TModalResult expected =
            row.CloseId == IDCANCEL ? mrCancel : static_cast<TModalResult>(row.CloseId);
        EXPECT_EQ(result, expected);
    }
}

// The first step runs in the outer box's modal loop and blocks in the inner MessageDialog. The
// second runs in the inner box's loop. The third, queued behind it, handles the outer box again
// once it has settled, and then expects inner to hold the inner box's result.
TEST_F(TWinDialogServiceTest, NestedHookedBoxesShareTheHookAndFont) {
    TFMXDialogService &service = Service();
    HFONT font = nullptr;
    HHOOK hook = nullptr;
    TModalResult inner = mrNone;
    const TModalResult outer =
        Show(mtConfirmation, FiveButtons, mbYes,
             {WhenBox(Confirm,
                      [&](HWND) {
                          hook = service.OldHook();
                          font = service.Font();
                          ASSERT_NE(hook, nullptr);
                          ASSERT_NE(font, nullptr);
                          // A second hooked box from inside the first one's modal loop.
                          inner = service.MessageDialog(L"Aplicar a todas as catracas?", mtWarning,
                                                        FiveButtons, mbYes, 0, 0, 0, {});
                      }),
              WhenBox(L"Aviso",
                      [&](HWND ABox) {
                          EXPECT_EQ(Captions(ShownButtons(ABox)), FiveCaptions);
                          EXPECT_EQ(service.OldHook(), hook);
                          EXPECT_EQ(service.Font(), font);
                          Click(ButtonCaptioned(ABox, L"Não para Todos"));
                      }),
              WhenBox(Confirm, [&](HWND ABox) {
                  EXPECT_EQ(inner, mrNoToAll);
                  EXPECT_EQ(service.OldHook(), hook)
                      << "the hook stays while the outer box is open";
                  // GetObjectType gives OBJ_FONT while the font handle is live and 0 once it has
                  // been deleted, which tells whether the service has released the font.
                  EXPECT_EQ(GetObjectType(font), DWORD(OBJ_FONT)) << "the font is kept as well";
                  EXPECT_EQ(Captions(ShownButtons(ABox)), FiveCaptions);
                  Click(ButtonCaptioned(ABox, L"Sim para &Todos"));
              })});
    EXPECT_EQ(outer, mrYesToAll);
    EXPECT_EQ(service.OldHook(), nullptr);
    EXPECT_EQ(GetObjectType(font), DWORD(0)) << "the font goes with the last box";
}

// Moves activation to another window and back. The second step waits for the box to settle again,
// then checks that reactivating it neither moved the buttons nor created them again: exactly five
// button children.
TEST_F(TWinDialogServiceTest, ActivatingAgainChangesNothing) {
    HWND other = CreateWindowExW(0, L"Static", L"outra janela", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    // Shared because two separate steps use it, the first writing it and the second reading it.
    auto before = std::make_shared<std::vector<TShownButton>>();
    const TModalResult result =
        Show(mtConfirmation, FiveButtons, mbYes,
             {WhenBox(Confirm,
                      [before, other](HWND ABox) {
                          *before = ShownButtons(ABox);
                          SetActiveWindow(other);
                          SetActiveWindow(ABox);
                      }),
              WhenBox(Confirm, [before](HWND ABox) {
                  const std::vector<TShownButton> after = ShownButtons(ABox);
                  EXPECT_EQ(Captions(after), FiveCaptions);
                  ASSERT_EQ(after.size(), before->size());
                  for (std::size_t at = 0; at < after.size(); ++at) {
                      EXPECT_TRUE(EqualRect(&after[at].Rect, &(*before)[at].Rect));
                  }
                  EXPECT_EQ(CountChildButtons(ABox), 5) << "no button was created twice";
                  Click(ButtonCaptioned(ABox, L"Sim"));
              })});
    DestroyWindow(other);
    EXPECT_EQ(result, mrYes);
}

// Every kind but mtCustom shows an icon; the mtCustom box is captioned with the application title
// set in SetUp.
TEST_F(TWinDialogServiceTest, CaptionsAndIconsByKind) {
    struct TRow {
        TMsgDlgType Kind;
        std::wstring Caption;
        bool Icon;
    };
    const TRow rows[] = {{mtWarning, L"Aviso", true},
                         {mtError, L"Erro", true},
                         {mtInformation, L"Informação", true},
                         {mtConfirmation, L"Confirmar", true},
                         {mtCustom, L"Monitor de Catracas", false}};
    for (const TRow &row : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << int(row.Kind));
        const TModalResult result =
            Show(row.Kind, {mbOK}, mbOK, {WhenBox(row.Caption, [&row](HWND ABox) {
                     EXPECT_EQ(HasIcon(ABox), row.Icon);
                     EXPECT_EQ(Ids(ShownButtons(ABox)), std::vector<int>{IDOK});
                     Click(GetDlgItem(ABox, IDOK));
                 })});
        EXPECT_EQ(result, mrOk);
    }
}

// The driver runs by hand here, as Show would call MessageDialogSync instead. ShowMessageSync must
// bring up a box captioned with the application title, with no icon and one OK button.
TEST_F(TWinDialogServiceTest, ShowMessageSyncIsAPlainBoxWithTheTitle) {
    bool shown = false;
    TBoxDriver::Current().Run({WhenBox(L"Monitor de Catracas", [&shown](HWND ABox) {
        shown = true;
        EXPECT_FALSE(HasIcon(ABox));
        EXPECT_EQ(Ids(ShownButtons(ABox)), std::vector<int>{IDOK});
        EXPECT_EQ(TextOf(GetDlgItem(ABox, 0xFFFF)), L"Gerente de catracas pareado com sucesso");
        Click(GetDlgItem(ABox, IDOK));
    })});
    Service().ShowMessageSync(L"Gerente de catracas pareado com sucesso");
    EXPECT_TRUE(shown);
}

// Both synchronous calls must throw EDialogThreadError from a thread other than the one that
// created the service in main; each call has its own try, so both messages are collected.
TEST_F(TWinDialogServiceTest, OtherThreadsAreRefused) {
    std::vector<std::string> errors;
    std::thread worker([&errors] {
        try {
            Service().ShowMessageSync(L"fora da thread principal");
        } catch (const EDialogThreadError &error) {
            errors.emplace_back(error.what());
        }
        try {
            Service().MessageDialogSync(L"fora da thread principal", mtError, {mbOK}, mbOK, 0);
        } catch (const EDialogThreadError &error) {
            errors.emplace_back(error.what());
        }
    });
    worker.join();
    EXPECT_EQ(errors, (std::vector<std::string>{"Messages must be shown in the main UI thread.",
                                                "Messages must be shown in the main UI thread."}));
}

// While the dialog captioned "Print" is open, the other window must be disabled, and cancelling
// must leave every in-out argument as it was given.
TEST_F(TWinDialogServiceTest, PrintDialogCancelledChangesNothing) {
    HWND other = CreateWindowExW(0, L"Static", L"janela do monitor", WS_POPUP | WS_VISIBLE, 0, 0,
                                 50, 50, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    bool disabledWhileOpen = false;
    TBoxDriver::Current().Run({WhenBox(L"Print", [other, &disabledWhileOpen](HWND ABox) {
        disabledWhileOpen = !IsWindowEnabled(other);
        // Posted rather than sent, so the cancel is handled by the dialog's own loop after this
        // step returns.
        PostMessageW(ABox, WM_COMMAND, IDCANCEL, 0);
    })});
    bool collate = false;
    bool printToFile = true;
    int fromPage = 2;
    int toPage = 5;
    int copies = 3;
    TPrintRange range = prPageNums;
    EXPECT_FALSE(Service().ExecutePrintDialog(collate, printToFile, fromPage, toPage, copies, 1, 9,
                                              range, {poPageNums, poPrintToFile}));
    EXPECT_TRUE(TBoxDriver::Current().Done());
    EXPECT_TRUE(disabledWhileOpen) << "the other windows wait while the dialog is open";
    EXPECT_TRUE(IsWindowEnabled(other)) << "and are enabled again afterwards";
    EXPECT_FALSE(collate);
    EXPECT_TRUE(printToFile);
    EXPECT_EQ(fromPage, 2);
    EXPECT_EQ(toPage, 5);
    EXPECT_EQ(copies, 3);
    EXPECT_EQ(range, prPageNums);
    DestroyWindow(other);
}

// EnumPrintersW with no buffer only reports the size it would need, so needed stays 0 when no
// printer is installed. Then the defaults call must fail and leave margin untouched.
TEST_F(TWinDialogServiceTest, PageSetupDefaultsNeedAPrinter) {
    DWORD needed = 0;
    DWORD count = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &needed,
                  &count);
    TRect margin{1000, 1000, 1000, 1000};
    TRect minMargin;
    TPointF paper{21000, 29700};
    const bool found = Service().GetPageSetupDefaults(margin, minMargin, paper, pmMillimeters, {});
    if (needed == 0) {
        EXPECT_FALSE(found);
        EXPECT_EQ(margin, (TRect{1000, 1000, 1000, 1000})) << "nothing changes without a printer";
    } else {
        EXPECT_TRUE(found);
        EXPECT_GT(paper.X, 0);
    }
}

// Runs AAction on the file dialog captioned ATitle once it is up.
void WhenFileDialog(const std::wstring &ATitle, std::function<void(HWND)> AAction) {
    // File dialogs are found like boxes, by caption and with the same settle wait, in a one-step
    // run.
    TBoxDriver::Current().Run({WhenBox(ATitle, std::move(AAction))});
}

std::wstring TempFolder() {
    wchar_t path[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, path);
    wchar_t longPath[MAX_PATH] = {};
    // Expands any short 8.3 form that the temp path may have, so the path compares equal with what
    // the dialog hands back.
    GetLongPathNameW(path, longPath, MAX_PATH);
    std::wstring folder = longPath;
    // The trailing backslash is dropped so callers can append "\\name".
    if (!folder.empty() && folder.back() == L'\\') {
        folder.pop_back();
    }
    return folder;
}

// Cancel leaves FileName and Files as they were, and FilterIndex at 1, which the test never set.
TEST_F(TWinDialogServiceTest, OpenDialogCancelledChangesNothing) {
    TNativeFileDialog dialog;
    dialog.Title = L"Abrir imagem do QR code";
    dialog.Filter = L"Imagens (*.bmp;*.jpg)|*.bmp;*.jpg|Todos (*.*)|*.*";
    dialog.FileName = L"anterior.bmp";
    WhenFileDialog(dialog.Title, [](HWND ABox) { Click(GetDlgItem(ABox, IDCANCEL)); });
    EXPECT_FALSE(Service().ExecuteOpenDialog(dialog));
    EXPECT_TRUE(TBoxDriver::Current().Done());
    EXPECT_EQ(dialog.FileName, L"anterior.bmp");
    EXPECT_TRUE(dialog.Files.empty());
    EXPECT_EQ(dialog.FilterIndex, 1);
}

// The file is created before the dialog opens. OK accepts the preset FileName in InitialDir; the
// result carries the full path, and FilterIndex keeps the 2 it was given.
TEST_F(TWinDialogServiceTest, OpenDialogHandsBackTheChosenFile) {
    const std::wstring folder = TempFolder();
    const std::wstring path = folder + L"\\qrcode-acesso.bmp";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);

    TNativeFileDialog dialog;
    dialog.Title = L"Abrir imagem do QR code";
    dialog.Filter = L"Imagens (*.bmp;*.jpg)|*.bmp;*.jpg|Todos (*.*)|*.*";
    dialog.FilterIndex = 2;
    dialog.InitialDir = folder;
    dialog.FileName = L"qrcode-acesso.bmp";
    WhenFileDialog(dialog.Title, [](HWND ABox) { Click(GetDlgItem(ABox, IDOK)); });
    EXPECT_TRUE(Service().ExecuteOpenDialog(dialog));
    EXPECT_TRUE(TBoxDriver::Current().Done());
    EXPECT_EQ(dialog.FileName, path);
    EXPECT_EQ(dialog.Files, std::vector<std::wstring>{path});
    EXPECT_EQ(dialog.FilterIndex, 2);
    DeleteFileW(path.c_str());
}

// No file is created: OK on the save dialog must hand back the preset name joined to InitialDir,
// as the single entry of Files.
TEST_F(TWinDialogServiceTest, SaveDialogHandsBackTheNewFile) {
    TNativeFileDialog dialog;
    dialog.Title = L"Salvar log das catracas";
    dialog.Filter = L"Texto (*.txt)|*.txt";
    dialog.InitialDir = TempFolder();
    dialog.FileName = L"catracas-log.txt";
    WhenFileDialog(dialog.Title, [](HWND ABox) { Click(GetDlgItem(ABox, IDOK)); });
    EXPECT_TRUE(Service().ExecuteSaveDialog(dialog));
    EXPECT_TRUE(TBoxDriver::Current().Done());
    EXPECT_EQ(dialog.FileName, TempFolder() + L"\\catracas-log.txt");
    EXPECT_EQ(dialog.Files.size(), 1U);
}

// Not a check: keeps the five-button box up for a while and prints where it is, so that the
// documentation's picture can be taken (scripts/test.d/40-windows screenshot).
TEST_F(TWinDialogServiceTest, DISABLED_FiveButtonBoxForAPicture) {
    // Written by the first step and read by the second, so it lives behind a shared pointer that
    // both capture.
    const auto shownAt = std::make_shared<std::chrono::steady_clock::time_point>();
    const TModalResult result =
        Show(mtConfirmation, FiveButtons, mbCancel,
             {WhenBox(Confirm,
                      [shownAt](HWND ABox) {
                          RECT frame{};
                          GetWindowRect(ABox, &frame);
                          std::printf("box %ldx%ld+%ld+%ld\n", frame.right - frame.left,
                                      frame.bottom - frame.top, frame.left, frame.top);
                          std::fflush(stdout);
                          *shownAt = std::chrono::steady_clock::now();
                      }),
              WhenBoxUntil(Confirm, [shownAt](HWND ABox) {
                  // Returning false keeps the step queued, so the box stays up at least 3 seconds
                  // after it was first handled before Cancelar is pressed.
                  if (std::chrono::steady_clock::now() - *shownAt < std::chrono::seconds(3)) {
                      return false;
                  }
                  Click(ButtonCaptioned(ABox, L"Cancelar"));
                  return true;
              })});
    EXPECT_EQ(result, mrCancel);
}

// Stops the whole run if a box is left open or the program hangs otherwise: a hung Wine
// process would hold CI until its outer timeout.
class TWatchdog {
public:
    // The thread starts in the initializer list. FThread is the last member, so the mutex,
    // condition variable and flag are built before the thread uses them.
    explicit TWatchdog(std::chrono::seconds ALimit)
        : FThread([this, ALimit] {
            std::unique_lock<std::mutex> lock(FMutex);
            // With the predicate, wait_for returns false only if the limit passes with FFinished
            // still false; spurious wakeups just wait again.
            if (!FDone.wait_for(lock, ALimit, [this] { return FFinished; })) {
                std::fprintf(stderr, "watchdog: the tests did not finish in %lld s\n",
                             static_cast<long long>(ALimit.count()));
                std::fflush(stderr);
                // std::_Exit ends the process at once, without destructors or atexit handlers, so
                // a run stuck inside a modal loop still ends, with exit code 3.
                std::_Exit(3);
            }
        }) {}
    // The flag is set under the lock so the waiting thread cannot miss it between testing the
    // predicate and sleeping; then the thread is woken and joined.
    ~TWatchdog() {
        {
            const std::lock_guard<std::mutex> lock(FMutex);
            FFinished = true;
        }
        FDone.notify_all();
        FThread.join();
    }
    TWatchdog(const TWatchdog &) = delete;
    TWatchdog &operator=(const TWatchdog &) = delete;

private:
    std::mutex FMutex;
    std::condition_variable FDone;
    bool FFinished = false;
    std::thread FThread;
};

} // namespace

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The service belongs to this thread, the program's user-interface thread.
    FMXDialogService();
    // Built after the service and destroyed only when main returns, so the 60-second limit covers
    // the whole of RUN_ALL_TESTS.
    const TWatchdog watchdog(std::chrono::seconds(60));
    return RUN_ALL_TESTS();
}
