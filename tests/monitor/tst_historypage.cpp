// The "Histórico" page on its own, over a history file made for the test: searching as the
// operator types and picks filters, and exporting through the dialog service.
#include "HistoryFixture.h"

#include "monitor/uHistoryPage.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeView>

namespace {
using Fixture = THistoryFixture;

// The last column of every row the list shows: a record's text, an action's outcome.
QStringList Listed(THistoryPage &APage) {
    // The last column holds a record's text or an action's outcome, depending on which filter is
    // chosen.
    QAbstractItemModel *model = APage.findChild<QTreeView *>("lstResultados")->model();
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row) {
        texts << model->index(row, model->columnCount() - 1).data().toString();
    }
    return texts;
}

void Pick(THistoryPage &APage, const char *ACombo, const QString &AText) {
    auto *combo = APage.findChild<QComboBox *>(ACombo);
    // Waits for the entry to appear, as the combo may be filled after the page shows. On failure
    // it returns from this helper only.
    QTRY_VERIFY2(combo->findText(AText) >= 0, qPrintable(AText));
    combo->setCurrentIndex(combo->findText(AText));
}
} // namespace

class TestHistoryPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void searchesAsTheOperatorTypes();
    void exportsThroughTheSaveDialog_data();
    void exportsThroughTheSaveDialog();
};

