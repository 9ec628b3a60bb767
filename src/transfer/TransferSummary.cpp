/*
 * Adds a file's data lines into per-currency sums of whole hundredths, keyed by the code as each
 * line carries it, and formats hundredths for the run's account. Each line's four amounts go
 * through LedgerRecord::hundredths and an overflow-checked addition, so a sum that would wrap
 * throws AppError naming the currency.
 */
#include "transfer/TransferSummary.h"

#include "base/AppError.h"
#include "transfer/LedgerFile.h"
#include "transfer/LedgerRecord.h"

#include <QtNumeric>

namespace {

void addAmount(qint64 &sum, double amount, const QString &code)
{
    // qAddOverflow stores the sum and returns true when it wrapped; the throw then names the
    // currency whose sum overflowed.
    if (qAddOverflow(sum, LedgerRecord::hundredths(amount), &sum))
        throw AppError(QStringLiteral("Vsota zneskov valute %1 presega največjo vsoto, ki jo "
                                      "povzetek prenosa zna sešteti.")
                           .arg(code));
}

} // namespace

void TransferSummary::addLine(const LedgerValues &values)
{
    // The code as the line carries it, which is what the accountant compares.
    const QString code = LedgerFile::carried(values.sifVal);
    // A code met for the first time gets an entry with zero sums, and its code is filled in on the
    // next line.
    CurrencyTotals &totals = m_currencies[code];
    totals.code = code;
    addAmount(totals.debit, values.breme, code);
    addAmount(totals.credit, values.dobro, code);
    addAmount(totals.debitInCurrency, values.bremeVal, code);
    addAmount(totals.creditInCurrency, values.dobroVal, code);
}

QList<CurrencyTotals> TransferSummary::currencies() const
{
    QList<CurrencyTotals> list;
    list.reserve(qsizetype(m_currencies.size()));
    // std::map walks its keys in ascending order, which gives the list its order by currency code.
    for (const auto &[code, totals] : m_currencies)
        list << totals;
    return list;
}

QString TransferSummary::formatHundredths(qint64 hundredths)
{
    // The magnitude as unsigned: the lowest qint64 has no positive counterpart.
    const quint64 magnitude = hundredths < 0 ? 0 - quint64(hundredths) : quint64(hundredths);
    // Both parts come from the magnitude, and the sign is added in front: 7 gives 0 and "07", so
    // "0.07"; without the padding it would read "0.7".
    return (hundredths < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) +
           QLatin1Char('.') + QString::number(magnitude % 100).rightJustified(2, QLatin1Char('0'));
}
