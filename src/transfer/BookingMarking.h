#pragma once

#include "transfer/BookingSelection.h"

#include <QList>
#include <QSet>
#include <QString>

#include <atomic>
#include <utility>

class Query;

// Stamping the bookings a new transfer carried with its number. The bookings
// stamped are exactly those the run selected: their keys are read by the
// selection's own conditions in the run's read snapshot, and only they are
// stamped, so a booking written into the period during the run waits for the next
// transfer instead of being marked without ever reaching the general ledger.
namespace BookingMarking {

// What a new transfer learns of its bookings in one pass over them, read
// forward-only on a query of its own, in the run's snapshot.
struct SelectedBookings
{
    QList<qint64> keys; // the bookings the transfer carries and stamps, in key order
    qint64 rows = 0;    // the rows of its selection: one a booking, or one a group
    // CTRL and KONTO of the bookings of the period and activity that no transfer
    // can carry, because their account has no chart-of-accounts row: they stay
    // unstamped and go with a later run once their account exists.
    QList<std::pair<QString, QString>> withoutAccount;
    // The persons the export of these bookings looks up: partners and issuers.
    QSet<qint64> persons;
    // One of the bookings the transfer carries has an amount no file can carry.
    bool unusableAmount = false;
};

SelectedBookings selectedBookings(const QString &alias, const TransferScope &scope);

// Stamps the keys with the transfer number where they are still unstamped, in
// batches on the query's connection, in its caller's transaction, and returns how
// many bookings it stamped. Stops between batches once *abandoned turns true. A
// failing statement throws DbError.
qint64 stamp(Query &q, int number, const QList<qint64> &keys,
             const std::atomic_bool *abandoned = nullptr);

} // namespace BookingMarking
