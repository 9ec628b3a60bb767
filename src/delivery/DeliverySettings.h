#pragma once

#include <QString>

// The six values of the network delivery. One instance lives for the whole run
// of the program (deliverySettings()); it is the live store that the settings
// dialog edits. A transfer or a delivery takes its values once, at its start
// (deliverySettingsForRun()), and hands them on to each of its steps.
//
// The settings file is "PRENOSGK_G.INI" in the program's shared directory.
//
// The file is what the workstations have always used: the six values in file
// order, each trimmed and followed by ";", in the workstation's code page,
// scrambled with EncryptionWithPassword under the delivery key; no line break.
struct DeliverySettings
{
    QString domain;    // DOMENA
    QString computer;  // RAČUNALNIK, "\\HOST"
    QString user;      // UPORABNIK
    QString password;  // GESLO
    QString directory; // DIREKTORIJ, "\SHARE\DIR\"
    QString fileName;  // IME DATOTEKE

    // The longest target, computer, directory and file name joined, that the
    // journal of runs records; longer settings are not stored.
    static constexpr int TargetLength = 1000;
    // The activity's number the run puts into the file name ("400").
    static constexpr int ActivitySuffixLength = 3;

    // Loads the settings file. When there is none the values stay as they are; a
    // value whose field the file lacks keeps its text. Throws AppError when the
    // file is there and cannot be opened (also when a link stands at its name) or
    // read.
    void Beri();
    // Writes the settings file from the values, readable by its owner only. When
    // the file cannot be created nothing happens; throws AppError when a value
    // cannot be stored (unstorable()) or the file cannot be written, and the
    // previous file then stays as it was.
    void Shrani() const;

    // Why the values cannot be written so that they read back the same, naming the
    // value in the words of the settings dialog; empty when they can. A ";" would
    // split a value in two, a character outside the code page would come back as
    // "?", the file name must be a name alone (no "\", "/" or ":"), and the target
    // they make must fit TargetLength (with the backslashes a path adds).
    QString unstorable() const;
};

DeliverySettings &deliverySettings();

// The values a transfer or a delivery works with from its start to its end: the
// settings file loaded into the live store (Beri), and a copy of the store, so
// that what the user types meanwhile reaches no step of it. Throws where Beri
// throws.
DeliverySettings deliverySettingsForRun();

// The computer as the connection needs it: two backslashes in front unless the
// text begins with them.
QString normalisedComputer(const QString &text);

// Whether two computer settings name the same computer: the same name once
// trimmed and normalised, in any letter case.
bool sameComputer(const QString &a, const QString &b);

// The directory as a path below the computer's name: a backslash in front and at
// the end, no ":" (a drive letter becomes the first level).
QString normalisedDirectory(const QString &text);
