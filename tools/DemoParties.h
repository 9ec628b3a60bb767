#pragma once

#include <QSqlDatabase>

#include <vector>

// The persons, client register, security types and contracts of the demo back
// office. Most persons resolve cleanly in the register; a few carry the faults
// a transfer's error list reports.
namespace DemoParties {

struct Person
{
    int key;                  // OSB.SFOSB, the bookings' PARTNER
    const char *kind;         // OSB.SFSOS
    const char *clientNumber; // OSB.KRTBNK
    const char *registerCode; // systwodb_ykoni.DEP_INST; null: no register row
    const char *name;         // UTF-8
};
const std::vector<Person> &persons();

// Persons whose register code cannot give a partner number, and one without a row.
constexpr int personWithCodeT = 1014;     // DEP_INST "T"
constexpr int personWithEmptyCode = 1015; // DEP_INST ""
constexpr int personWithCodeX12 = 1016;   // DEP_INST "X12"
constexpr int personNotInRegister = 1017; // KRTBNK without a register row
// A natural person (kind "F"), whom the partner rules for clients leave alone.
constexpr int naturalPerson = 1011;

// Persons with a sound register code: the partners of ordinary bookings.
std::vector<int> soundPersons();

struct Security
{
    const char *code; // SFVP.SFVP
    int issuer;       // SFVP.SFOSBIZD, a person
    const char *name; // UTF-8
};
const std::vector<Security> &securities();

struct Contract
{
    int key;          // POG.IDPOG
    char activity;    // the activity the contract serves
    const char *type; // POG.SFTPF
    const char *text; // POG.TXT, UTF-8
};
const std::vector<Contract> &contracts();
// The custody contract whose bookings the ledger takes under a sign of their own.
constexpr int specialCustodyContract = 64024;

void write(const QSqlDatabase &db);

} // namespace DemoParties
