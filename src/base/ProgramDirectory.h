#pragma once

#include <QString>

// Length of the directory part of a path, its last separator included: "/" and "\"
// separate the parts of a path, and a ":" ends a drive ("C:GL.TXT").
qsizetype directoryPartLength(const QString &path);

// The part of a path after its directory part: the whole text when it has none,
// empty when it ends with a separator.
QString FileNamePart(const QString &path);
