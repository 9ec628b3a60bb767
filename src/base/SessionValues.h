#pragma once

#include <QString>

// The values one session of the program shares between its windows and the
// transfer. There is exactly one instance, reached through sessionValues(); it is
// touched from the GUI thread only.
struct SessionValues
{
    // Login values: what the connection was opened with.
    QString DatabaseAlias;
    QString DatabaseUser;
    QString DatabasePassword;

    // Shell.
    bool FirstActivation = false;
    QString OutputFileName;
    QString BankName = QStringLiteral(" Velmora ");

    // Settings file.
    QString DataPath; // the user's place of the program (ProgramPlaces), with a trailing separator
    QString OutputDirectory;
};

SessionValues &sessionValues();

// Back to the values at program start; for tests that run several sessions in one process.
void resetSessionValues();
