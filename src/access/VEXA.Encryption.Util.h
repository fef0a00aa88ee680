#pragma once

#include <QString>

// Stream cipher of the RC4 family that protects the stored access key. Its key schedule adds two
// consecutive UTF-16 code units of the key per step, so it is not interchangeable with RC4.
class TVexaRC4 {
public:
    TVexaRC4() = delete;

    // Upper-case hexadecimal text of AText: two digits per code unit up to U+00FF, more above.
    static QString Encrypt(const QString &AKey, const QString &AText);
    // Plain text of the hexadecimal AText, two digits per character; a single trailing digit is
    // ignored. Throws EConvertError for a pair that is not two hexadecimal digits.
    static QString Decrypt(const QString &AKey, const QString &AText);
};
