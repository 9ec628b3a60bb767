#pragma once

#include "transfer/BookingSelection.h"

#include <QString>

// The line above the history panel's grid that names what the grid lists.
namespace GridTitle {

// The listing a transfer run leaves: the period's bookings it left untransferred,
// or for a repeat the bookings of the transfer repeated.
QString afterRun(const TransferScope &scope, int rows);

// The bookings of transfer `number` (its contents listing).
QString contents(int number, int rows);

// The registry of transfers.
QString allTransfers(int rows);

} // namespace GridTitle
