// Log records from the simulated manager (on a thread of its own, as a separate process would
// be) through the tethering link over 127.0.0.1 into the real monitor window, first into its log
// view (Memo1, a TLogMemo), then into a naive view put in its place: a QPlainTextEdit with one
// appendPlainText per record and a 1000-block cap, fed by the same link events.
//
// For each view: publish-to-visible latency at 1 000 records/s (publish until the repaint of the
// view that shows the record starts), then steps of rising offered rates of 3 s each up to the
// first step the view does not keep up with. Kept up: none lost, never more than 500 ms behind,
// and the last record shown within 500 ms of the last sent; feeding stops early when the view
// falls more than 2 s behind, so a freezing view cannot hold the run. The event loop's lag (a
// 1 ms timer's lateness) is taken in every step. Every record carries its number: the wrapped
// log handler checks that all arrive in order, and the view's rows must always be the newest
// records with no gap. The window's own view is also measured at 1 000/s right after pairing,
// while its banners show. The window keeps every record in its history journal as well: after
// each step of its view the benchmark waits for the journal to have written all it was handed
// and counts the rows in its file (none may be missing for the step to count as kept up). Prints
// the figures and the goals.
//
// Usage: log_pipeline [--without-card-shadow] [--latency-only RUNS]
//        (QT_QPA_PLATFORM=offscreen, or xvfb-run -a)
#include "MonitorBench.h"

#include "app/uApplication.h"
#include "history/uHistoryDatabase.h"
#include "monitor/uLogMemo.h"
#include "protocol/uManagerProtocol.h"
#include "protocol/uStringUtils.h"

#include <QEventLoop>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTextBlock>
#include <QTextStream>
#include <QTimer>

#include <atomic>
#include <ctime>
#include <optional>

using Bench::NowNs;
using Bench::Percentile;

namespace {
constexpr int StepMs = 3000;
constexpr qint64 MaxBehindNs = 2'000'000'000;
constexpr int KeptUpWithinMs = 500;
constexpr int DrainTimeoutMs = 30000;
constexpr double LatencyRate = 1000;
constexpr int LatencyMs = 5000;
constexpr int Capacity = 1000;
constexpr double ResponsiveLagP99Ms = 35;
const double Rates[] = {2000,   3000,   5000,   7000,   10000,  14000,  20000,
                        30000,  40000,  50000,  60000,  70000,  85000,  100000,
                        120000, 140000, 200000, 280000, 400000, 560000, 800000};

// A turnstile log line of the usual size, numbered and stamped with the moment it was made.
QString RecordText(qint64 ANumber, qint64 AStampNs) {
    return QStringLiteral("Acesso liberado - crachá %1 - entrada pela catraca principal #%2@%3")
        .arg(ANumber % 1000000, 6, 10, QLatin1Char('0'))
        .arg(ANumber)
        .arg(AStampNs);
}

struct TStamp {
    qint64 Number = -1;
    qint64 PublishedNs = 0;
};

// The number and stamp at the end of a line or record value; none when the line has no stamp.
std::optional<TStamp> StampOf(const QString &ALine) {
    const qsizetype hash = ALine.lastIndexOf(QLatin1Char('#'));
    const qsizetype at = ALine.lastIndexOf(QLatin1Char('@'));
    if (hash < 0 || at < hash) {
        return std::nullopt;
    }
    bool numberOk = false;
    bool stampOk = false;
    const TStamp stamp{QStringView(ALine).mid(hash + 1, at - hash - 1).toLongLong(&numberOk),
                       QStringView(ALine).mid(at + 1).toLongLong(&stampOk)};
    return numberOk && stampOk ? std::optional(stamp) : std::nullopt;
}

// How one feeding ended, seen from the manager's side.
struct TFeedResult {
    qint64 Sent = 0;
    qint64 StartNs = 0;
    qint64 EndNs = 0;
    qint64 MaxBehindNs = 0;
    bool FellBehind = false;
};

// Publishes numbered records at a set rate on the manager's thread, watching how far the view
// under test is behind (its newest shown number, kept by the probe on the window's thread).
class TFeeder : public QObject {
public:
    TFeeder(TManagerSimulator *ASimulator, const QString &AEquipment,
            const std::atomic<qint64> &AShown)
        : FSimulator(ASimulator)
        , FEquipment(AEquipment)
        , FShown(AShown) {
        FTimer.setTimerType(Qt::PreciseTimer);
        FTimer.setInterval(1);
        connect(&FTimer, &QTimer::timeout, this, &TFeeder::Tick);
    }

