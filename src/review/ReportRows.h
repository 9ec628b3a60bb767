#pragma once

#include <QDate>
#include <QString>

#include <functional>

class Query;
struct ListingStatement;

// One line of the exported data report: the listing's columns it prints, the
// amounts in cents (the listing rounds them to two decimals), so that sums are exact.
struct ReportRow
{
    QDate datumv; // invalid when empty
    QString sfdjv;
    QString konto;
    QString valuta;
    qint64 bznesek = 0;    // debit
    qint64 dznesek = 0;    // credit
    qint64 bzneseksit = 0; // debit in home currency
    qint64 dzneseksit = 0; // credit in home currency
};

namespace ReportRows {

// Every row of a listing in its order, read from the database one at a time and
// handed to `row`; its columns are taken by name, and a column the listing lacks
// (the history list has none of them) reads as empty or 0. Throws DbError, and
// AppError for an amount too large to be summed.
void forEach(const ListingStatement &listing, const std::function<void(const ReportRow &)> &row);

} // namespace ReportRows
