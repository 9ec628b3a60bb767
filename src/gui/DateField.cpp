#include "gui/DateField.h"

#include <QKeyEvent>
#include <QLineEdit>

void DateField::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    if (m_movedByDigits && typed == QLatin1String(".")) {
        m_movedByDigits = false;
        event->accept();
        return;
    }
    const bool digit = typed.size() == 1 && typed.at(0).isDigit();
    // A click leaves the cursor inside a section, where the first digit typed would
    // be put beside the old ones and refused: the digits replace the section instead.
    if (digit && !m_typing && lineEdit()->selectedText().isEmpty()) {
        // The sections of "d.M.yyyy" are told apart by their dots.
        const QString shown = lineEdit()->text().left(lineEdit()->cursorPosition());
        const int index = int(shown.count(QLatin1Char('.')));
        setCurrentSectionIndex(index);
        setSelectedSection(sectionAt(index));
    }
    m_typing = digit;
    const Section before = currentSection();
    QDateEdit::keyPressEvent(event);
    m_movedByDigits = digit && currentSection() != before;
}

void DateField::focusInEvent(QFocusEvent *event)
{
    m_movedByDigits = false;
    m_typing = false;
    QDateEdit::focusInEvent(event);
}

void DateField::mousePressEvent(QMouseEvent *event)
{
    m_movedByDigits = false;
    m_typing = false;
    QDateEdit::mousePressEvent(event);
}
