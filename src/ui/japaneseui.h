#pragma once

#include <QStringView>

// The program's own font: the edit boxes' design font, stored in the settings by this name.
constexpr QStringView kProgramFontName = u"ＭＳ ゴシック";
constexpr double kProgramFontSize = 9;

// Maps the program's Japanese font names, which settings files keep, to installed faces.
void installJapaneseFontSubstitutes();
// Qt's own texts (context menus, standard dialogs) in Japanese, where the translation is installed.
void installQtJapaneseTranslation();
