#pragma once

#include <QDate>
#include <QtGlobal>

class Query;

// The registry of transfers, table PRENOSGKNOV (number, period, moment of the
// run), which the program creates at its first transfer.
namespace TransferRegistry {

// The highest number the registry's column and the bookings' stamps hold (INTEGER).
constexpr qint64 HighestNumber = 2147483647;

// The next transfer number: the highest registered number plus one (gaps are not
// filled), 1 while the registry table does not exist yet. When the table exists
// but its highest number cannot be read, throws AppError naming the database's
// text: the run must not go on with a number that may already be taken. A next
// number above HighestNumber throws AppError too: it would wrap. Read on a query
// of its own, on the database of the alias.
int StevilkaPrenosNov(const QString &alias);

// Records transfer n with its period and the current moment: creates the table
// when it does not exist yet and appends the row. Row n already there means that
// another run took the number: that throws AppError and nothing is written, so
// that the caller rolls back its stamps. A failing read or write throws DbError;
// the caller decides, and should run this inside the transaction that stamps the
// bookings.
//
// Where the back end's DATE holds a time (SQLite, Oracle) DATUMPRENOSA keeps the
// time of day; PostgreSQL's DATE keeps the date.
void ShraniZgodovino(const QString &alias, int number, const QDate &from, const QDate &to);
// The same on the caller's query, on the connection it names: for a session of its
// own (Connection::ThreadSession), in the transaction the query's owner runs.
void ShraniZgodovino(Query &q2, int number, const QDate &from, const QDate &to);

} // namespace TransferRegistry
