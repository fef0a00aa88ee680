/*
 * Builds and runs the SQLite statements behind history searches, on a connection the caller passes
 * in. FetchPage asks Bounds for the range of row numbers a query can reach, lowers the top of that
 * range below the page key, then scans either the table by id or its FTS5 table through MATCH,
 * newest first. MatchExpression and RecordMatch turn typed text and a chosen equipment into quoted
 * FTS5 terms. Every value is bound in the order its fragment was appended. FetchEquipment lists
 * the named equipment.
 */
#include "history/uHistorySearch.h"

#include "history/uHistoryDatabase.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QVariant>
#include <limits>

namespace {
// Stands for "no upper bound" on row numbers and times.
constexpr qint64 NoUpperBound = std::numeric_limits<qint64>::max();

// The characters unicode61 keeps in a token (letters, digits, marks, private use); all the
// others separate tokens, so turning them into spaces changes no word.
bool TokenCharacter(QChar AChar) {
    // Surrogates are kept so that a character outside the basic plane is not broken into
    // separators.
    return AChar.isLetterOrNumber() || AChar.isMark() ||
           AChar.category() == QChar::Other_PrivateUse || AChar.isSurrogate();
}

// An invalid time gives AOpen, the open end chosen by the caller.
qint64 Seconds(const QDateTime &ATime, qint64 AOpen) {
    return ATime.isValid() ? ATime.toSecsSinceEpoch() : AOpen;
}

// Rounds toward minus infinity, unlike plain division: FloorDiv(-61, 60) is -1 minus 1, that is
// -2, and FloorDiv(61, 60) is 1.
qint64 FloorDiv(qint64 AValue, qint64 ADivisor) {
    return AValue / ADivisor - (AValue % ADivisor < 0 ? 1 : 0);
}

bool TimeBounded(const THistoryQuery &AQuery) {
    return AQuery.From.isValid() || AQuery.To.isValid();
}

// The MATCH expression of a record search: the words in the text column, the equipment (by its
// number, a token of its own column) when one is chosen.
QString RecordMatch(const THistoryQuery &AQuery) {
    const QString words = THistorySearch::MatchExpression(AQuery.Text);
    QString match;
    if (AQuery.EquipmentId != 0) {
        // EquipmentId 12 gives equipment : "12".
        match = QStringLiteral("equipment : \"%1\"").arg(AQuery.EquipmentId);
    }
    if (!words.isEmpty()) {
        // With equipment 12 and the text "alarm 3", the result is equipment : "12" AND text :
        // ("alarm" "3").
        match += (match.isEmpty() ? QString() : QStringLiteral(" AND ")) +
                 QStringLiteral("text : (%1)").arg(words);
    }
    return match;
}
} // namespace

QString THistorySearch::MatchExpression(const QString &AText) {
    QStringList terms;
    // simplified() collapses runs of whitespace, and each chunk between spaces becomes one quoted
    // term.
    for (const QString &chunk : AText.simplified().split(u' ', Qt::SkipEmptyParts)) {
        QString term = chunk;
        // Every non-token character becomes a space: "12:30" turns into the phrase "12 30", and
        // "-foo" into "foo".
        for (QChar &character : term) {
            if (!TokenCharacter(character)) {
                character = u' ';
            }
        }
        term = term.simplified();
        if (!term.isEmpty()) {
            // Quoted: never an operator. Words joined by a separator ("12:30") stay a phrase.
            terms << u'"' + term + u'"';
        }
    }
    return terms.join(u' ');
}

// The order and count of these titles must match the value columns FetchPage reads: 3 for records
// and 5 for actions.
QStringList THistorySearch::Columns(THistoryKind AKind) {
    if (AKind == THistoryKind::hkActions) {
        return {QCoreApplication::translate("THistorySearch", "Gerente"),
                QCoreApplication::translate("THistorySearch", "Equipamento"),
                QCoreApplication::translate("THistorySearch", "Comando"),
                QCoreApplication::translate("THistorySearch", "Conteúdo"),
                QCoreApplication::translate("THistorySearch", "Resultado")};
    }
    return {QCoreApplication::translate("THistorySearch", "Gerente"),
            QCoreApplication::translate("THistorySearch", "Equipamento"),
            QCoreApplication::translate("THistorySearch", "Texto")};
}

bool THistorySearch::Bounds(THistoryConnection &AConnection, const THistoryQuery &AQuery,
                            qint64 &ALow, qint64 &AHigh, QSqlError &AError) {
    // These defaults let the search cover the whole table.
    ALow = 1;
    AHigh = NoUpperBound;
    // Only a record search with a time bound is narrowed; every other search keeps the full range.
    if (AQuery.Kind != THistoryKind::hkRecords || !TimeBounded(AQuery)) {
        return true;
    }
    // Every record of a minute lies between that minute's first and last number, whatever the
    // clock did: the numbers of the minutes in range hold the answer.
    QSqlQuery query(AConnection.Database());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT min(first_id), max(last_id) FROM MONITOR_LOG_MINUTE "
                                 "WHERE minute BETWEEN ? AND ?"));
    // A missing From counts as minute 0; a From of 125 seconds gives minute 2.
    query.addBindValue(FloorDiv(Seconds(AQuery.From, 0), 60));
    query.addBindValue(FloorDiv(Seconds(AQuery.To, NoUpperBound / 2), 60));
    if (!query.exec() || !query.next()) {
        AError = query.lastError();
        return false;
    }
    // min() gives null when no minute in range has a row, and 1 above 0 then makes FetchPage
    // return an empty page.
    if (query.value(0).isNull()) {
        ALow = 1;
        AHigh = 0;
    } else {
        ALow = query.value(0).toLongLong();
        AHigh = query.value(1).toLongLong();
    }
    return true;
}

