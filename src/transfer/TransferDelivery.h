#pragma once

#include "transfer/TransferJournal.h"

#include <QString>

class UserInterface;

// A run's delivery, recorded in its journal row at both ends.
struct RecordedDelivery
{
    TransferJournal::Delivery delivery;
    bool recorded = true; // its end is in the journal
};

// What a delivery of a journaled file needs to know of it.
struct JournaledFile
{
    int journalId = 0;
    int number = 0;       // the transfer number its lines carry
    int repeatNumber = 0; // the transfer it repeats; 0 for a new transfer
    QString localPath;    // named as the target will be
};

// Delivers a transfer's file with the current delivery settings (reloaded from
// their file), as the run and a later delivery of a kept transfer both do it:
// ValidateLogon with the settings' computer, directory and credentials. The user
// sees the delivery's own messages. Throws AppError where ValidateLogon does.
//
// The delivery is recorded in row file.journalId: its target once the computer
// answered, before the first byte leaves (a DbError then stops it before anything
// is sent), and its outcome after the rename. A target longer than the journal records is refused
// before anything is sent. A new transfer that replaces a file carrying another transfer's number
// says so; a delivered repeat settles the transfer it repeats, when that one was never delivered.
//
// The end's record waits for locked rows within ProgramSettings::lockWaitSeconds()
// and is tried once more on a session of its own (the program's connection may be
// gone). When it still fails, the delivery stays delivered, the user is told that
// it was not recorded, and recorded comes back false.
RecordedDelivery deliverAndRecord(const QString &alias, const JournaledFile &file,
                                  UserInterface &ui);

// Whether the target holds exactly these bytes (the same size and SHA-256), read
// back over the share with the current delivery settings' credentials, quietly:
// false also when it cannot be read.
bool targetHolds(const QString &target, qint64 size, const QString &sha256);
