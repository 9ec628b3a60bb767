#pragma once

#include <QString>
#include <QStringList>

// How the core reaches the user. The main window, the command-line batch mode and
// the tests each provide one, so all of them drive the very same core code.
class UserInterface
{
public:
    virtual ~UserInterface() = default;

    // A modal message box with this text; returns when the user has read it.
    virtual void showMessage(const QString &text) = 0;

    // A notice about several things at once: the window shows it whole in one box
    // (box), so that the user clicks once; the batch mode writes one line for each
    // thing (lines), as a script reads them. Here: each line as a message.
    virtual void showNotice(const QString &box, const QStringList &lines)
    {
        Q_UNUSED(box);
        for (const QString &line : lines)
            showMessage(line);
    }

    // The default error display: the text of an error that ended a handler.
    virtual void showError(const QString &text) { showMessage(text); }

    // The red working label, visible, with this caption.
    virtual void showStatus(const QString &text) = 0;

    // The progress bar at this position and the percentage label "n %".
    virtual void showProgress(int percent) = 0;

    // Hides the progress bar, the percentage label and the working label.
    virtual void hideProgress() = 0;

    // Lets pending window messages run (clicks, repaints). This is where the
    // user can end the program during a long operation.
    virtual void processPendingMessages() = 0;

    // The account of a run that has ended, after the run's own messages: its title
    // and its lines, some of them with tabs between columns. The window shows it in
    // a dialog; the batch mode writes the lines as they are.
    virtual void showAccount(const QString &title, const QStringList &lines) = 0;
};
