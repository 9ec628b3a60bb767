#include "review/ReportRows.h"

#include "db/ListingStatement.h"
#include "db/Query.h"
#include "transfer/BookingColumns.h"
#include "transfer/LedgerRecord.h"

#include <QSet>

#include <optional>

namespace {

// An amount in cents, rounded as the general-ledger file rounds it, so that the
// report's sums are the sums of the file's amounts; empty or not a number gives 0.
// Throws AppError for an amount beyond what the sums can hold.
qint64 cents(const QVariant &amount)
{
    bool ok = false;
    const double value = amount.toDouble(&ok);
    return ok ? LedgerRecord::hundredths(value) : 0;
}

// The report's columns of a listing's rows; the ones the listing lacks are known
// once, from its first row.
class RowReader
{
public:
    explicit RowReader(const Query &rows)
    {
        const QStringList names = rows.fieldNames();
        for (const QString &field : names)
            m_fields.insert(field.toUpper());
    }

    ReportRow read(const Query &rows) const
    {
        using namespace BookingColumns;
        const auto value = [&](const QString &field) {
            return m_fields.contains(field) ? rows.value(field) : QVariant();
        };
        ReportRow row;
        const QVariant date = value(DATUMV);
        bool dateOk = false;
        const QDate day = dateValue(date, &dateOk);
        if (dateOk && !date.isNull())
            row.datumv = day; // an empty date prints as nothing, not as day zero
        row.sfdjv = value(SFDJV).toString();
        row.konto = value(KONTO).toString();
        row.valuta = value(VALUTA).toString();
        row.bznesek = cents(value(BZNESEK));
        row.dznesek = cents(value(DZNESEK));
        row.bzneseksit = cents(value(BZNESEKSIT));
        row.dzneseksit = cents(value(DZNESEKSIT));
        return row;
    }

private:
    QSet<QString> m_fields;
};

} // namespace

namespace ReportRows {

void forEach(const ListingStatement &listing, const std::function<void(const ReportRow &)> &row)
{
    std::optional<RowReader> reader;
    ListingRows::forEach(listing, [&](const Query &rows) {
        if (!reader)
            reader.emplace(rows);
        row(reader->read(rows));
    });
}

} // namespace ReportRows
