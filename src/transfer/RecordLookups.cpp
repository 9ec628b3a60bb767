#include "transfer/RecordLookups.h"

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
    query.close();
    query.setDatabaseName(session().DatabaseAlias);
    query.setRequestLive(false);
    query.setForwardOnly(false);
    query.clearSql();
    query.addSql(statement);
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

QString ClientRegister::IzRegistra(const QString &clientNumber)
{
    bool ok = false;
    qint64 number = clientNumber.toLongLong(&ok);
    if (!ok)
        number = 0;
    const std::optional<QString> code = find(number);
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