    // On the manager's thread. ADone runs there too, once.
    void Start(qint64 AFirst, double ARate, int ADurationMs,
               std::function<void(const TFeedResult &)> ADone) {
        FFirst = AFirst;
        FRate = ARate;
        FTotal = qRound64(ARate * ADurationMs / 1000.0);
        FDone = std::move(ADone);
        FResult = {};
        FStamps.assign(static_cast<size_t>(FTotal), 0);
        FResult.StartNs = NowNs();
        FTimer.start();
        Tick();
    }

private:
    void Tick() {
        const qint64 now = NowNs();
        const qint64 due =
            std::min<qint64>(FTotal, qint64(FRate * double(now - FResult.StartNs) / 1e9) + 1);
        // A bounded share per turn, so the manager's own events keep flowing.
        const qint64 until = std::min(due, FResult.Sent + 5000);
        while (FResult.Sent < until) {
            const qint64 stamp = NowNs();
            FStamps[static_cast<size_t>(FResult.Sent)] = stamp;
            FSimulator->PublishLog(FEquipment, RecordText(FFirst + FResult.Sent, stamp));
            ++FResult.Sent;
        }
        const qint64 oldestUnshown = FShown.load() + 1 - FFirst;
        if (oldestUnshown >= 0 && oldestUnshown < FResult.Sent) {
            const qint64 behind = NowNs() - FStamps[static_cast<size_t>(oldestUnshown)];
            FResult.MaxBehindNs = std::max(FResult.MaxBehindNs, behind);
            FResult.FellBehind = behind > MaxBehindNs;
        }
        if (FResult.Sent == FTotal || FResult.FellBehind) {
            FTimer.stop();
            FResult.EndNs = NowNs();
            FDone(FResult);
        }
    }

    TManagerSimulator *FSimulator;
    QString FEquipment;
    const std::atomic<qint64> &FShown;
    QTimer FTimer;
    qint64 FFirst = 0;
    double FRate = 0;
    qint64 FTotal = 0;
    std::vector<qint64> FStamps;
    std::function<void(const TFeedResult &)> FDone;
    TFeedResult FResult;
};

// The lateness of a 1 ms timer on the window's thread (how long events wait), and the share of
// the time that thread ran on a core.
class TLagProbe : public QObject {
public:
    TLagProbe() {
        FTimer.setTimerType(Qt::PreciseTimer);
        FTimer.setInterval(1);
        connect(&FTimer, &QTimer::timeout, this, [this] {
            const qint64 now = NowNs();
            FLateMs.push_back(std::max(0.0, double(now - FLast) / 1e6 - 1.0));
            FLast = now;
        });
    }
    void Start() {
        FLateMs.clear();
        FLast = NowNs();
        FStarted = FLast;
        FStartedCpu = ThreadCpuNs();
        FTimer.start();
    }
    // The lateness of every firing since Start, in ms; ABusy gets the thread's CPU share in %.
    std::vector<double> Stop(double &ABusy) {
        FTimer.stop();
        ABusy = 100.0 * double(ThreadCpuNs() - FStartedCpu) /
                double(std::max<qint64>(1, NowNs() - FStarted));
        return std::move(FLateMs);
    }

private:
    static qint64 ThreadCpuNs() {
        timespec spent{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
        return qint64(spent.tv_sec) * 1'000'000'000 + spent.tv_nsec;
    }

    QTimer FTimer;
    qint64 FLast = 0;
    qint64 FStarted = 0;
    qint64 FStartedCpu = 0;
    std::vector<double> FLateMs;
};

// Watches the view under test: what arrives at the window's log handler, what the view holds,
// and when its viewport repaints.
class TViewProbe : public QObject {
public:
    std::atomic<qint64> Shown{-1}; // newest record number the view holds

    qint64 Arrived = 0;
    qint64 LastArrived = -1;
    qint64 OutOfOrder = 0;
    qint64 Committed = 0;  // records that became rows of the view
    qint64 Mismatches = 0; // times the view's rows were not the newest records without a gap
    qint64 LastCommitNs = 0;
    bool Measuring = false;
    std::vector<double> LatencyMs;

