#include "BackOfficeSchema.h"

#include "db/Connection.h"
#include "db/DbError.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

// Written once for both back ends: "%AMOUNT%" is an exact decimal (PostgreSQL's
// ROUND(x, 2) takes no double precision), "%TEXT%" a variable text.
const char *const statements[] = {
    "CREATE TABLE SIFKONT (CTRL INTEGER PRIMARY KEY, OZNAKA %TEXT%, SALDAKONTEN %TEXT%)",
    "CREATE TABLE DOG (IDDOG INTEGER PRIMARY KEY, IDPOG INTEGER, SFDJV %TEXT%)",
    "CREATE TABLE SFVP (SFVP %TEXT% PRIMARY KEY, SFOSBIZD INTEGER)",
    "CREATE TABLE POG (IDPOG INTEGER PRIMARY KEY, SFTPF %TEXT%, TXT %TEXT%)",
    "CREATE TABLE ORG (SFORG INTEGER PRIMARY KEY, KRT %TEXT%)",
    "CREATE TABLE OSB (SFOSB INTEGER PRIMARY KEY, SFSOS %TEXT%, KRTBNK %TEXT%)",
    "CREATE TABLE VLT (SFVLT %TEXT% PRIMARY KEY, ST %TEXT%, KRT %TEXT%)",
    "CREATE TABLE systwodb_ykoni (CLIENTNO INTEGER PRIMARY KEY, DEP_INST %TEXT%)",
    "CREATE TABLE KNJIZBE (CTRL INTEGER PRIMARY KEY, DATUMV DATE, DATUMK DATE, DATUMZ DATE,"
    " DEJAVNOST %TEXT%, IDPOG INTEGER, VP %TEXT%, PARTNER INTEGER, KONTO INTEGER,"
    " STRAN %TEXT%, VALUTA %TEXT%, BZNESEK %AMOUNT%, DZNESEK %AMOUNT%, BZNESEKSIT %AMOUNT%,"
    " DZNESEKSIT %AMOUNT%, TEKST %TEXT%, IDMASTER INTEGER, OE INTEGER, PRENOSNOV INTEGER)",
    "CREATE INDEX KNJIZBE_DATUMV ON KNJIZBE (DATUMV)",
    "CREATE INDEX KNJIZBE_PRENOSNOV ON KNJIZBE (PRENOSNOV)",
    "CREATE INDEX KNJIZBE_IDMASTER ON KNJIZBE (IDMASTER)",
    "CREATE INDEX KNJIZBE_KONTO ON KNJIZBE (KONTO)",
};

} // namespace

namespace BackOfficeSchema {

void create(const QString &alias)
{
    QSqlDatabase db = Connection::database(alias);
    const bool postgres = db.driver()->dbmsType() == QSqlDriver::PostgreSQL;
    for (const char *statement : statements) {
        QString sql = QString::fromLatin1(statement);
        sql.replace(QStringLiteral("%AMOUNT%"),
                    postgres ? QStringLiteral("NUMERIC(20,6)") : QStringLiteral("NUMERIC"));
        sql.replace(QStringLiteral("%TEXT%"), QStringLiteral("VARCHAR(200)"));
        QSqlQuery query(db);
        if (!query.exec(sql))
            throw DbError(query.lastError().text(), sql);
    }
}

} // namespace BackOfficeSchema
