#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// The two ways delimited texts from a manager are taken apart.

// Field APosition (from 1) of AText cut at every ADelimiter. Quotes mean nothing here; a missing
// field, a position below 1 and an empty text all give an empty text.
QString GetToken(QChar ADelimiter, const QString &AText, int APosition);

// Fields of AText separated by ADelimiter, a field starting with a double quote running to the
// next single double quote ("" stands for one). An empty text gives no fields; a trailing
// delimiter gives a last, empty field.
QStringList ListSplit(QChar ADelimiter, const QString &AText);

// Inverse of ListSplit: a field holding the delimiter or a double quote is quoted with its
// double quotes doubled. A lone empty field is written as "" so that it survives a split.
QString ListJoin(QChar ADelimiter, const QStringList &AFields);

// AText as one line that reads in the order it is stored, for showing text that came from a
// manager: every line break (CR LF counting as one) becomes a space, and the bidirectional
// embedding, override and isolate controls (U+202A to U+202E, U+2066 to U+2069) are dropped.
QString DisplayLine(const QString &AText);
