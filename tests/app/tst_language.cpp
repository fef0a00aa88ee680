/*
 * Tests how the interface language is chosen and whether translated texts appear.
 * ChooseInterfaceLanguage is checked as a pure function of a setting string and a locale.
 * ConfiguredInterfaceLanguage is checked against a setting written to a temporary profile, with
 * MONITOR_LANGUAGE set through TEnvironment. textsComeOutInTheLanguage installs a language and
 * then inspects four places: the authentication window, a confirmation dialog answered from a
 * WhenModalOpens callback, the platform file dialog, and a QLineEdit's standard context menu.
 */
#include "auth/uAuthentication.h"
#include "common/uLanguage.h"
#include "dialogs/uDialogServices.h"
#include "resources/uResources.h"
#include "support/TestSupport.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <memory>

// This declaration lets TInterfaceLanguage be used as a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(TInterfaceLanguage)

namespace {

// Collects the captions of the window's buttons and sorts them, so comparisons do not depend on
// layout order. For example, a dialog with Sim and Não yields {"Não", "Sim"}.
QStringList ButtonTexts(const QWidget *AWindow) {
    QStringList texts;
    for (const QPushButton *button : AWindow->findChildren<QPushButton *>()) {
        // isVisibleTo judges visibility relative to the window, so hidden buttons are left out
        // even if the window itself is not yet on screen.
        if (button->isVisibleTo(AWindow)) {
            texts << button->text();
        }
    }
    texts.sort();
    return texts;
}

} // namespace

