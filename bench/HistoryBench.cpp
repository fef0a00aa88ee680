/*
 * Builds and reopens the large journals that the history benchmarks share, under a folder beside
 * the program. Record draws every field of a turnstile log line from one 32-bit random number, and
 * EnsureJournal writes a fixed-seed sequence of such records through THistoryJournal, in chunks,
 * only when RecordCount finds a different total. FileBytes and WaitFor then serve the timed runs
 * that read those journals.
 */
#include "HistoryBench.h"

#include "MonitorBench.h"
#include "history/uHistoryDatabase.h"
#include "history/uHistoryJournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTimer>

namespace {
const char *const Events[] = {
    "Acesso liberado - crachá %1",          "Acesso negado - crachá %1 sem permissão",
    "Acesso liberado - biometria %1",       "Giro de catraca concluído - crachá %1",
    "Passagem dupla bloqueada - crachá %1",
};
constexpr int ChunkRows = 1000;
} // namespace

QString HistoryBench::Folder() {
    const QString folder =
        QCoreApplication::applicationDirPath() + QStringLiteral("/history-bench");
    QDir().mkpath(folder);
    return folder;
}

QString HistoryBench::EquipmentName(int AIndex) {
    return QStringLiteral("Catraca %1").arg(AIndex + 1, 2, 10, QLatin1Char('0'));
}

THistoryRecord HistoryBench::Record(std::mt19937 &ARandom, qint64 AArrivedMs) {
    const quint32 random = ARandom();
    // Each field takes different bits of the same draw. For example, 0x05000000 gives badge
    // 886080, equipment (80 % 10) 0, which is "Catraca 01", and event (5 % 5) 0.
    const QString badge = QStringLiteral("%1").arg(random % 1000000, 6, 10, QLatin1Char('0'));
    return {AArrivedMs, QStringLiteral("Gerente Principal"),
            EquipmentName(int((random >> 20) % EquipmentCount)),
            QString::fromUtf8(Events[(random >> 24) % std::size(Events)]).arg(badge)};
}

qint64 HistoryBench::RecordCount(const QString &AFileName) {
    THistoryConnection connection(AFileName);
    if (!connection.OpenForReading()) {
        return -1;
    }
    QSqlQuery count(connection.Database());
    // Counts by id span rather than by row, so it matches the row count only while ids are
    // contiguous; an empty table gives a null value, read as 0.
    return count.exec(QStringLiteral("SELECT max(id) - min(id) + 1 FROM MONITOR_LOG")) &&
                   count.next()
               ? count.value(0).toLongLong()
               : -1;
}

qint64 HistoryBench::FileBytes(const QString &AFileName) {
    // A missing file or -wal counts as 0 bytes.
    return QFileInfo(AFileName).size() + QFileInfo(AFileName + QStringLiteral("-wal")).size();
}

bool HistoryBench::EnsureJournal(const QString &AFileName, qint64 ACount, int ADays,
                                 QTextStream &AOut) {
    // Set before the first count, so both this journal and the check of an existing one run under
    // the same large limits.
    qputenv("MONITOR_HISTORY_RETENTION_DAYS", "36500");
    qputenv("MONITOR_HISTORY_MAX_MB", "1000000");
    if (RecordCount(AFileName) == ACount) {
        return true;
    }
    // Removes the old database with its WAL and shared-memory files, so the new journal starts
    // empty.
    for (const char *suffix : {"", "-wal", "-shm"}) {
        QFile::remove(AFileName + QLatin1String(suffix));
    }
    AOut << "making a journal of " << ACount << " records in " << AFileName << " ...\n";
    AOut.flush();
    // A fixed seed, so every rebuild writes the same records.
    std::mt19937 random(20261213);
    const qint64 endMs = QDateTime::currentMSecsSinceEpoch();
    const qint64 spanMs = qint64(ADays) * 86400 * 1000;
    const qint64 started = Bench::NowNs();
    {
        THistoryJournal journal(AFileName);
        QList<THistoryRecord> chunk;
        chunk.reserve(ChunkRows);
        for (qint64 n = 0; n < ACount; ++n) {
            // Spreads records evenly and oldest first: with 28 days and 10 M records they are
            // about 242 ms apart, and the last one lands just before endMs.
            chunk << Record(random, endMs - spanMs + spanMs * n / ACount);
            if (chunk.size() == ChunkRows || n == ACount - 1) {
                journal.Append(chunk);
                chunk.clear();
            }
        }
        // On failure the partial file stays, and the next call rebuilds it because its count
        // differs.
        if (!journal.WaitForWritten(3600 * 1000)) {
            return false;
        }
    }
    const double seconds = double(Bench::NowNs() - started) / 1e9;
    AOut << QStringLiteral(
                "made in %1 s: %2 records/s (records made on this thread as they went)\n")
                .arg(seconds, 0, 'f', 1)
                .arg(double(ACount) / seconds, 0, 'f', 0);
    // The journal's scope has ended, so the count reads what was written.
    return RecordCount(AFileName) == ACount;
}

bool HistoryBench::WaitFor(const std::function<bool()> &ACondition, int ATimeoutMs) {
    if (ACondition()) {
        return true;
    }
    QEventLoop loop;
    QTimer check;
    check.setTimerType(Qt::PreciseTimer);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (ACondition()) {
            loop.quit();
        }
    });
    check.start(1);
    // Tied to the loop, so it cannot fire after the loop is gone; the condition is read once more
    // because the timeout may come first.
    QTimer::singleShot(ATimeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return ACondition();
}
