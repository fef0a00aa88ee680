/*
 * Turns history rows into the CSV described with THistoryCsv and exports a search's rows on a
 * worker thread. Start runs Write on a fresh low-priority QThread. Write opens a QSaveFile, puts
 * the prologue, then pages through THistorySearch::FetchPage with each page's last Id as the next
 * cursor, appending lines and posting progress; only a full commit gives the file its name. Run
 * reports the end through TThread::Post, and FCancel and FRunning are atomics read across the two
 * threads.
 */
#include "history/uHistoryExport.h"

#include "access/uDMAccessConfig.h"
#include "common/uThreading.h"
#include "history/uHistoryDatabase.h"
#include "history/uHistorySearch.h"

#include <QDateTime>
#include <QDir>
#include <QSaveFile>
#include <limits>

QString THistoryCsv::Header(THistoryKind AKind) {
    QStringList fields{THistorySearch::TimeColumn()};
    fields += THistorySearch::Columns(AKind);
    return fields.join(u';') + QStringLiteral("\r\n");
}

QByteArray THistoryCsv::Prologue(THistoryKind AKind) {
    return QByteArray("\xEF\xBB\xBF") + Header(AKind).toUtf8();
}

bool THistoryCsv::Save(const QString &AFileName, THistoryKind AKind,
                       const QList<THistoryRow> &ARows, QString &AError) {
    QString text;
    // About 100 characters per row, a guess that spares most reallocations while the text grows.
    text.reserve(ARows.size() * 100);
    for (const THistoryRow &row : ARows) {
        AppendLine(text, row);
    }
    QSaveFile file(AFileName);
    if (file.open(QIODevice::WriteOnly) && file.write(Prologue(AKind)) >= 0 &&
        file.write(text.toUtf8()) >= 0 && file.commit()) {
        return true;
    }
    AError = file.errorString();
    file.cancelWriting();
    return false;
}

namespace {
// A spreadsheet takes a field that starts with one of these for a formula.
bool FormulaStart(QChar AChar) {
    return AChar == u'=' || AChar == u'+' || AChar == u'-' || AChar == u'@' || AChar == u'\t' ||
           AChar == u'\r';
}

void PutDigits(QChar *&AOut, int AValue, int ADigits) {
    // Fills from the right, so missing leading digits become zeros: 7 with two digits gives "07",
    // and only the lowest ADigits digits are written.
    for (int digit = ADigits - 1; digit >= 0; --digit) {
        AOut[digit] = QChar(u'0' + AValue % 10);
        AValue /= 10;
    }
    AOut += ADigits;
}

qint64 FloorDiv(qint64 AValue, qint64 ADivisor) {
    // Division rounding down even for negatives: FloorDiv(-1, 900) is -1 where plain / gives 0, so
    // times before 1970 fall in the right quarter hour and day.
    return AValue / ADivisor - (AValue % ADivisor < 0 ? 1 : 0);
}

constexpr qint64 OffsetSpanS = 900; // UTC offsets change only at quarter hours
// Julian day of 1 January 1970, so days since the epoch plus this is a QDate.
constexpr qint64 UnixEpochJulianDay = 2440588;
} // namespace

void THistoryCsv::AppendLine(QString &AOut, const THistoryRow &ARow) {
    AOut += Time(ARow.AtS);
    for (const QString &value : ARow.Values) {
        AOut += u';';
        AppendField(AOut, value);
    }
    AOut += QStringLiteral("\r\n");
}

