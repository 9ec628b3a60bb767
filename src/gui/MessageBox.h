#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Every message box of the program goes through here, so that a test can take the
// texts instead of clicking boxes away.
namespace MessageBox {

// A modal box with the text and an OK button; returns when the user closed it.
void show(QWidget *parent, const QString &text);

// A modal box for an error the running handler let pass; the text is the error's own.
void showError(QWidget *parent, const QString &text);

// A modal dialog with the account of a run: its title and its lines; the prose
// wraps, and the lines with tabs stand under one another as the rows of a table.
void showAccount(QWidget *parent, const QString &title, const QStringList &lines);

// A modal question with the title and the text, and the buttons Yes and No (No
// the default); true when the user answered Yes.
bool ask(QWidget *parent, const QString &title, const QString &text);

// For tests: from now on no box is shown and each text is appended to *log
// instead; nullptr shows boxes again.
void recordInstead(QStringList *log);

// For tests: the same for accounts, each appended as one text: its title and its
// lines, joined by line feeds.
void recordAccountsInstead(QStringList *log);

// For tests: from now on every question is answered with *answer and its text
// appended to *log; nullptr asks the user again.
void answerInstead(QStringList *log, const bool *answer);

} // namespace MessageBox
