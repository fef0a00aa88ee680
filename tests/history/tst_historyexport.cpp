// Exports of the history to CSV: what a spreadsheet reads back is what was journalled, and an
// export that does not finish leaves no file.
#include "HistoryFixture.h"

#include "history/uHistoryExport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <ctime>

namespace {
using Fixture = THistoryFixture;

// Reads CSV as RFC 4180 describes it, with ";" between fields: rows end with CRLF outside
// quotes, a quoted field may hold anything, its quotes doubled. A leading apostrophe that
// keeps a spreadsheet from taking a field for a formula is dropped again.
QList<QStringList> ReadCsv(const QString &AText) {
    // Matches one or more apostrophes followed by a character that starts a formula, or a tab or
    // CR. Only the first apostrophe is dropped, so a field read as ''=citado comes back as
    // '=citado. A text such as 'apóstrofo comum does not match and stays as it is.
    static const QRegularExpression guarded(QStringLiteral("^'+[=+\\-@\\t\\r]"));
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    // Each field passes through here at ';' and at CRLF, and the buffer is emptied so the next
    // field starts fresh.
    const auto endField = [&] {
        row << (guarded.match(field).hasMatch() ? field.mid(1) : field);
        field.clear();
    };
    for (qsizetype at = 0; at < AText.size(); ++at) {
        const QChar character = AText.at(at);
        if (quoted) {
            // mid() returns an empty string past the end, so a quote at the very end of the text
            // closes the field instead of reading out of range.
            if (character == u'"' && AText.mid(at + 1, 1) == u'"') {
                field += u'"';
                ++at;
            } else if (character == u'"') {
                quoted = false;
            } else {
                field += character;
            }
        } else if (character == u'"') {
            quoted = true;
        } else if (character == u';') {
            endField();
        } else if (character == u'\r' && AText.mid(at + 1, 1) == u'\n') {
            endField();
            rows << row;
            row.clear();
            ++at;
        } else {
            field += character;
        }
    }
    // Only rows ended by CRLF are returned, so text after the last CRLF is left out.
    return rows;
}

// Runs an export to ATarget and waits for its end; the arguments of Finished.
QList<QVariant> Export(const QString &AHistory, const THistoryQuery &AQuery, const QString &ATarget,
                       bool ACancel = false, QList<int> *APercents = nullptr) {
    // Returns an empty list when Start refuses or Finished does not come within 60 s, so callers
    // check isEmpty() before reading the arguments.
    THistoryExport exporter(AHistory);
    QSignalSpy finished(&exporter, &THistoryExport::Finished);
    QSignalSpy progress(&exporter, &THistoryExport::Progress);
    if (!exporter.Start(AQuery, ATarget)) {
        return {};
    }
    if (ACancel) {
        // The cancel is sent right after Start, before the event loop runs, so the export cannot
        // have finished yet.
        exporter.Cancel();
    }
    if (!finished.wait(60000)) {
        return {};
    }
    if (APercents != nullptr) {
        // Progress carries the percentage as its first argument; all steps are collected in order,
        // so the caller can check the last one.
        for (const QList<QVariant> &step : progress) {
            *APercents << step.at(0).toInt();
        }
    }
    return finished.first();
}

// Files that an export may have left in AFolder, other than the history.
QStringList Leftovers(const QString &AFolder) {
    // Hidden files are listed as well, and the pattern takes any name containing .csv, so a
    // partial or temporary file next to the target would show up.
    return QDir(AFolder).entryList({QStringLiteral("*.csv*")}, QDir::Files | QDir::Hidden);
}
} // namespace

class TestHistoryExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyFieldComesBackEqual();
    void unfinishedExportLeavesNoFile_data();
    void unfinishedExportLeavesNoFile();
    void timesFollowTheLocalZone_data();
    void timesFollowTheLocalZone();
};

void TestHistoryExport::everyFieldComesBackEqual() {
    Fixture fixture;
    // The equipment name holds a quote and a ';', so the equipment column needs quoting too. Every
    // other record gets it.
    const QString oddEquipment = QStringLiteral("Catraca \"A\"; B");
    // Covers quotes, separators, LF and CRLF inside a field, non-ASCII text, edge spaces, an empty
    // field, the formula starters = + - @, texts that already begin with an apostrophe, a lone
    // quote and a tab.
    const QStringList texts{
        "Aspas \"duplas\" aqui",
        "ponto;e;vírgula",
        "linha 1\nlinha 2",
        "CRLF\r\nno meio",
        "Ação às 12:30 — ç ã é ü ß 漢字",
        "  espaços nas pontas  ",
        "",
        "=SOMA(1;2)",
        "+55 11 99999",
        "-negado",
        "@usuario",
        "'=citado",
        "'apóstrofo comum",
        "\"",
        "tab\tno meio",
    };
    QList<THistoryRecord> records;
    // Records are 61 s apart starting an hour ago. The 15 texts span 14 × 61 = 854 s, so every
    // record stays in the past.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-3600);
    for (qsizetype n = 0; n < texts.size(); ++n) {
        records << Fixture::Record(n % 2 == 0 ? oddEquipment : QStringLiteral("Catraca Sul"),
                                   texts.at(n), start.addSecs(n * 61));
    }
    QVERIFY(Fixture::Write(fixture.FileName(), records));

    const QString target = fixture.Folder() + QStringLiteral("/exportado.csv");
    QList<int> percents;
    const QList<QVariant> finished = Export(fixture.FileName(), {}, target, false, &percents);
    QVERIFY(!finished.isEmpty());
    QVERIFY2(finished.at(0).toBool(), qPrintable(finished.at(1).toString()));
    // The third argument of Finished is the number of records written: one per text.
    QCOMPARE(finished.at(2).toLongLong(), texts.size());
    QCOMPARE(percents.constLast(), 100);

    const QByteArray bytes = FileBytes(target);
    // The file must begin with these three bytes; they are stripped before the rest is decoded as
    // UTF-8.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QList<QStringList> rows = ReadCsv(QString::fromUtf8(bytes.mid(3)));
    // One header row plus one row per record.
    QCOMPARE(rows.size(), texts.size() + 1);
    QCOMPARE(rows.at(0), (QStringList{"Data/hora", "Gerente", "Equipamento", "Texto"}));
    for (qsizetype n = 0; n < texts.size(); ++n) {
        // The export lists newest first, so CSV row n+1 holds the record written last minus n.
        const THistoryRecord &record = records.at(texts.size() - 1 - n); // newest first
        const QString time = QDateTime::fromMSecsSinceEpoch(record.ArrivedMs)
                                 .toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        QCOMPARE(rows.at(n + 1),
                 (QStringList{time, record.Manager, record.Equipment, record.Text}));
    }
    // The target must be the only CSV-like file left, so no temporary file survives a successful
    // export.
    QCOMPARE(Leftovers(fixture.Folder()), QStringList{"exportado.csv"});
}

