#include "support/AuthFixture.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>

// The two windows and the store as the program creates them at start-up, torn down after each
// test so every test starts like a fresh run.
class TestWindowFlow : public QObject {
    Q_OBJECT

private:
    TAuthFixture F;

    static TMonitorApplication *App() { return TMonitorApplication::Instance(); }

private Q_SLOTS:
    void cleanup() { F.Stop(); }

    void startWithoutKeyStaysOnAuthentication() {
        F.Start();
        QVERIFY(frmAuthentication->isVisible());
        QCOMPARE(App()->MainForm(), frmAuthentication);
        QVERIFY(frmMonitorCatraca == nullptr);
        QCOMPARE(frmAuthentication->findChild<QLineEdit *>("AccessKeyEdit")->text(), QString());
    }

    void startWithStoredKeyLandsOnMonitor() {
        F.Start(QStringLiteral(" chave#1 "));
        QVERIFY(frmMonitorCatraca != nullptr);
        QVERIFY(frmMonitorCatraca->isVisible());
        QVERIFY(!frmAuthentication->isVisible());
        // Nor left on the screen by the platform, which maps a window after its show event.
        QTest::qWait(50);
        QVERIFY(frmAuthentication->windowHandle() == nullptr ||
                !frmAuthentication->windowHandle()->isVisible());
        QCOMPARE(App()->MainForm(), frmMonitorCatraca);
        QCOMPARE(frmMonitorCatraca->AccessKey(), QStringLiteral(" chave#1 "));
        QCOMPARE(frmMonitorCatraca->windowTitle(), QStringLiteral("Monitor de Catracas"));
        QVERIFY(!App()->Terminated());
    }

    void changeKeyReturnsAfterASecondAndThenClosingQuits() {
        F.Start(QStringLiteral("primeira"));
        TfrmMonitorCatraca *monitor = frmMonitorCatraca;
        QElapsedTimer clock;
        clock.start();
        monitor->txtTrocarChaveAcessoClick();

        // The key is cleared at once while the monitor stays up for the wait.
        QCOMPARE(DMAccessConfig->ReadStoredAccessKey(), QString());
        QVERIFY(monitor->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(frmAuthentication->isVisible(), 5000);
        QVERIFY2(clock.elapsed() >= 950, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!monitor->isVisible());
        QCOMPARE(App()->MainForm(), frmAuthentication);
        QVERIFY(!App()->Terminated());

        // A second hand-over reuses the same monitor with the new key.
        auto *edit = frmAuthentication->findChild<QLineEdit *>("AccessKeyEdit");
        QCOMPARE(edit->text(), QString());
        edit->setText(QStringLiteral("segunda"));
        QTest::mouseClick(frmAuthentication->findChild<QWidget *>("Rectangle1"), Qt::LeftButton);
        QCOMPARE(frmMonitorCatraca, monitor);
        QVERIFY(monitor->isVisible());
        QCOMPARE(monitor->AccessKey(), QStringLiteral("segunda"));
        QCOMPARE(DMAccessConfig->ReadStoredAccessKey(), QStringLiteral("segunda"));

        // Back once more, then closing the authentication window ends the program.
        monitor->txtTrocarChaveAcessoClick();
        QTRY_VERIFY_WITH_TIMEOUT(frmAuthentication->isVisible(), 5000);
        frmAuthentication->close();
        QVERIFY(App()->Terminated());
    }

    void closingTheMonitorEndsTheProgram() {
        F.Start(QStringLiteral("chave"));
        frmMonitorCatraca->txtSairClick();
        QVERIFY(!frmMonitorCatraca->isVisible());
        QVERIFY(App()->Terminated());
    }

    void undecipherableStoredKeyIsReportedAndStays() {
        F.Start();
        frmAuthentication->hide();
        {
            // A value another tool wrote that is not hexadecimal.
            DMAccessConfig->SaveMONITOR_ACCESS_CONFIG(QStringLiteral("x"));
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "raw");
            db.setDatabaseName(TDMAccessConfig::DatabaseFileName());
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec("update MONITOR_ACCESS_CONFIG set access_key = 'ZZ'"));
        }
        QSqlDatabase::removeDatabase("raw");
        frmAuthentication->show();
        QTRY_COMPARE(F.Dialogs->Messages.size(), 1);
        QCOMPARE(F.Dialogs->Messages.first().Type, mtError);
        QCOMPARE(F.Dialogs->Messages.first().Text,
                 QStringLiteral("'$ZZ' is not a valid integer value"));
        QVERIFY(frmAuthentication->isVisible());
        QVERIFY(frmMonitorCatraca == nullptr);
    }
};

MONITOR_TEST_MAIN(TestWindowFlow)
#include "tst_windowflow.moc"
