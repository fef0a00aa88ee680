#include "history/uHistoryExport.h"

#include "access/uDMAccessConfig.h"
#include "history/uHistoryDatabase.h"
#include "history/uHistorySearch.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>
#include <limits>

QString THistoryCsv::Header(THistoryKind AKind) {
    QStringList fields{THistorySearch::TimeColumn()};
    fields += THistorySearch::Columns(AKind);
    return fields.join(u';') + QStringLiteral("\r\n");
}

QString THistoryCsv::Line(const THistoryRow &ARow) {
    QString line = Time(ARow.AtS);
    for (const QString &value : ARow.Values) {
        line += u';' + Field(value);
    }
    return line + QStringLiteral("\r\n");
}

QString THistoryCsv::Field(const QString &AValue) {
    // Texts come from the network: one that a spreadsheet would run as a formula gets an
    // apostrophe in front (and so does one that already had apostrophes there, so that readers
    // can take exactly one away).
    static const QRegularExpression formula(QStringLiteral("^'*[=+\\-@\\t\\r]"));
    QString field = formula.match(AValue).hasMatch() ? u'\'' + AValue : AValue;
    const bool quoted = std::any_of(field.cbegin(), field.cend(), [](QChar AChar) {
        return AChar == u'"' || AChar == u';' || AChar == u'\n' || AChar == u'\r';
    });
    if (!quoted) {
        return field;
    }
    field.replace(u'"', QStringLiteral("\"\""));
    return u'"' + field + u'"';
}

QString THistoryCsv::Time(qint64 AAtS) {
    // Rows of one second come together: the last text serves them all.
    thread_local qint64 last = std::numeric_limits<qint64>::min();
    thread_local QString text;
    if (AAtS != last) {
        last = AAtS;
        text = QDateTime::fromSecsSinceEpoch(AAtS).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    return text;
}

THistoryExport::THistoryExport(const QString &AHistoryFileName, QObject *AParent)
    : QObject(AParent)
    , FHistoryFileName(AHistoryFileName) {}

THistoryExport::~THistoryExport() {
    Cancel();
    if (FThread) {
        FThread->wait();
    }
}

bool THistoryExport::Start(const THistoryQuery &AQuery, const QString &AFileName) {
    if (FRunning.exchange(true)) {
        return false;
    }
    if (FThread) {
        FThread->wait(); // it has told its end already
    }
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
    FRunning = false;
    QMetaObject::invokeMethod(
        this, [this, succeeded, message, rows] { Q_EMIT Finished(succeeded, message, rows); },
        Qt::QueuedConnection);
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
        fail(QStringLiteral("Não foi possível gravar \"%1\": %2")
                 .arg(shownName, file.errorString()));
    };
    const auto readFailed = [&](const QSqlError &AError) {
        fail(QStringLiteral("Não foi possível ler o histórico de logs: %1. (%2)")
                 .arg(DatabaseErrorCause(AError), AError.text().trimmed()));
    };
    if (!file.open(QIODevice::WriteOnly)) {
        writeFailed();
        return;
    }
    if (file.write("\xEF\xBB\xBF") < 0 ||
        file.write(THistoryCsv::Header(AQuery.Kind).toUtf8()) < 0) {
        writeFailed();
        return;
    }
    THistoryConnection connection(FHistoryFileName);
    qint64 low = 0;
    qint64 high = 0;
    QSqlError error;
    const bool readable = connection.OpenForReading();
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
    for (bool more = readable; more;) {
        if (FCancel) {
            fail(QStringLiteral("Exportação cancelada."));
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
        text.reserve(page.size() * 80);
        for (const THistoryRow &row : page) {
            text += THistoryCsv::Line(row);
        }
        if (file.write(text.toUtf8()) < 0) {
            writeFailed();
            return;
        }
        rows += page.size();
        top = top == 0 ? page.constFirst().Id : top;
        before = page.constLast().Id;
        more = page.size() == PageRows;
        const int done =
            more ? int((top - before) * 100 / std::max<qint64>(1, top - low + 1)) : 100;
        if (done != percent) {
            percent = done;
            QMetaObject::invokeMethod(
                this, [this, percent, rows] { Q_EMIT Progress(percent, rows); },
                Qt::QueuedConnection);
        }
    }
    if (FCancel) {
        fail(QStringLiteral("Exportação cancelada."));
        return;
    }
    if (!file.commit()) {
        writeFailed();
        return;
    }
    ASucceeded = true;
    AMessage =
        QStringLiteral("Exportação concluída: %1 linhas em \"%2\".").arg(rows).arg(shownName);
}
