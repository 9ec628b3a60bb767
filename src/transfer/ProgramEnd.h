#pragma once

class QString;
class TDM;

namespace ProgramEnd {

// Ends the program's work as "Konec" does, for the window and the batch modes alike:
// the connection of the alias closed, then the output directory written to the
// settings file (AppError when it cannot be).
void closeAndSave(TDM &dm, const QString &alias, const QString &outputDirectory);

// The same without writing the settings file.
void close(TDM &dm, const QString &alias);

} // namespace ProgramEnd
