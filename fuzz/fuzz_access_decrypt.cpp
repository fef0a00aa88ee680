// The access-key cipher text as read back from the local store. The first byte sets the key
// length, the key follows, the rest is the cipher text. The only failure allowed is the
// conversion error; a decrypted text encrypts back to the digits it came from.
#include "access/VEXA.Encryption.Util.h"
#include "common/uErrors.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize) {
    if (ASize < 1) {
        return 0;
    }
    const size_t keyLength = std::min<size_t>(AData[0] % 32 + 1, ASize - 1);
    if (keyLength == 0) {
        return 0;
    }
    const QString key =
        QString::fromLatin1(reinterpret_cast<const char *>(AData + 1), qsizetype(keyLength));
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(AData + 1 + keyLength),
                                           qsizetype(ASize - 1 - keyLength));
    QString plain;
    try {
        plain = TVexaRC4::Decrypt(key, text);
    } catch (const EConvertError &AError) {
        if (!AError.Message().endsWith(QLatin1String("' is not a valid integer value"))) {
            std::abort();
        }
        return 0;
    }
    if (plain.size() != text.size() / 2) {
        std::abort();
    }
    for (const QChar c : plain) {
        if (c.unicode() > 0xFF) {
            std::abort();
        }
    }
    if (TVexaRC4::Encrypt(key, plain) != text.left(plain.size() * 2).toUpper()) {
        std::abort();
    }
    return 0;
}
