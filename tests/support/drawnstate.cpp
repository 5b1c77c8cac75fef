/*
 * Converts between an edit box's state and a string with marks, so that tests can write and
 * compare text and selection as one value.
 */
#include "support/drawnstate.h"

#include "ui/editbox.h"

using namespace Qt::StringLiterals;

DrawnState readDrawn(QString drawn)
{
    const qsizetype caret = drawn.indexOf(u'|');
    const qsizetype open = drawn.indexOf(u'[');
    const int start = int(caret >= 0 ? caret : qMax(open, qsizetype(0)));
    // The marks still count in these positions: "ab[cd]e" has them at 2 and 5, which gives start 2
    // and length 5 - 2 - 1 = 2.
    const int length = caret < 0 && open >= 0 ? int(drawn.indexOf(u']') - open - 1) : 0;
    drawn.remove(u'|').remove(u'[').remove(u']');
    return {drawn, start, length};
}

void setDrawn(EditBox &box, const QString &drawn)
{
    const DrawnState state = readDrawn(drawn);
    box.setText(state.text);
    selectDrawn(box, state);
}

void selectDrawn(EditBox &box, const DrawnState &state)
{
    box.setSelStart(state.start);
    box.setSelLength(state.length);
}

QString drawn(const EditBox &box)
{
    QString text = box.Text();
    const int start = box.SelStart();
    const int length = box.SelLength();
    if (length == 0)
        return text.insert(start, u'|');
    // The closing mark goes in first, since an opening one would shift the end: "abcde" becomes
    // "abcd]e", then "ab[cd]e".
    return text.insert(start + length, u']').insert(start, u'[');
}

QString visible(QString text)
{
    QString shown;
    // Goes by UTF-16 unit, so a tab becomes <0009> and a surrogate pair two marks.
    for (const QChar ch : text) {
        if (ch == u'\r')
            shown += u"<CR>"_s;
        else if (ch == u'\n')
            shown += u"<LF>"_s;
        else if (ch.unicode() < 0x20 || ch.isSurrogate() || ch.category() == QChar::Separator_Line
                 || ch.category() == QChar::Separator_Paragraph || ch.isNonCharacter()
                 || ch == QChar::ObjectReplacementCharacter)
            shown += u"<%1>"_s.arg(ch.unicode(), 4, 16, QChar(u'0'));
        else
            shown += ch;
    }
    return shown;
}
