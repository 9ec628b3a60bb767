#pragma once

#include <QString>

// Where each of the program's files lives. Run from a build tree, or with
// PRENOSGK_HOME set, every file is in one directory: PRENOSGK_HOME, otherwise the
// executable's. Installed (the executable in the bin directory it was built
// for), the program follows the file-system conventions:
//
//   Configuration  what an administrator sets for the whole workstation
//                  (aliases.ini, prenosgk.ini): /etc/prenosgk/
//   Shared         what the workstation's users share and the program writes (the
//                  delivery settings, the archive, a SQLite database named by a
//                  relative path and its lock): /var/lib/prenosgk/, a directory
//                  of the group prenosgk, whose members run transfers
//   User           what belongs to one user (the error list, the remembered
//                  output directory): $XDG_STATE_HOME/prenosgk/, by default
//                  ~/.local/state/prenosgk/
//
// Each directory is given ending with "/".
namespace ProgramPlaces {

enum class Place
{
    Configuration,
    Shared,
    User,
};

// Whether the places are the installed ones.
bool installed();

// The place's directory. The user's, installed, is made (owner only) when it is
// not there yet, as the XDG base directories ask.
QString directory(Place place);

// A file of the place.
QString file(Place place, const QString &name);

// The directory of the place for an executable in executableDirectory, with
// PRENOSGK_HOME as home (empty: not set); made nowhere.
QString directoryFor(Place place, const QString &home, const QString &executableDirectory);

// The bin directory the program was built to be installed in.
QString installedBinDirectory();

} // namespace ProgramPlaces
