#pragma once

#include "db/ListingStatement.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

class TDM;

// A transfer as the registry records it: its number and its period.
struct RecordedTransfer
{
    int number = 0;
    QDate from;
    QDate to;
};

// The list of recorded transfers (table PRENOSGKNOV), newest first.
namespace History {

// The list on a connection.
ListingStatement listing(const QString &alias);

// A registry row's transfer from its STPRENOSA, DATUM1 and DATUM2; none when one of
// them cannot be read as a number or a date.
std::optional<RecordedTransfer> transferOf(const QVariant &number, const QVariant &from,
                                           const QVariant &to);

// The registry's row of a transfer, read from the list row by row; none when the
// list has none. Throws DbError when it cannot be read.
std::optional<RecordedTransfer> find(const QString &alias, int transfer);

// Puts the list into the grid, standing on its first row, the highest number.
// Throws DbError when it cannot be read.
void open(TDM &dm, const QString &alias);

// The same for the history panel's button: a list that cannot be read (no transfer
// recorded yet, a lost connection) is no message; the grid keeps what it showed.
void listAll(TDM &dm, const QString &alias);

} // namespace History
