#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Settings of a workstation, in "prenosgk.ini" in the program's directory, read as
// IniFile reads it. Every key is optional; a missing file or key gives the default.
// A value the program cannot take (see IniFile; an empty one where a setting cannot
// be empty, a number out of range) throws AppError naming the file, the section and
// the key: nothing falls back to a default the file did not ask for.
// A password in a file that users other than its owner can read is as good as
// known: it is not used (passwordExposed).
//
//   [login]     alias, user, password   the login values offered at start
//   [files]     codepage                the workstation's ANSI code page of text files
//   [delivery]  key                     the key that scrambles the delivery settings
//               accesscode              SHA-256 (hex) of the delivery settings' access code
//               encryption              off, desired or required: SMB encryption of the delivery
//   [files]     archive                 where every run's file is kept (default: arhiv)
//   [database]  lockwait                seconds a run waits for rows another session locks
namespace ProgramSettings {

QString fileName();

// Reads every setting, so that a value the program cannot take stops a session at
// its start, before anything is read from the database or written, and not halfway
// through a run. Throws AppError for the first such value.
void check();

QString defaultAlias();
QString defaultUser();
// The file's password; none when it holds none or when it is exposed.
std::optional<QString> password();
// The file's password, else the factory default.
QString defaultPassword();

// Whether the file holds a password that its group or others may read.
bool passwordExposed();
// What the user is told about such a password.
QString exposedPasswordMessage();

QByteArray codePage();

// The directory that keeps the file of every transfer run: the setting, a relative
// one taken from the program's directory; "arhiv" there by default. Ends with a
// separator.
QString archiveDirectory();

// How long a run waits for bookings another session of the database holds locked
// before it gives up: 30 seconds unless set, from one second to a day.
int lockWaitSeconds();

QString deliveryKey();
QByteArray accessCodeSha256();
// As written, "desired" when missing; the delivery tells what it means.
QString deliveryEncryption();

} // namespace ProgramSettings
