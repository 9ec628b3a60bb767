#pragma once

#include <QString>
#include <QStringList>

class UserInterface;

// The login rules of the program that do not need a window: what the command line
// means (prenosgk [ALIAS [USER [PASSWORD]]]; further parameters are ignored), the
// texts the first activation shows, and the opening of the connection that the
// window and the batch modes share.
namespace Login {

struct LoginValues
{
    QString alias;
    QString user;
    QString password;
};

// The workstation's default login values, each replaced by the command-line
// parameter in its place when one is given. Every workstation setting is read
// first: one the program cannot take throws AppError (ProgramSettings::check).
LoginValues loginValues(const QStringList &parameters);

// Tells the user when the workstation settings hold a password that other users
// can read; that password is not used (ProgramSettings::passwordExposed).
void warnOfExposedPassword(UserInterface &ui);

// The login dialog is shown unless the command line gives all three values.
bool needsLoginDialog(const QStringList &parameters);

// "PRIJAVA V BAZO 'LB' ": the login dialog's caption for an alias.
QString loginDialogCaption(const QString &alias);

// The first OutputFileName: the file-name part of parameter 1, as typed (the alias
// is taken as a path); empty without parameters.
QString initialOutputFileName(const QStringList &parameters);

// What the user is told when the connection cannot be opened.
QString connectionFailedMessage(const QString &alias);

// The login values become the session's.
void useLoginValues(const LoginValues &values);

// Opens the connection with the session's login values. When it cannot be opened
// the user is told so (connectionFailedMessage), then why, and it returns false.
bool openConnection(UserInterface &ui);

} // namespace Login
