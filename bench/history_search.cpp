// Searches of a journal of 10 M records (made once through THistoryJournal under the build tree,
// which takes a few minutes, and kept for later runs), in the real "Histórico" page: the time
// from the key press that completes the search text until the results list has painted the
// search's first page. For a word, a badge number and a phrase, each alone, with one turnstile,
// with a time range of one day, and with both; each search asks for other words than the one
// before. Also the bare first page (THistorySearch::FetchPage on this thread), to show what the
// page, its reader thread and the painting add, and the time until the rows were in the model.
// Prints p50 / p95 / max per case, the goal (p95 < 50 ms) and the bytes on disk per record.
//
// Usage: history_search [records] [runs]   (defaults 10 000 000 and 30; QT_QPA_PLATFORM=offscreen)
#include "HistoryBench.h"
#include "MonitorBench.h"

#include "app/uApplication.h"
#include "history/uHistoryDatabase.h"
#include "history/uHistorySearch.h"
#include "monitor/uHistoryPage.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeView>

using Bench::NowNs;
using Bench::Percentile;

namespace {
constexpr int DaysSpanned = 28;

// Notes when the watched viewport starts painting.
class TPaintProbe : public QObject {
public:
    explicit TPaintProbe(QWidget *AViewport) { AViewport->installEventFilter(this); }
    qint64 LastPaintNs = 0;

protected:
    bool eventFilter(QObject *, QEvent *AEvent) override {
        if (AEvent->type() == QEvent::Paint) {
            LastPaintNs = NowNs();
        }
        return false;
    }
};

struct TCase {
    QString Kind;   // word, badge, phrase
    QString Filter; // none, turnstile, day, both
};

// The text of run ARun of a search of AKind: a different one each time.
QString SearchText(const QString &AKind, int ARun, std::mt19937 &ARandom) {
    static const QStringList words{"negado",    "liberado",  "biometria", "giro",    "passagem",
                                   "bloqueada", "permissao", "concluido", "catraca", "dupla"};
    static const QStringList phrases{"acesso negado", "acesso liberado", "passagem dupla",
                                     "sem permissão", "giro de catraca", "liberado biometria"};
    if (AKind == QLatin1String("word")) {
        return words.at(ARun % words.size());
    }
    const QString badge = QStringLiteral("%1").arg(ARandom() % 1000000, 6, 10, QLatin1Char('0'));
    if (AKind == QLatin1String("badge")) {
        return badge;
    }
    return ARun % 2 == 0 ? phrases.at((ARun / 2) % phrases.size())
                         : QStringLiteral("crachá ") + badge;
}

THistoryQuery FilterQuery(const QString &AFilter, qint64 AEquipmentId, const QDateTime &ADay) {
    THistoryQuery query;
    if (AFilter == QLatin1String("turnstile") || AFilter == QLatin1String("both")) {
        query.EquipmentId = AEquipmentId;
    }
    if (AFilter == QLatin1String("day") || AFilter == QLatin1String("both")) {
        query.From = ADay;
        query.To = ADay.addSecs(86400 - 1);
    }
    return query;
}
} // namespace

