/*
 * Exercises the Query wrapper on every back end that TestDatabase::backendRows lists. It covers
 * named parameters used more than once, counting records before reading, and field access by name
 * in any letter case, with defaults for nulls. It also covers errors that carry their statement,
 * reopening a prepared statement with new values, filling a QSqlQueryModel, and SQLite read-ahead
 * inside a read snapshot. Each test builds its own TestDatabase, fills KNJIZBE through
 * addBookings, then names the connection alias, adds the SQL, binds values and opens. The
 * read-ahead test also opens a plain Qt SQLite connection on the same file to see whether a write
 * gets through.
 */
#include "TestDatabase.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTest>

// The query convention every part of the program relies on, on every back end.
class tst_Query : public QObject
{
    Q_OBJECT

private slots:
    void namedDatesRepeatAndRowCount_data() { TestDatabase::backendRows(); }
    void namedDatesRepeatAndRowCount();
    void fieldAccess_data() { TestDatabase::backendRows(); }
    void fieldAccess();
    void failingStatementThrowsWithItsText_data() { TestDatabase::backendRows(); }
    void failingStatementThrowsWithItsText();
    void preparedStatementIsReusedWithNewValues_data() { TestDatabase::backendRows(); }
    void preparedStatementIsReusedWithNewValues();
    void openIntoModel_data() { TestDatabase::backendRows(); }
    void openIntoModel();
    void readAheadSeesTheSnapshotAndLetsGo_data();
    void readAheadSeesTheSnapshotAndLetsGo();
};

namespace {

// Five rows, CTRL 1 to 5 on days 1 to 5 of one month, account 10, amount day × 1.5 and text
// "Knjižba n". Later checks rely on these values; for example, CTRL 2 has amount 3.0.
void addBookings(const TestDatabase &db)
{
    for (int day = 1; day <= 5; ++day)
        db.insert(QStringLiteral("KNJIZBE"),
                  {{QStringLiteral("CTRL"), day},
                   {QStringLiteral("DATUMV"), QDate(2019, 1, day)},
                   {QStringLiteral("KONTO"), 10},
                   {QStringLiteral("BZNESEK"), day * 1.5},
                   {QStringLiteral("TEKST"), QStringLiteral("Knjižba %1").arg(day)}});
}

// Another workstation's write, without waiting for a lock: the error, or empty when
// it was committed.
QString writeBeside(const TestDatabase &db, int key)
{
    // The inner block destroys the database and query handles before removeDatabase, which Qt
    // needs in order to drop the named connection without it still being in use.
    const QString name = QStringLiteral("beside");
    QString error;
    {
        QSqlDatabase beside = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        beside.setDatabaseName(Connection::sqliteFile(db.alias()));
        // A zero busy timeout makes a locked database fail at once instead of waiting, so a held
        // lock shows up as an error text.
        beside.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        if (!beside.open())
            return beside.lastError().text();
        QSqlQuery insert(beside);
        if (!insert.exec(QStringLiteral("INSERT INTO KNJIZBE (CTRL) VALUES (%1)").arg(key)))
            error = insert.lastError().text();
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

} // namespace

void tst_Query::namedDatesRepeatAndRowCount()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addBookings(db);

    Query q(QStringLiteral("Q1"));
    q.setForwardOnly(true);
    q.setDatabaseName(db.alias());
    // DATUM1 and DATUM2 each appear twice, so one setDate call must bind every occurrence.
    q.addSql(QStringLiteral("SELECT CTRL FROM KNJIZBE WHERE DATUMV>=:DATUM1 AND DATUMV<=:DATUM2 "
                            "AND CTRL IN (SELECT CTRL FROM KNJIZBE WHERE DATUMV>=:DATUM1 "
                            "AND DATUMV<=:DATUM2) ORDER BY CTRL"));
    // Days 2 to 4 inclusive select CTRL 2, 3 and 4, which gives the count of 3.
    q.setDate(QStringLiteral("DATUM1"), QDate(2019, 1, 2));
    q.setDate(QStringLiteral("DATUM2"), QDate(2019, 1, 4));
    QCOMPARE(q.recordCount(), 3); // counted before it is read
    q.open();
    // Other statements run while the result is read, as the look-ups of a transfer do.
    Query lookup(QStringLiteral("Q4"));
    lookup.setDatabaseName(db.alias());
    lookup.addSql(QStringLiteral("SELECT TEKST FROM KNJIZBE WHERE CTRL=:CTRL"));
    QList<qint64> keys;
    for (; !q.eof(); q.next()) {
        // The field is named in lower case; look-ups must ignore case.
        keys << q.asInteger(QStringLiteral("ctrl"));
        lookup.setValue(QStringLiteral("CTRL"), keys.last());
        lookup.open();
        QCOMPARE(lookup.asString(QStringLiteral("TEKST")),
                 QStringLiteral("Knjižba %1").arg(keys.last()));
    }
    QCOMPARE(keys, (QList<qint64>{2, 3, 4}));

    // The test expects first() to return to CTRL 2 even on a forward-only query that has been read
    // to the end.
    q.first();
    QCOMPARE(q.asInteger(QStringLiteral("CTRL")), 2);

    // Counted without its final order, unless the order decides which rows there are.
    Query limited(QStringLiteral("Q2"));
    limited.setDatabaseName(db.alias());
    // Five rows with LIMIT 2: recordCount must report 2, not 5.
    limited.addSql(QStringLiteral("SELECT CTRL FROM KNJIZBE ORDER BY CTRL LIMIT 2"));
    QCOMPARE(limited.recordCount(), 2);
}

void tst_Query::fieldAccess()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addBookings(db);
    // A row with only CTRL set, so each other field of the second row read is null.
    db.insert(QStringLiteral("KNJIZBE"), {{QStringLiteral("CTRL"), 9}});

