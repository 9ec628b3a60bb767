#pragma once

#include <QList>
#include <QString>

#include <map>

struct LedgerValues;

// The sums of one currency over the lines of a file, in hundredths, of the amounts
// as the lines carry them (rounded to two decimals, halves away from zero).
struct CurrencyTotals
{
    QString code;                // SIF_VAL as the lines carry it; empty where VLT knows none
    qint64 debit = 0;            // BREME, in home currency
    qint64 credit = 0;           // DOBRO
    qint64 debitInCurrency = 0;  // BREME_VAL
    qint64 creditInCurrency = 0; // DOBRO_VAL

    // Debit equals credit, in home currency and in the currency.
    bool balanced() const { return debit == credit && debitInCurrency == creditInCurrency; }
};

// What a run's file carries, as the accountant checks it against the back office:
// the rows that left no line, and per currency the sums of the lines' amounts.
// The sums are exact: whole hundredths, never binary fractions, so that a month of
// a million lines adds up to the cent.
class TransferSummary
{
public:
    // A data line of the file. Throws AppError when an amount or a sum leaves the
    // range of whole hundredths (beyond 92 quadrillion): no booking holds such an
    // amount, and a sum that cannot be told must not pass for one.
    void addLine(const LedgerValues &values);

    // A row of the selection that left no line: its four amounts are zero.
    void addSkipped() { ++m_skipped; }

    qint64 skipped() const { return m_skipped; }

    // In the order of the currency codes.
    QList<CurrencyTotals> currencies() const;

    // Hundredths with a point and two decimals: 12345 -> "123.45", -5 -> "-0.05".
    static QString formatHundredths(qint64 hundredths);

private:
    std::map<QString, CurrencyTotals> m_currencies;
    qint64 m_skipped = 0;
};
