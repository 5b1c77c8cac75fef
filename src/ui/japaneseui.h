#pragma once

// Maps the program's Japanese font names, which settings files keep, to installed faces.
void installJapaneseFontSubstitutes();
// Qt's own texts (context menus, standard dialogs) in Japanese, where the translation is installed.
void installQtJapaneseTranslation();