    Query q(QStringLiteral("Q2"));
    q.setDatabaseName(db.alias());
    q.addSql(QStringLiteral("SELECT CTRL, DATUMV, BZNESEK, TEKST FROM KNJIZBE WHERE CTRL IN (2, 9) "
                            "ORDER BY CTRL"));
    q.open();
    // The name is given in mixed case, and a date without a time reads back at midnight.
    QCOMPARE(q.asDateTime(QStringLiteral("DatumV")), QDateTime(QDate(2019, 1, 2), QTime(0, 0)));
    QCOMPARE(q.asDate(QStringLiteral("DATUMV")), QDate(2019, 1, 2));
    // CTRL 2 has amount 2 × 1.5.
    QCOMPARE(q.asFloat(QStringLiteral("BZNESEK")), 3.0);
    QCOMPARE(q.asString(QStringLiteral("TEKST")), QStringLiteral("Knjižba 2"));
    q.next();
    QVERIFY(q.isNull(QStringLiteral("DATUMV")));
    // A null date reads as this fixed value from both asDateTime and asDate, not as an invalid
    // value.
    QCOMPARE(q.asDateTime(QStringLiteral("DATUMV")), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    QCOMPARE(q.asDate(QStringLiteral("DatumV")), QDate(1899, 12, 30));
    QCOMPARE(q.asString(QStringLiteral("TEKST")), QString());
    // A null number reads as 0, and a null text reads as an empty string.
    QCOMPARE(q.asInteger(QStringLiteral("BZNESEK")), 0);
    // An unknown field name throws instead of returning a default.
    QVERIFY_THROWS_EXCEPTION(DbError, q.asString(QStringLiteral("NIMA")));
    q.next();
    QVERIFY(q.eof());
}

void tst_Query::failingStatementThrowsWithItsText()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    Query q(QStringLiteral("Q2"));
    q.setDatabaseName(db.alias());
    // The table is not in the test schema, so opening must fail; the trailing space is part of the
    // text the error must report unchanged.
    const QString sql = QStringLiteral("SELECT MAX(STPRENOSA) PRENOS FROM PRENOSGKNOV ");
    q.addSql(sql);
    try {
        q.open();
        QFAIL("a missing table must fail");
    } catch (const DbError &error) {
        QCOMPARE(error.statement(), sql);
        QVERIFY2(error.text().contains(QStringLiteral("prenosgknov"), Qt::CaseInsensitive),
                 qPrintable(error.text()));
    }
    QVERIFY(!q.isOpen());
}

void tst_Query::preparedStatementIsReusedWithNewValues()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addBookings(db);
    Query q(QStringLiteral("Q4"));
    q.setDatabaseName(db.alias());
    q.addSql(QStringLiteral("SELECT TEKST FROM KNJIZBE WHERE CTRL=:CTRL"));
    // Key 42 matches no row, so the reopened query is at eof and asString gives an empty string
    // instead of throwing.
    for (int key : {3, 1, 42}) {
        q.setValue(QStringLiteral("CTRL"), key);
        q.open();
        QCOMPARE(q.asString(QStringLiteral("TEKST")),
                 key == 42 ? QString() : QStringLiteral("Knjižba %1").arg(key));
        QCOMPARE(q.eof(), key == 42);
    }
}

