/*
 * Declares the dialog kinds, button ids, modal result codes, print and page-setup options, and
 * small geometry records, using only the standard library. Button and option sets are plain
 * integers in which bit n stands for enumerator value n. So a set copies cheaply, compares by
 * value and can pass between the Qt side and the native Windows side. Modal results are plain ints
 * rather than an enum.
 */
#pragma once

// Dialog vocabulary shared by the Qt side and the native Windows service; free of Qt on purpose.

#include <cstdint>
#include <initializer_list>

enum TMsgDlgType : std::uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// These values double as bit positions in TMsgDlgButtons and as indexes into MsgDlgButtonTexts, so
// each must stay below 16 and keep its order.
enum TMsgDlgBtn : std::uint8_t {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};

// A set of buttons: bit n stands for the button of value n.
class TMsgDlgButtons {
public:
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> AButtons) {
        for (const TMsgDlgBtn button : AButtons) {
            // The | promotes to int, hence the cast back to 16 bits. For example, {mbOK, mbCancel}
            // sets 1<<2 | 1<<3 = 0x000C.
            FBits = static_cast<std::uint16_t>(FBits | Bit(button));
        }
    }
    // The bits are taken as given. Bits 12 to 15 stand for no button but are kept and compared.
    static constexpr TMsgDlgButtons FromBits(std::uint16_t ABits) {
        TMsgDlgButtons result;
        result.FBits = ABits;
        return result;
    }

    constexpr bool Contains(TMsgDlgBtn AButton) const { return (FBits & Bit(AButton)) != 0; }
    // True only when every bit of AOther is also set here. An empty AOther is always contained.
    constexpr bool ContainsAll(TMsgDlgButtons AOther) const {
        return (FBits & AOther.FBits) == AOther.FBits;
    }
    // Returns a new set and leaves this one unchanged. {mbOK, mbCancel}.Without(mbOK) gives
    // 0x0008, and removing an absent button changes nothing.
    constexpr TMsgDlgButtons Without(TMsgDlgBtn AButton) const {
        return FromBits(static_cast<std::uint16_t>(FBits & ~Bit(AButton)));
    }
    constexpr std::uint16_t Bits() const { return FBits; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr bool operator==(const TMsgDlgButtons &) const = default;

private:
    // The shift is done in unsigned. A value of 16 or more would lose its bit in the narrowing
    // cast.
    static constexpr std::uint16_t Bit(TMsgDlgBtn AButton) {
        return static_cast<std::uint16_t>(1U << AButton);
    }
    std::uint16_t FBits = 0;
};

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrClose = 8;
constexpr TModalResult mrAll = 12;
constexpr TModalResult mrNoToAll = 13;
constexpr TModalResult mrYesToAll = 14;

// A small set of enumeration values, bit n for the value n.
template <class TEnum> class TEnumSet {
public:
    constexpr TEnumSet() = default;
    // The set holds 32 bits, so enumerator values must stay below 32. The option enums here reach
    // at most 10.
    constexpr TEnumSet(std::initializer_list<TEnum> AValues) {
        for (const TEnum value : AValues) {
            FBits |= Bit(value);
        }
    }
    constexpr bool Contains(TEnum AValue) const { return (FBits & Bit(AValue)) != 0; }
    constexpr bool operator==(const TEnumSet &) const = default;

private:
    // The enum is cast to unsigned before shifting, so enums of any underlying type work the same.
    static constexpr std::uint32_t Bit(TEnum AValue) { return 1U << static_cast<unsigned>(AValue); }
    std::uint32_t FBits = 0;
};

// Print and page-setup dialogs.
enum TPrintRange : std::uint8_t { prAllPages, prSelection, prPageNums };
enum TPrintDialogOption : std::uint8_t {
    poDisablePrintToFile,
    poPrintToFile,
    poPageNums,
    poSelection,
    poWarning,
    poHelp
};
using TPrintDialogOptions = TEnumSet<TPrintDialogOption>;

enum TPageMeasureUnits : std::uint8_t { pmDefault, pmMillimeters, pmInches };
enum TPageSetupDialogOption : std::uint8_t {
    psoDefaultMinMargins,
    psoDisableMargins,
    psoDisableOrientation,
    psoDisablePagePainting,
    psoDisablePaper,
    psoDisablePrinter,
    psoMargins,
    psoMinMargins,
    psoShowHelp,
    psoWarning,
    psoNoNetworkButton
};
using TPageSetupDialogOptions = TEnumSet<TPageSetupDialogOption>;

// Holds the four edges rather than a width and height. The default is the empty rectangle at the
// origin.
struct TRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    constexpr bool operator==(const TRect &) const = default;
};

struct TPointF {
    float X = 0;
    float Y = 0;
};

// Whether a file dialog picks files or a folder.
enum TDialogKind : std::uint8_t { dkStandard, dkDirectory };
