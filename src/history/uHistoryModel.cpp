/*
 * Runs history searches off the GUI thread and shows their results page by page in a list view.
 * THistoryReader owns a QThread and a TWorker moved onto it; each request is posted to the worker,
 * which opens its own THistoryConnection, calls THistorySearch::FetchPage and posts PageReady or
 * Failed back to the reader. A shared atomic, FLatest, holds the highest generation asked for, and
 * the worker skips any page of a lower one. THistoryModel raises FGeneration for each search, asks
 * first for FirstPageRows rows from the newest (key 0), then for PageRows rows keyed by its last
 * row's Id. It ignores replies of an older generation or a stale key, and FSearching, FFetching
 * and FComplete decide when fetchMore may ask again.
 */
#include "history/uHistoryModel.h"

#include "access/uDMAccessConfig.h"
#include "common/uThreading.h"
#include "history/uHistoryDatabase.h"
#include "history/uHistoryExport.h"
#include "history/uHistorySearch.h"
#include "protocol/uStringUtils.h"

#include <QCoreApplication>
#include <limits>

namespace {
// Pairs DatabaseErrorCause with the driver's own text, trimmed, in one translated message that
// reaches the model through Failed.
QString ReadError(const QSqlError &AError) {
    return QCoreApplication::translate("THistoryModel",
                                       "Não foi possível pesquisar o histórico de logs: %1. (%2)")
        .arg(DatabaseErrorCause(AError), AError.text().trimmed());
}
} // namespace

// Lives on the reader's thread, with the connection it opens there.
class THistoryReader::TWorker : public QObject {
public:
    // The connection is only built here; Page and Equipment open it on the worker's thread, which
    // is where it is used and later closed.
    TWorker(const QString &AFileName, std::shared_ptr<std::atomic<quint64>> ALatest)
        : FConnection(AFileName)
        , FLatest(std::move(ALatest)) {}

    void Page(THistoryReader *AReader, quint64 AGeneration, const THistoryQuery &AQuery,
              qint64 ABeforeId, int ALimit) {
        // RequestPage raises FLatest before posting, so a page still queued when a newer search
        // was asked sees a larger value. For example, with generations 3 and 4 queued, page 3
        // finds 4 and returns without posting anything. An equal value passes, so later pages of
        // the current search run.
        if (AGeneration < FLatest->load()) {
            return; // replaced before it started
        }
        // A search opens the file afresh: the journal may have set the last one aside.
        if (ABeforeId == 0 || !FConnection.IsOpen()) {
            // Key 0 marks the first page of a search, and a connection closed after an earlier
            // failure is reopened here as well.
            FConnection.Close();
            if (!FConnection.OpenForReading()) {
                // An open that fails without a valid error is answered as an empty, complete page,
                // not as a failure.
                if (FConnection.Error().isValid()) {
                    Fail(AReader, AGeneration, ReadError(FConnection.Error()));
                } else {
                    Deliver(AReader, AGeneration, ABeforeId, {}, true); // none yet
                }
                return;
            }
        }
        QList<THistoryRow> rows;
        QSqlError error;
        if (!THistorySearch::FetchPage(FConnection, AQuery, ABeforeId, ALimit, rows, error)) {
            // Closing makes the next request, even a later page, reopen the file, because IsOpen
            // is then false.
            FConnection.Close();
            Fail(AReader, AGeneration, ReadError(error));
            return;
        }
        // A page is complete only when it came back short. With a limit of 500 and exactly 500
        // rows left, this page is not complete; the next one returns 0 rows and is.
        Deliver(AReader, AGeneration, ABeforeId, rows, rows.size() < ALimit);
    }

    // EquipmentReady is posted whatever happens: the list is empty when the file cannot be opened
    // or the query fails, and no error is reported. The reply carries no generation, so it is
    // never skipped.
    void Equipment(THistoryReader *AReader) {
        QList<THistoryEquipment> list;
        QSqlError error;
        if ((FConnection.IsOpen() || FConnection.OpenForReading()) &&
            !THistorySearch::FetchEquipment(FConnection, list, error)) {
            FConnection.Close();
        }
        TThread::Post(AReader, [AReader, list] { Q_EMIT AReader->EquipmentReady(list); });
    }

private:
    // The results are told on the reader's thread, through the hand-over ThreadSanitizer sees.
    static void Deliver(THistoryReader *AReader, quint64 AGeneration, qint64 ABeforeId,
                        const QList<THistoryRow> &ARows, bool AComplete) {
        // The lambda copies every argument, so the rows outlive this call until the reader's
        // thread emits them.
        TThread::Post(AReader,
                      [=] { Q_EMIT AReader->PageReady(AGeneration, ABeforeId, ARows, AComplete); });
    }
    static void Fail(THistoryReader *AReader, quint64 AGeneration, const QString &AMessage) {
        TThread::Post(AReader, [=] { Q_EMIT AReader->Failed(AGeneration, AMessage); });
    }

    THistoryConnection FConnection;
    std::shared_ptr<std::atomic<quint64>> FLatest;
};

THistoryReader::THistoryReader(const QString &AFileName, QObject *AParent)
    : QObject(AParent)
    , FLatest(std::make_shared<std::atomic<quint64>>(0)) {
    // The worker has no parent, because Qt only moves parentless objects to another thread.
    FWorker = new TWorker(AFileName, FLatest);
    FWorker->moveToThread(&FThread);
    // Deleted on its own thread, where its connection was opened.
    connect(&FThread, &QThread::finished, FWorker, &QObject::deleteLater);
    FThread.setObjectName(QStringLiteral("historyReader"));
    // The thread is started only after the worker has been moved and its deletion hooked up.
    FThread.start();
}