    void Arrive(const TStamp &AStamp) {
        ++Arrived;
        OutOfOrder += AStamp.Number != LastArrived + 1 ? 1 : 0;
        LastArrived = AStamp.Number;
    }
    void Commit(const TStamp &AStamp) {
        ++Committed;
        LastCommitNs = NowNs();
        Shown.store(std::max(Shown.load(), AStamp.Number));
        if (Measuring) {
            FUnpainted.push_back(AStamp.PublishedNs);
        }
    }
    // After the view took its rows: the newest must be the last arrival, the oldest exactly
    // ACount - 1 before it.
    void CheckRows(qint64 AFirst, qint64 ALast, qint64 ACount) {
        Mismatches += ALast != LastArrived || AFirst != ALast - ACount + 1 ? 1 : 0;
    }
    void Watch(QWidget *AViewport) {
        if (FViewport != nullptr) {
            FViewport->removeEventFilter(this);
        }
        FViewport = AViewport;
        FViewport->installEventFilter(this);
    }
    void ResetCounts() {
        Arrived = Committed = Mismatches = OutOfOrder = 0;
        FUnpainted.clear();
        LatencyMs.clear();
    }

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override {
        if (AWatched == FViewport && AEvent->type() == QEvent::Paint && !FUnpainted.empty()) {
            const qint64 now = NowNs();
            for (const qint64 published : FUnpainted) {
                LatencyMs.push_back(double(now - published) / 1e6);
            }
            FUnpainted.clear();
        }
        return false;
    }

private:
    QWidget *FViewport = nullptr;
    std::vector<qint64> FUnpainted;
};

struct TStepResult {
    double Offered = 0;
    double SentRate = 0;
    double ShownRate = 0;
    qint64 Sent = 0;
    qint64 Lost = 0;
    qint64 Superseded = 0; // arrived, but pushed out by the cap before they were rows
    double MaxBehindMs = 0;
    double DrainMs = 0;
    double LagP50 = 0;
    double LagP99 = 0;
    double LagMax = 0;
    double BusyPercent = 0; // of the window's thread
    // The window's history journal (its own view only): rows missing from the file, and the
    // time from the view's last line until the journal had written everything.
    std::optional<qint64> JournalLost;
    double JournalMs = 0;
    bool FellBehind = false;
    bool SessionLost = false; // the link ended the session: the window was too slow for it
    bool SenderBound = false;
    bool KeptUp = false;
};

class TPipeline {
public:
    TPipeline(TBenchManager &AManager, TBenchMonitor &AMonitor)
        : FManager(AManager)
        , FMonitor(AMonitor)
        , FEquipment(AManager.Simulator()->Equipment().first().Name) {
        AManager.Run([this] {
            FFeeder = std::make_unique<TFeeder>(FManager.Simulator(), FEquipment, FProbe.Shown);
        });
        TLocalResource *log =
            AMonitor.Window()->monitorCommand()->Resource(ManagerResources::LogList);
        // Counts and checks every record the link hands to the window, then lets the view
        // under test take it.
        log->OnResourceReceived = [this, original = log->OnResourceReceived](
                                      QObject *ASender, const TRemoteResource &AResource) {
            const std::optional<TStamp> stamp = StampOf(AResource.AsString());
            if (!stamp) {
                return; // a value of the manager's own, not the benchmark's
            }
            FProbe.Arrive(*stamp);
            if (FNaive == nullptr) {
                ++FHandedToWindow;
                original(ASender, AResource);
            } else {
                NaiveReceive(AResource.AsString(), *stamp);
            }
        };
        FMemo = AMonitor.Find<TLogMemo>("Memo1");
        QAbstractItemModel *rows = FMemo->model();
        QObject::connect(
            rows, &QAbstractItemModel::rowsInserted, &FProbe,
            [this](const QModelIndex &, int AFirst, int ALast) { MemoRowsTaken(AFirst, ALast); });
        QObject::connect(rows, &QAbstractItemModel::modelReset, &FProbe, [this, rows] {
            if (rows->rowCount() > 0) {
                MemoRowsTaken(0, rows->rowCount() - 1);
            }
        });
        FProbe.Watch(FMemo->viewport());
    }
    ~TPipeline() {
        FManager.Run([this] { FFeeder.reset(); });
    }

