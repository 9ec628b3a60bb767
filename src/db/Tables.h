#pragma once

#include <QString>

// The program's own tables (the registry, the journal, the run lock's) are made
// when first needed; whether one is there is read from the database's list of
// tables.
namespace Tables {

enum class State
{
    Present,
    Absent,
    Unknown, // the list could not be read
};

// Whether the table is in the alias's database, in any letter case. An empty list
// says that the list could not be read (a back office always has tables), never
// that the table is missing.
State state(const QString &alias, const QString &table);

// The table's name as the database keeps it (PostgreSQL: in lower case); empty
// when it is not there or the list cannot be read.
QString storedName(const QString &alias, const QString &table);

} // namespace Tables
