/*
 * Builds the back-office tables and indexes on a given database, for PostgreSQL or another back
 * end. Every statement passes through run, which fills in the type placeholders and executes it
 * through ToolSql::exec. create makes the tables first, then the booking indexes on KNJIZBE, then
 * the other indexes. The booking indexes can also be dropped and recreated by themselves, using
 * names taken from their CREATE statements.
 */
#include "BackOfficeSchema.h"

#include "ToolSql.h"
#include "db/Connection.h"

#include <QStringList>

namespace {

// Written once for both back ends: "%AMOUNT%" is an exact decimal (PostgreSQL's
// ROUND(x, 2) takes no double precision), "%TEXT%" a variable text.
const char *const tables[] = {
    "CREATE TABLE SIFKONT (CTRL INTEGER PRIMARY KEY, OZNAKA %TEXT%, SALDAKONTEN %TEXT%,"
    " NAZIV %TEXT%)",
    "CREATE TABLE DOG (IDDOG INTEGER PRIMARY KEY, IDPOG INTEGER, SFDJV %TEXT%)",
    "CREATE TABLE SFVP (SFVP %TEXT% PRIMARY KEY, SFOSBIZD INTEGER, NAZIV %TEXT%)",
    "CREATE TABLE POG (IDPOG INTEGER PRIMARY KEY, SFTPF %TEXT%, TXT %TEXT%)",
    "CREATE TABLE ORG (SFORG INTEGER PRIMARY KEY, KRT %TEXT%, NAZIV %TEXT%)",
    "CREATE TABLE OSB (SFOSB INTEGER PRIMARY KEY, SFSOS %TEXT%, KRTBNK %TEXT%, NAZIV %TEXT%)",
    "CREATE TABLE VLT (SFVLT %TEXT% PRIMARY KEY, ST %TEXT%, KRT %TEXT%)",
    "CREATE TABLE systwodb_ykoni (CLIENTNO INTEGER PRIMARY KEY, DEP_INST %TEXT%)",
    "CREATE TABLE KNJIZBE (CTRL INTEGER PRIMARY KEY, DATUMV DATE, DATUMK DATE, DATUMZ DATE,"
    " DEJAVNOST %TEXT%, IDPOG INTEGER, VP %TEXT%, PARTNER INTEGER, KONTO INTEGER,"
    " STRAN %TEXT%, VALUTA %TEXT%, BZNESEK %AMOUNT%, DZNESEK %AMOUNT%, BZNESEKSIT %AMOUNT%,"
    " DZNESEKSIT %AMOUNT%, TEKST %TEXT%, IDMASTER INTEGER, OE INTEGER, PRENOSNOV INTEGER)",
};

// Kept apart from otherIndexes because dropBookingIndexes and createBookingIndexes work on this
// list alone.
const char *const bookingIndexes[] = {
    "CREATE INDEX KNJIZBE_DATUMV ON KNJIZBE (DATUMV)",
    "CREATE INDEX KNJIZBE_PRENOSNOV ON KNJIZBE (PRENOSNOV)",
    "CREATE INDEX KNJIZBE_IDMASTER ON KNJIZBE (IDMASTER)",
    "CREATE INDEX KNJIZBE_KONTO ON KNJIZBE (KONTO)",
};

const char *const otherIndexes[] = {
    "CREATE INDEX SIFKONT_OZNAKA ON SIFKONT (OZNAKA)",
    "CREATE INDEX OSB_KRTBNK ON OSB (KRTBNK)",
};

void run(const QSqlDatabase &db, const QByteArray &statement)
{
    QString sql = QString::fromLatin1(statement);
    // PostgreSQL gets NUMERIC(20,6), other back ends a plain NUMERIC.
    sql.replace(QStringLiteral("%AMOUNT%"), ToolSql::isPostgres(db)
                                                ? QStringLiteral("NUMERIC(20,6)")
                                                : QStringLiteral("NUMERIC"));
    // Both back ends take the same text type.
    sql.replace(QStringLiteral("%TEXT%"), QStringLiteral("VARCHAR(200)"));
    ToolSql::exec(db, sql);
}

// The name a CREATE statement gives: "CREATE TABLE <name> (...", "CREATE INDEX <name> ON ...".
QString nameIn(const char *statement)
{
    // Fields are split on single spaces, so field 2 is the name. For example, "CREATE INDEX
    // KNJIZBE_KONTO ON ..." yields KNJIZBE_KONTO. A name containing a space, or a doubled space,
    // would break this.
    return QString::fromLatin1(statement).section(QLatin1Char(' '), 2, 2);
}

} // namespace

namespace BackOfficeSchema {

void create(const QString &alias)
{
    // The alias is resolved to its database through Connection::database.
    create(Connection::database(alias));
}

void create(const QSqlDatabase &db)
{
    for (const char *statement : tables)
        run(db, statement);
    // Indexes come after the tables, since each one names a table created above.
    createBookingIndexes(db);
    for (const char *statement : otherIndexes)
        run(db, statement);
}

void dropBookingIndexes(const QSqlDatabase &db)
{
    // This issues a bare "DROP INDEX <name>", with no table given.
    for (const char *statement : bookingIndexes)
        run(db, "DROP INDEX " + nameIn(statement).toLatin1());
}

void createBookingIndexes(const QSqlDatabase &db)
{
    for (const char *statement : bookingIndexes)
        run(db, statement);
}

QStringList tableNames()
{
    // Names come out in the order of the tables array.
    QStringList names;
    for (const char *statement : tables)
        names << nameIn(statement);
    return names;
}

} // namespace BackOfficeSchema
