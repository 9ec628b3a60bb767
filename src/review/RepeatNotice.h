#pragma once

#include "transfer/BookingSelection.h"

#include <QString>


// What the window says of a run that repeats a transfer, before the user starts
// it: a notice beside the controls while the number in the history panel would
// make the next run a repeat, and the question asked before the repeat runs.
namespace RepeatNotice {

// Empty when the next run is a new transfer (repeat number 0).
QString notice(int repeatNumber);

// The question before a repeat (a trial's or a run's): the transfer, its period
// as the registry holds it, and when and where its file was delivered, as the
// journal says, on the alias's connection; a registry or a
// journal that cannot be read leaves its part of the text saying so.
QString question(const QString &alias, const TransferScope &scope, bool trial);

} // namespace RepeatNotice
