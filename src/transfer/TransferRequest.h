#pragma once

#include "delivery/DeliverySettings.h"
#include "transfer/BookingSelection.h"

#include <QString>

class StopToken;

// Who works on the database, and where the program keeps its files: what the core
// needs of the login and of the program's places, handed to it by the window or
// the batch mode.
struct RunContext
{
    QString alias;    // the database, by the alias the login opened
    QString user;     // the database user, as the journal and the run lock name it
    QString dataPath; // the user's place of the program, with a trailing separator
};

// Everything one transfer run is given. The window and the batch mode build one
// (TransferStart::request) and hand it to TransferRun::run.
struct TransferRequest
{
    RunContext context;
    // The period and the activity; its repeat number makes the run a new transfer
    // (0) or a repeat of transfer N.
    TransferScope scope;
    // A trial writes into this directory and does nothing else; empty for a run.
    QString trialDirectory;
    QString fileName;          // the output file
    DeliverySettings delivery; // read once, at the start
    StopToken *stop = nullptr; // "Konec", the close box or a stop signal; never null

    bool trial() const { return !trialDirectory.isEmpty(); }
};
