#include "base/SystemErrors.h"

#include <iterator>

namespace {

struct Said
{
    const char *english; // as the C library and Qt write it
    const char *slovenian;
};

// The errors of files, directories and connections a user can mend or report, in
// the words of Qt's own Slovenian translation where it has them.
const Said common[] = {
    {"No such file or directory", "Ta datoteka ali mapa ne obstaja"},
    {"Permission denied", "Nimate dovoljenja"},
    {"Operation not permitted", "Dejanje ni dovoljeno"},
    {"No space left on device", "Ni prostora na napravi"},
    {"Disk quota exceeded", "Kvota diska je presežena"},
    {"Read-only file system", "Datotečni sistem je samo za branje"},
    {"Is a directory", "To je mapa"},
    {"Not a directory", "To ni mapa"},
    {"File exists", "Datoteka že obstaja"},
    {"Too many levels of symbolic links", "Preveč ravni simbolnih povezav"},
    {"Too many open files", "Preveč odprtih datotek"},
    {"Input/output error", "Vhodno-izhodna napaka"},
    {"Connection refused", "Povezava je zavrnjena"},
    {"Connection timed out", "Čas za povezavo je potekel"},
    {"No route to host", "Do računalnika ni poti"},
    {"Network is unreachable", "Omrežje ni dosegljivo"},
    {"Device or resource busy", "Naprava ali vir je zaseden"},
    {"Unknown error", "Neznana napaka"},
};

} // namespace

namespace SystemErrors {

QString inSlovenian(QString text)
{
    for (const Said &said : common)
        text.replace(QLatin1String(said.english), QString::fromUtf8(said.slovenian));
    return text;
}

} // namespace SystemErrors
