#pragma once

class QIODevice;
class UserInterface;

// The journal of transfer runs from the command line: a kept transfer delivered
// ("--deliver N") and the journal printed ("--journal").
namespace JournalBatch {

// Delivers the kept file of new transfer n (KeptTransfer::deliver). Returns a
// BatchStatus: Done delivered, NotDelivered when the delivery failed again,
// Stopped when there is nothing to deliver or another run is on. Errors are
// thrown (AppError).
int deliver(UserInterface &ui, int number);

// Writes the journal, newest first, one run a line, tab-separated after a header
// line, to the output. Returns Done; errors are thrown (AppError).
int print(QIODevice &output);

} // namespace JournalBatch
