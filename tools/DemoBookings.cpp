#include "DemoBookings.h"

#include "BusinessCases.h"
#include "CodeTables.h"
#include "DemoParties.h"
#include "ToolSql.h"
#include "Weighted.h"
#include "WorkingDays.h"
#include "base/AppError.h"

#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace {

const int ordinaryEvents = 170;
const unsigned seed = 20240501;
const int unknownAccount = 99; // a KONTO without a SIFKONT row

// One double-entry pair: a debit and a credit booking of the same amount.
struct Pair
{
    QDate date;
    int settlementDays = 0; // DATUMZ lies this many working days after DATUMV
    QVariant eventActivity; // DOG.SFDJV; invalid: the bookings have no event
    QVariant ownActivity;   // KNJIZBE.DEJAVNOST
    int debitAccount = 0;   // SIFKONT.CTRL
    int creditAccount = 0;
    QVariant partner;
    QVariant security;
    QVariant contract;
    QVariant unit;
    const char *currency = "EUR";
    double amount = 0;
    QString text;
};

QVariant code(char c)
{
    return QString(QLatin1Char(c));
}

double homeAmount(const char *currency, double amount)
{
    for (const CodeTables::Currency &c : CodeTables::currencies())
        if (std::strcmp(c.code, currency) == 0)
            return c.rate == 1.0 ? amount : std::round(amount * c.rate * 100.0) / 100.0;
    throw AppError(QStringLiteral("Valute %1 ni.").arg(QString::fromLatin1(currency)));
}

class Calendar
{
public:
    Calendar(const QDate &from, const QDate &to) : m_days(workingDays(from, to)) {}
    int count() const { return int(m_days.size()); }
    // The working day with this index, counted from the start of the period.
    QDate day(int index) const { return m_days.at(std::clamp(index, 0, count() - 1)); }

private:
    std::vector<QDate> m_days;
};

class Dice
{
public:
    int below(int n) { return int(m_engine() % unsigned(n)); }
    template <typename T> const T &pick(const std::vector<T> &list)
    {
        return list.at(size_t(below(int(list.size()))));
    }

private:
    std::mt19937 m_engine{seed};
};

const BusinessCase &drawCase(Dice &dice)
{
    const std::vector<BusinessCase> &cases = businessCases();
    return entryAt(cases, dice.below(totalWeight(cases)));
}

const char *drawCurrency(Dice &dice)
{
    const std::vector<CodeTables::Currency> &list = CodeTables::currencies();
    return entryAt(list, dice.below(totalWeight(list))).code;
}

QVariant drawContract(Dice &dice, char activity)
{
    std::vector<int> keys;
    for (const DemoParties::Contract &c : DemoParties::contracts())
        if (c.activity == activity && c.key != DemoParties::specialCustodyContract)
            keys.push_back(c.key);
    if (keys.empty() || dice.below(4) == 0)
        return {};
    return dice.pick(keys);
}

Pair ordinaryPair(Dice &dice, const Calendar &calendar)
{
    static const std::vector<int> partners = DemoParties::soundPersons();
    const BusinessCase &c = drawCase(dice);
    Pair pair;
    pair.date = calendar.day(dice.below(calendar.count()));
    pair.eventActivity = code(c.activity);
    pair.ownActivity = code(c.activity);
    pair.debitAccount = CodeTables::accountKey(c.debit);
    pair.creditAccount = CodeTables::accountKey(c.credit);
    pair.partner = dice.pick(partners);
    pair.contract = drawContract(dice, c.activity);
    pair.unit = dice.pick(CodeTables::units()).key;
    pair.currency = drawCurrency(dice);
    pair.amount = (100 + dice.below(int(c.maxCents))) / 100.0;
    pair.text = QString::fromUtf8(c.text);
    if (c.withSecurity) {
        const char *security = dice.pick(DemoParties::securities()).code;
        pair.security = QString::fromLatin1(security);
        pair.text += QLatin1Char(' ') + QString::fromLatin1(security);
        pair.settlementDays = 2;
    }
    return pair;
}

