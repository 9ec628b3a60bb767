#pragma once

#include "base/UserInterface.h"

class QLabel;
class QProgressBar;
class QWidget;

// How the core reaches the user through the main window: message boxes over it,
// its red working label, its progress bar with the percentage label, and the
// application's pending events.
class WindowUserInterface : public UserInterface
{
public:
    WindowUserInterface(QWidget *window, QLabel *status, QProgressBar *progress, QLabel *percent);

    void showMessage(const QString &text) override;
    void showNotice(const QString &box, const QStringList &lines) override;
    void showError(const QString &text) override;
    void showStatus(const QString &text) override;
    void showProgress(int percent) override;
    void hideProgress() override;
    void processPendingMessages() override;
    void showAccount(const QString &title, const QStringList &lines) override;

private:
    QWidget *m_window;
    QLabel *m_status;
    QProgressBar *m_progress;
    QLabel *m_percent;
};
