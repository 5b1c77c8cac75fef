/*
 * Rewrites the selected text on Tab and leaves typing the key's own TAB to the edit box.
 */
#include "edit/tabindent.h"

#include "core/form1.h"
#include "text/tool.h"
#include "ui/editbox.h"

using namespace Qt::StringLiterals;

TabIndent::TabIndent(Form1 &form)
    : QObject(&form)
    , m_form(form)
{}

void TabIndent::Text1_KeyDown(int keyCode, int /*shift*/)
{
    if (keyCode != EditBox::KeyTab)
        return;
    EditBox *box = m_form.focusedBox();
    if (!box) {
        m_form.showNoFocusedBox();
        return;
    }
    const int start = box->SelStart();
    // CR LF becomes CR LF TAB; a selection within one line stays unchanged.
    box->setSelText(ReplaceStr(box->SelText(), u"\r\n", u"\r\n\t"));
    box->setSelStart(start);
}