void THistoryCsv::AppendField(QString &AOut, const QString &AValue) {
    // Texts come from the network: one that a spreadsheet would run as a formula gets an
    // apostrophe in front (and so does one that already had apostrophes there, so that readers
    // can take exactly one away).
    qsizetype first = 0;
    // Counts leading apostrophes: for ''=A1 first becomes 2, the "=" after them is a formula
    // start, and the field is written as '''=A1.
    while (first < AValue.size() && AValue.at(first) == u'\'') {
        ++first;
    }
    const bool formula = first < AValue.size() && FormulaStart(AValue.at(first));
    const bool quoted = std::any_of(AValue.cbegin(), AValue.cend(), [](QChar AChar) {
        return AChar == u'"' || AChar == u';' || AChar == u'\n' || AChar == u'\r';
    });
    if (quoted) {
        AOut += u'"';
    }
    // The extra apostrophe goes inside the opening quote, so =a;b is written as "'=a;b".
    if (formula) {
        AOut += u'\'';
    }
    if (quoted) {
        // Each quote inside is doubled: a"b becomes "a""b".
        for (const QChar character : AValue) {
            AOut += character;
            if (character == u'"') {
                AOut += character;
            }
        }
        AOut += u'"';
    } else {
        AOut += AValue;
    }
}

