/*
 * Prepares Japanese display at two points: substitutes for the gothic font names, and a translator
 * for Qt's own texts, which needs the application object to exist first.
 */
#include "ui/japaneseui.h"

#include <QCoreApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

using namespace Qt::StringLiterals;

void installJapaneseFontSubstitutes()
{
    // Monospaced Japanese faces first: the default font is a fixed-pitch gothic.
    const QStringList gothic = {u"IPAGothic"_s,
                                u"IPAゴシック"_s,
                                u"Noto Sans Mono CJK JP"_s,
                                u"Noto Sans CJK JP"_s,
                                u"VL Gothic"_s,
                                u"TakaoGothic"_s,
                                u"MS Gothic"_s};
    // Substitutes are tried in list order and only where the requested family is missing, so an
    // installed font of this name still wins.
    QFont::insertSubstitutions(kProgramFontName.toString(), gothic);
    QFont::insertSubstitutions(u"MS Gothic"_s, gothic);
}

void installQtJapaneseTranslation()
{
    // The application owns the translator, which must outlive this call because installing it
    // makes no copy.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan),
                         u"qtbase"_s,
                         u"_"_s,
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}
