#pragma once

#include "ProgramHome.h"

#include <QStringList>
#include <QVariantMap>

// The back ends every SQL test runs on: "sqlite" always, "postgresql" on the
// server that ./test.sh starts. A test that runs once per back end:
//
//     void fieldAccess_data() { TestDatabase::backendRows(); }
//
// Without the server a PostgreSQL test fails; it never skips.
//
// A TestDatabase is a fresh, empty back office (tables, no rows) of one back end,
// in a program directory of its own (PRENOSGK_HOME, with aliases.ini), with the
// program's connection to it open under the alias.
class TestDatabase
{
public:
    static QStringList backends();
    // The rows of a _data() function: one per back end, in the column "backend".
    static void backendRows();

    explicit TestDatabase(const QString &backend, const QString &alias = QStringLiteral("LB"),
                          bool createTables = true);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    const QString &backend() const { return m_backend; }
    const QString &alias() const { return m_alias; }
    // The program directory of this test, ending with "/".
    QString home() const;

    // Runs a statement on the connection; throws DbError when it fails.
    void exec(const QString &sql) const;
    // The first column of the first row of a statement's result (invalid without a row).
    QVariant scalar(const QString &sql) const;
    // Inserts one row, with the values bound.
    void insert(const QString &table, const QVariantMap &values) const;

    // Every table with all its rows, as text in a fixed order: for showing that
    // something left the database as it was.
    QString contents() const;

    // The program's first command-line parameters for this database: alias, user
    // and password.
    QStringList loginArguments() const;

    // A second alias for the same database, as another workstation would name it:
    // the same SQLite file, or the same PostgreSQL database, natively or through
    // PostgreSQL's ODBC driver (dialect ansi). Not opened.
    void addAlias(const QString &alias, bool throughOdbc = false) const;

    // Closes the program's connection and opens it again.
    void reconnect() const;

    // PostgreSQL: lets no further session into this database; those open stay.
    void refuseNewSessions() const;
    // PostgreSQL: lets new sessions in again.
    void allowNewSessions() const;

    // Settings of the PostgreSQL test server (host, port, user, password); empty
    // host when ./test.sh did not start one.
    struct Server
    {
        QString host;
        int port = 0;
        QString user;
        QString password;
    };
    static Server postgresServer();

private:
    QString m_backend;
    QString m_alias;
    QString m_pgDatabase;
    ProgramHome m_home;
};
