#include "gui/WindowUserInterface.h"

#include "gui/MessageBox.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>

WindowUserInterface::WindowUserInterface(QWidget *window, QLabel *status, QProgressBar *progress,
                                         QLabel *percent)
    : m_window(window), m_status(status), m_progress(progress), m_percent(percent)
{}

void WindowUserInterface::showMessage(const QString &text)
{
    MessageBox::show(m_window, text);
}

// One box for the whole notice: a click per transfer before anything happens
// would teach the user to click them away unread.
void WindowUserInterface::showNotice(const QString &box, const QStringList &)
{
    MessageBox::show(m_window, box);
}

void WindowUserInterface::showError(const QString &text)
{
    MessageBox::showError(m_window, text);
}

void WindowUserInterface::showStatus(const QString &text)
{
    m_status->setText(text);
    // The label grows with its text up to its maximum width, and wraps beyond it.
    const QMargins margins = m_status->contentsMargins();
    const int width = std::min(m_status->fontMetrics().horizontalAdvance(text) + margins.left() +
                                   margins.right() + 2,
                               m_status->maximumWidth());
    m_status->resize(width, m_status->heightForWidth(width));
    m_status->show();
    m_status->repaint();
}

void WindowUserInterface::showProgress(int percent)
{
    m_progress->setValue(percent);
    m_progress->show();
    m_percent->setText(QString::number(percent) + QStringLiteral(" %"));
    m_percent->adjustSize();
    m_percent->show();
}

void WindowUserInterface::hideProgress()
{
    m_progress->hide();
    m_percent->hide();
    m_status->hide();
}

void WindowUserInterface::processPendingMessages()
{
    QCoreApplication::processEvents();
}

void WindowUserInterface::showAccount(const QString &title, const QStringList &lines)
{
    MessageBox::showAccount(m_window, title, lines);
}
