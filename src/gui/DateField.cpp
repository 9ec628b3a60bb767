#include "gui/DateField.h"

#include <QKeyEvent>

void DateField::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    if (m_movedByDigits && text == QLatin1String(".")) {
        m_movedByDigits = false;
        event->accept();
        return;
    }
    const Section before = currentSection();
    QDateEdit::keyPressEvent(event);
    m_movedByDigits = text.size() == 1 && text.at(0).isDigit() && currentSection() != before;
}

void DateField::focusInEvent(QFocusEvent *event)
{
    m_movedByDigits = false;
    QDateEdit::focusInEvent(event);
}
