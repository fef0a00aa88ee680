// The log view on its own: lines reach the screen without anyone flushing, time and equipment
// in columns, and a view that holds still for the operator while lines keep coming.
#include "monitor/uLogMemo.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>

// Registers TLogLine as a meta-type so that QList<TLogLine> can serve as a column in columns_data
// and be read back with QFETCH.
Q_DECLARE_METATYPE(TLogLine)

namespace {
// Collects the display text of column 0 for every model row, top to bottom, so the tests compare
// what the view shows rather than the raw texts that Lines() returns.
QStringList Shown(const TLogMemo &AMemo) {
    QStringList lines;
    for (int row = 0; row < AMemo.model()->rowCount(); ++row) {
        lines << AMemo.model()->index(row, 0).data().toString();
    }
    return lines;
}

// Epoch milliseconds of a local time on the current date, so the line counts as today's and shows
// its time without a date: TodayAt(9, 5, 7) shows as 09:05:07.
qint64 TodayAt(int AHour, int AMinute, int ASecond) {
    return QDateTime(QDate::currentDate(), QTime(AHour, AMinute, ASecond)).toMSecsSinceEpoch();
}

// True only when the last row's whole rectangle lies inside the viewport, that is, when the view
// has scrolled far enough for the newest line to be fully visible.
bool NewestInView(TLogMemo &AMemo) {
    const QModelIndex last = AMemo.model()->index(AMemo.model()->rowCount() - 1, 0);
    return AMemo.viewport()->rect().contains(AMemo.visualRect(last));
}
} // namespace

class TestLogMemo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void linesAppearWithoutFlush_data();
    void linesAppearWithoutFlush();
    void columns_data();
    void columns();
    void pauseHoldsCountsAndResumes();
    void scrollingUpHoldsAndBottomResumes();
};

void TestLogMemo::linesAppearWithoutFlush_data() {
    QTest::addColumn<bool>("shown");
    QTest::newRow("on screen") << true;
    QTest::newRow("hidden") << false;
}

// The hidden row shows that lines reach the model without the widget being painted; QTRY_COMPARE
// keeps the event loop turning, so lines added on a later queued turn still count.
void TestLogMemo::linesAppearWithoutFlush() {
    QFETCH(bool, shown);
    TLogMemo memo;
    // Plain mode makes each row just the appended text, so the comparisons need no time column.
    memo.SetDetailed(false);
    memo.setVisible(shown);
    memo.Append(QStringLiteral("primeira"));
    QTRY_COMPARE(Shown(memo), QStringList{"primeira"});
    for (const char *line : {"segunda", "terceira", "quarta"}) {
        memo.Append(QLatin1String(line));
    }
    QTRY_COMPARE(Shown(memo), (QStringList{"primeira", "segunda", "terceira", "quarta"}));
    if (shown) {
        QVERIFY(NewestInView(memo));
    }
}

// In detailed mode the equipment column is as wide as the longest name plus two spaces: "Catraca
// Norte" (13 characters) gets 10 spaces to match the 21 of "Catraca Sul Principal". A line of
// another day gets its dd/MM/yyyy date and a space in front, and today's lines are then indented
// by the same 11 characters so the times line up.
void TestLogMemo::columns_data() {
    QTest::addColumn<QList<TLogLine>>("lines");
    QTest::addColumn<bool>("detailed");
    QTest::addColumn<QStringList>("shown");
    const qint64 morning = TodayAt(9, 5, 7);
    const qint64 yesterday =
        QDateTime(QDate::currentDate().addDays(-1), QTime(23, 59, 59)).toMSecsSinceEpoch();
    const QString yesterdayText = QDate::currentDate().addDays(-1).toString("dd/MM/yyyy");
    QTest::newRow("time and equipment")
        << QList<TLogLine>{{"Acesso liberado", "Catraca Norte", morning},
                           {"Giro concluído", "Catraca Sul Principal", morning + 1000}}
        << true
        << QStringList{"09:05:07  Catraca Norte          Acesso liberado",
                       "09:05:08  Catraca Sul Principal  Giro concluído"};
    QTest::newRow("a line of another day")
        << QList<TLogLine>{{"ontem", "Catraca Norte", yesterday},
                           {"hoje", "Catraca Norte", morning}}
        << true
        << QStringList{yesterdayText + " 23:59:59  Catraca Norte  ontem",
                       QString(11, u' ') + "09:05:07  Catraca Norte  hoje"};
    // The name is cut to 24 characters: the first 23 and an ellipsis.
    QTest::newRow("long equipment name")
        << QList<TLogLine>{{"texto", "Catraca da Portaria Norte Principal", morning}} << true
        << QStringList{"09:05:07  Catraca da Portaria Nor…  texto"};
    QTest::newRow("no equipment") << QList<TLogLine>{{"sem equipamento", "", morning}} << true
                                  << QStringList{"09:05:07  sem equipamento"};
    // The text is kept as received: the two spaces after the name plus the text's own two leading
    // spaces make four.
    QTest::newRow("text as it came")
        << QList<TLogLine>{{"  <b>;\"x\"  ", "Catraca Norte", morning}} << true
        << QStringList{"09:05:07  Catraca Norte    <b>;\"x\"  "};
    // Plain mode shows neither time, date nor equipment, even for yesterday's line.
    QTest::newRow("plain lines") << QList<TLogLine>{{"Acesso liberado", "Catraca Norte", morning},
                                                    {"ontem", "Catraca Sul", yesterday}}
                                 << false << QStringList{"Acesso liberado", "ontem"};
}

