#pragma once

#include <QDateTime>
#include <QString>

// The bytes of every transfer run are kept: the complete general-ledger file is
// copied, before the delivery starts, into the archive directory (ProgramSettings::
// archiveDirectory(), "arhiv" in the program's directory unless set), under a name
// that carries the transfer number, the run's time and the file's name:
// "000012_20190203-143000_GLKNJIGA401.TXT" ("_ponovitev" after the time for a
// repeat). The copy is readable and writable by its owner only, whatever the
// umask; installed, the members of the group prenosgk may read it too. Nothing
// ever removes it (pruning is the administrator's: see README).
namespace TransferArchive {

struct Kept
{
    QString path;   // the copy, absolute
    QString sha256; // of its bytes (and the file's), hexadecimal
};

// Copies the file into the archive. Throws AppError naming the file and the reason
// when the copy cannot be made whole; no partial copy is left then.
Kept keep(const QString &file, int number, const QDateTime &runStarted, bool repeat);

// The SHA-256 of a file's bytes, hexadecimal. Throws AppError naming the file and
// the reason when it cannot be read.
QString sha256Of(const QString &file);

} // namespace TransferArchive