THistoryReader::~THistoryReader() {
    // With the maximum stored, every Page that still runs stops at its generation check instead of
    // querying; wait then blocks until the thread has ended.
    FLatest->store(std::numeric_limits<quint64>::max()); // what waits is not run
    FThread.quit();
    FThread.wait();
}

void THistoryReader::RequestPage(quint64 AGeneration, const THistoryQuery &AQuery, qint64 ABeforeId,
                                 int ALimit) {
    // FLatest only rises. A fetchMore repeats the current generation, which leaves it unchanged:
    // with FLatest at 7, a page asked for generation 7 still runs.
    if (AGeneration > FLatest->load()) {
        FLatest->store(AGeneration);
    }
    // The worker pointer is copied into the lambda, and this is passed on so the worker can post
    // its results back to the reader.
    TThread::Post(FWorker, [this, worker = FWorker, AGeneration, AQuery, ABeforeId, ALimit] {
        worker->Page(this, AGeneration, AQuery, ABeforeId, ALimit);
    });
}

void THistoryReader::RequestEquipment() {
    TThread::Post(FWorker, [this, worker = FWorker] { worker->Equipment(this); });
}

// Only PageReady and Failed are connected here; EquipmentReady is left to whoever reaches the
// reader through Reader().
THistoryModel::THistoryModel(const QString &AFileName, QObject *AParent)
    : QAbstractTableModel(AParent)
    , FReader(AFileName) {
    connect(&FReader, &THistoryReader::PageReady, this, &THistoryModel::PageReady);
    connect(&FReader, &THistoryReader::Failed, this, &THistoryModel::Failed);
}

void THistoryModel::SetQuery(const THistoryQuery &AQuery) {
    // The search always restarts, even when the query is equal to the current one.
    FQuery = AQuery;
    Refresh();
}

void THistoryModel::Refresh() {
    // Raising the generation makes every reply of earlier searches stale, both here and in the
    // worker. FSearching holds back fetchMore, and the rows held stay until the new first page
    // arrives.
    ++FGeneration;
    FSearching = true;
    FFetching = true;
    FReader.RequestPage(FGeneration, FQuery, 0, FirstPageRows);
}

int THistoryModel::rowCount(const QModelIndex &AParent) const {
    return AParent.isValid() ? 0 : int(FRows.size());
}

int THistoryModel::columnCount(const QModelIndex &AParent) const {
    // Columns follow FShownKind, the kind of the rows held, not FQuery.Kind, so the header still
    // matches the rows while a search of the other kind runs.
    return AParent.isValid() ? 0 : 1 + int(THistorySearch::Columns(FShownKind).size());
}

QVariant THistoryModel::data(const QModelIndex &AIndex, int ARole) const {
    // Display and tooltip get the same text.
    if (!AIndex.isValid() || AIndex.row() >= FRows.size() ||
        (ARole != Qt::DisplayRole && ARole != Qt::ToolTipRole)) {
        return {};
    }
    const THistoryRow &row = FRows.at(AIndex.row());
    if (AIndex.column() == 0) {
        return THistoryCsv::Time(row.AtS);
    }
    // Texts from the network shown on one line, in the order they are stored.
    return DisplayLine(row.Values.value(AIndex.column() - 1));
}

QVariant THistoryModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
    if (AOrientation != Qt::Horizontal || ARole != Qt::DisplayRole) {
        return {};
    }
    return ASection == 0 ? THistorySearch::TimeColumn()
                         : THistorySearch::Columns(FShownKind).value(ASection - 1);
}

bool THistoryModel::canFetchMore(const QModelIndex &AParent) const {
    // FSearching keeps the view from paging the rows of the previous search while a new one runs.
    return !AParent.isValid() && !FComplete && !FSearching;
}

void THistoryModel::fetchMore(const QModelIndex &AParent) {
    // FFetching allows only one page request at a time, and an empty list has no last row to key
    // from.
    if (!canFetchMore(AParent) || FFetching || FRows.isEmpty()) {
        return;
    }
    FFetching = true;
    // The oldest row held is the key, and the worker returns rows numbered below it.
    FReader.RequestPage(FGeneration, FQuery, FRows.constLast().Id, PageRows);
}

void THistoryModel::PageReady(quint64 AGeneration, qint64 ABeforeId,
                              const QList<THistoryRow> &ARows, bool AComplete) {
    if (AGeneration != FGeneration) {
        return;
    }
    // Only a first page replaces the rows, and only here does FShownKind follow the query, inside
    // the reset so the column count changes with it.
    if (ABeforeId == 0) {
        beginResetModel();
        FRows = ARows;
        FShownKind = FQuery.Kind;
        FComplete = AComplete;
        FSearching = false;
        FFetching = false;
        endResetModel();
        Q_EMIT SearchFinished();
        return;
    }
    // A later page is taken only if its key is still the last row's Id; a page asked before the
    // rows changed is dropped.
    if (FRows.isEmpty() || ABeforeId != FRows.constLast().Id) {
        return;
    }
    FFetching = false;
    FComplete = AComplete;
    if (!ARows.isEmpty()) {
        // With 100 rows held and 500 arriving, rows 100 to 599 are inserted.
        beginInsertRows({}, int(FRows.size()), int(FRows.size() + ARows.size()) - 1);
        FRows += ARows;
        endInsertRows();
    }
}

void THistoryModel::Failed(quint64 AGeneration, const QString &AMessage) {
    if (AGeneration != FGeneration) {
        return;
    }
    // Marking the search complete stops fetchMore from asking again; the rows held stay.
    FSearching = false;
    FFetching = false;
    FComplete = true;
    Q_EMIT ErrorOccurred(AMessage);
}
