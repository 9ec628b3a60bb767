#pragma once

#include <QString>

class QIODevice;

// Writes text lines to a device in the workstation's code page, each ending with
// carriage return and line feed, as the general-ledger importer and the Windows
// tools that read the error list expect.
class CodePageWriter
{
public:
    explicit CodePageWriter(QIODevice &device) : m_device(device) {}

    // Writes the line. Returns true when a character the code page cannot hold
    // was written as "?". Throws AppError when the device refuses the bytes; a
    // buffered file may report a full disk only when it is flushed, which its
    // owner checks.
    bool writeLine(const QString &line);

private:
    QIODevice &m_device;
};
