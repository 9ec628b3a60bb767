#pragma once

#include <QDate>
#include <QString>

#include <array>
#include <utility>

// The values of one data line of the general-ledger import file, in field order.
// Fields 15 (AKCIJA) and 16 (NAMEN) are always empty and have no member.
struct LedgerValues
{
    QString agencija;    // 1 short name of the organisational unit
    QString partner;     // 2 the booking's person number
    QString konto;       // 3 account code
    QDate datDok;        // 4 booking date; an invalid date is the null date
    QDate datKnj;        // 5
    QDate datVal;        // 6
    double breme = 0;    // 7 debit in home currency
    double dobro = 0;    // 8 credit in home currency
    QString sifVal;      // 9 numeric code of the currency
    double bremeVal = 0; // 10 debit in the booking currency
    double dobroVal = 0; // 11 credit in the booking currency
    int stevTem = 0;     // 12 transfer number
    QString opis;        // 13 booking text
    QString vpo;         // 14 "401", "400" or "412"

    // Only a row with an amount becomes a line of the file.
    bool hasAmount() const;

private:
    template <typename Values> static auto textFieldsOf(Values &v)
    {
        using Text = decltype(&v.agencija);
        return std::array<std::pair<const char *, Text>, 6>{{{"AGENCIJA", &v.agencija},
                                                             {"PARTNER", &v.partner},
                                                             {"KONTO", &v.konto},
                                                             {"SIF_VAL", &v.sifVal},
                                                             {"OPIS", &v.opis},
                                                             {"VPO", &v.vpo}}};
    }

public:
    // The text fields by their names in the file's header, in field order.
    auto textFields() const { return textFieldsOf(*this); }
    auto textFields() { return textFieldsOf(*this); }
};

// The layout of the general-ledger import file: one header line, then a data line
// per booking row, each field as "|value|", fields separated by ";". Lines are
// returned without their line end.
namespace LedgerRecord {

QString headerLine();

// The sixteen fields of the values; amounts with this decimal separator.
QString dataLine(const LedgerValues &values, const QString &decimalSeparator);

// The transfer number (STEVTEM) of the first data line of a file that begins with
// these bytes; 0 when they hold no complete data line or the field is no number.
int transferNumberOf(const QByteArray &fileStart);

// The text with every "|" doubled, so that the importer does not take it for the
// end of the field. Only the transfer number and the booking text go through it.
QString DvojnaCrta(const QString &text);

// DDMMYYYY; a missing date is day zero, 30 December 1899: "30121899".
QString formatDate(const QDate &date);

// The "#.##" pattern: rounded to two decimals with halves away from zero, no
// integer digit below one, no trailing zeros, and nothing at all for zero:
// 1234.5 -> "1234,5", 0.5 -> ",5", -7.25 -> "-7,25", 0 -> "".
QString formatAmount(double value, const QString &decimalSeparator);

// The amount as formatAmount() writes it, in whole hundredths: 1.005 -> 101,
// -7.25 -> -725, 0.004 -> 0. Throws AppError beyond what a qint64 holds (about
// 92 quadrillion), far above any amount a booking can carry.
qint64 hundredths(double value);

// The workstation's decimal separator: on Unix the locale of LC_ALL, else
// LC_NUMERIC, else LANG (the C library's rule for numbers), and the Slovenian
// comma where that is the C or POSIX locale (RegionalSettings).
QString workstationDecimalSeparator();

} // namespace LedgerRecord
