#include "transfer/TransferRegistry.h"

#include "base/AppError.h"
#include "base/Clock.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "db/DbError.h"
#include "db/Tables.h"

#include <QSqlDriver>

namespace {

const QString registryTable = QStringLiteral("PRENOSGKNOV");

// The moment of the run as the column can hold it. PostgreSQL's DATE has no time
// of day, and a bound date-time would reach it as a UTC time stamp that could fall
// on another day than the workstation's.
QVariant momentOfRecording(const QString &alias)
{
    const QDateTime now = Clock::now();
    const QSqlDriver *driver = Connection::database(alias).driver();
    if (driver->dbmsType() == QSqlDriver::PostgreSQL)
        return now.date();
    return now;
}

void createTable(Query &q2)
{
    q2.setStatement(QStringLiteral("CREATE TABLE  PRENOSGKNOV (") +
                    QStringLiteral(" STPRENOSA INTEGER") + QStringLiteral(",DATUM1 DATE") +
                    QStringLiteral(",DATUM2 DATE") + QStringLiteral(",DATUMPRENOSA DATE") +
                    QStringLiteral(",PRIMARY KEY(STPRENOSA) )"));
    try {
        q2.exec();
    } catch (const DbError &) {
        // Normally: another workstation created it meanwhile. Reading it will tell.
    }
}

} // namespace

namespace TransferRegistry {

int StevilkaPrenosNov(const QString &alias)
{
    Query q2(QStringLiteral("Q2"));
    q2.setStatement(alias, QStringLiteral("SELECT MAX(STPRENOSA) PRENOS FROM PRENOSGKNOV "));
    try {
        q2.open();
        // An empty table gives one row with an empty maximum, which reads as 0.
        const qint64 next = q2.eof() ? 1 : q2.asInteger(QStringLiteral("PRENOS")) + 1;
        q2.close();
        if (next > HighestNumber)
            throw AppError(QStringLiteral("Naslednja številka prenosa bi bila %1, stolpca "
                                          "PRENOSGKNOV.STPRENOSA in KNJIZBE.PRENOSNOV pa sprejmeta "
                                          "največ %2, zato prenos ni mogoč. Nič ni bilo zapisano.")
                               .arg(next)
                               .arg(HighestNumber));
        return int(next);
    } catch (const DbError &error) {
        // Before the first transfer there is no table: the first number is 1.
        if (Tables::state(q2.alias(), registryTable) == Tables::State::Absent)
            return 1;
        throw AppError(QStringLiteral("Ne morem prebrati zadnje številke prenosa iz tabele "
                                      "PRENOSGKNOV, zato prenos ni mogoč.\n") +
                       error.text());
    }
}

void ShraniZgodovino(const QString &alias, int number, const QDate &from, const QDate &to)
{
    Query q2(QStringLiteral("Q2"));
    q2.setDatabaseName(alias);
    ShraniZgodovino(q2, number, from, to);
}

void ShraniZgodovino(Query &q2, int number, const QDate &from, const QDate &to)
{
    // Only when it is missing: on PostgreSQL a failed CREATE TABLE would abort the
    // caller's transaction.
    if (Tables::state(q2.alias(), registryTable) != Tables::State::Present)
        createTable(q2);

    q2.setStatement(QStringLiteral("SELECT * FROM  PRENOSGKNOV ") +
                    QStringLiteral(" WHERE STPRENOSA=") + QString::number(number));
    q2.open();
    // A number is taken once: a row already there was recorded by another run, and
    // this run's file and stamps must not pass for it.
    if (!q2.eof()) {
        q2.close();
        throw AppError(QStringLiteral("Prenos številka %1 je že vpisan v PRENOSGKNOV (vpisal ga je "
                                      "drug prenos), zato tega prenosa ni mogoče vpisati pod "
                                      "isto številko.")
                           .arg(number));
    }

    q2.setStatement(QStringLiteral("INSERT INTO PRENOSGKNOV (STPRENOSA, DATUM1, DATUM2, "
                                   "DATUMPRENOSA) VALUES (:STPRENOSA, :DATUM1, :DATUM2, "
                                   ":DATUMPRENOSA)"));
    q2.setDate(QStringLiteral("DATUM1"), from);
    q2.setDate(QStringLiteral("DATUM2"), to);
    q2.setValue(QStringLiteral("STPRENOSA"), number);
    q2.setValue(QStringLiteral("DATUMPRENOSA"), momentOfRecording(q2.alias()));
    q2.exec();
}

} // namespace TransferRegistry