bool isIssuerAccount(const char *code)
{
    return std::strncmp(code, "174601", 6) == 0;
}

// A pair for one of the special cases, on the working day with this index.
Pair specialPair(const Calendar &calendar, int day, const char *debit, const char *credit,
                 char activity, const char *text)
{
    Pair pair;
    pair.date = calendar.day(day);
    pair.eventActivity = code(activity);
    pair.ownActivity = code(activity);
    pair.debitAccount = CodeTables::accountKey(debit);
    pair.creditAccount = CodeTables::accountKey(credit);
    pair.partner = DemoParties::soundPersons().front();
    pair.unit = CodeTables::units().front().key;
    pair.amount = 1000.00;
    pair.text = QString::fromUtf8(text);
    // Bookings on an issuer's account name the security, whose issuer the ledger wants.
    if (isIssuerAccount(debit) || isIssuerAccount(credit))
        pair.security = QString::fromLatin1(DemoParties::securities().front().code);
    return pair;
}

// The cases a transfer treats specially, each once, spread over the period.
std::vector<Pair> specialPairs(const Calendar &calendar)
{
    const int n = calendar.count();
    std::vector<Pair> pairs;
    auto add = [&](int day, const char *debit, const char *credit, char activity,
                   const char *text) -> Pair & {
        pairs.push_back(specialPair(calendar, day, debit, credit, activity, text));
        return pairs.back();
    };

    // Own code and event code that disagree: either one places a booking in an activity.
    add(n / 9, "174601", "110200", 'L', "Nakup delnic CSEG, dogodek trgovanja").eventActivity =
        code('N');
    add(n / 8, "151000", "280100", 'N', "Nakup za stranko, dogodek skrbništva").eventActivity =
        code('C');
    add(n / 7, "151100", "750000", 'T', "Provizija brez lastne šifre dejavnosti").ownActivity =
        QVariant();
    add(n / 6, "994000", "995000", 'C', "Prevzem v skrbništvo, dogodek lastnega portfelja")
        .eventActivity = code('L');

    // An account key without a row in the chart of accounts: never selected.
    add(n / 5, "174601", "110200", 'L', "Knjižba na konto brez šifranta").debitAccount =
        unknownAccount;

    // Bookings whose four amounts are all zero.
    add(n / 4, "151200", "750100", 'U', "Stornirana provizija – ničelni znesek").amount = 0;
    add(n / 4 + 1, "110200", "770000", 'L', "Dividenda Žito – ničelni znesek").amount = 0;

    // A text with the ledger file's field marks.
    add(n / 3, "151100", "750000", 'T', "Provizija | posel 2024/117; popravek");

    // Missing event, unit and security type.
    add(n / 3 + 1, "151300", "750200", 'C', "Skrbniška provizija brez dogodka").eventActivity =
        QVariant();
    add(n / 3 + 2, "151000", "280100", 'N', "Nakup za stranko brez organizacijske enote").unit =
        QVariant();
    add(n / 3 + 3, "174601", "110200", 'L', "Nakup delnic brez vrste vrednostnega papirja")
        .security = QVariant();

    // Amounts with more than two decimals; the two commissions fall into one group.
    for (int i = 0; i < 2; ++i)
        add(n / 2, "151100", "750000", 'T', "Provizija – zaokrožitev").amount = 0.004;
    add(n / 2, "110200", "760100", 'L', "Obresti obveznice RS86 – Šoštanj").amount = 250.125;
    Pair &usd = add(n / 2 + 1, "151000", "280100", 'N', "Nakup ameriških delnic za stranko");
    usd.currency = "USD";
    usd.amount = 1234.5678;

    // Two commissions of one client on one day: one line in a grouped transfer.
    add(n / 2 + 2, "151100", "750000", 'T', "Provizija za nakup ZPOG").amount = 12.50;
    add(n / 2 + 2, "151100", "750000", 'T', "Provizija za prodajo ZPOG").amount = 7.30;

    // Persons whose register entry cannot give a partner number.
    add(2 * n / 3, "151000", "280100", 'N', "Nakup za stranko – koda registra T").partner =
        DemoParties::personWithCodeT;
    add(2 * n / 3, "151100", "750000", 'T', "Provizija – prazna koda registra").partner =
        DemoParties::personWithEmptyCode;
    add(2 * n / 3 + 1, "151300", "750200", 'C', "Skrbniška provizija – koda registra X12").partner =
        DemoParties::personWithCodeX12;
    add(2 * n / 3 + 1, "17460110", "995000", 'C', "Prenos obveznic na podkonto izdajatelja")
        .partner = DemoParties::personWithCodeT;
    add(2 * n / 3 + 2, "110200", "770000", 'L', "Dividenda – stranka ni v registru").partner =
        DemoParties::personNotInRegister;
    add(2 * n / 3 + 2, "151200", "750100", 'U', "Upravljavska provizija – stranka ni v registru")
        .partner = DemoParties::personNotInRegister;
    add(2 * n / 3 + 3, "151000", "280100", 'N', "Nakup za fizično osebo Čeh").partner =
        DemoParties::naturalPerson;

    // The custody contract the ledger takes under a sign of its own.
    add(3 * n / 4, "994000", "995000", 'C', "Prevzem v skrbništvo po pogodbi 64024").contract =
        DemoParties::specialCustodyContract;
    return pairs;
}

