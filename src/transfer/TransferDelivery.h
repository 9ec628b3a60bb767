#pragma once

#include "transfer/TransferJournal.h"

#include <QString>

struct DeliverySettings;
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
    QString localPath;    // the bytes to deliver
    QString targetName;   // the name the target takes (its file name part)
};

// Delivers a transfer's file with the run's delivery settings, as the run and a
// later delivery of a kept transfer both do it: deliver() to the settings'
// computer and directory, through the program's connection, leaving the local file
// in place. The user is told why a delivery failed. Throws AppError where
// deliver() does.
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
                                  const DeliverySettings &settings, UserInterface &ui);

// Whether the target holds exactly these bytes (the same size and SHA-256), read
// back over the share with the delivery settings' credentials, quietly: false also
// when it cannot be read.
bool targetHolds(const QString &target, qint64 size, const QString &sha256,
                 const DeliverySettings &settings);
