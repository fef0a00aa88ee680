// Searches of the history: what the operator types means words only, the filters, and the
// model that fills a list a page at a time.
#include "HistoryFixture.h"

#include "history/uHistoryModel.h"
#include "support/TestSupport.h"

#include <QSignalSpy>

namespace {
using Fixture = THistoryFixture;

// Within the retention period, on whole local days.
const QDateTime Base(QDate::currentDate().addDays(-5), QTime(8, 0, 0));

// Oldest first, as the journal got them; the last one came after the clock was set back.
const QList<THistoryRecord> Records{
    Fixture::Record("Catraca Norte", "Acesso liberado - crachá 123456", Base),
    Fixture::Record("Catraca Sul", "Acesso negado - crachá 654321 sem permissão", Base.addSecs(60)),
    Fixture::Record("Catraca Norte", "Porta aberta AND fechada", Base.addSecs(3600)),
    Fixture::Record("Catraca Sul", "Modo NEAR ativo", Base.addSecs(7200)),
    Fixture::Record("Catraca Norte", "Giro (manual) concluído", Base.addDays(1)),
    Fixture::Record("Catraca Sul", "Senha \"secreta\" trocada às 12:30",
                    Base.addDays(1).addSecs(60)),
    Fixture::Record("Catraca Leste", "Acesso liberado - biometria 123456", Base.addDays(2)),
    Fixture::Record("Catraca Leste", "Relógio atrasado", Base.addSecs(-3600)),
};

// ANumbers counts from 1, as the records are listed above.
QStringList Texts(std::initializer_list<int> ANumbers) {
    QStringList texts;
    for (const int number : ANumbers) {
        texts << Records.at(number - 1).Text;
    }
    return texts;
}

// Record 8 has the earliest time yet comes first, so the order follows arrival in the journal, not
// the clock.
const QStringList All = Texts({8, 7, 6, 5, 4, 3, 2, 1});
} // namespace

class TestHistorySearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void typedTextMeansWordsOnly_data();
    void typedTextMeansWordsOnly();
    void filters_data();
    void filters();
    void modelFillsPagesNewestFirst();

private:
    Fixture FFixture;
};

void TestHistorySearch::initTestCase() {
    QVERIFY(Fixture::Write(FFixture.FileName(), Records));
}

void TestHistorySearch::typedTextMeansWordsOnly_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    // "acesso" finds records 7, 2 and 1, newest first.
    QTest::newRow("a word") << "acesso" << Texts({7, 2, 1});
    // Case and accents are folded, so "CRACHÁ" matches "crachá".
    QTest::newRow("upper case, accent") << "CRACHÁ" << Texts({2, 1});
    QTest::newRow("no accent typed") << "giro manual concluido" << Texts({5});
    QTest::newRow("badge number") << "123456" << Texts({7, 1});
    QTest::newRow("all words needed") << "cracha 123456" << Texts({1});
    QTest::newRow("open quote") << "\"acesso" << Texts({7, 2, 1});
    QTest::newRow("quoted word") << "\"secreta\"" << Texts({6});
    // '*' gives no prefix match, so the partial word "aces" finds nothing.
    QTest::newRow("star is no prefix") << "aces*" << QStringList();
    QTest::newRow("star after a word") << "acesso*" << Texts({7, 2, 1});
    // '-' is ignored, so both words are needed and only record 2 has them both.
    QTest::newRow("minus is no NOT") << "acesso -negado" << Texts({2});
    // NOT counts as an ordinary word that no record contains, so nothing is found.
    QTest::newRow("NOT is a word") << "acesso NOT negado" << QStringList();
    QTest::newRow("OR is a word") << "(liberado OR negado)" << QStringList();
    QTest::newRow("AND is a word") << "AND fechada" << Texts({3});
    QTest::newRow("NEAR is no operator") << "NEAR(modo ativo)" << QStringList();
    QTest::newRow("NEAR is a word") << "modo NEAR ativo" << Texts({4});
    QTest::newRow("caret") << "^acesso" << Texts({7, 2, 1});
    QTest::newRow("plus") << "acesso + liberado" << Texts({7, 1});
    // Words joined by punctuation must appear together and in order: "12:30" matches, "30:12" does
    // not.
    QTest::newRow("joined words keep their order") << "12:30" << Texts({6});
    QTest::newRow("joined words in another order") << "30:12" << QStringList();
    QTest::newRow("column filter") << "text: acesso" << QStringList();
    QTest::newRow("column set") << "{text equipment}: acesso" << QStringList();
    QTest::newRow("equipment column") << "equipment : 1" << QStringList();
    QTest::newRow("an equipment's number") << "2" << QStringList();
    // Must find nothing; the second QCOMPARE in the test then shows the table is still there.
    QTest::newRow("SQL") << "'; DROP TABLE MONITOR_LOG; --" << QStringList();
    // Input with no words at all leaves the search unfiltered.
    QTest::newRow("only a star") << "*" << All;
    QTest::newRow("only quotes") << "\"\"" << All;
    QTest::newRow("only parentheses") << "( )" << All;
    QTest::newRow("nothing") << "" << All;
}