void tst_Query::openIntoModel()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addBookings(db);
    Query q(QStringLiteral("Q1"));
    q.setDatabaseName(db.alias());
    q.addSql(QStringLiteral("SELECT CTRL, TEKST FROM KNJIZBE WHERE DATUMV>=:DATUM1 ORDER BY CTRL"));
    // From day 4 on, CTRL 4 and 5 match, giving two rows; the second row's text is "Knjižba 5".
    q.setDate(QStringLiteral("DATUM1"), QDate(2019, 1, 4));
    QSqlQueryModel model;
    q.openInto(model);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("Knjižba 5"));
}

void tst_Query::readAheadSeesTheSnapshotAndLetsGo_data()
{
    QTest::addColumn<int>("rowsRead"); // before the query is closed; -1 all
    QTest::newRow("to the end") << -1;
    QTest::newRow("closed after ten rows") << 10;
}

// A large result of SQLite read in a read snapshot is read ahead on a session of
// its own: it gives every row as the snapshot holds them, in order (null, text and
// numbers alike), nobody commits while it is read, and once the query is closed
// and the snapshot ended, its session holds no lock.
void tst_Query::readAheadSeesTheSnapshotAndLetsGo()
{
    QFETCH(int, rowsRead);
    TestDatabase db(QStringLiteral("sqlite"));
    const int rows = 5000; // a few of the thread's batches
    // CTRL runs from 1 to rows, the text is null for every seventh key, and the amount is k × 0.5.
    // The loop below recomputes these values for each row.
    db.exec(QStringLiteral("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE "
                           "k < %1) INSERT INTO KNJIZBE (CTRL, TEKST, BZNESEK) SELECT k, CASE WHEN "
                           "k % 7 = 0 THEN NULL ELSE 'Knjižba ' || k END, k * 0.5 FROM n")
                .arg(rows));
    Connection::beginReadSnapshot(db.alias());
    Query first(QStringLiteral("Q2")); // the snapshot starts with its first read
    first.setStatement(db.alias(), QStringLiteral("SELECT COUNT(*) N FROM KNJIZBE"));
    first.open();
    // The snapshot sees all the rows before the large query starts.
    QCOMPARE(first.asInteger(QStringLiteral("N")), rows);
    first.close();
    Query q(QStringLiteral("Q1"));
    q.setDatabaseName(db.alias());
    q.addSql(QStringLiteral("SELECT CTRL, TEKST, BZNESEK FROM KNJIZBE ORDER BY CTRL"));
    q.setForwardOnly(true);
    q.setReadAhead(true);
    q.open();
    // Right after open, a write from another connection must fail at once, because the snapshot
    // still holds its lock.
    QVERIFY(!writeBeside(db, rows + 1).isEmpty());

    int read = 0;
    // A rowsRead of -1 never equals read, so the loop runs to eof. With 10 it stops early, to
    // check that closing partway through also lets the lock go.
    for (; !q.eof() && read != rowsRead; q.next()) {
        const int key = ++read;
        QCOMPARE(q.asInteger(QStringLiteral("CTRL")), key);
        QCOMPARE(q.isNull(QStringLiteral("TEKST")), key % 7 == 0);
        // A null text is checked only through isNull above.
        if (key % 7 != 0)
            QCOMPARE(q.asString(QStringLiteral("TEKST")), QStringLiteral("Knjižba %1").arg(key));
        QCOMPARE(q.asFloat(QStringLiteral("BZNESEK")), key * 0.5);
    }
    QCOMPARE(read, rowsRead < 0 ? rows : rowsRead);
    q.close();
    Connection::endReadSnapshot(db.alias());
    // Once the query is closed and the snapshot ended, the same kind of write commits at once.
    QCOMPARE(writeBeside(db, rows + 2), QString());
    // Only the second write committed, because the first one was refused, so there is one row
    // beyond the generated ones.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM KNJIZBE")).toInt(), rows + 1);
}

QTEST_GUILESS_MAIN(tst_Query)
#include "tst_query.moc"