bool THistorySearch::FetchPage(THistoryConnection &AConnection, const THistoryQuery &AQuery,
                               qint64 ABeforeId, int ALimit, QList<THistoryRow> &ARows,
                               QSqlError &AError) {
    ARows.clear();
    qint64 low = 0;
    qint64 high = 0;
    if (!Bounds(AConnection, AQuery, low, high, AError)) {
        return false;
    }
    if (ABeforeId > 0) {
        // With a range of 1 to the maximum and a key of 1500, the top becomes 1499.
        high = std::min(high, ABeforeId - 1);
    }
    // A negative EquipmentId means no equipment, so the page is empty and no query runs, just as
    // when the range is empty.
    if (low > high || AQuery.EquipmentId < 0) {
        return true;
    }
    const bool records = AQuery.Kind == THistoryKind::hkRecords;
    const QString match =
        records ? RecordMatch(AQuery) : THistorySearch::MatchExpression(AQuery.Text);
    const QString table = records ? QStringLiteral("MONITOR_LOG") : QStringLiteral("MONITOR_AUDIT");
    const QString row = records ? QStringLiteral("r.id, r.arrived, e.manager, e.name, r.text")
                                : QStringLiteral("r.id, r.at, e.manager, e.name, r.command, "
                                                 "r.payload, r.outcome");
    // The exact time filter uses this column, because Bounds narrows only by whole minutes.
    const QString time = records ? QStringLiteral("r.arrived") : QStringLiteral("r.at");

    // Fixed fragments only; every value is bound. The index, when asked, drives the search in
    // its own row order (CROSS JOIN keeps SQLite from choosing another).
    QString statement = QStringLiteral("SELECT ") + row;
    QString order;
    // Without words or a chosen record equipment, the table itself is walked by id.
    if (match.isEmpty()) {
        statement += QStringLiteral(" FROM %1 r CROSS JOIN MONITOR_EQUIPMENT e ON e.id = "
                                    "r.equipment WHERE r.id BETWEEN ? AND ?")
                         .arg(table);
        order = QStringLiteral(" ORDER BY r.id DESC LIMIT ?");
    } else {
        // The FTS rowid equals the row's id, so the range and key apply to it directly.
        statement +=
            QStringLiteral(" FROM %1_FTS f CROSS JOIN %1 r ON r.id = f.rowid CROSS JOIN "
                           "MONITOR_EQUIPMENT e ON e.id = r.equipment WHERE %1_FTS MATCH ? "
                           "AND f.rowid BETWEEN ? AND ?")
                .arg(table);
        order = QStringLiteral(" ORDER BY f.rowid DESC LIMIT ?");
    }
    // A record's equipment is matched through the FTS equipment column; an action's is filtered on
    // its column.
    const bool equipmentInSql = !records && AQuery.EquipmentId != 0;
    if (equipmentInSql) {
        statement += QStringLiteral(" AND r.equipment = ?");
    }
    if (TimeBounded(AQuery)) {
        // Without this, rows from the edge minutes that fall outside From or To would be returned.
        statement += QStringLiteral(" AND %1 BETWEEN ? AND ?").arg(time);
    }
    statement += order;

    QSqlQuery query(AConnection.Database());
    query.setForwardOnly(true);
    if (!query.prepare(statement)) {
        AError = query.lastError();
        return false;
    }
    // Bind order follows placeholder order: match, low, high, equipment, From, To, limit.
    if (!match.isEmpty()) {
        query.addBindValue(match);
    }
    query.addBindValue(low);
    query.addBindValue(high);
    if (equipmentInSql) {
        query.addBindValue(AQuery.EquipmentId);
    }
    if (TimeBounded(AQuery)) {
        // A missing From binds the lowest qint64, and a missing To the highest.
        query.addBindValue(Seconds(AQuery.From, std::numeric_limits<qint64>::min()));
        query.addBindValue(Seconds(AQuery.To, NoUpperBound));
    }
    query.addBindValue(ALimit);
    if (!query.exec()) {
        AError = query.lastError();
        return false;
    }
    // These counts are the numbers of titles in Columns.
    const int values = records ? 3 : 5;
    while (query.next()) {
        THistoryRow result;
        result.Id = query.value(0).toLongLong();
        result.AtS = query.value(1).toLongLong();
        result.Values.reserve(values);
        for (int column = 0; column < values; ++column) {
            result.Values << query.value(2 + column).toString();
        }
        ARows << std::move(result);
    }
    // An error while stepping through the rows is told apart from the normal end of the results.
    if (query.lastError().isValid()) {
        AError = query.lastError();
        return false;
    }
    return true;
}

bool THistorySearch::FetchEquipment(THistoryConnection &AConnection,
                                    QList<THistoryEquipment> &AList, QSqlError &AError) {
    AList.clear();
    QSqlQuery query(AConnection.Database());
    query.setForwardOnly(true);
    // Equipment with an empty name is left out.
    if (!query.exec(QStringLiteral("SELECT id, manager, name FROM MONITOR_EQUIPMENT WHERE name "
                                   "<> '' ORDER BY name, manager"))) {
        AError = query.lastError();
        return false;
    }
    while (query.next()) {
        AList << THistoryEquipment{query.value(0).toLongLong(), query.value(1).toString(),
                                   query.value(2).toString()};
    }
    return true;
}
