#pragma once

#include "db/Query.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

class ErrorList;
class UserInterface;

// The look-ups of a transfer run's rows. Each puts its statement into a query of
// its own once, when it is made, and from then on only binds a value and runs it;
// no answer leaves its statement open. Answers are kept for the
// run: a month's bookings name the same persons and currencies thousands of
// times. A statement that failed leaves nothing behind and is asked again.

// A person of the person table, as the export needs it.
struct Person
{
    QString kind;         // SFSOS, one letter ("P", "F", "d", ...)
    QString clientNumber; // KRTBNK: the person's number in the client register, as text
};

class PersonLookup
{
public:
    // The look-up asks the database of the alias.
    explicit PersonLookup(const QString &alias);

    // The person with this number; empty kind and client number when there is
    // none. Throws DbError when the statement fails.
    Person find(qint64 number);

    // The statement for this number, as the user sees it in a message.
    static QString statementFor(qint64 number);

    // Asks for these persons ahead, a thousand a statement on a query of their own,
    // instead of one round trip a person: the answers are those find() would give.
    // When that fails nothing more is kept, and each person is asked on its own.
    void preload(const QSet<qint64> &numbers);

    // The person when already known, without asking.
    const Person *known(qint64 number) const;

private:
    Query m_query{QStringLiteral("Q4")};
    QHash<qint64, Person> m_known;
};

class CurrencyLookup
{
public:
    explicit CurrencyLookup(const QString &alias);

    // The numeric code of the currency; empty when the currency table has none or
    // cannot be read, and the line then goes without it.
    QString numericCode(const QString &currency);

private:
    Query m_query{QStringLiteral("Q3")};
    QHash<QString, QString> m_known;
};

// The client register of the depository system, which names each client's code.
class ClientRegister
{
public:
    ClientRegister(const QString &alias, UserInterface &ui, ErrorList &errors);

    // The register code of the client (DEP_INST), asked by the client number read
    // as an integer (0 when it is not one). Without a register row the error list
    // gets a line naming the client number as given, and the code is empty. When
    // the statement fails the user sees it and the DbError goes on.
    QString IzRegistra(const QString &clientNumber);

    // The client number as the register is asked for it: 0 when it is not an integer.
    static qint64 clientNumberOf(const QString &clientNumber);

    // Asks for these clients ahead, as PersonLookup::preload() does for persons.
    // Nothing goes to the error list here: a client without a register row is told
    // there each time a row asks for it.
    void preload(const QSet<qint64> &clientNumbers);

private:
    std::optional<QString> find(qint64 clientNumber);
    static QString statementFor(qint64 clientNumber);

    Query m_query{QStringLiteral("Qregister")};
    UserInterface &m_ui;
    ErrorList &m_errors;
    QHash<qint64, std::optional<QString>> m_known; // no value: the register has no row
    // A row asks for the same client up to three times (its person, the one who
    // finally stands on the line, the partner rule): the last answer, by the text
    // it was asked for by.
    bool m_answered = false;
    QString m_lastClientNumber;
    std::optional<QString> m_lastAnswer;
};
