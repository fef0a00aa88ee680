// What the history's benchmarks share: where their journals live, the records they hold, and a
// large journal made once and kept for later runs.
#pragma once

#include "history/uHistoryTypes.h"

#include <QTextStream>
#include <functional>
#include <random>

namespace HistoryBench {
inline constexpr int EquipmentCount = 10;

// Beside the programs, under the build tree; made when missing.
QString Folder();
// The equipment of number AIndex (0 to EquipmentCount - 1).
QString EquipmentName(int AIndex);
// Turnstile log lines as the simulated manager writes them, from ten turnstiles, with badges of
// six digits: about 39 bytes of text.
THistoryRecord Record(std::mt19937 &ARandom, qint64 AArrivedMs);
// The records in AFileName; -1 when it cannot be read.
qint64 RecordCount(const QString &AFileName);
// A journal of ACount records spread over the ADays days before now, made through
// THistoryJournal when AFileName is missing or holds another number of records (and then
// timed). Keeps the benchmark's journals out of the way of retention.
bool EnsureJournal(const QString &AFileName, qint64 ACount, int ADays, QTextStream &AOut);
// The file's size with its -wal, in bytes.
qint64 FileBytes(const QString &AFileName);
// Runs the event loop until ACondition holds (checked every millisecond) or ATimeoutMs passed;
// whether it held. Unlike a loop of processEvents it leaves the cores to the threads measured.
bool WaitFor(const std::function<bool()> &ACondition, int ATimeoutMs);
} // namespace HistoryBench
