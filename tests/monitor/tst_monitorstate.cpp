/*
 * Tests TMonitorState without a window: which log records the equipment filter shows, how counts
 * decide whether equipment is managed, how the equipment rows are built, and how access modes gate
 * management. Filter rows set a default locale that cleanup restores, so each row runs under its
 * own locale.
 */
#include "monitor/uMonitorState.h"
#include "support/TestSupport.h"

#include <QSignalSpy>

// What the monitor window decides from: the log filter, the equipment rows, the counts and the
// access modes, without a window.
class TestMonitorState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // logFilter changes the process-wide default locale, so it is reset after each test function
    // and data row.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void logFilter_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("monitored");
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("shown");
        QTest::newRow("all, any name") << "pt_BR" << AllEquipmentName << "Catraca Norte" << true;
        // The all-equipment name is recognised regardless of case, and it then shows any record.
        QTest::newRow("all, in capitals") << "pt_BR"
                                          << "TODOS OS EQUIPAMENTOS"
                                          << "x" << true;
        QTest::newRow("same name") << "pt_BR"
                                   << "Catraca Sul"
                                   << "Catraca Sul" << true;
        QTest::newRow("case differs") << "pt_BR"
                                      << "Catraca Sul"
                                      << "cATRACA sUL" << true;
        // Case folding also covers accented letters: "Portão" matches "PORTÃO".
        QTest::newRow("accents by case") << "pt_BR"
                                         << "Portão"
                                         << "PORTÃO" << true;
        QTest::newRow("other name") << "pt_BR"
                                    << "Catraca Sul"
                                    << "Catraca Sul 2" << false;
        // Under a Turkish default locale, case mapping of 'i' differs. The all-equipment name must
        // still be recognised there.
        QTest::newRow("all, Turkish locale") << "tr_TR" << AllEquipmentName << "Catraca" << true;
        // Line breaks are not normalised before comparing, so "Catraca\nSul" does not match
        // "Catraca Sul".
        QTest::newRow("line break is part of the name") << "pt_BR"
                                                        << "Catraca\nSul"
                                                        << "Catraca Sul" << false;
    }
    void logFilter() {
        QFETCH(QString, locale);
        QFETCH(QString, monitored);
        QFETCH(QString, record);
        QFETCH(bool, shown);
        QLocale::setDefault(QLocale(locale));
        TMonitorState state;
        state.SetMonitoredEquipment(monitored);
        QCOMPARE(state.Monitors(record), shown);
    }

    void managesEquipment_data() {
        QTest::addColumn<QString>("counts");
        QTest::addColumn<bool>("manages");
        QTest::newRow("both 0") << "0;0" << false;
        QTest::newRow("online") << "2;0" << true;
        QTest::newRow("offline") << "0;1" << true;
        QTest::newRow("one field") << "0" << true;
        // Only an exact "0;0" means nothing is managed. A single "0" or a padded "0 ;0" both count
        // as managing.
        QTest::newRow("padded 0") << "0 ;0" << true;
    }
    void managesEquipment() {
        QFETCH(QString, counts);
        QFETCH(bool, manages);
        TMonitorState state;
        // Before any counts arrive, equipment is not considered managed, and ResetLink returns to
        // that state.
        QVERIFY(!state.ManagesEquipment());
        state.SetCounts(TEquipmentCounts::Parse(counts));
        QCOMPARE(state.ManagesEquipment(), manages);
        state.ResetLink();
        QVERIFY(!state.ManagesEquipment());
    }

    void equipmentRows() {
        TMonitorState state;
        const QList<TEquipmentEntry> entries{{"11", "Norte", "a", "1", "t", "d"},
                                             {"12", "Sul", "b", "0", "t", "d"}};
        state.SetEquipmentRows(entries, true);
        QCOMPARE(state.EquipmentRows().size(), 3);
        // When the flag is true, index 0 is the synthetic all-equipment row. Valid indexes are
        // then 0 to 2, and anything outside that range returns nullptr.
        const TEquipmentRow *all = state.EquipmentRow(0);
        QVERIFY(all->AllEquipment);
        QCOMPARE(all->Equipment.HardwareId, QStringLiteral("-1"));
        QCOMPARE(all->Equipment.Name, AllEquipmentName);
        // Neither online nor offline: fit for the visitor cards, not for a beep.
        QVERIFY(!all->Online() && !all->Offline());
        QVERIFY(state.EquipmentRow(1)->Online() && !state.EquipmentRow(1)->Offline());
        QVERIFY(!state.EquipmentRow(2)->Online() && state.EquipmentRow(2)->Offline());
        QVERIFY(state.EquipmentRow(3) == nullptr);
        QVERIFY(state.EquipmentRow(-1) == nullptr);

        // Without the flag there is no synthetic row, so index 0 is the first entry.
        state.SetEquipmentRows(entries, false);
        QCOMPARE(state.EquipmentRow(0)->Equipment.Name, QStringLiteral("Norte"));
        state.ClearEquipmentRows();
        QVERIFY(state.EquipmentRows().isEmpty());
    }

    void accessModes() {
        TMonitorState state;
        // amLog turns management off and amAdmin turns it back on. ResetLink emits nothing, so the
        // spy counts exactly 2.
        QSignalSpy allowed(&state, &TMonitorState::ManagementAllowedChanged);
        QCOMPARE(state.AccessMode(), TAccessMode::amNone);
        // With no mode set yet, management starts out allowed.
        QVERIFY(state.ManagementAllowed());
        state.SetAccessMode(TAccessMode::amLog);
        QVERIFY(!state.ManagementAllowed());
        // Going offline forgets the mode but not whether management is allowed.
        state.ResetLink();
        QCOMPARE(state.AccessMode(), TAccessMode::amNone);
        QVERIFY(!state.ManagementAllowed());
        state.SetAccessMode(TAccessMode::amAdmin);
        QVERIFY(state.ManagementAllowed());
        QCOMPARE(allowed.count(), 2);
    }
};

MONITOR_TEST_MAIN(TestMonitorState)
#include "tst_monitorstate.moc"