    // Puts the naive view where Memo1 is, with its look; from now on it takes the records.
    void SwitchToNaive() {
        FNaive = new QPlainTextEdit();
        FNaive->setObjectName(QStringLiteral("NaiveMemo"));
        FNaive->setReadOnly(true);
        FNaive->setMaximumBlockCount(Capacity);
        FNaive->setFrameShape(QFrame::NoFrame);
        FNaive->setStyleSheet(QStringLiteral(
            "QPlainTextEdit { color: #0C9ABE; background: #FFFFFF; font-family: monospace; }"));
        delete FMemo->parentWidget()->layout()->replaceWidget(FMemo, FNaive);
        FMemo->hide();
        FNaive->show();
        FProbe.Watch(FNaive->viewport());
    }

    TStepResult Step(double ARate, int ADurationMs, bool AMeasureLatency) {
        FProbe.ResetCounts();
        FProbe.Measuring = AMeasureLatency;
        const qint64 first = FNext;
        std::optional<TFeedResult> fed;
        QEventLoop feeding;
        FLag.Start();
        QMetaObject::invokeMethod(FFeeder.get(), [this, first, ARate, ADurationMs, &fed, &feeding] {
            FFeeder->Start(first, ARate, ADurationMs, [&fed, &feeding](const TFeedResult &AFed) {
                QMetaObject::invokeMethod(&feeding, [&fed, &feeding, AFed] {
                    fed = AFed;
                    feeding.quit();
                });
            });
        });
        feeding.exec();
        double busy = 0;
        const std::vector<double> lag = FLag.Stop(busy);
        FNext = first + fed->Sent;
        const qint64 last = FNext - 1;
        Bench::WaitFor([this, last] { return FProbe.Shown.load() >= last || !FMonitor.Online(); },
                       DrainTimeoutMs);
        // The records shown last wait for one more repaint.
        Bench::WaitFor([this] { return false; }, 100);
        FProbe.Measuring = false;

        TStepResult result;
        result.Offered = ARate;
        result.Sent = fed->Sent;
        const double feedSeconds = double(fed->EndNs - fed->StartNs) / 1e9;
        result.SentRate = double(fed->Sent) / std::max(feedSeconds, 1e-9);
        const auto rate = [&fed](qint64 AUntilNs) {
            return double(fed->Sent) / std::max(double(AUntilNs - fed->StartNs) / 1e9, 1e-9);
        };
        result.ShownRate = FProbe.Committed > 0 ? rate(FProbe.LastCommitNs) : 0;
        result.SessionLost = !FMonitor.Online();
        result.Lost = fed->Sent - FProbe.Arrived + FProbe.OutOfOrder + FProbe.Mismatches +
                      (ViewHoldsNewest(last) ? 0 : 1);
        result.Superseded = FProbe.Arrived - FProbe.Committed;
        result.MaxBehindMs = double(fed->MaxBehindNs) / 1e6;
        result.DrainMs = double(std::max<qint64>(0, FProbe.LastCommitNs - fed->EndNs)) / 1e6;
        result.BusyPercent = busy;
        result.LagP50 = Percentile(lag, 0.50);
        result.LagP99 = Percentile(lag, 0.99);
        result.LagMax = Percentile(lag, 1.0);
        result.FellBehind = fed->FellBehind;
        result.SenderBound = !fed->FellBehind && result.SentRate < 0.9 * ARate;
        if (FNaive == nullptr) {
            const qint64 journalStart = NowNs();
            const bool written = FMonitor.Window()->HistoryJournal()->WaitForWritten(60000);
            result.JournalMs = double(NowNs() - journalStart) / 1e6;
            const qint64 rows = JournalRows();
            result.JournalLost = written && rows >= 0 ? FHandedToWindow - rows : FHandedToWindow;
        }
        result.KeptUp = !result.FellBehind && !result.SessionLost && result.Lost == 0 &&
                        result.JournalLost.value_or(0) == 0 && result.DrainMs <= KeptUpWithinMs &&
                        result.MaxBehindMs <= KeptUpWithinMs;
        FLatencyMs = FProbe.LatencyMs;
        return result;
    }
    const std::vector<double> &LatencyMs() const { return FLatencyMs; }
    // Pairs again when the link ended the session in the step before.
    void EnsureConnected() {
        if (!FMonitor.Online()) {
            FMonitor.Reconnect(FManager.DisplayName());
            Bench::WaitFor([] { return false; }, 500); // let the reconnection's work settle
        }
    }

private:
    void MemoRowsTaken(int AFirst, int ALast) {
        QAbstractItemModel *rows = FMemo->model();
        for (int row = AFirst; row <= ALast; ++row) {
            if (const std::optional<TStamp> stamp =
                    StampOf(rows->index(row, 0).data().toString())) {
                FProbe.Commit(*stamp);
            }
        }
        const std::optional<TStamp> oldest = StampOf(rows->index(0, 0).data().toString());
        const std::optional<TStamp> newest =
            StampOf(rows->index(rows->rowCount() - 1, 0).data().toString());
        FProbe.CheckRows(oldest ? oldest->Number : -1, newest ? newest->Number : -1,
                         rows->rowCount());
    }

