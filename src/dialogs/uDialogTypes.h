#pragma once

// Dialog vocabulary shared by the Qt side and the native Windows service; free of Qt on purpose.

#include <cstdint>
#include <initializer_list>

enum TMsgDlgType : std::uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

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
            FBits = static_cast<std::uint16_t>(FBits | Bit(button));
        }
    }
    static constexpr TMsgDlgButtons FromBits(std::uint16_t ABits) {
        TMsgDlgButtons result;
        result.FBits = ABits;
        return result;
    }

    constexpr bool Contains(TMsgDlgBtn AButton) const { return (FBits & Bit(AButton)) != 0; }
    constexpr bool ContainsAll(TMsgDlgButtons AOther) const {
        return (FBits & AOther.FBits) == AOther.FBits;
    }
    constexpr TMsgDlgButtons Without(TMsgDlgBtn AButton) const {
        return FromBits(static_cast<std::uint16_t>(FBits & ~Bit(AButton)));
    }
    constexpr std::uint16_t Bits() const { return FBits; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr bool operator==(const TMsgDlgButtons &) const = default;

private:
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
