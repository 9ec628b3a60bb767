#pragma once

#include <QString>

// Whether an entry of the access dialog is the access code that guards the
// delivery settings. The entry is trimmed of blanks and control characters and
// compared with letter case; the program holds only the code's SHA-256 (the
// "delivery/accesscode" setting) and compares in constant time.
bool accessCodeAccepted(const QString &entry);
