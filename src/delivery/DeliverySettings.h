#pragma once

#include <QString>

// The six values of the network delivery. One instance lives for the whole run
// of the program (deliverySettings()); it is the live store that the settings
// dialog edits, and every user of the values calls Beri() first to reload them
// from the settings file "PRENOSGK_G.INI" in the program's directory.
struct DeliverySettings
{
    QString domain;    // DOMENA
    QString computer;  // RAČUNALNIK, "\\HOST"
    QString user;      // UPORABNIK
    QString password;  // GESLO
    QString directory; // DIREKTORIJ, "\SHARE\DIR\"
    QString fileName;  // IME DATOTEKE

    // Loads the settings file; when it cannot be opened the values stay as they are.
    void Beri();
    // Writes the settings file from the values.
    void Shrani() const;
};

DeliverySettings &deliverySettings();
