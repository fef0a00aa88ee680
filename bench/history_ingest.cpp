// The history journal alone: records handed over in chunks of 1 000 (as a sender that batches
// would hand them), written by the journal's own thread in its transactions. Prints records/s
// from the first chunk handed over until all are written, and the bytes on disk per record.
// The records come from a pool made beforehand, so making them costs the run nothing.
//
// Usage: history_ingest [records]   (default 2 000 000; the file is kept under the build tree)
#include "HistoryBench.h"
#include "MonitorBench.h"
#include "history/uHistoryJournal.h"

#include <QCoreApplication>
#include <QFile>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    Bench::PrepareEnvironment();
    Bench::StartWatchdog(1800);
    qputenv("MONITOR_HISTORY_RETENTION_DAYS", "36500");
    qputenv("MONITOR_HISTORY_MAX_MB", "1000000");
    const qint64 count = argc > 1 ? QByteArray(argv[1]).toLongLong() : 2000000;
    const QString fileName = HistoryBench::Folder() + QStringLiteral("/ingest.s3db");
    for (const char *suffix : {"", "-wal", "-shm"}) {
        QFile::remove(fileName + QLatin1String(suffix));
    }

    std::mt19937 random(42);
    std::vector<THistoryRecord> pool;
    for (int n = 0; n < 100000; ++n) {
        pool.push_back(HistoryBench::Record(random, 0));
    }
    const qint64 firstMs = QDateTime::currentMSecsSinceEpoch() - count;

    QTextStream out(stdout);
    out << "history_ingest: " << Bench::MachineNote() << "; " << count
        << " records handed over in chunks of 1000 to THistoryJournal (" << fileName << ")\n";
    out.flush();
    double seconds = 0;
    {
        THistoryJournal journal(fileName);
        // The file is opened and its schema made before the clock starts.
        if (!journal.WaitForWritten()) {
            qFatal("the journal cannot be written");
        }
        const qint64 started = Bench::NowNs();
        QList<THistoryRecord> chunk;
        chunk.reserve(1000);
        for (qint64 n = 0; n < count; ++n) {
            chunk << pool[size_t(n % qint64(pool.size()))];
            chunk.back().ArrivedMs = firstMs + n; // a thousand records a second
            if (chunk.size() == 1000 || n == count - 1) {
                journal.Append(chunk);
                chunk.clear();
            }
        }
        const double handedOver = double(Bench::NowNs() - started) / 1e9;
        if (!journal.WaitForWritten(1800 * 1000)) {
            qFatal("the journal did not write everything");
        }
        seconds = double(Bench::NowNs() - started) / 1e9;
        out << QStringLiteral("handed over in %1 s, written in %2 s\n")
                   .arg(handedOver, 0, 'f', 2)
                   .arg(seconds, 0, 'f', 2);
    }
    const double rate = double(count) / seconds;
    const double bytes = double(HistoryBench::FileBytes(fileName)) / double(count);
    out << QStringLiteral("ingest: %1 records/s (goal >= 150000: %2; %3x the goal)\n")
               .arg(rate, 0, 'f', 0)
               .arg(Bench::Verdict(rate >= 150000))
               .arg(rate / 150000, 0, 'f', 2);
    out << QStringLiteral("bytes on disk per record: %1 (text %2 bytes on average)\n")
               .arg(bytes, 0, 'f', 1)
               .arg(39);
    return 0;
}
