#include "transfer/RecordLookups.h"

#include "app/AppError.h"
#include "app/Session.h"
#include "app/UserInterface.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "transfer/ErrorList.h"

namespace {

// The number is bound; a message shows the statement with the number in its place.
const QString personStatement = QStringLiteral("SELECT SFSOS, KRTBNK FROM OSB  WHERE SFOSB=");
const QString registerStatement =
    QStringLiteral(" select dep_inst from systwodb_ykoni  WHERE CLIENTNO  = ");
const QString currencyStatement =
    QStringLiteral("SELECT SFVLT,ST, KRT FROM VLT  WHERE SFVLT=:SFVLT ");

void putStatement(Query &query, const QString &statement)
{
    query.setStatement(session().DatabaseAlias, statement);
}

// Runs a statement for each thousand of the numbers, with the numbers in its
// IN list (they are the database's own), and hands every row to the reader.
template <typename Reader>
void askInBatches(Query &spare, const QString &statement, const QList<qint64> &numbers, Reader read)
{
    constexpr qsizetype batch = 1000; // what an IN list may hold on every server
    for (qsizetype start = 0; start < numbers.size(); start += batch) {
        QStringList list;
        for (qsizetype i = start; i < std::min(start + batch, numbers.size()); ++i)
            list << QString::number(numbers.at(i));
        putStatement(spare, statement + list.join(QLatin1Char(',')) + QStringLiteral(")"));
        for (spare.open(); !spare.eof(); spare.next())
            read(spare);
    }
    spare.close();
}

} // namespace

PersonLookup::PersonLookup(Query &query) : m_query(query)
{
    putStatement(m_query, personStatement + QStringLiteral(":SFOSB"));
}

Person PersonLookup::find(qint64 number)
{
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
    m_known.insert(number, person);
    return person;
}

QString PersonLookup::statementFor(qint64 number)
{
    return personStatement + QString::number(number);
}

void PersonLookup::preload(Query &spare, const QSet<qint64> &numbers)
{
    QList<qint64> wanted;
    for (const qint64 number : numbers)
        if (!m_known.contains(number))
            wanted << number;
    QHash<qint64, Person> found;
    try {
        askInBatches(spare, QStringLiteral("SELECT SFOSB, SFSOS, KRTBNK FROM OSB WHERE SFOSB IN ("),
                     wanted, [&found](const Query &row) {
                         const qint64 number = row.asWholeNumber(QStringLiteral("SFOSB"));
                         if (!found.contains(number)) // the first row, as find() takes it
                             found.insert(number, {row.asString(QStringLiteral("SFSOS")),
                                                   row.asString(QStringLiteral("KRTBNK"))});
                     });
    } catch (const AppError &) {
        spare.close();
        return;
    }
    for (const qint64 number : wanted)
        m_known.insert(number, found.value(number));
}

const Person *PersonLookup::known(qint64 number) const
{
    const auto it = m_known.constFind(number);
    return it == m_known.cend() ? nullptr : &*it;
}

CurrencyLookup::CurrencyLookup(Query &query) : m_query(query)
{
    putStatement(m_query, currencyStatement);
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
    } catch (const DbError &) {
        return QString(); // the line goes without the code; the next row asks again
    }
    m_known.insert(code, numeric);
    return numeric;
}

ClientRegister::ClientRegister(Query &query, UserInterface &ui, ErrorList &errors)
    : m_query(query), m_ui(ui), m_errors(errors)
{
    putStatement(m_query, registerStatement + QStringLiteral(":CLIENTNO"));
}

qint64 ClientRegister::clientNumberOf(const QString &clientNumber)
{
    bool ok = false;
    const qint64 number = clientNumber.toLongLong(&ok);
    return ok ? number : 0;
}

void ClientRegister::preload(Query &spare, const QSet<qint64> &clientNumbers)
{
    QList<qint64> wanted;
    for (const qint64 number : clientNumbers)
        if (!m_known.contains(number))
            wanted << number;
    QHash<qint64, QString> found;
    try {
        askInBatches(
            spare,
            QStringLiteral("SELECT CLIENTNO, DEP_INST FROM systwodb_ykoni WHERE CLIENTNO IN ("),
            wanted, [&found](const Query &row) {
                const qint64 number = row.asWholeNumber(QStringLiteral("CLIENTNO"));
                if (!found.contains(number)) // the first row, as find() takes it
                    found.insert(number, row.asString(QStringLiteral("DEP_INST")));
            });
    } catch (const AppError &) {
        spare.close();
        return;
    }
    for (const qint64 number : wanted) {
        const auto it = found.constFind(number);
        m_known.insert(number, it == found.cend() ? std::optional<QString>() : *it);
    }
}

QString ClientRegister::IzRegistra(const QString &clientNumber)
{
    const std::optional<QString> code = find(clientNumberOf(clientNumber));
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
    } catch (const DbError &) {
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
