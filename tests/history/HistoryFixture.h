#pragma once

#include "history/uHistoryTypes.h"

#include <QTemporaryDir>

// A history file in a temporary folder of its own, and the small steps the history's tests
// repeat: filling it through a journal and reading it back through the searches.
class THistoryFixture {
public:
    QString Folder() const { return FFolder.path(); }
    QString FileName() const { return FFolder.filePath(QStringLiteral("historico.s3db")); }

    // A record of AEquipment under the manager "Gerente", arrived at AArrived (now when invalid).
    static THistoryRecord Record(const QString &AEquipment, const QString &AText,
                                 const QDateTime &AArrived = {});
    // Hands everything to a journal on AFileName, waits until it is written, closes it.
    static bool Write(const QString &AFileName, const QList<THistoryRecord> &ARecords,
                      const QList<THistoryAction> &AActions = {});
    // Every row AQuery finds, newest first; AError gets the failure, if any.
    static QList<THistoryRow> Search(const QString &AFileName, const THistoryQuery &AQuery,
                                     QString *AError = nullptr);
    // The last value of every row (a record's text) AQuery finds, newest first.
    static QStringList Texts(const QString &AFileName, const THistoryQuery &AQuery);
    // The number the journal gave AName of the manager "Gerente"; 0 when it has none.
    static qint64 EquipmentId(const QString &AFileName, const QString &AName);

private:
    QTemporaryDir FFolder;
};
