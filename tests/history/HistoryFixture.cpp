/*
 * Test helpers that fill a history file through a journal and read it back through the searches.
 * Record puts entries under the manager "Gerente", and EquipmentId matches on that same manager.
 * Write appends the records, then the audit actions, and waits for the journal. Search pages
 * through the results, and Texts builds on it.
 */
#include "HistoryFixture.h"

#include "history/uHistoryDatabase.h"
#include "history/uHistoryJournal.h"
#include "history/uHistorySearch.h"

#include <QTest>

THistoryRecord THistoryFixture::Record(const QString &AEquipment, const QString &AText,
                                       const QDateTime &AArrived) {
    // An invalid AArrived is passed as 0 instead of a time.
    return {AArrived.isValid() ? AArrived.toMSecsSinceEpoch() : 0, QStringLiteral("Gerente"),
            AEquipment, AText};
}

bool THistoryFixture::Write(const QString &AFileName, const QList<THistoryRecord> &ARecords,
                            const QList<THistoryAction> &AActions) {
    THistoryJournal journal(AFileName);
    journal.Append(ARecords);
    for (const THistoryAction &action : AActions) {
        journal.Audit(action);
    }
    // The result is whatever WaitForWritten reports.
    return journal.WaitForWritten();
}

namespace {
// Hands AError to the caller who asked for it, and fails the running test otherwise.
void Report(const QSqlError &AError, QString *AOut) {
    // With AOut set, the text is copied whether or not AError is valid. Without AOut, only a valid
    // error fails the test.
    if (AOut != nullptr) {
        *AOut = AError.text();
    } else if (AError.isValid()) {
        QTest::qFail(qPrintable(AError.text()), __FILE__, __LINE__);
    }
}
} // namespace

QList<THistoryRow> THistoryFixture::Search(const QString &AFileName, const THistoryQuery &AQuery,
                                           QString *AError) {
    THistoryConnection connection(AFileName);
    QList<THistoryRow> all;
    if (!connection.OpenForReading()) {
        Report(connection.Error(), AError);
        return all;
    }
    // Pages of 1000 rows are read: before starts at 0 and then takes the Id of each page's last
    // row, until an empty page ends the loop. An error returns the rows gathered so far.
    qint64 before = 0;
    for (;;) {
        QList<THistoryRow> page;
        QSqlError error;
        if (!THistorySearch::FetchPage(connection, AQuery, before, 1000, page, error)) {
            Report(error, AError);
            return all;
        }
        if (page.isEmpty()) {
            return all;
        }
        before = page.constLast().Id;
        all += page;
    }
}

QStringList THistoryFixture::Texts(const QString &AFileName, const THistoryQuery &AQuery) {
    QStringList texts;
    for (const THistoryRow &row : Search(AFileName, AQuery)) {
        // Search gets no AError here, so a failed open or fetch fails the running test.
        texts << row.Values.constLast();
    }
    return texts;
}

qint64 THistoryFixture::EquipmentId(const QString &AFileName, const QString &AName) {
    THistoryConnection connection(AFileName);
    QList<THistoryEquipment> list;
    QSqlError error;
    if (!connection.OpenForReading() || !THistorySearch::FetchEquipment(connection, list, error)) {
        return 0;
    }
    for (const THistoryEquipment &equipment : list) {
        // Only equipment under "Gerente" counts. A failed open or fetch and a missing name both
        // give 0.
        if (equipment.Name == AName && equipment.Manager == QLatin1String("Gerente")) {
            return equipment.Id;
        }
    }
    return 0;
}
