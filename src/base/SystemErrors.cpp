#include "base/SystemErrors.h"

#include <iterator>

namespace {

struct Said
{
    const char *english; // as the C library and Qt write it
    const char *slovenian;
};

// The errors of files, directories and connections a user can mend or report.
const Said common[] = {
    {"No such file or directory", "datoteka ali mapa ne obstaja"},
    {"Permission denied", "dostop ni dovoljen"},
    {"Operation not permitted", "dejanje ni dovoljeno"},
    {"No space left on device", "na napravi ni več prostora"},
    {"Disk quota exceeded", "kvota diska je presežena"},
    {"Read-only file system", "datotečni sistem je samo za branje"},
    {"Is a directory", "to je mapa"},
    {"Not a directory", "to ni mapa"},
    {"File exists", "datoteka že obstaja"},
    {"Too many levels of symbolic links", "preveč ravni simbolnih povezav"},
    {"Too many open files", "preveč odprtih datotek"},
    {"Input/output error", "vhodno-izhodna napaka"},
    {"Connection refused", "povezava je zavrnjena"},
    {"Connection timed out", "čas za povezavo je potekel"},
    {"No route to host", "do računalnika ni poti"},
    {"Network is unreachable", "omrežje ni dosegljivo"},
    {"Device or resource busy", "naprava ali vir je zaseden"},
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
