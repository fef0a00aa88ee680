#pragma once

#include <QLocale>
#include <QString>

// The languages of the interface. Every text is written in Portuguese in the sources; the other
// languages come from the catalogues in translations/.
enum class TInterfaceLanguage { ilPortuguese, ilEnglish };

// The language for the setting ASetting ("pt_BR", "en"; empty when not set) on a system whose
// locale is ASystem: the setting when it names one of ours, else English for an English locale,
// else Portuguese (the C and POSIX locales included).
TInterfaceLanguage ChooseInterfaceLanguage(const QString &ASetting, const QLocale &ASystem);

// The language of this run: the setting interface/language (or MONITOR_LANGUAGE) and the
// system's locale.
TInterfaceLanguage ConfiguredInterfaceLanguage();

// Puts Qt's own catalogue of ALanguage (from the distribution's translations folder) and the
// program's in place of those installed before. Texts made afterwards come out in ALanguage.
// Needs the application object.
void InstallTranslations(TInterfaceLanguage ALanguage);
