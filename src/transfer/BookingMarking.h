#pragma once

#include "transfer/BookingSelection.h"

#include <QList>
#include <QString>

class ErrorList;
class TDM;
class UserInterface;

// Stamping the bookings a new transfer carried with its number. The bookings
// stamped are exactly those the run selected: their keys are read by the
// selection's own conditions in the run's read snapshot, and only they are
// stamped, so a booking written into the period during the run waits for the next
// transfer instead of being marked without ever reaching the general ledger.
namespace BookingMarking {

// The keys of the bookings the new transfer selects (read forward-only on Q2, so
// in the run's snapshot). Every not yet transferred booking of the period and
// activity that no transfer can carry, because its account has no chart-of-accounts
// row, is told to the error list instead: it stays unstamped and goes with a later
// run once its account exists.
QList<qint64> selectedKeys(TDM &dm, const TransferScope &scope, ErrorList &errors);

// Stamps the keys with the transfer number (where they are still unstamped) and
// records the transfer in the registry, in one transaction: both or neither. When
// that fails, the user is told plainly that the file carries the number but the
// bookings were not stamped, and false comes back.
bool stampAndRecord(TDM &dm, UserInterface &ui, const TransferScope &scope, int number,
                    const QList<qint64> &keys);

} // namespace BookingMarking
