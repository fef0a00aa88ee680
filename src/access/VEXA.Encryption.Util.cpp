/*
 * Implements TVexaRC4. A 256-entry permutation is mixed from the key, then each Next call yields
 * one keystream byte, which is XORed with one code unit. Encrypt and Decrypt each build a fresh
 * stream from the key, so both start from the same state and the same key reverses the text.
 */
#include "access/VEXA.Encryption.Util.h"

#include "common/uErrors.h"

#include <QCoreApplication>
#include <array>

namespace {

class TKeyStream {
public:
    explicit TKeyStream(const QString &AKey) {
        const qsizetype length = AKey.size();
        if (length == 0) {
            // Every position would be taken modulo zero; an empty key is the caller's mistake.
            throw Exception(
                QCoreApplication::translate("TVexaRC4", "A chave da cifra não pode ser vazia."));
        }
        std::array<int, 256> k{};
        for (int n = 0; n < 256; ++n) {
            FS[n] = n;
            // Each slot takes two consecutive code units of the key, wrapping around it; for the
            // key "AB" every slot gets 65 + 66 = 131.
            k[n] = AKey.at((2 * n) % length).unicode() + AKey.at((2 * n + 1) % length).unicode();
        }
        int j = 0;
        for (int n = 0; n < 256; ++n) {
            // Each sum is reduced modulo 256, so j always stays a valid index into FS.
            j = (j + FS[n] + k[n]) % 256;
            std::swap(FS[n], FS[j]);
        }
    }

    int Next() {
        FI = (FI + 1) % 256;
        FJ = (FJ + FS[FI]) % 256;
        std::swap(FS[FI], FS[FJ]);
        return FS[(FS[FI] + FS[FJ]) % 256];
    }

private:
    std::array<int, 256> FS{};
    int FI = 0;
    int FJ = 0;
};

int HexDigit(QChar AChar) {
    const char16_t c = AChar.unicode();
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    return -1;
}

} // namespace

QString TVexaRC4::Encrypt(const QString &AKey, const QString &AText) {
    TKeyStream stream(AKey);
    QString result;
    result.reserve(AText.size() * 2);
    for (const QChar c : AText) {
        // Values above 0xFF keep all their digits, since the width of 2 is only a minimum.
        const int value = stream.Next() ^ c.unicode();
        result += QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
    }
    return result;
}

QString TVexaRC4::Decrypt(const QString &AKey, const QString &AText) {
    TKeyStream stream(AKey);
    QString result;
    result.reserve(AText.size() / 2);
    // Pairs are read only while two digits remain, so the text "4" decodes to an empty string.
    for (qsizetype at = 0; at + 1 < AText.size(); at += 2) {
        const int high = HexDigit(AText.at(at));
        const int low = HexDigit(AText.at(at + 1));
        if (high < 0 || low < 0) {
            throw EConvertError(
                QStringLiteral("'$%1' is not a valid integer value").arg(AText.mid(at, 2)));
        }
        result += QChar(static_cast<char16_t>(stream.Next() ^ (high * 16 + low)));
    }
    return result;
}