class TestLanguage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Registers the dialog services and loads the fonts once for the whole class, before any
        // window or dialog is built.
        RegisterDialogServices();
        QVERIFY(LoadApplicationFonts());
    }
    // Every other test of the suite runs in Portuguese.
    void cleanup() { InstallTranslations(TInterfaceLanguage::ilPortuguese); }

    // The rows encode these rules. With an empty setting, English locales give English, and
    // everything else, including C, POSIX and German, gives Portuguese. A known setting wins over
    // the locale. An unknown setting such as "xx" acts like none, so "xx" with en_US gives English
    // and "xx" with C gives Portuguese.
    void languageComesFromTheSettingElseTheLocale_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<TInterfaceLanguage>("language");
        const auto pt = TInterfaceLanguage::ilPortuguese;
        const auto en = TInterfaceLanguage::ilEnglish;
        QTest::newRow("C locale") << ""
                                  << "C" << pt;
        QTest::newRow("POSIX locale") << ""
                                      << "POSIX" << pt;
        QTest::newRow("Brazilian locale") << ""
                                          << "pt_BR" << pt;
        QTest::newRow("Portuguese locale") << ""
                                           << "pt_PT" << pt;
        QTest::newRow("German locale") << ""
                                       << "de_DE" << pt;
        QTest::newRow("US English locale") << ""
                                           << "en_US" << en;
        QTest::newRow("British English locale") << ""
                                                << "en_GB" << en;
        QTest::newRow("English setting, Brazilian locale") << "en"
                                                           << "pt_BR" << en;
        QTest::newRow("English setting, C locale") << "en"
                                                   << "C" << en;
        QTest::newRow("Portuguese setting, English locale") << "pt_BR"
                                                            << "en_US" << pt;
        QTest::newRow("unknown setting, English locale") << "xx"
                                                         << "en_US" << en;
        QTest::newRow("unknown setting, C locale") << "xx"
                                                   << "C" << pt;
    }
    void languageComesFromTheSettingElseTheLocale() {
        QFETCH(QString, setting);
        QFETCH(QString, locale);
        QFETCH(TInterfaceLanguage, language);
        QCOMPARE(ChooseInterfaceLanguage(setting, QLocale(locale)), language);
    }

    void environmentOverridesTheSetting_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QByteArray>("environment");
        QTest::addColumn<TInterfaceLanguage>("language");
        QTest::newRow("setting en") << "en" << QByteArray() << TInterfaceLanguage::ilEnglish;
        QTest::newRow("setting pt_BR")
            << "pt_BR" << QByteArray() << TInterfaceLanguage::ilPortuguese;
        QTest::newRow("setting en, MONITOR_LANGUAGE pt_BR")
            << "en" << QByteArray("pt_BR") << TInterfaceLanguage::ilPortuguese;
        QTest::newRow("setting pt_BR, MONITOR_LANGUAGE en")
            << "pt_BR" << QByteArray("en") << TInterfaceLanguage::ilEnglish;
    }
    // The rows with an empty environment value expect the setting alone to decide. The other two
    // rows expect MONITOR_LANGUAGE to win over the setting.
    void environmentOverridesTheSetting() {
        QFETCH(QString, setting);
        QFETCH(QByteArray, environment);
        QFETCH(TInterfaceLanguage, language);
        // The profile is made before QSettings is written, so the setting below is written while
        // that profile is in place.
        const TTemporaryProfile profile;
        const TEnvironment variable("MONITOR_LANGUAGE", environment);
        QSettings().setValue(QStringLiteral("interface/language"), setting);
        QCOMPARE(ConfiguredInterfaceLanguage(), language);
    }

    // The program's windows and dialogs and Qt's own, as the operator sees them.
    void textsComeOutInTheLanguage_data() {
        QTest::addColumn<TInterfaceLanguage>("language");
        QTest::addColumn<QStringList>("window");
        QTest::addColumn<QStringList>("message");
        QTest::addColumn<QStringList>("fileDialog");
        QTest::addColumn<QString>("undo");
        QTest::newRow("Portuguese")
            << TInterfaceLanguage::ilPortuguese
            << QStringList{"Monitor de Catracas - Autenticação", "Informar manualmente"}
            << QStringList{"Confirmar", "Não", "Sim"} << QStringList{"&Abrir", "Cancelar"}
            << "&Desfazer";
        QTest::newRow("English") << TInterfaceLanguage::ilEnglish
                                 << QStringList{"Turnstile Monitor - Authentication",
                                                "Enter manually"}
                                 << QStringList{"Confirm", "No", "Yes"}
                                 << QStringList{"&Open", "Cancel"} << "&Undo";
    }
    void textsComeOutInTheLanguage() {
        QFETCH(TInterfaceLanguage, language);
        QFETCH(QStringList, window);
        QFETCH(QStringList, message);
        QFETCH(QStringList, fileDialog);
        QFETCH(QString, undo);
        // Translations are installed before any of the widgets below is created, because the texts
        // are read from those widgets.
        InstallTranslations(language);

        const TfrmAuthentication authentication;
        QCOMPARE((QStringList{authentication.windowTitle(),
                              authentication.findChild<QLabel *>(QStringLiteral("Text2"))->text()}),
                 window);

        QStringList shown;
        // The callback runs while the dialog is modal. It records the title followed by the sorted
        // button texts, then clicks mbNo, which is why MessageDialog must return mrNo. In
        // Portuguese this gives "Confirmar", then "Não" and "Sim".
        WhenModalOpens([&shown](QWidget *AForm) {
            shown << AForm->windowTitle() << ButtonTexts(AForm);
            AForm->findChild<QPushButton *>(QStringLiteral("mbNo"))->click();
        });
        QCOMPARE(TDialogService::MessageDialog(QStringLiteral("Apagar?"), mtConfirmation,
                                               {mbYes, mbNo}, mbYes, 0),
                 mrNo);
        QCOMPARE(shown, message);

        // Qt's own file dialog, as the dialog service shows it on Linux.
        QStringList buttons;
        // Finding a QFileDialog with a QDialogButtonBox means Qt's widget-based dialog is in use.
        // Its button texts are then expected to come from Qt's own translations.
        WhenModalOpens([&buttons](QWidget *ADialog) {
            auto *dialog = qobject_cast<QFileDialog *>(ADialog);
            QVERIFY(dialog != nullptr);
            QVERIFY(dialog->findChild<QDialogButtonBox *>() != nullptr);
            buttons = ButtonTexts(dialog);
            // Rejecting the dialog makes ExecuteOpenDialog return false, which the next check
            // requires.
            dialog->reject();
        });
        TOpenDialog open;
        QVERIFY(!TPlatformServices::Current()
                     .GetPlatformService<IFMXDialogService>()
                     ->ExecuteOpenDialog(open));
        QCOMPARE(buttons, fileDialog);

        QLineEdit edit;
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QVERIFY(!menu->actions().isEmpty());
        // The first action of the standard menu is expected to be Undo. Taking the part before the
        // tab drops the shortcut text, leaving, for example, "&Desfazer".
        QCOMPARE(menu->actions().constFirst()->text().section(QLatin1Char('\t'), 0, 0), undo);
    }
};

MONITOR_TEST_MAIN(TestLanguage)
#include "tst_language.moc"