void TestHistoryExport::unfinishedExportLeavesNoFile_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("damagedHistory");
    QTest::addColumn<QString>("message");
    QTest::newRow("cancelled") << "anterior.csv" << true << false << "cancelada";
    // The folder does not exist, so no earlier file can be created there; the message must name
    // the target.
    QTest::newRow("folder missing") << "nao/existe.csv" << false << false << "nao/existe.csv";
    QTest::newRow("damaged history") << "anterior.csv" << false << true << "danificado";
}

void TestHistoryExport::unfinishedExportLeavesNoFile() {
    QFETCH(QString, target);
    QFETCH(bool, cancel);
    QFETCH(bool, damagedHistory);
    QFETCH(QString, message);
    Fixture fixture;
    QList<THistoryRecord> records;
    // Three pages' worth of rows, so the export spans several pages and the cancel or the damage
    // is met before it ends.
    for (int n = 0; n < 3 * THistoryExport::PageRows; ++n) {
        records << Fixture::Record("Catraca Norte", QStringLiteral("registro %1").arg(n));
    }
    QVERIFY(Fixture::Write(fixture.FileName(), records));
    if (damagedHistory) {
        QFile history(fixture.FileName());
        // Opened without Truncate, so the write overwrites the first 100 bytes and leaves the rest
        // of the file as it was.
        QVERIFY(history.open(QIODevice::ReadWrite));
        QCOMPARE(history.write(QByteArray(100, '\xA5')), 100);
    }
    // An earlier export of the same name stays as it was.
    const QString path = fixture.Folder() + u'/' + target;
    QFile earlier(path);
    // Fails in the "folder missing" row, and then earlier.exists() is false for the checks below.
    if (earlier.open(QIODevice::WriteOnly)) {
        earlier.write("anterior");
        earlier.close();
    }

    const QList<QVariant> finished = Export(fixture.FileName(), {}, path, cancel);
    QVERIFY(!finished.isEmpty());
    QCOMPARE(finished.at(0).toBool(), false);
    QVERIFY2(finished.at(1).toString().contains(message), qPrintable(finished.at(1).toString()));
    // A file that existed before keeps its old bytes; where there was none, none appears.
    QCOMPARE(FileBytes(path), earlier.exists() ? QByteArray("anterior") : QByteArray());
    QCOMPARE(Leftovers(fixture.Folder()),
             earlier.exists() ? QStringList{QFileInfo(path).fileName()} : QStringList());
}

void TestHistoryExport::timesFollowTheLocalZone_data() {
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("change");
    // Each row names a zone and a UTC instant at which that zone's offset changes.
    QTest::newRow("summer time starts")
        << QByteArray("America/Sao_Paulo")
        << QDateTime::fromString("2018-11-04T03:00:00Z", Qt::ISODate);
    QTest::newRow("summer time ends") << QByteArray("America/Sao_Paulo")
                                      << QDateTime::fromString("2019-02-17T02:00:00Z", Qt::ISODate);
    QTest::newRow("an hour in Europe")
        << QByteArray("Europe/Lisbon")
        << QDateTime::fromString("2026-03-29T01:00:00Z", Qt::ISODate);
    QTest::newRow("half an hour") << QByteArray("Australia/Lord_Howe")
                                  << QDateTime::fromString("2026-10-03T15:30:00Z", Qt::ISODate);
}

void TestHistoryExport::timesFollowTheLocalZone() {
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, change);
    // TZ must be set before tzset() so that local time in this process follows the zone of the
    // row.
    TEnvironment timeZone("TZ", zone);
    tzset();
    const qint64 at = change.toSecsSinceEpoch();
    // Goes two hours either side of the change in 61 s steps: 14400 / 61 gives 237 instants, which
    // fall on varying seconds of the minute.
    for (qint64 second = at - 7200; second <= at + 7200; second += 61) {
        const THistoryRow row{1, second, {}};
        QString line;
        // AppendLine must produce the same local time as QDateTime for the same second, followed
        // by CRLF.
        THistoryCsv::AppendLine(line, row);
        QCOMPARE(line, QDateTime::fromSecsSinceEpoch(second).toString("dd/MM/yyyy HH:mm:ss") +
                           QStringLiteral("\r\n"));
    }
}

MONITOR_TEST_MAIN(TestHistoryExport)
#include "tst_historyexport.moc"