void TestHistorySearch::typedTextMeansWordsOnly() {
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    THistoryQuery query;
    query.Text = typed;
    QCOMPARE(Fixture::Texts(FFixture.FileName(), query), found);
    // The unfiltered search must still return every record after each typed text.
    QCOMPARE(Fixture::Texts(FFixture.FileName(), {}), All);
}

void TestHistorySearch::filters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("equipment");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<QStringList>("found");
    const QDateTime open;
    QTest::newRow("equipment") << ""
                               << "Catraca Norte" << open << open << Texts({5, 3, 1});
    QTest::newRow("text and equipment") << "acesso"
                                        << "Catraca Sul" << open << open << Texts({2});
    QTest::newRow("time range") << ""
                                << "" << Base.addSecs(60) << Base.addSecs(7200) << Texts({4, 3, 2});
    QTest::newRow("text and time range") << "acesso"
                                         << "" << Base << Base.addSecs(86399) << Texts({2, 1});
    QTest::newRow("all three") << "concluido"
                               << "Catraca Norte" << Base.addDays(1) << Base.addDays(2)
                               << Texts({5});
    QTest::newRow("from only") << ""
                               << "" << Base.addDays(1) << open << Texts({7, 6, 5});
    // Base + 59 takes record 1 at Base and record 8, an hour before it, but leaves out record 2 at
    // Base + 60.
    QTest::newRow("to only") << ""
                             << "" << open << Base.addSecs(59) << Texts({8, 1});
    QTest::newRow("after the clock went back")
        << ""
        << "" << Base.addSecs(-7200) << Base.addSecs(-1) << Texts({8});
    QTest::newRow("empty range") << ""
                                 << "" << Base.addDays(5) << Base.addDays(6) << QStringList();
    QTest::newRow("equipment without records") << ""
                                               << "Catraca Oeste" << open << open << QStringList();
}

void TestHistorySearch::filters() {
    QFETCH(QString, text);
    QFETCH(QString, equipment);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(QStringList, found);
    THistoryQuery query;
    query.Text = text;
    query.From = from;
    query.To = to;
    if (!equipment.isEmpty()) {
        query.EquipmentId = Fixture::EquipmentId(FFixture.FileName(), equipment);
        // A name with no id gives 0. It is replaced by -1 so that the query still filters by
        // equipment and finds nothing.
        query.EquipmentId = query.EquipmentId == 0 ? -1 : query.EquipmentId;
    }
    QCOMPARE(Fixture::Texts(FFixture.FileName(), query), found);
}

void TestHistorySearch::modelFillsPagesNewestFirst() {
    Fixture fixture;
    const int count = 1234;
    QList<THistoryRecord> records;
    for (int n = 1; n <= count; ++n) {
        records << Fixture::Record("Catraca Norte", QStringLiteral("registro %1").arg(n));
    }
    QVERIFY(Fixture::Write(fixture.FileName(), records));

    THistoryModel model(fixture.FileName());
    QSignalSpy finished(&model, &THistoryModel::SearchFinished);
    model.SetQuery({});
    QTRY_COMPARE(finished.size(), 1);
    // The first search fills only the first page.
    QCOMPARE(model.rowCount(), THistoryModel::FirstPageRows);
    QCOMPARE(model.columnCount(), 4);
    QCOMPARE(model.headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Texto"));
    QCOMPARE(model.index(0, 3).data().toString(), QStringLiteral("registro 1234"));
    QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("Catraca Norte"));
    // Pages follow as a view would ask for them, until the last.
    while (model.canFetchMore({})) {
        const int before = model.rowCount();
        // Pages arrive asynchronously, so the test waits until rows grow or there is nothing more
        // to fetch.
        model.fetchMore({});
        QTRY_VERIFY(model.rowCount() > before || !model.canFetchMore({}));
    }
    QCOMPARE(model.rowCount(), count);
    for (int row = 0; row < count; ++row) {
        // Row r holds record 1234 − r: newest first across all pages.
        QCOMPARE(model.index(row, 3).data().toString(),
                 QStringLiteral("registro %1").arg(count - row));
    }

    // A new search keeps the rows until its first page comes, then shows only its own.
    THistoryQuery query;
    // Both words are needed and "7" is a whole word, so "registro 17" does not match; one row is
    // found.
    query.Text = QStringLiteral("registro 7");
    model.SetQuery(query);
    // Right after SetQuery the old 1234 rows are still shown.
    QCOMPARE(model.rowCount(), count);
    QTRY_COMPARE(finished.size(), 2);
    QCOMPARE(model.rowCount(), 1);
    QVERIFY(!model.canFetchMore({}));
    query.Kind = THistoryKind::hkActions;
    query.Text.clear();
    model.SetQuery(query);
    QTRY_COMPARE(finished.size(), 3);
    QCOMPARE(model.rowCount(), 0);
    // Actions have six columns against four for records, and this search finds none.
    QCOMPARE(model.columnCount(), 6);
}

MONITOR_TEST_MAIN(TestHistorySearch)
#include "tst_historysearch.moc"
