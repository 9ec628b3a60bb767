#pragma once

#include <QDate>
#include <QSqlDatabase>

// Benchmark data: a back office with a given number of bookings spread evenly
// over the working days of a period, with the code tables, events, persons,
// register rows, security types and contracts they refer to. The rows are made
// by the database itself in one transaction (a recursive CTE on SQLite,
// generate_series on PostgreSQL), so a million bookings take seconds.
//
// Each event is one double-entry pair of the business cases, in the proportions
// of their weights; all bookings are not yet transferred (PRENOSNOV empty, or 0
// for one in ten). Like a real back office, a small share carries what the
// transfer must cope with: a code of the own activity other than the event's,
// no event, no unit, no security type, an account key without an account, an
// amount with more than two decimals, four zero amounts, persons whose register
// code gives no partner number or who have no register row.
namespace BookingGenerator {

constexpr qint64 maxBookings = 100000000;

// Fills the empty back office on the open connection (SQLite or PostgreSQL).
// Throws AppError for a count outside 1..maxBookings, a period without a working
// day or a back office that holds rows, and DbError when a statement fails;
// nothing is written then.
void fill(const QSqlDatabase &db, qint64 bookings, const QDate &from, const QDate &to);

} // namespace BookingGenerator
