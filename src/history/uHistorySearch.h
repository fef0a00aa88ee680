#pragma once

#include "history/uHistoryTypes.h"

#include <QSqlError>

class THistoryConnection;

// Searches of the history, on an open connection of the calling thread. Results come newest
// first, a page at a time: the next page is asked for with the number of the last row received
// (keyset pagination), so every page costs the same however deep it lies.
class THistorySearch {
public:
    // What the operator typed as an FTS5 expression that means the words and nothing more: each
    // run of letters and digits becomes a quoted term, and the search needs them all. Quotes,
    // "*", "-", parentheses, ":" and the like only separate words, and "AND", "OR", "NEAR" are
    // words like any other. Empty when the text holds no word.
    static QString MatchExpression(const QString &AText);

    // The titles of a row's values (THistoryRow::Values), after the time.
    static QStringList Columns(THistoryKind AKind);
    static QString TimeColumn() { return QStringLiteral("Data/hora"); }

    // Up to ALimit rows of AQuery numbered below ABeforeId (0: from the newest), newest first.
    static bool FetchPage(THistoryConnection &AConnection, const THistoryQuery &AQuery,
                          qint64 ABeforeId, int ALimit, QList<THistoryRow> &ARows,
                          QSqlError &AError);

    // The lowest and highest row numbers AQuery can find; ALow > AHigh when none.
    static bool Bounds(THistoryConnection &AConnection, const THistoryQuery &AQuery, qint64 &ALow,
                       qint64 &AHigh, QSqlError &AError);

    // The equipment that ever sent a record or was the target of an action, by name.
    static bool FetchEquipment(THistoryConnection &AConnection, QList<THistoryEquipment> &AList,
                               QSqlError &AError);
};
