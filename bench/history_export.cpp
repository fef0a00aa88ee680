// Exports of about 1 M rows of the 10 M-record journal that history_search uses (made here when
// missing) to CSV through THistoryExport, as the "Exportar" button runs it: the newest records
// of a time range, and the records of one turnstile (found through the index). Prints the time
// from the start until the file is in place, rows/s and MB/s, and the goal (< 3 s for 1 M rows).
//
// Usage: history_export [records]   (default 10 000 000)
#include "HistoryBench.h"
#include "MonitorBench.h"

#include "history/uHistoryDatabase.h"
#include "history/uHistoryExport.h"
#include "history/uHistorySearch.h"

#include <QCoreApplication>
#include <QFileInfo>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    Bench::PrepareEnvironment();
    Bench::StartWatchdog(3600);
    const qint64 count = argc > 1 ? QByteArray(argv[1]).toLongLong() : 10000000;
    const QString fileName = HistoryBench::Folder() + QStringLiteral("/search-%1.s3db").arg(count);
    QTextStream out(stdout);
    out << "history_export: " << Bench::MachineNote() << "\n";
    if (!HistoryBench::EnsureJournal(fileName, count, 28, out)) {
        qFatal("the benchmark's journal could not be made");
    }

    THistoryConnection connection(fileName);
    QList<THistoryRow> newest;
    QList<THistoryEquipment> equipment;
    QSqlError error;
    if (!connection.OpenForReading() ||
        !THistorySearch::FetchPage(connection, {}, 0, 1, newest, error) ||
        !THistorySearch::FetchEquipment(connection, equipment, error) || newest.isEmpty()) {
        qFatal("the journal cannot be read");
    }
    // The records arrived evenly over 28 days: the last tenth of that holds about 1 M.
    THistoryQuery recent;
    recent.From =
        QDateTime::fromSecsSinceEpoch(newest.first().AtS - qint64(28) * 86400 * 1000000 / count);
    THistoryQuery turnstile;
    turnstile.EquipmentId = equipment.at(2).Id;

    const QString target = HistoryBench::Folder() + QStringLiteral("/exportado.csv");
    double worst = 0;
    for (const auto &[name, query] :
         {std::pair{QStringLiteral("newest records (time range)"), recent},
          std::pair{QStringLiteral("one turnstile (index)"), turnstile}}) {
        THistoryExport exporter(fileName);
        bool succeeded = false;
        qint64 rows = -1;
        QObject::connect(&exporter, &THistoryExport::Finished,
                         [&](bool ASucceeded, const QString &AMessage, qint64 ARows) {
                             succeeded = ASucceeded;
                             rows = ARows;
                             if (!ASucceeded) {
                                 qWarning("%s", qUtf8Printable(AMessage));
                             }
                         });
        const qint64 started = Bench::NowNs();
        exporter.Start(query, target);
        if (!HistoryBench::WaitFor([&rows] { return rows >= 0; }, 600000) || !succeeded) {
            qFatal("the export failed");
        }
        const double seconds = double(Bench::NowNs() - started) / 1e9;
        const double megabytes = double(QFileInfo(target).size()) / 1e6;
        const double perMillion = seconds * 1e6 / double(rows);
        worst = std::max(worst, perMillion);
        out << QStringLiteral("%1: %2 rows, %3 MB in %4 s: %5 rows/s, %6 MB/s; %7 s per million\n")
                   .arg(name)
                   .arg(rows)
                   .arg(megabytes, 0, 'f', 1)
                   .arg(seconds, 0, 'f', 2)
                   .arg(double(rows) / seconds, 0, 'f', 0)
                   .arg(megabytes / seconds, 0, 'f', 1)
                   .arg(perMillion, 0, 'f', 2);
        QFile::remove(target);
    }
    out << QStringLiteral("export of 1 M rows, worst case: %1 s (goal < 3 s: %2; %3x under)\n")
               .arg(worst, 0, 'f', 2)
               .arg(Bench::Verdict(worst < 3))
               .arg(3 / worst, 0, 'f', 1);
    return 0;
}
