#pragma once

#include <QDate>
#include <QList>
#include <QString>

class ListingModel;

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

// Every row of a listing from its first to its last, its columns taken by name. A
// column the listing lacks (the history list has none of them) reads as empty or 0.
QList<ReportRow> read(ListingModel &listing);

} // namespace ReportRows
