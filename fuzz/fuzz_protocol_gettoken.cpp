// GetToken against a plain reading of its rule: append the delimiter unless the text ends with
// it, then cut the first field off as many times as the position says.
#include "protocol/uStringUtils.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
QString ReferenceToken(QChar ADelimiter, QString AText, int APosition) {
    if (AText.isEmpty() || AText.back() != ADelimiter) {
        AText += ADelimiter;
    }
    QString token;
    for (int i = 0; i < APosition; ++i) {
        const qsizetype at = AText.indexOf(ADelimiter);
        token = at < 0 ? QString() : AText.left(at);
        if (at >= 0) {
            AText = AText.mid(at + 1);
        }
    }
    return token;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize) {
    if (ASize < 2) {
        return 0;
    }
    const QChar delimiter = QLatin1Char(AData[0] % 2 == 0 ? ';' : '^');
    const int position = static_cast<int8_t>(AData[1]); // also below 1
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(AData + 2), qsizetype(ASize - 2));

    const QString token = GetToken(delimiter, text, position);
    if (token != ReferenceToken(delimiter, text, position) || token.contains(delimiter) ||
        !text.contains(token)) {
        std::abort();
    }
    return 0;
}
