#pragma once

#include <QDate>
#include <QString>

#include <functional>

class Query;

// A listing as it is opened: its connection, its statement and the period it is
// filtered by. The grid's model is opened from it, and a report reads it again
// row by row, so both show the rows of one statement.
struct ListingStatement
{
    QString alias;
    QString sql; // empty: no listing
    QDate from;  // :DATUM1, where the statement names it
    QDate to;    // :DATUM2

    // Puts the statement and its period into a query, on the listing's connection.
    void putInto(Query &query) const;
};

namespace ListingRows {

// Runs the listing on a query of its own, read forward, and hands its rows to
// `row` one at a time, never holding them all; a listing without a statement has
// no rows. Throws DbError.
void forEach(const ListingStatement &listing, const std::function<void(const Query &)> &row);

} // namespace ListingRows
