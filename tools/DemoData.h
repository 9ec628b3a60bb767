#pragma once

#include <QSqlDatabase>

// A demo back office: a few hundred bookings of the last three months up to
// Clock::today() in all three activities, with their code tables, persons and
// client register, and a handful of data problems that a transfer's error list
// shows. The same day gives the same data.
namespace DemoData {

// Fills the empty back office on the open connection (SQLite or PostgreSQL) in
// one transaction. Throws AppError when a table already holds rows and DbError
// when a statement fails; nothing is written then.
void fill(const QSqlDatabase &db);

} // namespace DemoData
