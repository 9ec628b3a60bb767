#pragma once

#include <QByteArray>
#include <QString>

// Text files of the program are in the workstation's ANSI code page (the
// "codepage" setting, windows-1250 by default): one byte a character.
namespace CodePage {

// The text in the code page. A character the code page cannot hold becomes "?", and
// in a code page of one byte a character so does a C1 control (U+0080 to U+009F),
// which Qt would write as a byte the code page leaves undefined; *lossy (when given)
// tells whether that happened.
QByteArray encode(const QString &text, bool *lossy = nullptr);

QString decode(const QByteArray &bytes);

// The setting is read at the first use; this reads it again at the next.
void reload();

} // namespace CodePage
