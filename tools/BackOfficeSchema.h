#pragma once

#include <QString>

// The tables of the securities back office that the program reads, with the
// columns it uses and the keys and indexes a real back office has. The program
// never creates them: this serves the demo database, the benchmark and the tests.
namespace BackOfficeSchema {

// Creates the tables on the open connection of the alias (SQLite or PostgreSQL).
// Throws AppError with the database's text when a statement fails.
void create(const QString &alias);

} // namespace BackOfficeSchema
