/*
 * Keeps the transfer journal table PRENOSGKDNEVNIK: creates it or adds the columns an older table
 * lacks, inserts a run's row, and updates that row at the start and end of a delivery and when a
 * repeat settles it. It reads rows back as Entry values, as tab-separated lines, or as a statement
 * for the delivery listing. Each reader first checks that the table exists and adds any missing
 * columns, so an old table is upgraded when it is first read. writeBounded runs a write in a
 * transaction with a lock wait and tries once more on a session of its own. The lookups treat rows
 * whose IZID is null as committed.
 */
#include "transfer/TransferJournal.h"

#include "base/AppError.h"
#include "base/Clock.h"
#include "base/ProgramSettings.h"
#include "base/UserInterface.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/LockWait.h"
#include "db/Tables.h"
#include "db/Query.h"

#include <QRegularExpression>
#include <QSqlRecord>

namespace {

// The name Tables is asked about; the statements spell the table name out themselves.
const QString journalTable = QStringLiteral("PRENOSGKDNEVNIK");
const QString newKind = QStringLiteral("NOV");
const QString repeatKind = QStringLiteral("PONOVITEV");

// The columns in the order the listing shows them.
const QStringList columns{
    QStringLiteral("IDVNOSA"),       QStringLiteral("ZACETEK"),   QStringLiteral("KONEC"),
    QStringLiteral("VRSTA"),         QStringLiteral("DEJAVNOST"), QStringLiteral("DATUM1"),
    QStringLiteral("DATUM2"),        QStringLiteral("STPRENOSA"), QStringLiteral("PONOVITEV"),
    QStringLiteral("UPORABNIK"),     QStringLiteral("POSTAJA"),   QStringLiteral("DATOTEKA"),
    QStringLiteral("ARHIV"),         QStringLiteral("VRSTIC"),    QStringLiteral("SHA256"),
    QStringLiteral("DOSTAVLJENO"),   QStringLiteral("CILJ"),      QStringLiteral("NAPAKA"),
    QStringLiteral("DOSTAVAZACETA"), QStringLiteral("IZID"),      QStringLiteral("RAZLOG"),
    QStringLiteral("PORAVNAL"),      QStringLiteral("ZAMENJAN"),
};

// The columns tables made by earlier versions lack, with their types.
const QList<std::pair<QString, QString>> addedColumns{
    {QStringLiteral("DOSTAVAZACETA"), QStringLiteral("VARCHAR(19)")},
    {QStringLiteral("IZID"), QStringLiteral("VARCHAR(20)")},
    {QStringLiteral("RAZLOG"), QStringLiteral("VARCHAR(2000)")},
    {QStringLiteral("PORAVNAL"), QStringLiteral("INTEGER")},
    {QStringLiteral("ZAMENJAN"), QStringLiteral("INTEGER")},
};

// The widest text the columns RAZLOG and NAPAKA hold.
constexpr int reasonLength = 2000;

bool tableExists(const QString &alias)
{
    // Any state other than Present makes the readers return nothing rather than create the table.
    return Tables::state(alias, journalTable) == Tables::State::Present;
}

bool hasColumn(const QString &alias, const QString &column)
{
    // Field names are compared without case, so a column the back end reports as "izid" counts as
    // IZID.
    const QSqlRecord record = Connection::database(alias).record(Tables::storedName(alias, journalTable));
    for (int i = 0; i < record.count(); ++i)
        if (record.fieldName(i).compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QVariant moment(const QDateTime &value)
{
    // Moments are stored as text in Clock::storedMoment's format in the VARCHAR(19) columns; an
    // invalid moment becomes a typed null.
    return value.isValid() ? QVariant(value.toString(Clock::storedMoment))
                           : QVariant(QMetaType::fromType<QString>());
}

QVariant text(const QString &value)
{
    // An empty string is stored as NULL, so an empty outcome still matches the committed condition
    // IZID IS NULL.
    return value.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(value);
}

QVariant nullableNumber(int value)
{
    // For PORAVNAL and ZAMENJAN, 0 means none and is stored as NULL.
    return value == 0 ? QVariant(QMetaType::fromType<int>()) : QVariant(value);
}

QDateTime momentOf(const Query &q, const QString &column)
{
    // Text that does not match the format gives an invalid QDateTime; settleRepeated relies on
    // this, taking an invalid DOSTAVLJENO for never delivered.
    return QDateTime::fromString(q.asString(column), Clock::storedMoment);
}

TransferJournal::Entry entryOf(const Query &q)
{
    TransferJournal::Entry entry;
    // Every column read here must appear in columns, because select lists exactly those columns.
    entry.id = int(q.asInteger(QStringLiteral("IDVNOSA")));
    entry.started = momentOf(q, QStringLiteral("ZACETEK"));
    entry.ended = momentOf(q, QStringLiteral("KONEC"));
    entry.scope.from = q.asDate(QStringLiteral("DATUM1"));
    entry.scope.to = q.asDate(QStringLiteral("DATUM2"));
    // DEJAVNOST holds the activity's integer value and is cast back to Activity.
    entry.scope.activity = Activity(q.asInteger(QStringLiteral("DEJAVNOST")));
    entry.scope.repeatNumber = int(q.asInteger(QStringLiteral("PONOVITEV")));
    entry.number = int(q.asInteger(QStringLiteral("STPRENOSA")));
    entry.user = q.asString(QStringLiteral("UPORABNIK"));
    entry.workstation = q.asString(QStringLiteral("POSTAJA"));
    entry.file = q.asString(QStringLiteral("DATOTEKA"));
    entry.kept = q.asString(QStringLiteral("ARHIV"));
    entry.lines = q.asInteger(QStringLiteral("VRSTIC"));
    entry.sha256 = q.asString(QStringLiteral("SHA256"));
    entry.delivered = momentOf(q, QStringLiteral("DOSTAVLJENO"));
    entry.target = q.asString(QStringLiteral("CILJ"));
    entry.failure = q.asString(QStringLiteral("NAPAKA"));
    entry.deliveryStarted = momentOf(q, QStringLiteral("DOSTAVAZACETA"));
    entry.outcome = q.asString(QStringLiteral("IZID"));
    entry.reason = q.asString(QStringLiteral("RAZLOG"));
    entry.settledBy = int(q.asInteger(QStringLiteral("PORAVNAL")));
    entry.replaced = int(q.asInteger(QStringLiteral("ZAMENJAN")));
    return entry;
}

// A value as one field of a tab-separated line. A message of several lines (a
// failure and, below it, its cause) keeps its lines apart, so that they do not
// read as one sentence.
QString field(const Query &q, const QString &column)
{
    // DATUM1 and DATUM2 come out as ISO dates, and NULL as an empty field.
    if (column.startsWith(QLatin1String("DATUM")))
        return q.isNull(column) ? QString() : q.asDate(column).toString(Qt::ISODate);
    QString value = q.asString(column);
    if (column == QLatin1String("NAPAKA") || column == QLatin1String("RAZLOG")) {
        static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]+"));
        // A failure of two lines, such as "no access" followed by a CR LF and its cause, becomes
        // "no access | cause"; empty lines are dropped.
        value = value.split(lineBreaks, Qt::SkipEmptyParts).join(QStringLiteral(" | "));
    }
    // Any tab or line break left in any column becomes a space, so each row stays one line with
    // one field per column.
    for (QChar &c : value)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return value;
}

void select(Query &q, const QString &condition)
{
    // The condition is appended to the statement unchanged; the callers build it from constants
    // and integers only.
    q.setStatement(QStringLiteral("SELECT ") + columns.join(QLatin1Char(',')) +
                   QStringLiteral(" FROM PRENOSGKDNEVNIK ") + condition);
}

// A run's row written before this version lacks the new columns: each is added
// on its own, outside any transaction, so that one the table has already (added
// by another workstation meanwhile) spoils nothing.
void addMissingColumns(const QString &alias)
{
    // Each missing column costs one ALTER statement; a column already present is skipped.
    for (const auto &[column, type] : addedColumns) {
        if (hasColumn(alias, column))
            continue;
        Query q(QStringLiteral("Q2"));
        q.setStatement(alias, QStringLiteral("ALTER TABLE PRENOSGKDNEVNIK ADD ") + column +
                                  QLatin1Char(' ') + type);
        try {
            q.exec();
        } catch (const DbError &) {
            // A failed ALTER counts only when the column is still missing afterwards.
            if (!hasColumn(alias, column))
                throw;
        }
    }
}

QList<TransferJournal::Entry> entries(Query &q, const QString &condition)
{
    QList<TransferJournal::Entry> entries;
    // A missing table gives an empty list; reading never creates the table.
    if (!tableExists(q.alias()))
        return entries;
    addMissingColumns(q.alias());
    select(q, condition);
    for (q.open(); !q.eof(); q.next())
        entries << entryOf(q);
    q.close();
    return entries;
}

// Runs write on a transaction of the alias's session whose statements wait for
// locked rows (on SQLite: for readers to finish) within the bound, letting pending
// messages run meanwhile; false when it failed.
bool writeWithinBound(const QString &alias, const std::function<void(Query &)> &write,
                      UserInterface &ui)
{
    QSqlDatabase db = Connection::database(alias);
    // When no transaction can be begun, the write never runs.
    if (!db.transaction())
        return false;
    try {
        // The wait holds for as long as this scope lasts, which covers both the write and the
        // commit.
        const LockWait wait(db, ProgramSettings::lockWaitSeconds(), [&ui] {
            ui.processPendingMessages();
            return true;
        });
        Query q(QStringLiteral("Q2"));
        q.setDatabaseName(alias);
        write(q);
        q.close();
        // A failed commit falls through to the rollback below.
        if (db.commit())
            return true;
    } catch (const AppError &) {
    }
    // Whatever the write did is undone, so the retry in writeBounded starts from a clean state.
    db.rollback();
    return false;
}

// A committed run's row: a new transfer whose stamps were committed with it, or
// a repeat whose file was kept.
const QString committed = QStringLiteral("IZID IS NULL");

} // namespace

namespace TransferJournal {

void ensureTable(const QString &alias)
{
    // An existing table is only upgraded.
    if (tableExists(alias)) {
        addMissingColumns(alias);
        return;
    }
    Query q(QStringLiteral("Q2"));
    // A new table has every column at once, so addMissingColumns finds nothing to add to it later.
    q.setStatement(
        alias, QStringLiteral(
                   "CREATE TABLE PRENOSGKDNEVNIK (IDVNOSA INTEGER, ZACETEK VARCHAR(19), KONEC "
                   "VARCHAR(19), VRSTA VARCHAR(10), DEJAVNOST INTEGER, DATUM1 DATE, DATUM2 DATE, "
                   "STPRENOSA INTEGER, PONOVITEV INTEGER, UPORABNIK VARCHAR(128), POSTAJA "
                   "VARCHAR(128), DATOTEKA VARCHAR(1000), ARHIV VARCHAR(1000), VRSTIC INTEGER, "
                   "SHA256 VARCHAR(64), DOSTAVLJENO VARCHAR(19), CILJ VARCHAR(1000), NAPAKA "
                   "VARCHAR(2000), DOSTAVAZACETA VARCHAR(19), IZID VARCHAR(20), RAZLOG "
                   "VARCHAR(2000), PORAVNAL INTEGER, ZAMENJAN INTEGER, PRIMARY KEY(IDVNOSA))"));
    try {
        q.exec();
    } catch (const DbError &) {
        // Made by another program meanwhile, or it cannot be made: the list tells.
        if (!tableExists(alias))
            throw;
    }
}

int record(Query &q, const Entry &entry)
{
    // Runs record one at a time (RunLock): the next number is free.
    q.setStatement(QStringLiteral("SELECT MAX(IDVNOSA) ID FROM PRENOSGKDNEVNIK"));
    q.open();
    // The new id is the largest plus one: after row 41 comes 42.
    const int id = int(q.asInteger(QStringLiteral("ID"))) + 1;

    // The placeholders carry the column names (:IDVNOSA, :ZACETEK, ...), which match the names
    // setValue binds below.
    QStringList marks;
    for (const QString &column : columns)
        marks << QLatin1Char(':') + column;
    q.setStatement(QStringLiteral("INSERT INTO PRENOSGKDNEVNIK (") +
                   columns.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                   marks.join(QLatin1Char(',')) + QLatin1Char(')'));
    q.setValue(QStringLiteral("IDVNOSA"), id);
    q.setValue(QStringLiteral("ZACETEK"), moment(entry.started));
    q.setValue(QStringLiteral("KONEC"), moment(entry.ended));
    // VRSTA tells the lookups below apart: they select 'NOV' rows only.
    q.setValue(QStringLiteral("VRSTA"), entry.newTransfer() ? newKind : repeatKind);
    q.setValue(QStringLiteral("DEJAVNOST"), int(entry.scope.activity));
    q.setDate(QStringLiteral("DATUM1"), entry.scope.from);
    q.setDate(QStringLiteral("DATUM2"), entry.scope.to);
    q.setValue(QStringLiteral("STPRENOSA"), entry.number);
    // PONOVITEV is stored even when it is 0, unlike PORAVNAL and ZAMENJAN.
    q.setValue(QStringLiteral("PONOVITEV"), entry.scope.repeatNumber);
    q.setValue(QStringLiteral("UPORABNIK"), text(entry.user));
    q.setValue(QStringLiteral("POSTAJA"), text(entry.workstation));
    q.setValue(QStringLiteral("DATOTEKA"), text(entry.file));
    q.setValue(QStringLiteral("ARHIV"), text(entry.kept));
    q.setValue(QStringLiteral("VRSTIC"), entry.lines);
    q.setValue(QStringLiteral("SHA256"), text(entry.sha256));
    q.setValue(QStringLiteral("DOSTAVLJENO"), moment(entry.delivered));
    q.setValue(QStringLiteral("CILJ"), text(entry.target));
    // NAPAKA and RAZLOG are cut to reasonLength, the width of their columns.
    q.setValue(QStringLiteral("NAPAKA"), text(entry.failure.left(reasonLength)));
    q.setValue(QStringLiteral("DOSTAVAZACETA"), moment(entry.deliveryStarted));
    q.setValue(QStringLiteral("IZID"), text(entry.outcome));
    q.setValue(QStringLiteral("RAZLOG"), text(entry.reason.left(reasonLength)));
    q.setValue(QStringLiteral("PORAVNAL"), nullableNumber(entry.settledBy));
    q.setValue(QStringLiteral("ZAMENJAN"), nullableNumber(entry.replaced));
    q.exec();
    return id;
}

bool writeBounded(const QString &alias, const std::function<void(Query &)> &write,
                  UserInterface &ui)
{
    // On failure the first attempt was rolled back, so the same write can run again whole on a
    // fresh session for the alias.
    if (writeWithinBound(alias, write, ui))
        return true;
    try {
        const Connection::ThreadSession session(alias);
        return writeWithinBound(alias, write, ui);
    } catch (const AppError &) {
        // A session that cannot be opened counts as a failed write.
        return false;
    }
}

void recordDeliveryStart(Query &q, int id, const QString &target)
{
    // KONEC and NAPAKA are cleared, so that a row being delivered again shows neither the previous
    // end nor its failure. A start without an end reads as DOSTAVAZACETA set with KONEC null.
    q.setStatement(QStringLiteral("UPDATE PRENOSGKDNEVNIK SET DOSTAVAZACETA=:DOSTAVAZACETA, "
                                  "CILJ=:CILJ, KONEC=NULL, NAPAKA=NULL WHERE IDVNOSA=:IDVNOSA"));
    q.setValue(QStringLiteral("DOSTAVAZACETA"), moment(Clock::now()));
    q.setValue(QStringLiteral("CILJ"), text(target));
    q.setValue(QStringLiteral("IDVNOSA"), id);
    q.exec();
}

void recordDelivery(Query &q, int id, const Delivery &delivery)
{
    const QDateTime now = Clock::now();
    q.setStatement(QStringLiteral("UPDATE PRENOSGKDNEVNIK SET KONEC=:KONEC, "
                                  "DOSTAVLJENO=:DOSTAVLJENO, CILJ=:CILJ, NAPAKA=:NAPAKA, "
                                  "ZAMENJAN=:ZAMENJAN WHERE IDVNOSA=:IDVNOSA"));
    q.setValue(QStringLiteral("KONEC"), moment(now));
    // KONEC and DOSTAVLJENO take the same moment; DOSTAVLJENO is set only for a delivered file and
    // NAPAKA only for a failed one.
    q.setValue(QStringLiteral("DOSTAVLJENO"), moment(delivery.delivered ? now : QDateTime()));
    q.setValue(QStringLiteral("CILJ"), text(delivery.target));
    q.setValue(QStringLiteral("NAPAKA"),
               text(delivery.delivered ? QString() : delivery.failure.left(reasonLength)));
    q.setValue(QStringLiteral("ZAMENJAN"), nullableNumber(delivery.replaced));
    q.setValue(QStringLiteral("IDVNOSA"), id);
    q.exec();
}

void recordSettled(Query &q, int id, const QDateTime &delivered, const QString &target,
                   int settledBy)
{
    // Settling leaves ZAMENJAN alone, clears any earlier failure, and names the settling row in
    // PORAVNAL.
    q.setStatement(QStringLiteral("UPDATE PRENOSGKDNEVNIK SET KONEC=:KONEC, "
                                  "DOSTAVLJENO=:DOSTAVLJENO, CILJ=:CILJ, NAPAKA=NULL, "
                                  "PORAVNAL=:PORAVNAL WHERE IDVNOSA=:IDVNOSA"));
    q.setValue(QStringLiteral("KONEC"), moment(Clock::now()));
    q.setValue(QStringLiteral("DOSTAVLJENO"), moment(delivered));
    q.setValue(QStringLiteral("CILJ"), text(target));
    q.setValue(QStringLiteral("PORAVNAL"), nullableNumber(settledBy));
    q.setValue(QStringLiteral("IDVNOSA"), id);
    q.exec();
}

std::optional<Entry> entry(Query &q, int id)
{
    const QList<Entry> found = entries(q, QStringLiteral("WHERE IDVNOSA=") + QString::number(id));
    return found.isEmpty() ? std::nullopt : std::optional<Entry>(found.first());
}

QList<Entry> deliveredAfter(Query &q, int id)
{
    // Only committed rows after the given id that were delivered are returned, oldest first.
    return entries(q, QStringLiteral("WHERE ") + committed + QStringLiteral(" AND IDVNOSA>") +
                          QString::number(id) +
                          QStringLiteral(" AND DOSTAVLJENO IS NOT NULL ORDER BY IDVNOSA"));
}

std::optional<Entry> newTransfer(Query &q, int number)
{
    // Several rows can carry one number; sorting by descending id makes the first one the newest
    // committed row.
    const QList<Entry> found =
        entries(q, QStringLiteral("WHERE VRSTA='NOV' AND ") + committed +
                       QStringLiteral(" AND STPRENOSA=") + QString::number(number) +
                       QStringLiteral(" ORDER BY IDVNOSA DESC"));
    return found.isEmpty() ? std::nullopt : std::optional<Entry>(found.first());
}

QList<Entry> undelivered(Query &q)
{
    // Only committed new transfers with no delivery recorded are returned, in order of transfer
    // number.
    return entries(q, QStringLiteral("WHERE VRSTA='NOV' AND ") + committed +
                          QStringLiteral(" AND DOSTAVLJENO IS NULL ORDER BY STPRENOSA"));
}

QStringList lines(Query &q)
{
    // The header line comes first, even when the table does not exist.
    QStringList result{columns.join(QLatin1Char('\t'))};
    if (!tableExists(q.alias()))
        return result;
    addMissingColumns(q.alias());
    // Newest first; each field goes through field(), so every line has as many tab-separated
    // fields as the header.
    select(q, QStringLiteral("ORDER BY IDVNOSA DESC"));
    for (q.open(); !q.eof(); q.next()) {
        QStringList fields;
        for (const QString &column : columns)
            fields << field(q, column);
        result << fields.join(QLatin1Char('\t'));
    }
    q.close();
    return result;
}

QString newTransfersDelivery(const QString &alias)
{
    // Without the table the caller gets an empty statement.
    if (!tableExists(alias))
        return QString();
    addMissingColumns(alias);
    // The activities by the names the main window's choice gives them.
    return QStringLiteral(
               "SELECT D.STPRENOSA, CASE D.DEJAVNOST WHEN 0 THEN 'Lastni portfelj' WHEN 1 THEN "
               "'Trgovanje, poravnava, upravlj.' WHEN 2 THEN 'Skrbništvo' END AS DEJAVNOST, "
               "CASE WHEN D.DOSTAVLJENO IS NULL THEN 'ni dostavljen' ELSE D.DOSTAVLJENO END "
               "AS DOSTAVLJENO, CASE WHEN D.DOSTAVLJENO IS NULL THEN NULL ELSE D.CILJ END AS "
               "CILJ FROM PRENOSGKDNEVNIK D WHERE D.IDVNOSA IN (SELECT MAX(IDVNOSA) FROM "
               "PRENOSGKDNEVNIK WHERE VRSTA='") +
           newKind + QStringLiteral("' AND ") + committed + QStringLiteral(" GROUP BY STPRENOSA)");
}

QString howToDeliver(int number)
{
    // Both notices below end with this instruction.
    return QStringLiteral("z ukazom prenosgk --deliver %1 ali v oknu z menijem "
                          "\"Dostava prenosa\"")
        .arg(number);
}

QString unrecordedNotice(int number, const QString &target, const QString &keptFile)
{
    // For a delivery whose start is recorded but not its end, and whose target does not hold the
    // kept file's bytes.
    return QStringLiteral("Dostava prenosa %1 na %2 se je začela, njen konec pa ni zapisan, na "
                          "cilju pa ni datoteke, kakršna je shranjena v %3. Preden prenos "
                          "dostavite znova, preverite, ali ga je glavna knjiga že uvozila; "
                          "dostavite ga %4.")
        .arg(QString::number(number), target, keptFile, howToDeliver(number));
}

QString undeliveredNotice(int number, const QString &keptFile)
{
    // For a committed new transfer that no delivery reached.
    return QStringLiteral("Prenos %1 ni bil dostavljen. Njegova datoteka je shranjena v %2; "
                          "dostavite jo %3.")
        .arg(QString::number(number), keptFile, howToDeliver(number));
}

} // namespace TransferJournal