    // What the window's handler does with a record, with one append per record.
    void NaiveReceive(const QString &AValue, const TStamp &AStamp) {
        const QLocale locale;
        const QString monitored = locale.toUpper(FMonitor.Find<QLabel>("lblEquipamento")->text());
        if (monitored != QLatin1String("TODOS OS EQUIPAMENTOS") &&
            monitored != locale.toUpper(GetToken(u';', AValue, 1))) {
            return;
        }
        FNaive->appendPlainText(GetToken(u';', AValue, 2));
        FProbe.Commit(AStamp);
    }

    // The view holds the newest min(Capacity, all) records, oldest first, without a gap.
    bool ViewHoldsNewest(qint64 ALast) const {
        QStringList lines;
        if (FNaive == nullptr) {
            for (int row = 0; row < FMemo->model()->rowCount(); ++row) {
                lines << FMemo->model()->index(row, 0).data().toString();
            }
        } else {
            for (QTextBlock block = FNaive->document()->begin(); block.isValid();
                 block = block.next()) {
                lines << block.text();
            }
        }
        const qint64 expected = std::min<qint64>(Capacity, ALast + 1);
        if (lines.size() != expected) {
            return false;
        }
        for (qsizetype index = 0; index < lines.size(); ++index) {
            const std::optional<TStamp> stamp = StampOf(lines.at(index));
            if (!stamp || stamp->Number != ALast - expected + 1 + index) {
                return false;
            }
        }
        return true;
    }

    TBenchManager &FManager;
    TBenchMonitor &FMonitor;
    QString FEquipment;
    std::unique_ptr<TFeeder> FFeeder; // lives on the manager's thread
    TViewProbe FProbe;
    TLagProbe FLag;
    // The rows of the window's journal file; -1 when it cannot be read.
    qint64 JournalRows() {
        if (!FJournalFile) {
            FJournalFile = std::make_unique<THistoryConnection>(
                FMonitor.Window()->HistoryJournal()->FileName());
        }
        if (!FJournalFile->IsOpen() && !FJournalFile->OpenForReading()) {
            return -1;
        }
        QSqlQuery count(FJournalFile->Database());
        return count.exec(QStringLiteral("SELECT count(*) FROM MONITOR_LOG")) && count.next()
                   ? count.value(0).toLongLong()
                   : -1;
    }