void TestHistoryPage::searchesAsTheOperatorTypes() {
    Fixture fixture;
    const QDateTime now = QDateTime::currentDateTime();
    // Three records at 3 days, 2 days and 60 seconds ago, plus one operator action at the current
    // time.
    QVERIFY(Fixture::Write(
        fixture.FileName(),
        {Fixture::Record("Catraca Norte", "Acesso liberado - crachá 111111", now.addDays(-3)),
         Fixture::Record("Catraca Sul", "Acesso negado - crachá 222222", now.addDays(-2)),
         Fixture::Record("Catraca Norte", "Acesso negado - crachá 333333", now.addSecs(-60))},
        {{now.toMSecsSinceEpoch(), "Gerente", "Catraca Sul", "SendBeepAccessDenied", "MESSAGE#2",
          "recusado: equipamento desconectado"}}));
    THistoryPage page(fixture.FileName());
    page.show();
    // Newest first, with only records listed until the type filter changes.
    QTRY_COMPARE(Listed(page),
                 (QStringList{"Acesso negado - crachá 333333", "Acesso negado - crachá 222222",
                              "Acesso liberado - crachá 111111"}));

    // The typed text ends with an unbalanced "(" and both "negado" records must still be listed.
    QTest::keyClicks(page.findChild<QLineEdit *>("edtPesquisa"), "negado (");
    QTRY_COMPARE(Listed(page),
                 (QStringList{"Acesso negado - crachá 333333", "Acesso negado - crachá 222222"}));
    auto *count = page.findChild<QLabel *>("lblResultados");
    QTRY_COMPARE(count->text(), QStringLiteral("2 resultados"));

    Pick(page, "cbxEquipamento", "Catraca Sul");
    QTRY_COMPARE(Listed(page), QStringList{"Acesso negado - crachá 222222"});

    Pick(page, "cbxEquipamento", "Todos os equipamentos");
    // Of the two records left by the search, only the one from 60 s ago falls within the last
    // hour.
    Pick(page, "cbxPeriodo", "Última hora");
    QTRY_COMPARE(Listed(page), QStringList{"Acesso negado - crachá 333333"});

    Pick(page, "cbxPeriodo", "Intervalo");
    auto *from = page.findChild<QDateTimeEdit *>("dteDe");
    auto *to = page.findChild<QDateTimeEdit *>("dteAte");
    QVERIFY(from->isVisible() && to->isVisible());
    // The range from 4 days ago to 1 day ago holds the records from 3 days and 2 days ago. The
    // search text, still "negado (", drops the "liberado" one, leaving 222222.
    from->setDateTime(now.addDays(-4));
    to->setDateTime(now.addDays(-1));
    QTRY_COMPARE(Listed(page), QStringList{"Acesso negado - crachá 222222"});

    // The operator's actions, under their own filter and with their own columns.
    Pick(page, "cbxPeriodo", "Qualquer data");
    // With the period back to any date and the search cleared, only the type filter is left to
    // narrow the list.
    page.findChild<QLineEdit *>("edtPesquisa")->clear();
    Pick(page, "cbxTipo", "Ações do operador");
    QTRY_COMPARE(Listed(page), QStringList{"recusado: equipamento desconectado"});
    // Actions get a column of their own with the command name, column 3 here.
    QCOMPARE(page.Model()->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Comando"));
    QCOMPARE(page.Model()->index(0, 3).data().toString(), QStringLiteral("SendBeepAccessDenied"));
}

void TestHistoryPage::exportsThroughTheSaveDialog_data() {
    QTest::addColumn<bool>("chooseFile");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("written");
    // The export is written only when a file is chosen and not cancelled.
    QTest::newRow("exported") << true << false << true;
    QTest::newRow("no file chosen") << false << false << false;
    QTest::newRow("Cancelar") << true << true << false;
}

void TestHistoryPage::exportsThroughTheSaveDialog() {
    QFETCH(bool, chooseFile);
    QFETCH(bool, cancel);
    QFETCH(bool, written);
    Fixture fixture;
    QList<THistoryRecord> records;
    // 60000 records make the export last long enough for the progress bar to show and for the
    // cancel click to land mid-way.
    for (int n = 1; n <= 60000; ++n) {
        records << Fixture::Record("Catraca Norte", QStringLiteral("registro %1").arg(n));
    }
    QVERIFY(Fixture::Write(fixture.FileName(), records));
    const auto dialogs = TRecordingDialogService::Install();
    const QString target = fixture.Folder() + QStringLiteral("/saida");
    // An empty name makes the recording service behave as if the operator chose no file.
    dialogs->NextOpenFileName = chooseFile ? target : QString();

    THistoryPage page(fixture.FileName());
    page.show();
    QSignalSpy finished(&page, &THistoryPage::ExportFinished);
    // Newest first, so the last record written heads the list once loading ends.
    QTRY_COMPARE(Listed(page).value(0), QStringLiteral("registro 60000"));
    auto *progress = page.findChild<QProgressBar *>("pgbExportacao");
    auto *cancelButton = page.findChild<QPushButton *>("btnCancelarExportacao");
    QTest::mouseClick(page.findChild<QPushButton *>("btnExportar"), Qt::LeftButton);
    QCOMPARE(dialogs->OpenDialogs.size(), 1);
    QCOMPARE(dialogs->OpenDialogs.first().Title, QStringLiteral("Exportar histórico"));
    QCOMPARE(dialogs->OpenDialogs.first().Filter, QStringLiteral("Planilha CSV (*.csv)|*.csv"));
    // Progress and cancel appear only once a file is chosen. With no file, no export starts and
    // ExportFinished is not awaited.
    QCOMPARE(progress->isVisible(), chooseFile);
    QCOMPARE(cancelButton->isVisible(), chooseFile);
    if (cancel) {
        QTest::mouseClick(cancelButton, Qt::LeftButton);
    }
    if (chooseFile) {
        QVERIFY(finished.wait(30000));
        // The signal's first argument says whether the file was written. After a cancel it must be
        // false.
        QCOMPARE(finished.first().at(0).toBool(), written);
    }
    QVERIFY(!progress->isVisible());
    QVERIFY(!cancelButton->isVisible());
    const QStringList files = QDir(fixture.Folder()).entryList({"saida*"}, QDir::Files);
    // Only "saida.csv", with the extension added to the chosen name, may exist, and nothing is
    // left behind after a cancel.
    QCOMPARE(files, written ? QStringList{"saida.csv"} : QStringList());
    if (written) {
        QFile file(target + QStringLiteral(".csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // One CRLF-ended line per record plus one more: 60000 + 1 = 60001.
        QCOMPARE(file.readAll().count("\r\n"), 60001);
    }
}

MONITOR_TEST_MAIN(TestHistoryPage)
#include "tst_historypage.moc"
