#include "ui/japanesefont.h"

#include <QFont>
#include <QStringList>

using namespace Qt::StringLiterals;

void installJapaneseFontSubstitutes()
{
    // Monospaced Japanese faces first: the default font is a fixed-pitch gothic.
    const QStringList gothic = {u"IPAGothic"_s, u"IPAゴシック"_s, u"Noto Sans Mono CJK JP"_s,
                                u"Noto Sans CJK JP"_s, u"VL Gothic"_s, u"TakaoGothic"_s,
                                u"MS Gothic"_s};
    QFont::insertSubstitutions(u"ＭＳ ゴシック"_s, gothic);
    QFont::insertSubstitutions(u"MS Gothic"_s, gothic);
}
