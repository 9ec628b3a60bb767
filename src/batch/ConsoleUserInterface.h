#pragma once

#include "base/StopToken.h"
#include "base/UserInterface.h"

#include <QString>

class QIODevice;

// The user interface of the batch mode, on a text stream (standard error). Every
// message the window would show in a box is written as one line: its line breaks
// (CR LF, CR or LF) become blanks. The working label and the progress are shown on
// one line that is rewritten in place, only when the stream is a terminal.
//
// Pending messages are where a window would notice "Konec": here a stop signal
// (StopSignals) sets the stop token there.
class ConsoleUserInterface : public UserInterface
{
public:
    ConsoleUserInterface(QIODevice &stream, bool terminal);

    void showMessage(const QString &text) override;
    void showStatus(const QString &text) override;
    void showProgress(int percent) override;
    void hideProgress() override;
    void processPendingMessages() override;
    // The lines as they are, tabs included; the title is the window's.
    void showAccount(const QString &title, const QStringList &lines) override;

    // The message as one line.
    static QString oneLine(const QString &text);

    // What a transfer of the batch is handed to stop at.
    StopToken &stopToken() { return m_stop; }

private:
    void drawProgressLine();
    void clearProgressLine();
    void write(const QString &text);

    QIODevice &m_stream;
    bool m_terminal;
    QString m_status;
    int m_percent = -1; // not shown
    StopToken m_stop;
    bool m_lineShown = false;
};
