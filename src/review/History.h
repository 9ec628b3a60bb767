#pragma once

#include <QString>

class TDM;

// The list of recorded transfers (table PRENOSGKNOV), newest first, in the grid.
namespace History {

// Puts the list into the grid, standing on its first row, the highest number.
// Throws DbError when it cannot be read.
void open(TDM &dm);

// Stands the grid on the list's row of a transfer, reading the whole list first;
// false when the list has none.
bool standOn(TDM &dm, int transfer);

// The same for the history panel's button: a list that cannot be read (no transfer
// recorded yet, a lost connection) is no message; the grid keeps what it showed.
void listAll(TDM &dm);

} // namespace History
