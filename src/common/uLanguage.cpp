/*
 * Picks the interface language from the setting or the system locale and installs two translation
 * catalogues, Qt's own and the program's, each owned by the application object. Calling
 * InstallTranslations again deletes the pair installed before, so only the newest pair translates.
 * A catalogue that fails to load leaves its slot empty after a warning.
 */
#include "common/uLanguage.h"

#include "common/uMonitorSettings.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace {

// Every language but English maps to pt_BR, the suffix of both catalogue names.
QString LocaleName(TInterfaceLanguage ALanguage) {
    return ALanguage == TInterfaceLanguage::ilEnglish ? QStringLiteral("en")
                                                      : QStringLiteral("pt_BR");
}

// The catalogues installed now (children of the application object), replaced by the next ones.
QPointer<QTranslator> QtCatalogue;
QPointer<QTranslator> ProgramCatalogue;

// Deleting through a null QPointer does nothing, so the first call and a slot left empty both pass
// here.
void Replace(QPointer<QTranslator> &AInstalled, QTranslator *ANext) {
    delete AInstalled.data();
    AInstalled = ANext;
    if (ANext != nullptr) {
        QCoreApplication::installTranslator(ANext);
    }
}

QTranslator *Load(const QString &AName, const QString &AFolder) {
    auto *catalogue = new QTranslator(QCoreApplication::instance());
    if (!catalogue->load(AName, AFolder)) {
        qWarning("Catálogo de traduções %s não encontrado em %s.", qUtf8Printable(AName),
                 qUtf8Printable(AFolder));
        delete catalogue;
        return nullptr;
    }
    return catalogue;
}

} // namespace

TInterfaceLanguage ChooseInterfaceLanguage(const QString &ASetting, const QLocale &ASystem) {
    // Only the language part counts, so "en_US" also gives English; an unknown setting warns and
    // falls back to the locale.
    if (!ASetting.isEmpty()) {
        switch (QLocale(ASetting).language()) {
        case QLocale::English:
            return TInterfaceLanguage::ilEnglish;
        case QLocale::Portuguese:
            return TInterfaceLanguage::ilPortuguese;
        default:
            qWarning("Idioma da interface \"%s\" desconhecido; use pt_BR ou en.",
                     qUtf8Printable(ASetting));
            break;
        }
    }
    return ASystem.language() == QLocale::English ? TInterfaceLanguage::ilEnglish
                                                  : TInterfaceLanguage::ilPortuguese;
}

TInterfaceLanguage ConfiguredInterfaceLanguage() {
    return ChooseInterfaceLanguage(TMonitorSettings::InterfaceLanguage(), QLocale::system());
}

void InstallTranslations(TInterfaceLanguage ALanguage) {
    const QString locale = LocaleName(ALanguage);
    Replace(QtCatalogue, Load(QStringLiteral("qtbase_") + locale,
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    Replace(ProgramCatalogue, Load(QStringLiteral("monitor_") + locale, QStringLiteral(":/i18n")));
}