QString THistoryCsv::Time(qint64 AAtS) {
    // The local time comes from the zone's offset, asked once per quarter hour: asking the
    // system for every row costs more than all the rest of an export.
    thread_local qint64 span = std::numeric_limits<qint64>::min();
    thread_local qint64 offset = 0;
    thread_local bool steady = false;
    // Start of the quarter hour holding the time, e.g. 1000 s falls in the span starting at 900.
    const qint64 start = FloorDiv(AAtS, OffsetSpanS) * OffsetSpanS;
    // The cache is per thread, so concurrent exports do not share it; a new span asks the zone
    // twice, once for each end.
    if (start != span) {
        span = start;
        offset = QDateTime::fromSecsSinceEpoch(start).offsetFromUtc();
        // A span whose last second has another offset holds a change, so its rows take the slower
        // exact path below.
        steady = QDateTime::fromSecsSinceEpoch(start + OffsetSpanS - 1).offsetFromUtc() == offset;
    }
    if (!steady) {
        return QDateTime::fromSecsSinceEpoch(AAtS).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    const qint64 local = AAtS + offset;
    // Days since the epoch and seconds into the local day: local 90061 gives day 1 and 3661 s,
    // printed as 01:01:01.
    const qint64 days = FloorDiv(local, 86400);
    const int seconds = int(local - days * 86400);
    const QDate date = QDate::fromJulianDay(UnixEpochJulianDay + days);
    QString text(19, Qt::Uninitialized);
    QChar *out = text.data();
    PutDigits(out, date.day(), 2);
    *out++ = u'/';
    PutDigits(out, date.month(), 2);
    *out++ = u'/';
    PutDigits(out, date.year(), 4);
    *out++ = u' ';
    PutDigits(out, seconds / 3600, 2);
    *out++ = u':';
    PutDigits(out, seconds / 60 % 60, 2);
    *out++ = u':';
    PutDigits(out, seconds % 60, 2);
    return text;
}

THistoryExport::THistoryExport(const QString &AHistoryFileName, QObject *AParent)
    : QObject(AParent)
    , FHistoryFileName(AHistoryFileName) {}

THistoryExport::~THistoryExport() {
    // Stops a running export at its next page and waits, so the thread never outlives the object
    // its lambda uses.
    Cancel();
    if (FThread) {
        FThread->wait();
    }
}

bool THistoryExport::Start(const THistoryQuery &AQuery, const QString &AFileName) {
    // Tests and claims in one step, so of two racing Starts only one gets false back and goes on.
    if (FRunning.exchange(true)) {
        return false;
    }
    if (FThread) {
        FThread->wait(); // it has told its end already
    }
    // Reset before the thread starts, so a Cancel aimed at an earlier export does not stop this
    // one.
    FCancel = false;
    FThread.reset(QThread::create([this, AQuery, AFileName] { Run(AQuery, AFileName); }));
    FThread->setObjectName(QStringLiteral("historyExport"));
    FThread->start(QThread::LowPriority);
    return true;
}

void THistoryExport::Cancel() {
    FCancel = true;
}

bool THistoryExport::Running() const {
    return FRunning;
}

void THistoryExport::Run(const THistoryQuery &AQuery, const QString &AFileName) {
    bool succeeded = false;
    QString message;
    qint64 rows = 0;
    Write(AQuery, AFileName, succeeded, message, rows);
    // Cleared before Finished is posted, so a handler of Finished can Start the next export at
    // once.
    FRunning = false;
    TThread::Post(this,
                  [this, succeeded, message, rows] { Q_EMIT Finished(succeeded, message, rows); });
}

void THistoryExport::Write(const THistoryQuery &AQuery, const QString &AFileName, bool &ASucceeded,
                           QString &AMessage, qint64 &ARows) {
    const QString shownName = QDir::toNativeSeparators(AFileName);
    qint64 &rows = ARows;
    QSaveFile file(AFileName);
    const auto fail = [&](const QString &AText) {
        file.cancelWriting();
        AMessage = AText;
    };
    const auto writeFailed = [&] {
        fail(tr("Não foi possível gravar \"%1\": %2").arg(shownName, file.errorString()));
    };
    const auto readFailed = [&](const QSqlError &AError) {
        fail(tr("Não foi possível ler o histórico de logs: %1. (%2)")
                 .arg(DatabaseErrorCause(AError), AError.text().trimmed()));
    };
    if (!file.open(QIODevice::WriteOnly)) {
        writeFailed();
        return;
    }
    if (file.write(THistoryCsv::Prologue(AQuery.Kind)) < 0) {
        writeFailed();
        return;
    }
    THistoryConnection connection(FHistoryFileName);
    qint64 low = 0;
    qint64 high = 0;
    QSqlError error;
    const bool readable = connection.OpenForReading();
    // A history that does not exist yet is no error: the file keeps only its prologue and the
    // export succeeds with 0 rows.
    if (!readable && connection.Error().isValid()) {
        readFailed(connection.Error());
        return;
    }
    if (readable && !THistorySearch::Bounds(connection, AQuery, low, high, error)) {
        readFailed(error);
        return;
    }
    qint64 before = 0;
    qint64 top = 0;
    int percent = -1;
    // Rows come newest first; each page's last Id becomes the cursor the next page starts from.
    for (bool more = readable; more;) {
        if (FCancel) {
            fail(tr("Exportação cancelada."));
            return;
        }
        QList<THistoryRow> page;
        if (!THistorySearch::FetchPage(connection, AQuery, before, PageRows, page, error)) {
            readFailed(error);
            return;
        }
        if (page.isEmpty()) {
            break;
        }
        QString text;
        text.reserve(page.size() * 100);
        for (const THistoryRow &row : page) {
            THistoryCsv::AppendLine(text, row);
        }
        if (file.write(text.toUtf8()) < 0) {
            writeFailed();
            return;
        }
        rows += page.size();
        top = top == 0 ? page.constFirst().Id : top;
        before = page.constLast().Id;
        more = page.size() == PageRows;
        // Share of the range from top down to low already passed: low 1, top 10000 and before 5001
        // give 4999 * 100 / 10000 = 49; a short page is the last and counts as 100.
        const int done =
            more ? int((top - before) * 100 / std::max<qint64>(1, top - low + 1)) : 100;
        // Posted only when the whole percent changes, so the receiving thread is not flooded with
        // one event per page.
        if (done != percent) {
            percent = done;
            TThread::Post(this, [this, percent, rows] { Q_EMIT Progress(percent, rows); });
        }
    }
    // A Cancel that came during the last page still discards the file.
    if (FCancel) {
        fail(tr("Exportação cancelada."));
        return;
    }
    if (!file.commit()) {
        writeFailed();
        return;
    }
    ASucceeded = true;
    AMessage = tr("Exportação concluída: %1 linhas em \"%2\".").arg(rows).arg(shownName);
}
