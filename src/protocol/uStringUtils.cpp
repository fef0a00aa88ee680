#include "protocol/uStringUtils.h"

namespace {
const QChar Quote = u'"';
}

QString GetToken(QChar ADelimiter, const QString &AText, int APosition) {
    if (APosition < 1) {
        return {};
    }
    // Walks the text in place of appending a delimiter and cutting copies: the end of the text
    // counts as one more delimiter unless the text already ends with one.
    const qsizetype length = AText.size();
    const qsizetype end = (length > 0 && AText.back() == ADelimiter) ? length - 1 : length;
    qsizetype start = 0;
    for (int field = 1; start <= end; ++field) {
        qsizetype stop = AText.indexOf(ADelimiter, start);
        if (stop < 0 || stop > end) {
            stop = end;
        }
        if (field == APosition) {
            return AText.mid(start, stop - start);
        }
        start = stop + 1;
    }
    return {};
}

QStringList ListSplit(QChar ADelimiter, const QString &AText) {
    QStringList fields;
    const qsizetype length = AText.size();
    qsizetype at = 0;
    while (at < length) {
        QString field;
        if (AText.at(at) == Quote) {
            // An unclosed quote runs to the end of the text.
            ++at;
            while (at < length) {
                if (AText.at(at) == Quote) {
                    if (at + 1 < length && AText.at(at + 1) == Quote) {
                        field += Quote;
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                field += AText.at(at);
                ++at;
            }
        } else {
            qsizetype stop = AText.indexOf(ADelimiter, at);
            if (stop < 0) {
                stop = length;
            }
            field = AText.mid(at, stop - at);
            at = stop;
        }
        fields.append(field);
        // Text right after a closing quote that is not a delimiter starts the next field.
        if (at < length && AText.at(at) == ADelimiter) {
            ++at;
            if (at == length) {
                fields.append(QString());
            }
        }
    }
    return fields;
}

QString ListJoin(QChar ADelimiter, const QStringList &AFields) {
    if (AFields.size() == 1 && AFields.first().isEmpty()) {
        return QString(2, Quote);
    }
    QString text;
    for (qsizetype i = 0; i < AFields.size(); ++i) {
        if (i > 0) {
            text += ADelimiter;
        }
        const QString &field = AFields.at(i);
        if (field.contains(ADelimiter) || field.contains(Quote)) {
            QString doubled = field;
            doubled.replace(Quote, QString(2, Quote));
            text += Quote + doubled + Quote;
        } else {
            text += field;
        }
    }
    return text;
}

QString DisplayLine(const QString &AText) {
    QString line;
    line.reserve(AText.size());
    for (qsizetype at = 0; at < AText.size(); ++at) {
        const char16_t code = AText.at(at).unicode();
        switch (code) {
        case u'\r':
            if (at + 1 < AText.size() && AText.at(at + 1) == u'\n') {
                ++at;
            }
            line += u' ';
            break;
        case u'\n':
        case u'\v':
        case u'\f':
        case 0x0085: // next line
        case 0x2028: // line separator
        case 0x2029: // paragraph separator
            line += u' ';
            break;
        case 0x202A: // left-to-right embedding
        case 0x202B: // right-to-left embedding
        case 0x202C: // pop directional formatting
        case 0x202D: // left-to-right override
        case 0x202E: // right-to-left override
        case 0x2066: // left-to-right isolate
        case 0x2067: // right-to-left isolate
        case 0x2068: // first strong isolate
        case 0x2069: // pop directional isolate
            break;
        default:
            line += AText.at(at);
        }
    }
    return line;
}
