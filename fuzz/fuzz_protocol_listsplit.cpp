// List split on any text: no crash, and what it gives survives a join and a second split.
#include "protocol/uStringUtils.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize) {
    if (ASize < 1) {
        return 0;
    }
    const QChar delimiter = QLatin1Char(AData[0] % 2 == 0 ? ';' : '^');
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(AData + 1), qsizetype(ASize - 1));

    const QStringList fields = ListSplit(delimiter, text);
    if (text.isEmpty() != fields.isEmpty()) {
        std::abort();
    }
    if (ListSplit(delimiter, ListJoin(delimiter, fields)) != fields) {
        std::abort();
    }
    return 0;
}
