#pragma once

#include <QString>

class ListingModel;

// The listings of bookings the grid shows: after a run, and a transfer's contents.
namespace BookingListing {

// The two listings. Their FROM lists have always been spaced differently; each
// keeps its own, so that the text a database receives (and logs) stays as it was.
enum class Kind
{
    AfterRun,
    Contents
};

// The statement of a listing: its columns, one row a booking or, grouped, one row
// a date, account, side and currency; the bookings, their accounts and, as an
// outer table, their events; the period :DATUM1..:DATUM2; the listing's own
// conditions (each after " AND "); and the grouping and order that go with the
// columns.
QString statement(Kind kind, bool grouped, const QString &conditions);

// The display settings of a listing of bookings, in place of any earlier ones:
// DATUMK 10 wide, KONTO 8 wide titled "konto", the four amounts 13 wide as "####0.00".
void showIn(ListingModel &model);

} // namespace BookingListing