int main(int argc, char *argv[]) {
    Bench::PrepareEnvironment();
    Bench::StartWatchdog(3600);
    TMonitorApplication app(argc, argv);
    const qint64 count = argc > 1 ? QByteArray(argv[1]).toLongLong() : 10000000;
    const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 30;
    const QString fileName = HistoryBench::Folder() + QStringLiteral("/search-%1.s3db").arg(count);
    QTextStream out(stdout);
    out << "history_search: " << Bench::MachineNote() << "; platform "
        << QGuiApplication::platformName() << "\n";
    if (!HistoryBench::EnsureJournal(fileName, count, DaysSpanned, out)) {
        qFatal("the benchmark's journal could not be made");
    }
    const double bytes = double(HistoryBench::FileBytes(fileName)) / double(count);
    out << QStringLiteral("journal: %1 records, %2 bytes on disk per record (goal <= 120: %3)\n")
               .arg(count)
               .arg(bytes, 0, 'f', 1)
               .arg(Bench::Verdict(bytes <= 120));

    THistoryPage page(fileName);
    page.resize(1000, 700);
    page.show();
    auto *edit = page.findChild<QLineEdit *>("edtPesquisa");
    auto *equipment = page.findChild<QComboBox *>("cbxEquipamento");
    auto *period = page.findChild<QComboBox *>("cbxPeriodo");
    auto *from = page.findChild<QDateTimeEdit *>("dteDe");
    auto *to = page.findChild<QDateTimeEdit *>("dteAte");
    TPaintProbe paints(page.findChild<QTreeView *>("lstResultados")->viewport());
    THistoryModel *model = page.Model();
    bool finished = false;
    qint64 finishedNs = 0;
    QObject::connect(model, &THistoryModel::SearchFinished, [&finished, &finishedNs] {
        finished = true;
        finishedNs = NowNs();
    });
    HistoryBench::WaitFor([equipment] { return equipment->count() > 1; }, 30000);
    const QString turnstile = HistoryBench::EquipmentName(2);
    const qint64 turnstileId = equipment->itemData(equipment->findText(turnstile)).toLongLong();
    // A day in the middle of the journal.
    const QDateTime day(QDate::currentDate().addDays(-DaysSpanned / 2), QTime(0, 0));

    THistoryConnection connection(fileName);
    if (!connection.OpenForReading()) {
        qFatal("the journal cannot be read");
    }

    out << QStringLiteral("\nfirst page of %1 rows, newest first; %2 searches per case, each with "
                          "other words\n")
               .arg(THistoryModel::FirstPageRows)
               .arg(runs);
    out << QStringLiteral("%1 %2 %3 %4 %5  %6 %7  %8 %9\n")
               .arg(QStringLiteral("search"), -8)
               .arg(QStringLiteral("filter"), -10)
               .arg(QStringLiteral("key->painted p50"), 17)
               .arg(QStringLiteral("p95"), 7)
               .arg(QStringLiteral("max"), 7)
               .arg(QStringLiteral("key->rows p50"), 14)
               .arg(QStringLiteral("p95"), 7)
               .arg(QStringLiteral("bare page p50"), 13)
               .arg(QStringLiteral("p95"), 7);
    std::mt19937 random(7);
    std::vector<double> allPainted;
    double worstP95 = 0;
    for (const QString &kind :
         {QStringLiteral("word"), QStringLiteral("badge"), QStringLiteral("phrase")}) {
        for (const QString &filter : {QStringLiteral("none"), QStringLiteral("turnstile"),
                                      QStringLiteral("day"), QStringLiteral("both")}) {
            {
                const QSignalBlocker quiet(edit);
                edit->clear();
            }
            const THistoryQuery filters = FilterQuery(filter, turnstileId, day);
            equipment->setCurrentIndex(
                filters.EquipmentId != 0 ? equipment->findData(filters.EquipmentId) : 0);
            if (filters.From.isValid()) {
                period->setCurrentIndex(period->findText(QStringLiteral("Intervalo")));
                from->setDateTime(filters.From);
                to->setDateTime(filters.To.addSecs(-59));
            } else {
                period->setCurrentIndex(0);
            }
            HistoryBench::WaitFor([model] { return !model->Searching(); }, 30000);
            std::vector<double> painted;
            std::vector<double> inModel;
            std::vector<double> bare;
            for (int run = 0; run < runs; ++run) {
                const QString text = SearchText(kind, run, random);
                {
                    const QSignalBlocker quiet(edit);
                    edit->setText(text.chopped(1));
                }
                HistoryBench::WaitFor([] { return false; }, 5); // a pause between key presses
                finished = false;
                const qint64 pressed = NowNs();
                // The key as the operator types it: a press and a release with its text.
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text.back());
                QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text.back());
                QApplication::sendEvent(edit, &press);
                QApplication::sendEvent(edit, &release);
                if (!HistoryBench::WaitFor(
                        [&] { return finished && paints.LastPaintNs > finishedNs; }, 30000)) {
                    qFatal("no results painted for %s", qUtf8Printable(text));
                }
                painted.push_back(double(paints.LastPaintNs - pressed) / 1e6);
                inModel.push_back(double(finishedNs - pressed) / 1e6);

                THistoryQuery query = filters;
                query.Text = text;
                QList<THistoryRow> rows;
                QSqlError error;
                const qint64 started = NowNs();
                if (!THistorySearch::FetchPage(connection, query, 0, THistoryModel::FirstPageRows,
                                               rows, error)) {
                    qFatal("%s", qUtf8Printable(error.text()));
                }
                bare.push_back(double(NowNs() - started) / 1e6);
            }
            worstP95 = std::max(worstP95, Percentile(painted, 0.95));
            allPainted.insert(allPainted.end(), painted.begin(), painted.end());
            out << QStringLiteral("%1 %2 %3 %4 %5  %6 %7  %8 %9\n")
                       .arg(kind, -8)
                       .arg(filter, -10)
                       .arg(Percentile(painted, 0.5), 17, 'f', 2)
                       .arg(Percentile(painted, 0.95), 7, 'f', 2)
                       .arg(Percentile(painted, 1.0), 7, 'f', 2)
                       .arg(Percentile(inModel, 0.5), 14, 'f', 2)
                       .arg(Percentile(inModel, 0.95), 7, 'f', 2)
                       .arg(Percentile(bare, 0.5), 13, 'f', 2)
                       .arg(Percentile(bare, 0.95), 7, 'f', 2);
            out.flush();
        }
    }
    out << QStringLiteral("\nkey press -> first page painted, all searches: p50 %1 ms, p95 %2 ms; "
                          "worst case p95 %3 ms (goal < 50 ms: %4; %5x under the goal)\n")
               .arg(Percentile(allPainted, 0.5), 0, 'f', 2)
               .arg(Percentile(allPainted, 0.95), 0, 'f', 2)
               .arg(worstP95, 0, 'f', 2)
               .arg(Bench::Verdict(worstP95 < 50))
               .arg(50 / std::max(worstP95, 0.01), 0, 'f', 1);
    return 0;
}
