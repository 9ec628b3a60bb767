#pragma once

#include <QDate>
#include <QSqlDatabase>

// The events and bookings of the demo back office, dated on the working days of
// the period: ordinary business of every activity drawn from a fixed seed, and a
// set of bookings that show the cases a transfer treats specially.
namespace DemoBookings {

// Writes DOG and KNJIZBE rows; the code tables and parties must be there already.
void write(const QSqlDatabase &db, const QDate &from, const QDate &to);

} // namespace DemoBookings