void TestLogMemo::columns() {
    QFETCH(QList<TLogLine>, lines);
    QFETCH(bool, detailed);
    QFETCH(QStringList, shown);
    TLogMemo memo;
    for (const TLogLine &line : lines) {
        memo.Append(line.Text, line.Equipment, line.ArrivedMs);
    }
    // Switching the mode after appending means the rows already held must be reformatted.
    memo.SetDetailed(detailed);
    QTRY_COMPARE(Shown(memo), shown);
    QCOMPARE(memo.Detailed(), detailed);
    // The records' texts stay what they were.
    QStringList texts;
    for (const TLogLine &line : lines) {
        texts << line.Text;
    }
    QCOMPARE(memo.Lines(), texts);
}

// After resuming only n3 to n7 remain: a, b, c and n1 to n7 make ten lines, and with 5 given here
// only the newest five are kept.
void TestLogMemo::pauseHoldsCountsAndResumes() {
    TLogMemo memo(nullptr, 5);
    memo.SetDetailed(false);
    memo.resize(400, 300);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    QSignalSpy paused(&memo, &TLogMemo::PausedChanged);
    for (const char *line : {"a", "b", "c"}) {
        memo.Append(QLatin1String(line));
    }
    QTRY_COMPARE(Shown(memo), (QStringList{"a", "b", "c"}));
    auto *bar = memo.findChild<QWidget *>("PainelNovasLinhas");
    auto *counter = memo.findChild<QLabel *>("lblNovasLinhas");
    QVERIFY(bar && counter);
    QVERIFY(!bar->isVisible());

    // Pause emits PausedChanged once and shows the bar reading "Pausado" until a line is held.
    memo.Pause();
    QCOMPARE(paused.size(), 1);
    QVERIFY(bar->isVisible());
    QCOMPARE(counter->text(), QStringLiteral("Pausado"));
    memo.Append(QStringLiteral("n1"));
    QCOMPARE(counter->text(), QStringLiteral("1 nova linha"));
    for (int n = 2; n <= 7; ++n) {
        memo.Append(QStringLiteral("n%1").arg(n));
    }
    // The short wait lets any queued update run, so the unchanged model shows that held lines do
    // not reach it.
    QTest::qWait(50);
    QCOMPARE(Shown(memo), (QStringList{"a", "b", "c"}));
    QCOMPARE(memo.NewLines(), 7);
    QCOMPARE(counter->text(), QStringLiteral("7 novas linhas"));

    // Resuming emits the second signal, hides the bar, clears the count and adds the held lines,
    // trimmed to the five-line limit, with the newest in view.
    QTest::mouseClick(memo.findChild<QPushButton *>("btnRetomar"), Qt::LeftButton);
    QVERIFY(!memo.Paused());
    QCOMPARE(paused.size(), 2);
    QVERIFY(!bar->isVisible());
    QCOMPARE(memo.NewLines(), 0);
    QCOMPARE(Shown(memo), (QStringList{"n3", "n4", "n5", "n6", "n7"}));
    QVERIFY(NewestInView(memo));
}

void TestLogMemo::scrollingUpHoldsAndBottomResumes() {
    // With 300 here all 105 lines stay, and the 150-pixel height makes 100 lines overflow so the
    // bar has a range.
    TLogMemo memo(nullptr, 300);
    memo.SetDetailed(false);
    memo.resize(300, 150);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    for (int n = 1; n <= 100; ++n) {
        memo.Append(QStringLiteral("linha %1").arg(n));
    }
    QTRY_COMPARE(memo.model()->rowCount(), 100);
    QScrollBar *bar = memo.verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0 && bar->value() == bar->maximum());

    // The operator drags the bar to the top: the view holds there while lines come.
    bar->setValue(0);
    // Moving the bar off the bottom pauses at once, with no event loop turn in between.
    QVERIFY(memo.Paused());
    for (int n = 101; n <= 105; ++n) {
        memo.Append(QStringLiteral("linha %1").arg(n));
    }
    QTest::qWait(50);
    QCOMPARE(memo.model()->rowCount(), 100);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(memo.NewLines(), 5);

    // Back at the bottom: the newest lines come in view.
    bar->setValue(bar->maximum());
    // Returning the bar to its maximum resumes at once and adds the five held lines, giving 105
    // rows.
    QVERIFY(!memo.Paused());
    QCOMPARE(memo.model()->rowCount(), 105);
    QTRY_VERIFY(NewestInView(memo));
    QCOMPARE(memo.Lines().constLast(), QStringLiteral("linha 105"));
}

MONITOR_TEST_MAIN(TestLogMemo)
#include "tst_logmemo.moc"
