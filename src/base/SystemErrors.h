#pragma once

#include <QString>

// The operating system's error texts reach the user inside the program's
// messages ("Ne morem ...: No such file or directory"). They come in English
// where the process has no regional settings, and Qt writes its most common
// ones in English always: the common ones are said in Slovenian here, every
// user interface passes its texts through this.
namespace SystemErrors {

QString inSlovenian(QString text);

} // namespace SystemErrors
