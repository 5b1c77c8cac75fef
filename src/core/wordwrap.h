#pragma once

#include <QObject>

class Form1;

// The Edit menu's word-wrap switch: moves the document between the wrapping box Text1 and the
// non-wrapping box Text2. The check mark of menHenshuWrap, NowTextBox and the shown box always
// agree; the choice lasts for the run only.
class WordWrap : public QObject
{
    Q_OBJECT
public:
    explicit WordWrap(Form1 &form);

    // Runs after the item has been triggered, which has already inverted its check mark.
    void menHenshuWrap_Click();

private:
    Form1 &m_form;
};