void writePairs(const QSqlDatabase &db, std::vector<Pair> pairs)
{
    // Keys grow with the date, as in a back office that books day by day.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const Pair &a, const Pair &b) { return a.date < b.date; });
    RowWriter events(db, QStringLiteral("DOG"),
                     {QStringLiteral("IDDOG"), QStringLiteral("IDPOG"), QStringLiteral("SFDJV")});
    RowWriter bookings(db, QStringLiteral("KNJIZBE"),
                       {QStringLiteral("CTRL"), QStringLiteral("DATUMV"), QStringLiteral("DATUMK"),
                        QStringLiteral("DATUMZ"), QStringLiteral("DEJAVNOST"),
                        QStringLiteral("IDPOG"), QStringLiteral("VP"), QStringLiteral("PARTNER"),
                        QStringLiteral("KONTO"), QStringLiteral("STRAN"), QStringLiteral("VALUTA"),
                        QStringLiteral("BZNESEK"), QStringLiteral("DZNESEK"),
                        QStringLiteral("BZNESEKSIT"), QStringLiteral("DZNESEKSIT"),
                        QStringLiteral("TEKST"), QStringLiteral("IDMASTER"), QStringLiteral("OE"),
                        QStringLiteral("PRENOSNOV")});
    int eventKey = 0;
    int bookingKey = 0;
    for (const Pair &pair : pairs) {
        QVariant event;
        if (pair.eventActivity.isValid()) {
            event = ++eventKey;
            events.add({event, pair.contract, pair.eventActivity});
        }
        const QString currency = QString::fromLatin1(pair.currency);
        const double home = homeAmount(pair.currency, pair.amount);
        const QDate settlement = workingDayAfter(pair.date, pair.settlementDays);
        for (const bool debit : {true, false}) {
            bookings.add({++bookingKey, pair.date, pair.date, settlement, pair.ownActivity,
                          pair.contract, pair.security, pair.partner,
                          debit ? pair.debitAccount : pair.creditAccount,
                          debit ? QStringLiteral("B") : QStringLiteral("D"), currency,
                          debit ? pair.amount : 0.0, debit ? 0.0 : pair.amount, debit ? home : 0.0,
                          debit ? 0.0 : home, pair.text, event, pair.unit, QVariant()});
        }
    }
}

} // namespace

namespace DemoBookings {

void write(const QSqlDatabase &db, const QDate &from, const QDate &to)
{
    const Calendar calendar(from, to);
    Dice dice;
    std::vector<Pair> pairs = specialPairs(calendar);
    for (int i = 0; i < ordinaryEvents; ++i)
        pairs.push_back(ordinaryPair(dice, calendar));
    writePairs(db, std::move(pairs));
}

} // namespace DemoBookings
