#pragma once

#include <QObject>

class Form1;

// The block indent of the Tab key: before the edit box types its TAB at the start of the
// selection, every line break inside the selection gains a TAB after it, so every line the
// selection touches begins one TAB further in. Shift and Ctrl make no difference: there is no
// outdent.
class TabIndent : public QObject
{
    Q_OBJECT
public:
    explicit TabIndent(Form1 &form);

    // The KeyDown of Text1 and of Text2; works on the focused control. The Shift state is not
    // looked at.
    void Text1_KeyDown(int keyCode, int shift);

private:
    Form1 &m_form;
};
