#pragma once

class QIODevice;
class QString;

// The settings file "PRENOSGKNOV.INI" in the program's directory: it remembers one
// value between sessions, the output directory (the session's OutputDirectory). It is
// text in the workstation's code page; line 1 is the value, further lines are
// ignored, and the program writes exactly one line ended by CR LF.

// Reads the file at start-up into outputDirectory. A file that cannot be opened
// (there is none yet) leaves it as it is and the delivery settings unloaded.
// Otherwise line 1 becomes the directory, the delivery settings are loaded
// (DeliverySettings::Beri) and a trailing backslash is added to a value that lacks
// one. Throws AppError when reading fails after the file was opened; the directory
// then keeps what was read by then.
void ReadOutputDirectory(QString &outputDirectory);

// Writes the directory as the file's only line. Throws AppError when the file
// cannot be written; the previous file then stays as it was.
void WriteOutputDirectory(const QString &outputDirectory);

namespace OutputDirectoryFile {

// The file's path in the program's directory.
QString fileName();

// Reads the device to its end; its first line becomes the directory as soon as it
// is complete. Throws AppError when the device fails.
void readFirstLine(QIODevice &device, QString &outputDirectory);

// Writes the directory as one line. Throws AppError when the device fails.
void writeLine(QIODevice &device, const QString &outputDirectory);

} // namespace OutputDirectoryFile
