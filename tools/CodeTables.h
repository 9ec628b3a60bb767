#pragma once

#include <QSqlDatabase>
#include <QString>

#include <vector>

// The code tables that the demo and the benchmark share: currencies, units and
// the chart of accounts of a securities back office.
namespace CodeTables {

struct Currency
{
    const char *code;   // VLT.SFVLT, as bookings carry it in VALUTA
    const char *number; // VLT.ST, the numeric code the ledger wants
    const char *name;   // VLT.KRT, UTF-8
    double rate;        // home-currency value of one unit
    int weight;         // share of the bookings in this currency
};
const std::vector<Currency> &currencies();

struct Unit
{
    int key;               // ORG.SFORG
    const char *shortName; // ORG.KRT, the ledger's agency
    const char *name;      // UTF-8
};
const std::vector<Unit> &units();

struct Account
{
    int key;               // SIFKONT.CTRL, below 100
    const char *code;      // SIFKONT.OZNAKA
    const char *subledger; // SIFKONT.SALDAKONTEN, null for none
    const char *name;      // UTF-8
};
const std::vector<Account> &accounts();
// The key of the account with this code; throws AppError for an unknown code.
int accountKey(const char *code);

// Writes the currencies (VLT), the units (ORG) and the accounts (SIFKONT).
void write(const QSqlDatabase &db);

} // namespace CodeTables
