/*
 * Looks up persons, currencies and client-register codes for booking rows, caching each answer in
 * a hash for the whole run. A single look-up binds a value into the query prepared in the
 * constructor, reads the first row and closes the query. preload() fills the same caches ahead
 * through preloadInto on the separate query "Q2", so later find() calls hit the cache.
 * ClientRegister also keeps a memo of the last text asked and reports a missing register row to
 * the error list on every call.
 */
#include "transfer/RecordLookups.h"

#include "base/AppError.h"
#include "base/UserInterface.h"
#include "db/DbError.h"
#include "db/InLists.h"
#include "db/Query.h"
#include "transfer/ErrorList.h"

namespace {

// The number is bound; a message shows the statement with the number in its place.
const QString personStatement = QStringLiteral("SELECT SFSOS, KRTBNK FROM OSB  WHERE SFOSB=");
const QString registerStatement =
    QStringLiteral(" select dep_inst from systwodb_ykoni  WHERE CLIENTNO  = ");
const QString currencyStatement =
    QStringLiteral("SELECT SFVLT,ST, KRT FROM VLT  WHERE SFVLT=:SFVLT ");

// Asks for the numbers not known yet, a thousand at a time, and keeps for each the
// value read() gives of its first row (as the one-by-one look-up takes it), or the
// empty value when it has none. When the statements fail nothing is kept, and each
// number is asked for on its own as it comes.
template <typename Value, typename Reader>
void preloadInto(QHash<qint64, Value> &known, const QString &alias,
                 const QString &statement, const QString &keyColumn, const QSet<qint64> &numbers,
                 Reader read)
{
    Query spare(QStringLiteral("Q2"));
    QList<qint64> wanted;
    // Numbers already cached are left out, so a repeated preload asks only for new ones.
    for (const qint64 number : numbers)
        if (!known.contains(number))
            wanted << number;
    QHash<qint64, Value> found;
    try {
        forEachInList(wanted, [&](const QString &values) {
            spare.setStatement(alias, statement + values + QStringLiteral(")"));
            for (spare.open(); !spare.eof(); spare.next()) {
                const qint64 number = spare.asWholeNumber(keyColumn);
                if (!found.contains(number))
                    found.insert(number, read(spare));
            }
            return true;
        });
    } catch (const AppError &) {
        // Returning here drops found, so even rows read before the failure are not kept and known
        // stays as it was.
        return;
    }
    for (const qint64 number : wanted)
        known.insert(number, found.value(number));
}

} // namespace

PersonLookup::PersonLookup(const QString &alias)
{
    m_query.setStatement(alias, personStatement + QStringLiteral(":SFOSB"));
}

Person PersonLookup::find(qint64 number)
{
    // A cached empty person answers too, so a person missing from the table is asked for only
    // once.
    const auto known = m_known.constFind(number);
    if (known != m_known.cend())
        return *known;
    m_query.setValue(QStringLiteral("SFOSB"), number);
    m_query.open();
    Person person;
    if (!m_query.eof()) {
        person.kind = m_query.asString(QStringLiteral("SFSOS"));
        person.clientNumber = m_query.asString(QStringLiteral("KRTBNK"));
    }
    m_query.close();
    m_known.insert(number, person);
    return person;
}

QString PersonLookup::statementFor(qint64 number)
{
    return personStatement + QString::number(number);
}

void PersonLookup::preload(const QSet<qint64> &numbers)
{
    preloadInto(m_known, m_query.alias(),
                QStringLiteral("SELECT SFOSB, SFSOS, KRTBNK FROM OSB WHERE SFOSB IN ("),
                QStringLiteral("SFOSB"), numbers, [](const Query &row) {
                    return Person{row.asString(QStringLiteral("SFSOS")),
                                  row.asString(QStringLiteral("KRTBNK"))};
                });
}

const Person *PersonLookup::known(qint64 number) const
{
    const auto it = m_known.constFind(number);
    // The pointer points into the hash and is valid only until m_known next changes, since a QHash
    // insertion may move its items.
    return it == m_known.cend() ? nullptr : &*it;
}

CurrencyLookup::CurrencyLookup(const QString &alias)
{
    m_query.setStatement(alias, currencyStatement);
}

QString CurrencyLookup::numericCode(const QString &currency)
{
    // A missing currency is asked for as an empty text, as it reads, so that it
    // shares its answer with an empty one.
    const QString code = currency.isNull() ? QStringLiteral("") : currency;
    const auto known = m_known.constFind(code);
    if (known != m_known.cend())
        return *known;
    QString numeric;
    try {
        m_query.setValue(QStringLiteral("SFVLT"), code);
        m_query.open();
        if (!m_query.eof())
            numeric = m_query.asString(QStringLiteral("ST"));
        m_query.close();
    } catch (const DbError &) {
        return QString(); // the line goes without the code; the next row asks again
    }
    // An empty answer is cached too, so a currency missing from the table is asked for only once.
    m_known.insert(code, numeric);
    return numeric;
}

ClientRegister::ClientRegister(const QString &alias, UserInterface &ui,
                               ErrorList &errors)
    : m_ui(ui), m_errors(errors)
{
    m_query.setStatement(alias, registerStatement + QStringLiteral(":CLIENTNO"));
}

qint64 ClientRegister::clientNumberOf(const QString &clientNumber)
{
    bool ok = false;
    // "123" gives 123, while "" or "12a" gives 0, so every unreadable client number shares the
    // register answer for 0.
    const qint64 number = clientNumber.toLongLong(&ok);
    return ok ? number : 0;
}

void ClientRegister::preload(const QSet<qint64> &clientNumbers)
{
    preloadInto(m_known, m_query.alias(),
                QStringLiteral("SELECT CLIENTNO, DEP_INST FROM systwodb_ykoni WHERE CLIENTNO IN ("),
                QStringLiteral("CLIENTNO"), clientNumbers, [](const Query &row) {
                    return std::optional<QString>(row.asString(QStringLiteral("DEP_INST")));
                });
}

QString ClientRegister::IzRegistra(const QString &clientNumber)
{
    // The memo compares the text, not the number, so "007" after "7" runs find() again, which then
    // answers from m_known by the same number 7. If find() throws, the memo stays as it was and
    // the next call asks again.
    if (!m_answered || clientNumber != m_lastClientNumber) {
        m_lastAnswer = find(clientNumberOf(clientNumber));
        m_lastClientNumber = clientNumber;
        m_answered = true;
    }
    const std::optional<QString> &code = m_lastAnswer;
    // The error line is added on every call that yields no code, including calls answered by the
    // memo.
    if (!code) {
        m_errors.missingRegisterEntry(clientNumber);
        return QString();
    }
    return *code;
}

std::optional<QString> ClientRegister::find(qint64 clientNumber)
{
    const auto known = m_known.constFind(clientNumber);
    if (known != m_known.cend())
        return *known;
    std::optional<QString> code;
    try {
        m_query.setValue(QStringLiteral("CLIENTNO"), clientNumber);
        m_query.open();
        if (!m_query.eof())
            code = m_query.asString(QStringLiteral("DEP_INST"));
        m_query.close();
    } catch (const DbError &) {
        // The user sees the statement with the number written out. Nothing is cached, so this
        // client is asked for again later.
        m_ui.showMessage(statementFor(clientNumber));
        throw;
    }
    m_known.insert(clientNumber, code);
    return code;
}

QString ClientRegister::statementFor(qint64 clientNumber)
{
    return registerStatement + QString::number(clientNumber);
}
