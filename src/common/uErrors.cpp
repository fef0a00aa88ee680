/*
 * Stores each message as text and as UTF-8 for what(); ExceptionMessage prefers the stored text.
 */
#include "common/uErrors.h"

Exception::Exception(QString AMessage)
    : FMessage(std::move(AMessage))
    , FUtf8(FMessage.toUtf8()) {}

QString ExceptionMessage(const std::exception &AError) {
    if (const auto *own = dynamic_cast<const Exception *>(&AError)) {
        return own->Message();
    }
    return QString::fromUtf8(AError.what());
}
