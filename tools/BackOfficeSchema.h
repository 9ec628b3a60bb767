#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The tables of the securities back office that the program reads, with the
// columns it uses and the keys and indexes a real back office has. The program
// never creates them: this serves the demo database, the benchmark and the tests.
namespace BackOfficeSchema {

// Creates the tables on the open connection of the alias (SQLite or PostgreSQL).
// Throws AppError with the database's text when a statement fails.
void create(const QString &alias);

// The same on an open connection.
void create(const QSqlDatabase &db);

// The secondary indexes of the bookings table. A bulk load drops them and builds
// them again after the rows are in, which on PostgreSQL takes half the time of
// keeping them up to date row by row.
void dropBookingIndexes(const QSqlDatabase &db);
void createBookingIndexes(const QSqlDatabase &db);

// The back-office tables, in an order in which they can be created.
QStringList tableNames();

} // namespace BackOfficeSchema
