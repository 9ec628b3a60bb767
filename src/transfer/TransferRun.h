#pragma once

#include "transfer/BookingSelection.h"
#include "transfer/ErrorList.h"
#include "transfer/TransferRequest.h"
#include "transfer/TransferSummary.h"

#include <QString>

#include <functional>

class TDM;
class UserInterface;

// How a transfer run ended, for its caller to show.
struct TransferOutcome
{
    enum class End
    {
        OtherRun,        // another run on the database; its message says whose
        NoData,          // nothing to transfer; the activity's message was shown
        FileNotWritable, // a file of the run could not be made; its message was shown
        CheckTable,      // a code table could not be opened; its message was shown
        Cancelled,       // the user ended the program during the run
        Failed,          // an error ended the run (TransferRun::run showed it)
        Completed,       // the file was written and handed to the delivery
    };

    End end = End::NoData;
    bool trial = false;           // nothing was numbered, stamped, recorded, rotated or delivered
    int repeatNumber = 0;         // the mode of the run (TransferScope)
    qint64 rows = 0;              // rows of the selection
    qint64 lines = 0;             // data lines written
    int transferNumber = 0;       // the number the file's lines carry; 0 before it was taken
    QString file;                 // the output file's full path
    bool fileComplete = false;    // the file holds all its lines (removed since, once delivered)
    QString errorList;            // the error list's full path, once the run has written it
    QString deliveryTarget;       // where the delivery was to put the file; empty when it
                                  // was not tried or the settings name no computer
    bool delivered = false;       // the file arrived whole at the target (never tried for a
                                  // new transfer whose bookings could not be stamped)
    QString deliveryFailure;      // why a delivery that was tried did not arrive, as the
                                  // user was told and the journal records it
    bool deliveryRecorded = true; // the delivery's end is in the journal ("dostavljeno,
                                  // ni zapisano" when a delivered file's is not)
    int replacedTransfer = 0;     // the transfer whose file at the target the delivery
                                  // replaced, when another one than this file's
    bool stamped = false;         // a new transfer's bookings were stamped and recorded
    QString keptFile;             // the file's copy in the archive; empty before it was made
    TransferSummary summary;      // what the file's lines carry
    ErrorList::Counts errors;     // the error list's entries by kind
    int journalRow = 0;           // the run's row in the journal; 0 when none was written

    bool newTransfer() const { return repeatNumber == 0; }

    // What the user does next with the file, as the run's account says it ("Naprej:
    // ..."); empty when nothing is left to do.
    QString nextStep() const;

    // What the export reports to its callers: false when another run was on, there
    // was no data or a code table could not be opened.
    bool result() const
    {
        return end != End::OtherRun && end != End::NoData && end != End::CheckTable;
    }
};

// The export of a transfer run: takes the database's run lock (RunLock; refused
// while another run is on), selects the bookings of the scope, writes them as the
// general-ledger file (through a temporary file, keeping the previous file as a
// backup), keeps the error list "NAPAKE.TXT" in the program's directory, keeps a
// copy of the complete file in the archive, for a new transfer stamps the exported
// bookings with the transfer number and records the transfer, writes the run's
// journal row, and delivers the file (a new transfer's only once its bookings are
// stamped) and records the delivery in the journal. Afterwards the grid's data
// source holds the run's listing.
//
// The user is reached through the interface: status, progress, messages, and the
// points where pending window messages run; the request's stop token set at one of
// them stops the run. An error the run cannot handle itself (a failing selection or
// look-up, a delivery that cannot read the workstation's name, a refused transfer
// number) is shown after its messages, as the default error display would show it,
// once the run has let go of the database, and ends the run as Failed with what was
// done by then.
class TransferRun
{
public:
    TransferRun(TDM &dm, UserInterface &ui) : m_dm(dm), m_ui(ui) {}

    // What opens the listing the grid shows after the run; without one (the batch
    // mode has no grid) the run leaves no listing behind.
    using Listing = std::function<void(TDM &dm, const TransferScope &scope)>;
    void setListing(Listing listing) { m_listing = std::move(listing); }

    // The one way into a run, for the window, the batch mode and the tests: the
    // export (Zapis) into the request's file, or a trial into its directory
    // (OutputFiles::trialFiles), which reads the number a run would take now without
    // taking it and stamps, records, keeps as ".OLD" and delivers nothing; the
    // directory must exist, the user is told when it does not.
    TransferOutcome run(const TransferRequest &request);

private:
    TDM &m_dm;
    UserInterface &m_ui;
    Listing m_listing;
};
