#pragma once

#include <QString>

// The text without the blanks and control characters (codes up to 32) at either
// end. This is the trim of the delivery settings, the access code and the names
// of the connection; it differs from QString::trimmed(), which keeps control
// characters that are not white space.
inline QString trimmedBlanks(const QString &value)
{
    qsizetype begin = 0;
    qsizetype end = value.size();
    while (begin < end && value.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && value.at(end - 1).unicode() <= 32)
        --end;
    return value.mid(begin, end - begin);
}
