/*
 * Closes the alias's connection before writing the settings file, so a failing write throws only
 * after the connection is already closed.
 */
#include "transfer/ProgramEnd.h"

#include "db/DataModule.h"
#include "transfer/OutputDirectoryFile.h"

namespace ProgramEnd {

void closeAndSave(TDM &dm, const QString &alias, const QString &outputDirectory)
{
    close(dm, alias);
    WriteOutputDirectory(outputDirectory);
}

void close(TDM &dm, const QString &alias)
{
    dm.closeConnection(alias);
}

} // namespace ProgramEnd
