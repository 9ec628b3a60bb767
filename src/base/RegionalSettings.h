#pragma once

#include <QLocale>

class QCoreApplication;

// The regional settings everything the program formats follows: dates and
// amounts on screen and in the report, and the decimal separator of the ledger
// file. They are the workstation's own, unless the process runs without any (the
// C or POSIX locale, as under a scheduler or a service manager): then they are
// Slovenian, so that a scheduled run writes what an accountant's workstation writes.
namespace RegionalSettings {

QLocale locale();

// Makes locale() the default of every QLocale() of the process and installs the
// Slovenian texts of Qt's own dialogs and buttons, whatever the machine's
// language. The translator belongs to the application.
void apply(QCoreApplication &application);

} // namespace RegionalSettings
