#include "transfer/RecordMapper.h"

#include "base/UserInterface.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "transfer/BookingColumns.h"
#include "transfer/ErrorList.h"
#include "transfer/OutputFiles.h"

#include <QStringList>

namespace {

// The contract whose lines the general ledger books to a register of its own.
constexpr qint64 separateRegisterContract = 64024;

// Account class 151 names its partner by the register code only for these
// activities and kinds of person (the letter's case matters).
bool partnerRule151Applies(const QString &activityCode, const QString &personKind,
                           const QString &account)
{
    static const QStringList activities =
        activityCodes(Activity::Trading) + activityCodes(Activity::Custody);
    static const QStringList kinds = {
        QStringLiteral("P"), QStringLiteral("B"), QStringLiteral("D"),
        QStringLiteral("d"), QStringLiteral("H"), QStringLiteral("J"),
        QStringLiteral("p"), QStringLiteral("S"), QStringLiteral("V")};
    return activities.contains(activityCode) && kinds.contains(personKind) &&
           account.startsWith(QStringLiteral("151"));
}

// The partner number in a register code: the digits after the leading letter N,
// T or C, or the whole code without one; at most nine of them, 0 when they are
// not a number.
int partnerNumber(const QString &registerCode)
{
    const bool lettered = registerCode.startsWith(QLatin1Char('N')) ||
                          registerCode.startsWith(QLatin1Char('T')) ||
                          registerCode.startsWith(QLatin1Char('C'));
    bool ok = false;
    const int number = registerCode.mid(lettered ? 1 : 0, 9).toInt(&ok);
    return ok ? number : 0;
}

} // namespace

RecordMapper::RecordMapper(const QString &alias, UserInterface &ui, ErrorList &errors,
                           Activity activity, int transferNumber)
    : m_ui(ui), m_errors(errors), m_activity(activity), m_transferNumber(transferNumber),
      m_vpo(OutputFiles::activitySuffix(activity)), m_persons(alias), m_currencies(alias),
      m_register(alias, ui, errors)
{}

LedgerValues RecordMapper::map(const Query &row)
{
    LedgerValues v;
    v.agencija = row.asString(BookingColumns::ORGKRT);
    v.partner = row.asString(BookingColumns::SFOSB);
    v.konto = row.asString(BookingColumns::KONTO);
    v.datDok = row.asDate(BookingColumns::DATUMV);
    v.datKnj = row.asDate(BookingColumns::DATUMK);
    v.datVal = row.asDate(BookingColumns::DATUMZ);
    v.breme = row.asFloat(BookingColumns::BZNESEKSIT);
    v.dobro = row.asFloat(BookingColumns::DZNESEKSIT);
    v.bremeVal = row.asFloat(BookingColumns::BZNESEK);
    v.dobroVal = row.asFloat(BookingColumns::DZNESEK);
    v.stevTem = m_transferNumber;
    v.opis = row.asString(BookingColumns::TEXT);
    v.vpo = row.asWholeNumber(BookingColumns::KNJIZBE_IDPOG) == separateRegisterContract
                ? QStringLiteral("412")
                : m_vpo;

    // The order of the look-ups is the order of their lines in the error list.
    const qint64 partner = row.asWholeNumber(BookingColumns::SFOSB);
    Person person = lookUpPerson(partner, QStringLiteral("Napaka v tabeli OSB\r"));
    v.sifVal = m_currencies.numericCode(row.asString(BookingColumns::VALUTA));
    // On an issuer's account the issuer of the security stands in for the person.
    if (row.asString(BookingColumns::SALDAKONTEN).toUpper() == QLatin1String("I")) {
        const qint64 issuer = row.asWholeNumber(BookingColumns::SFOSBIZD);
        person = lookUpPerson(issuer, QString());
    }
    // Own portfolio and custody check the person who finally stands on the line.
    if (m_activity == Activity::OwnPortfolio || m_activity == Activity::Custody)
        m_register.IzRegistra(person.clientNumber);
    checkPartner(row, v.konto, person);
    return v;
}

void RecordMapper::preload(const QSet<qint64> &persons)
{
    m_persons.preload(persons);
    QSet<qint64> clients;
    for (const qint64 number : persons)
        if (const Person *person = m_persons.known(number))
            clients << ClientRegister::clientNumberOf(person->clientNumber);
    m_register.preload(clients);
}

// A person of the row, for the own portfolio also checked against the register.
// When a statement fails the user sees the look-up's statement after the heading
// and the error goes on.
Person RecordMapper::lookUpPerson(qint64 number, const QString &failureHeading)
{
    try {
        const Person person = m_persons.find(number);
        if (m_activity == Activity::OwnPortfolio)
            m_register.IzRegistra(person.clientNumber);
        return person;
    } catch (const DbError &) {
        m_ui.showMessage(failureHeading + PersonLookup::statementFor(number));
        throw;
    }
}

// Accounts 151... (for some activities and kinds of person) and 174601 need a
// partner number from the register code; the error list names a person without one.
void RecordMapper::checkPartner(const Query &row, const QString &account, const Person &person)
{
    const QString activityCode = row.asString(BookingColumns::SFDJV);
    if (!partnerRule151Applies(activityCode, person.kind, account) &&
        account != QLatin1String("174601"))
        return;
    if (partnerNumber(m_register.IzRegistra(person.clientNumber)) == 0)
        m_errors.missingPartnerNumber(person.clientNumber, activityCode, person.kind, account);
}
