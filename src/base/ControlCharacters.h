#pragma once

#include <QString>

// Text read line by line, or field by field between tabs, by a script: a value
// that holds a line break or a tab (a directory's name may) would end its line
// or field early and could pass for a line of its own.
namespace ControlCharacters {

// The text with each control character and line or paragraph separator written
// out: "\n", "\r", "\t", others as "\x1b" or "\u2028". Everything else, the
// backslash included, stays as it is.
QString escaped(const QString &text);

} // namespace ControlCharacters
