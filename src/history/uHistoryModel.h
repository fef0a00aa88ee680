#pragma once

#include "history/uHistoryTypes.h"

#include <QAbstractTableModel>
#include <QThread>
#include <atomic>
#include <memory>

// Runs searches of one history file on a thread of its own, one at a time, and hands the
// results back on the thread that owns it. A page asked for a search that a newer one has
// replaced is dropped without running.
class THistoryReader : public QObject {
    Q_OBJECT

public:
    explicit THistoryReader(const QString &AFileName, QObject *AParent = nullptr);
    ~THistoryReader() override;

    // The page of rows numbered below ABeforeId (0: the newest); AGeneration names the search,
    // and a higher one replaces every lower one.
    void RequestPage(quint64 AGeneration, const THistoryQuery &AQuery, qint64 ABeforeId,
                     int ALimit);
    void RequestEquipment();

Q_SIGNALS:
    // AComplete: no rows follow these.
    void PageReady(quint64 AGeneration, qint64 ABeforeId, const QList<THistoryRow> &ARows,
                   bool AComplete);
    void EquipmentReady(const QList<THistoryEquipment> &AEquipment);
    void Failed(quint64 AGeneration, const QString &AMessage);

private:
    class TWorker;

    QThread FThread;
    TWorker *FWorker; // lives on FThread
    std::shared_ptr<std::atomic<quint64>> FLatest;
};

// A search's results for a list view, newest first, filled a page at a time as the view scrolls
// (canFetchMore / fetchMore), so the list stays fluid whatever the number of rows. The queries
// run on the reader's thread; a new search keeps the rows shown until its first page replaces
// them.
class THistoryModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int FirstPageRows = 100;
    static constexpr int PageRows = 500;

    explicit THistoryModel(const QString &AFileName, QObject *AParent = nullptr);

    void SetQuery(const THistoryQuery &AQuery);
    const THistoryQuery &Query() const { return FQuery; }
    // Runs the current search again (to see what was written since).
    void Refresh();
    // The first page of the current search has not come yet.
    bool Searching() const { return FSearching; }
    const THistoryRow &Row(int ARow) const { return FRows.at(ARow); }
    THistoryReader *Reader() { return &FReader; }

    int rowCount(const QModelIndex &AParent = {}) const override;
    int columnCount(const QModelIndex &AParent = {}) const override;
    QVariant data(const QModelIndex &AIndex, int ARole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override;
    bool canFetchMore(const QModelIndex &AParent) const override;
    void fetchMore(const QModelIndex &AParent) override;

Q_SIGNALS:
    // The first page of the current search is in the model.
    void SearchFinished();
    void ErrorOccurred(const QString &AMessage);

private:
    void PageReady(quint64 AGeneration, qint64 ABeforeId, const QList<THistoryRow> &ARows,
                   bool AComplete);
    void Failed(quint64 AGeneration, const QString &AMessage);

    THistoryReader FReader;
    THistoryQuery FQuery;
    THistoryKind FShownKind = THistoryKind::hkRecords; // of the rows held
    QList<THistoryRow> FRows;
    quint64 FGeneration = 0;
    bool FSearching = false;
    bool FFetching = false;
    bool FComplete = true;
};
