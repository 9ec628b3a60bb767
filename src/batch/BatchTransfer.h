#pragma once

#include "transfer/BookingSelection.h"

class StopToken;
class TDM;
class UserInterface;

// A transfer run without a window, as the main window's "Prenos podatkov" does it:
// the request (the output file named from the delivery settings and the activity),
// then the run, with no listing afterwards. SIGINT and SIGTERM stop it at its next
// row: StopSignals, turned into the stop token where the user interface lets
// pending messages run.
namespace BatchTransfer {

// The run's exit status (BatchStatus): Done when it completed and the file was
// delivered (a trial: written), NotDelivered when the file stays local, Stopped
// when it ended early with one of its messages (or a signal, with a line that says
// so), Failed when a new transfer's bookings could not be stamped or an error
// ended the run (its text shown). After the messages comes the run's account
// (RunAccount). A trial (trialDirectory not empty) writes into that directory.
int run(TDM &dm, UserInterface &ui, StopToken &stop, const TransferScope &scope,
        const QString &trialDirectory = QString());

// The line a run stopped by a signal leaves.
QString stoppedMessage();

} // namespace BatchTransfer
