/*
 * TAuthFixture gives authentication tests a fresh temporary profile, a recording dialog service
 * and the program's global authentication window, access-config store and monitor window. Start
 * must run before Control or KeyEdit, which read the global authentication window that Start
 * creates. Stop deletes the globals, sets them back to null and drops the profile last, so each
 * test starts like a fresh run. RawStoredValue and Enciphered let a test compare the stored access
 * key with its expected RC4 ciphertext.
 */
#pragma once

#include "access/VEXA.Encryption.Util.h"
#include "access/uDMAccessConfig.h"
#include "auth/uAuthentication.h"
#include "common/uMonitorSettings.h"
#include "monitor/uMonitorCatraca.h"
#include "resources/uResources.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <memory>

// The program's long-lived objects as start-up creates them, in a profile of their own; torn
// down by Stop so every test starts like a fresh run.
class TAuthFixture {
public:
    std::unique_ptr<TTemporaryProfile> Profile;
    std::shared_ptr<TRecordingDialogService> Dialogs;

    // The profile is created first so that a non-empty AStoredKey is saved inside it, before any
    // window exists, as if an earlier run had stored it.
    void Start(const QString &AStoredKey = {}) {
        Profile = std::make_unique<TTemporaryProfile>();
        Dialogs = TRecordingDialogService::Install();
        if (!AStoredKey.isEmpty()) {
            TDMAccessConfig(nullptr).SaveMONITOR_ACCESS_CONFIG(AStoredKey);
        }
        frmAuthentication = new TfrmAuthentication();
        TMonitorApplication::Instance()->StartWindowFlow(frmAuthentication, frmMonitorCatraca);
        DMAccessConfig = new TDMAccessConfig();
        frmAuthentication->show();
    }

    // Each global is set back to null after deletion so that MonitorShown and the next Start do
    // not see a dangling pointer. The profile is reset last, after every object created inside it.
    void Stop() {
        delete frmMonitorCatraca;
        frmMonitorCatraca = nullptr;
        delete frmAuthentication;
        frmAuthentication = nullptr;
        delete DMAccessConfig;
        DMAccessConfig = nullptr;
        Profile.reset();
    }

    template <class T = QWidget> static T *Control(const char *AName) {
        return frmAuthentication->findChild<T *>(QLatin1String(AName));
    }
    static QLineEdit *KeyEdit() { return Control<QLineEdit>("AccessKeyEdit"); }

    static bool MonitorShown() {
        return frmMonitorCatraca != nullptr && frmMonitorCatraca->isVisible();
    }

    // The access_key column as written on disk, read behind the store's back.
    static QString RawStoredValue() {
        QString value;
        {
            // A separately named connection keeps this read apart from the store's own. The inner
            // block destroys db and query before removeDatabase, which Qt needs so that the
            // connection is not still in use.
            auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            db.setDatabaseName(TDMAccessConfig::DatabaseFileName());
            if (db.open()) {
                QSqlQuery query(QStringLiteral("select access_key from MONITOR_ACCESS_CONFIG"), db);
                // Only the first row is read; with no row or a failed open, the result stays an
                // empty string.
                if (query.next()) {
                    value = query.value(0).toString();
                }
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        return value;
    }

    static QString Enciphered(const QString &AKey) {
        return TVexaRC4::Encrypt(TMonitorSettings::AccessKeyCipherKey(), AKey);
    }
};
