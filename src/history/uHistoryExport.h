#pragma once

#include "history/uHistoryTypes.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <memory>

// CSV as spreadsheet programs set up for Brazil open it: UTF-8 with a byte order mark, ";"
// between fields, CRLF after each row, times as dd/MM/yyyy HH:mm:ss in local time, and a field
// quoted (its quotes doubled) when it holds a quote, a ";" or a line break. A field a
// spreadsheet would take for a formula ("=", "+", "-", "@", tab or CR first, after any
// apostrophes) starts with one more apostrophe.
class THistoryCsv {
public:
    static QString Header(THistoryKind AKind);
    // What a file starts with: the byte order mark and the header.
    static QByteArray Prologue(THistoryKind AKind);
    static void AppendLine(QString &AOut, const THistoryRow &ARow);
    static void AppendField(QString &AOut, const QString &AValue);
    // dd/MM/yyyy HH:mm:ss in local time.
    static QString Time(qint64 AAtS);
    // Writes ARows as a whole file, through a temporary one that takes AFileName only when
    // complete; false with the system's reason in AError, and nothing left behind.
    static bool Save(const QString &AFileName, THistoryKind AKind, const QList<THistoryRow> &ARows,
                     QString &AError);
};

// Writes a search's rows to a CSV file on a thread of its own, newest first, through a temporary
// file that takes the chosen name only when complete: a cancelled or failed export leaves no file
// behind (and an existing file of that name as it was).
class THistoryExport : public QObject {
    Q_OBJECT

public:
    static constexpr int PageRows = 5000;

    explicit THistoryExport(const QString &AHistoryFileName, QObject *AParent = nullptr);
    // Cancels a running export and waits for it.
    ~THistoryExport() override;

    // Returns at once; false while another export runs.
    bool Start(const THistoryQuery &AQuery, const QString &AFileName);
    void Cancel();
    bool Running() const;

Q_SIGNALS:
    // Both delivered through the event loop of the thread that made the export.
    // APercent of the search's range of rows done, ARows written so far.
    void Progress(int APercent, qint64 ARows);
    // AMessage in Portuguese for the operator, success or not.
    void Finished(bool ASucceeded, const QString &AMessage, qint64 ARows);

private:
    void Run(const THistoryQuery &AQuery, const QString &AFileName);
    void Write(const THistoryQuery &AQuery, const QString &AFileName, bool &ASucceeded,
               QString &AMessage, qint64 &ARows);

    QString FHistoryFileName;
    std::unique_ptr<QThread> FThread;
    std::atomic<bool> FCancel{false};
    std::atomic<bool> FRunning{false};
};