    TLogMemo *FMemo = nullptr;
    qint64 FHandedToWindow = 0; // records the window's own handler took
    std::unique_ptr<THistoryConnection> FJournalFile;
    QPlainTextEdit *FNaive = nullptr;
    qint64 FNext = 0;
    std::vector<double> FLatencyMs;
};

struct TViewFigures {
    std::vector<TStepResult> Steps;
    std::optional<TStepResult> Sustained;  // the fastest step kept up with
    std::optional<TStepResult> Responsive; // the fastest also with lag p99 under the goal
    std::optional<TStepResult> AtGoalRate; // the 50 000/s step, when it ran
    double BestShownRate = 0;              // also in a step it fell behind in
    qint64 JournalLost = 0;                // over the steps the journal was checked in
    double JournalMaxMs = 0;
    TStepResult Latency;
    std::vector<double> LatencyMs;
};

bool Responsive(const TStepResult &AStep) {
    return AStep.KeptUp && AStep.LagP99 < ResponsiveLagP99Ms;
}

void Header(QTextStream &AOut) {
    AOut << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12  %13\n")
                .arg(QStringLiteral("offered/s"), 9)
                .arg(QStringLiteral("sent/s"), 9)
                .arg(QStringLiteral("busy %"), 7)
                .arg(QStringLiteral("shown/s"), 9)
                .arg(QStringLiteral("lost"), 5)
                .arg(QStringLiteral("superseded"), 10)
                .arg(QStringLiteral("behind ms"), 10)
                .arg(QStringLiteral("lag p50"), 8)
                .arg(QStringLiteral("lag p99"), 8)
                .arg(QStringLiteral("lag max"), 8)
                .arg(QStringLiteral("j.lost"), 6)
                .arg(QStringLiteral("j.write ms"), 10)
                .arg(QStringLiteral("verdict"));
}

void Row(QTextStream &AOut, const TStepResult &AStep) {
    QString verdict = AStep.KeptUp ? QStringLiteral("kept up") : QStringLiteral("behind");
    if (AStep.SessionLost) {
        verdict = QStringLiteral("the link ended the session as too slow: what was pending is "
                                 "dropped, as designed");
    } else if (AStep.FellBehind) {
        verdict = QStringLiteral("fell > 2 s behind: feeding stopped");
    } else if (AStep.SenderBound) {
        verdict += QStringLiteral(", sender-bound");
    }
    if (AStep.KeptUp && !Responsive(AStep)) {
        verdict += QStringLiteral(", lag p99 >= %1 ms").arg(ResponsiveLagP99Ms);
    }
    AOut << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12  %13\n")
                .arg(AStep.Offered, 9, 'f', 0)
                .arg(AStep.SentRate, 9, 'f', 0)
                .arg(AStep.BusyPercent, 7, 'f', 0)
                .arg(AStep.ShownRate, 9, 'f', 0)
                .arg(AStep.Lost, 5)
                .arg(AStep.Superseded, 10)
                .arg(AStep.MaxBehindMs, 10, 'f', 1)
                .arg(AStep.LagP50, 8, 'f', 2)
                .arg(AStep.LagP99, 8, 'f', 2)
                .arg(AStep.LagMax, 8, 'f', 1)
                .arg(AStep.JournalLost ? QString::number(*AStep.JournalLost) : QStringLiteral("-"),
                     6)
                .arg(AStep.JournalLost ? QString::number(AStep.JournalMs, 'f', 1)
                                       : QStringLiteral("-"),
                     10)
                .arg(verdict);
    AOut.flush();
}

QString LatencyText(const std::vector<double> &ALatencyMs) {
    return QStringLiteral("%1 / %2")
        .arg(Percentile(ALatencyMs, 0.50), 0, 'f', 1)
        .arg(Percentile(ALatencyMs, 0.99), 0, 'f', 1);
}

// The latency row at 1 000/s, then rising rates up to the first step the view cannot keep up
// with (or the manager and the link cannot offer).
TViewFigures Measure(TPipeline &APipeline, const QString &AName, QTextStream &AOut) {
    APipeline.EnsureConnected();
    TViewFigures figures;
    AOut << "\n" << AName << "\n";
    Header(AOut);
    figures.Latency = APipeline.Step(LatencyRate, LatencyMs, true);
    figures.LatencyMs = APipeline.LatencyMs();
    Row(AOut, figures.Latency);
    for (const double rate : Rates) {
        const TStepResult step = APipeline.Step(rate, StepMs, false);
        Row(AOut, step);
        figures.Steps.push_back(step);
        figures.BestShownRate = std::max(figures.BestShownRate, step.ShownRate);
        figures.JournalLost += step.JournalLost.value_or(0);
        figures.JournalMaxMs = std::max(figures.JournalMaxMs, step.JournalMs);
        if (rate == 50000) {
            figures.AtGoalRate = step;
        }
        if (!step.KeptUp) {
            break;
        }
        figures.Sustained = step;
        if (Responsive(step)) {
            figures.Responsive = step;
        }
        if (step.SenderBound) {
            break; // the manager and the link give no more: the view is not the limit here
        }
    }
    return figures;
}

// A step's rate is what the manager sent in it: the view kept up with it.
QString RateText(const std::optional<TStepResult> &AStep) {
    return AStep ? QString::number(AStep->SentRate, 'f', 0) : QStringLiteral("none");
}

QString LagText(const std::optional<TStepResult> &AStep) {
    return AStep ? QStringLiteral("%1 / %2")
                       .arg(AStep->LagP50, 0, 'f', 2)
                       .arg(AStep->LagP99, 0, 'f', 2)
                 : QStringLiteral("not reached");
}

double Ratio(const std::optional<TStepResult> &AOf, const std::optional<TStepResult> &ATo) {
    return AOf && ATo ? AOf->SentRate / ATo->SentRate : 0;
}
} // namespace

int main(int argc, char *argv[]) {
    Bench::PrepareEnvironment();
    Bench::StartWatchdog(900);
    TMonitorApplication app(argc, argv);
    QString reason;
    if (!TTetheringManager::SupportsSessions(&reason)) {
        qFatal("%s", qUtf8Printable(reason));
    }

    TBenchManager manager;
    TBenchMonitor monitor;
    monitor.Connect(TBenchManager::AdminKey, manager.DisplayName());
    TPipeline pipeline(manager, monitor);
    // A diagnosis: what the log card's shadow costs while the log view repaints.
    const bool withoutShadow =
        QCoreApplication::arguments().contains(QStringLiteral("--without-card-shadow"));
    if (withoutShadow) {
        monitor.Find<QWidget>("MemoCardShadow")->hide();
    }

    QTextStream out(stdout);
    // Only the latency at 1 000 records/s, ARuns times over: for comparing builds of the log view
    // on a machine whose load moves (alternate their runs).
    const qsizetype latencyOnly =
        QCoreApplication::arguments().indexOf(QStringLiteral("--latency-only"));
    if (latencyOnly > 0) {
        const int runs = QCoreApplication::arguments().value(latencyOnly + 1).toInt();
        std::vector<double> all;
        for (int run = 0; run < std::max(1, runs); ++run) {
            const TStepResult step = pipeline.Step(LatencyRate, LatencyMs, true);
            const std::vector<double> &latency = pipeline.LatencyMs();
            all.insert(all.end(), latency.begin(), latency.end());
            out << QStringLiteral("%1: publish -> visible p50 / p99 %2 ms, busy %3 %, lag p99 %4 "
                                  "ms, lost %5, missing from the journal %6\n")
                       .arg(Bench::MachineNote())
                       .arg(LatencyText(latency))
                       .arg(step.BusyPercent, 0, 'f', 0)
                       .arg(step.LagP99, 0, 'f', 2)
                       .arg(step.Lost)
                       .arg(step.JournalLost.value_or(-1));
            out.flush();
        }
        out << QStringLiteral("all runs: publish -> visible p50 / p99 %1 ms\n")
                   .arg(LatencyText(all));
        return 0;
    }
    out << "log_pipeline: " << Bench::MachineNote() << "; platform "
        << QGuiApplication::platformName()
        << "; zelvora_sim on its own thread -> link on 127.0.0.1 -> TfrmMonitorCatraca; records of "
        << RecordText(123456, NowNs()).toUtf8().size() << " bytes; steps of " << StepMs
        << " ms\n(behind: oldest unshown record's age at the sender, ms; busy: CPU time of the "
           "window's thread over the step's time; lag: 1 ms timer lateness on that thread, "
           "ms; j.lost: records the window took that are not in its history journal's file; "
           "j.write: from the view's last line until the journal had written all; superseded: "
           "arrived but pushed out by the "
           "1000-line cap within one batch, never painted; kept up: none lost, never more than "
           "500 ms behind, last record shown within 500 ms of the last sent)\n";
    if (withoutShadow) {
        out << "diagnosis run: the log card's drop shadow is removed\n";
    }

    // Right after pairing the window shows its banners for a while: measured apart.
    out << "\nTLogMemo at " << LatencyRate << " records/s while the pairing banners show\n";
    Header(out);
    const TStepResult withBanners = pipeline.Step(LatencyRate, 3000, true);
    const std::vector<double> withBannersMs = pipeline.LatencyMs();
    Row(out, withBanners);
    if (!Bench::WaitFor(
            [&monitor] { return monitor.Window()->Notifications()->Messages().isEmpty(); },
            30000)) {
        qFatal("the banners did not go");
    }

    out << "\nfirst row: " << LatencyRate << " records/s for " << LatencyMs
        << " ms, with publish -> visible latency; then rising rates\n";
    const TViewFigures memo =
        Measure(pipeline, QStringLiteral("TLogMemo (the window's Memo1)"), out);
    pipeline.SwitchToNaive();
    const TViewFigures naive =
        Measure(pipeline,
                QStringLiteral("naive QPlainTextEdit in Memo1's place (appendPlainText per record, "
                               "1000-block cap)"),
                out);

    const double sustained = memo.Sustained ? memo.Sustained->SentRate : 0;
    const double ratio = Ratio(memo.Sustained, naive.Sustained);
    const double latencyP99 = Percentile(memo.LatencyMs, 0.99);

    out << "\nsummary (" << QGuiApplication::platformName() << ")\n";
    const auto line = [&out](const QString &AFigure, const QString &AMemo, const QString &ANaive,
                             const QString &AGoal) {
        out << QStringLiteral("%1 %2 %3  %4\n")
                   .arg(AFigure, -50)
                   .arg(AMemo, 14)
                   .arg(ANaive, 16)
                   .arg(AGoal);
    };
    line(QStringLiteral("figure"), QStringLiteral("TLogMemo"), QStringLiteral("naive"),
         QStringLiteral("goal"));
    line(QStringLiteral("sustained records/s, none lost in view or journal"),
         RateText(memo.Sustained), RateText(naive.Sustained),
         QStringLiteral(">= 50000: %1").arg(Bench::Verdict(sustained >= 50000)));
    line(QStringLiteral("kept up with lag p99 < 35 ms, records/s"), RateText(memo.Responsive),
         RateText(naive.Responsive), QString());
    line(QStringLiteral("best shown records/s (also when behind)"),
         QString::number(memo.BestShownRate, 'f', 0), QString::number(naive.BestShownRate, 'f', 0),
         QString());
    line(QStringLiteral("lag p50 / p99 ms at 50000 offered/s"), LagText(memo.AtGoalRate),
         LagText(naive.AtGoalRate),
         QStringLiteral("p99 < 35: %1")
             .arg(Bench::Verdict(memo.AtGoalRate && memo.AtGoalRate->KeptUp &&
                                 memo.AtGoalRate->LagP99 < 35)));
    line(QStringLiteral("journal: rows missing / slowest write after a step, ms"),
         QStringLiteral("%1 / %2").arg(memo.JournalLost).arg(memo.JournalMaxMs, 0, 'f', 1),
         QStringLiteral("-"), QString());
    line(QStringLiteral("lag p50 / p99 ms at the sustained rate"), LagText(memo.Sustained),
         LagText(naive.Sustained), QString());
    line(QStringLiteral("lag p50 / p99 ms at 1000/s"), LagText(memo.Latency),
         LagText(naive.Latency), QString());
    line(QStringLiteral("publish -> visible ms p50 / p99 at 1000/s"), LatencyText(memo.LatencyMs),
         LatencyText(naive.LatencyMs),
         QStringLiteral("p99 < 40: %1").arg(Bench::Verdict(latencyP99 < 40)));
    line(QStringLiteral("  the same while the pairing banners show"), LatencyText(withBannersMs),
         QStringLiteral("-"), QString());
    line(QStringLiteral("  lag p50 / p99 ms then"), LagText(withBanners), QStringLiteral("-"),
         QString());
    out << QStringLiteral("sustained TLogMemo / naive: %1x (goal >= 10x: %2); kept up with lag "
                          "p99 < 35 ms: %3x; against the naive view's best shown rate: %4x\n")
               .arg(ratio, 0, 'f', 1)
               .arg(Bench::Verdict(ratio >= 10))
               .arg(Ratio(memo.Responsive, naive.Responsive), 0, 'f', 1)
               .arg(sustained / std::max(naive.BestShownRate, 1.0), 0, 'f', 1);
    return 0;
}
