#pragma once

#include <QDateEdit>

// A date picker that takes a date typed as accountants write it, "1.11.2026" or
// "01.11.2026", after a click into its day. Digits typed replace the section the
// cursor stands in; a section filled by its digits already moves on to the next
// one, so the dot typed after it is not taken as a second move, which would put
// the month's digits into the year.
class DateField : public QDateEdit
{
    Q_OBJECT
public:
    using QDateEdit::QDateEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool m_movedByDigits = false;
    bool m_typing = false; // the last key was a digit
};
