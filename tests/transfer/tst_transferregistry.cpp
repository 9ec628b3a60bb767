/*
 * Checks how transfers are numbered and recorded in the PRENOSGKNOV table on each back end.
 * TransferRegistry::StevilkaPrenosNov gives the next number for an alias, and ShraniZgodovino
 * stores a row for a number with its period and the moment of recording, reached either by alias
 * or through a given Query's connection. init sets the session alias to LB and fixes the clock to
 * firstMoment, so the recorded moment is known in advance; registryRows reads the table back
 * through that alias. The tests cover a missing, empty, gapped, unreadable or altered table, a
 * duplicate number, and recording inside an open transaction.
 */
#include "FreshState.h"
#include "TestDatabase.h"

#include "base/AppError.h"
#include "base/Clock.h"
#include "base/SessionValues.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "db/DbError.h"
#include "transfer/TransferRegistry.h"

#include <QSqlError>
#include <QTest>

#include <optional>

namespace {

// The registry's layout. The primary key on STPRENOSA makes the table itself refuse a second row
// with the same number.
const QString createRegistry =
    QStringLiteral("CREATE TABLE PRENOSGKNOV (STPRENOSA INTEGER, DATUM1 DATE, DATUM2 DATE, "
                   "DATUMPRENOSA DATE, PRIMARY KEY(STPRENOSA))");

// DATUM1 and DATUM2 take the number as their day in January and February, so a number above 28
// would give an invalid date; the tests use 1 to 7.
void addTransfer(const TestDatabase &db, int number)
{
    db.insert(QStringLiteral("PRENOSGKNOV"), {{QStringLiteral("STPRENOSA"), number},
                                              {QStringLiteral("DATUM1"), QDate(2018, 1, number)},
                                              {QStringLiteral("DATUM2"), QDate(2018, 2, number)},
                                              {QStringLiteral("DATUMPRENOSA"), QDate(2018, 3, 1)}});
}

// One registry row as read back. recorded keeps its time of day, so a back end that stores the
// time is compared in full.
struct RegistryRow
{
    QDate from;
    QDate to;
    QDateTime recorded;
};

// The rows of the registry by number, read the way the program reads dates.
QMap<int, RegistryRow> registryRows()
{
    // Reads through the session alias, so a test that changes DatabaseAlias must restore it before
    // calling this.
    Query q(QStringLiteral("read"));
    q.setDatabaseName(sessionValues().DatabaseAlias);
    q.addSql(QStringLiteral("SELECT * FROM PRENOSGKNOV ORDER BY STPRENOSA"));
    q.open();
    QMap<int, RegistryRow> rows;
    // Dates are read with asDateTime and cut to their date part; recorded is kept whole.
    for (; !q.eof(); q.next())
        rows.insert(int(q.asInteger(QStringLiteral("STPRENOSA"))),
                    {q.asDateTime(QStringLiteral("DATUM1")).date(),
                     q.asDateTime(QStringLiteral("DATUM2")).date(),
                     q.asDateTime(QStringLiteral("DATUMPRENOSA"))});
    return rows;
}

// What DATUMPRENOSA keeps of a moment: the time of day where DATE holds one.
QDateTime kept(const TestDatabase &db, const QDateTime &moment)
{
    // For firstMoment, 1 February 2019 00:30:15, PostgreSQL gives back 1 February at 00:00; the
    // other back ends give back the moment as recorded.
    if (db.backend() == QLatin1String("postgresql"))
        return QDateTime(moment.date(), QTime(0, 0));
    return moment;
}

// Half past midnight: a moment whose UTC date is the day before.
const QDateTime firstMoment(QDate(2019, 2, 1), QTime(0, 30, 15));
// Two days after firstMoment, so a row overwritten after moving the clock would show it.
const QDateTime laterMoment(QDate(2019, 2, 3), QTime(14, 5, 0));

} // namespace

// Numbering and recording of transfers, on every back end.
class tst_TransferRegistry : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void nextNumber_data();
    void nextNumber();
    void unreadableRegistryRefusesTheRun_data();
    void unreadableRegistryRefusesTheRun();
    void firstRecordingCreatesTheTable_data() { TestDatabase::backendRows(); }
    void firstRecordingCreatesTheTable();
    void recordingAfterAGap_data() { TestDatabase::backendRows(); }
    void recordingAfterAGap();
    void existingNumberIsRefusedAndLeftAsItWas_data() { TestDatabase::backendRows(); }
    void existingNumberIsRefusedAndLeftAsItWas();
    void recordingOnTheQuerysOwnConnection_data() { TestDatabase::backendRows(); }
    void recordingOnTheQuerysOwnConnection();
    void recordingWithinATransaction_data();
    void recordingWithinATransaction();
    void failedRecordingIsReported_data() { TestDatabase::backendRows(); }
    void failedRecordingIsReported();

private:
    // Built in init and destroyed in cleanup, so each data row starts from its own FreshState.
    std::optional<FreshState> m_state;
};

void tst_TransferRegistry::init()
{
    m_state.emplace();
    // The tests then reach the registry through LB, and the fixed clock makes firstMoment the
    // recorded moment unless a test moves it.
    sessionValues().DatabaseAlias = QStringLiteral("LB");
    Clock::setFixed(firstMoment);
}

void tst_TransferRegistry::cleanup()
{
    m_state.reset();
}

void tst_TransferRegistry::nextNumber_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("tableExists");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<int>("expected");
    for (const QString &backend : TestDatabase::backends()) {
        const QByteArray b = backend.toLatin1();
        // The next number is one past the largest stored number. It is 1 with no table or no rows,
        // 8 after 1 to 7 inserted out of order, and 6 after 1, 2 and 5, because gaps are not
        // reused.
        QTest::addRow("%s: no table yet", b.data()) << backend << false << QList<int>() << 1;
        QTest::addRow("%s: empty table", b.data()) << backend << true << QList<int>() << 1;
        QTest::addRow("%s: 1 to 7 in any order", b.data())
            << backend << true << QList<int>{4, 1, 7, 2, 6, 3, 5} << 8;
        QTest::addRow("%s: gaps are not filled", b.data())
            << backend << true << QList<int>{1, 2, 5} << 6;
    }
}

void tst_TransferRegistry::nextNumber()
{
    QFETCH(QString, backend);
    QFETCH(bool, tableExists);
    QFETCH(QList<int>, numbers);
    QFETCH(int, expected);
    TestDatabase db(backend);
    // The table is created only where the row asks for it. With no table the number list is empty,
    // so addTransfer never runs against a missing table.
    if (tableExists)
        db.exec(createRegistry);
    for (int number : numbers)
        addTransfer(db, number);

    QCOMPARE(TransferRegistry::StevilkaPrenosNov(QStringLiteral("LB")), expected);
}

void tst_TransferRegistry::unreadableRegistryRefusesTheRun_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("row");
    for (const QString &backend : TestDatabase::backends()) {
        const QByteArray b = backend.toLatin1();
        // Two registries the number cannot be read from: one with a text value in STPRENOSA, and
        // one with a lowercase table name and no STPRENOSA column.
        QTest::addRow("%s: number is not a number", b.data())
            << backend << "CREATE TABLE PRENOSGKNOV (STPRENOSA VARCHAR(10), DATUM1 DATE)"
            << "INSERT INTO PRENOSGKNOV (STPRENOSA) VALUES ('sedem')";
        QTest::addRow("%s: table without the number column", b.data())
            << backend << "CREATE TABLE prenosgknov (ST INTEGER, DATUM1 DATE)"
            << "INSERT INTO prenosgknov (ST) VALUES (7)";
    }
}

void tst_TransferRegistry::unreadableRegistryRefusesTheRun()
{
    QFETCH(QString, backend);
    QFETCH(QString, table);
    QFETCH(QString, row);
    TestDatabase db(backend);
    db.exec(table);
    db.exec(row);

    // StevilkaPrenosNov must throw instead of returning a number. The error's first line is the
    // program's own sentence naming the table, and the lines after the first newline must not be
    // blank.
    try {
        TransferRegistry::StevilkaPrenosNov(QStringLiteral("LB"));
        QFAIL("a registry that cannot be read must not give a number");
    } catch (const AppError &error) {
        QVERIFY2(error.text().startsWith(QStringLiteral(
                     "Ne morem prebrati zadnje številke prenosa iz tabele PRENOSGKNOV")),
                 qPrintable(error.text()));
        // The database's own text follows.
        QVERIFY2(!error.text().section(QLatin1Char('\n'), 1).trimmed().isEmpty(),
                 qPrintable(error.text()));
    }
}

void tst_TransferRegistry::firstRecordingCreatesTheTable()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    // With no table the first number is 1. Recording it leaves exactly one row stamped with the
    // fixed clock, and the next number becomes 2.
    QCOMPARE(TransferRegistry::StevilkaPrenosNov(QStringLiteral("LB")), 1);

    TransferRegistry::ShraniZgodovino(QStringLiteral("LB"), 1, QDate(2019, 1, 1),
                                      QDate(2019, 1, 31));

    const QMap<int, RegistryRow> rows = registryRows();
    QCOMPARE(rows.keys(), QList<int>{1});
    QCOMPARE(rows[1].from, QDate(2019, 1, 1));
    QCOMPARE(rows[1].to, QDate(2019, 1, 31));
    // The comparison goes through kept, so the recorded date must be 1 February 2019, the local
    // date of firstMoment.
    QCOMPARE(rows[1].recorded, kept(db, firstMoment));
    QCOMPARE(TransferRegistry::StevilkaPrenosNov(QStringLiteral("LB")), 2);
}

void tst_TransferRegistry::recordingAfterAGap()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    db.exec(createRegistry);
    for (int number : {1, 2, 5})
        addTransfer(db, number);
    // After 1, 2 and 5 the number is 6. Recording it keeps the gap, and the next number becomes 7.
    const int number = TransferRegistry::StevilkaPrenosNov(QStringLiteral("LB"));

    TransferRegistry::ShraniZgodovino(QStringLiteral("LB"), number, QDate(2019, 3, 1),
                                      QDate(2019, 3, 31));

    QCOMPARE(registryRows().keys(), (QList<int>{1, 2, 5, 6}));
    QCOMPARE(registryRows()[6].from, QDate(2019, 3, 1));
    QCOMPARE(TransferRegistry::StevilkaPrenosNov(QStringLiteral("LB")), 7);
}

// Another run recorded the number first: the second recording must fail (its
// caller rolls back its stamps), and the row stays that run's.
void tst_TransferRegistry::existingNumberIsRefusedAndLeftAsItWas()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    TransferRegistry::ShraniZgodovino(QStringLiteral("LB"), 1, QDate(2019, 1, 1),
                                      QDate(2019, 1, 31));
    const QMap<int, RegistryRow> before = registryRows();

    // Moving the clock means that an overwritten row would carry laterMoment, which the comparison
    // of recorded below would catch.
    Clock::setFixed(laterMoment);
    // Recording number 1 again, with another period, must throw.
    QVERIFY_THROWS_EXCEPTION(AppError, TransferRegistry::ShraniZgodovino(QStringLiteral("LB"),
                                                                         1, QDate(2020, 5, 1),
                                                                         QDate(2020, 5, 31)));

    const QMap<int, RegistryRow> after = registryRows();
    // Still one row, with its first period and its first moment.
    QCOMPARE(after.keys(), QList<int>{1});
    QCOMPARE(after[1].from, QDate(2019, 1, 1));
    QCOMPARE(after[1].recorded, before[1].recorded);
}

// The stamps' worker thread records the transfer on a session of its own and must
// not read the session values, which belong to the window's thread.
void tst_TransferRegistry::recordingOnTheQuerysOwnConnection()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    Query q(QStringLiteral("Q2"));
    q.setDatabaseName(db.alias());
    // Pointing the session alias elsewhere means that a recording which read the session values
    // would not reach db, so success shows that the Query's own connection was used.
    sessionValues().DatabaseAlias = QStringLiteral("ELSEWHERE");

    TransferRegistry::ShraniZgodovino(q, 1, QDate(2019, 1, 1), QDate(2019, 1, 31));

    // Restored because registryRows reads through the session alias.
    sessionValues().DatabaseAlias = db.alias();
    QCOMPARE(registryRows().keys(), QList<int>{1});
}

void tst_TransferRegistry::recordingWithinATransaction_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("tableExists");
    for (const QString &backend : TestDatabase::backends()) {
        const QByteArray b = backend.toLatin1();
        // One row covers the first recording, which must also create the table inside the
        // transaction; the other covers a table that already exists.
        QTest::addRow("%s: first transfer", b.data()) << backend << false;
        QTest::addRow("%s: table exists", b.data()) << backend << true;
    }
}

// The run records a transfer in the transaction that stamps its bookings; on
// PostgreSQL one failed statement would spoil that transaction.
void tst_TransferRegistry::recordingWithinATransaction()
{
    QFETCH(QString, backend);
    QFETCH(bool, tableExists);
    TestDatabase db(backend);
    if (tableExists) {
        db.exec(createRegistry);
        addTransfer(db, 1);
    }
    // The number is taken before the transaction starts; only the recording runs inside it.
    const int number = TransferRegistry::StevilkaPrenosNov(QStringLiteral("LB"));
    QSqlDatabase connection = Connection::database(db.alias());
    QVERIFY(connection.transaction());
    TransferRegistry::ShraniZgodovino(QStringLiteral("LB"), number, QDate(2019, 1, 1),
                                      QDate(2019, 1, 31));
    // A successful commit shows that no statement of the recording failed inside the transaction.
    QVERIFY2(connection.commit(), qPrintable(connection.lastError().text()));

    QVERIFY(registryRows().contains(number));
}

void tst_TransferRegistry::failedRecordingIsReported()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    // A registry that some other program changed: a column the program does not fill.
    db.exec(QStringLiteral("CREATE TABLE PRENOSGKNOV (STPRENOSA INTEGER PRIMARY KEY, DATUM1 DATE, "
                           "DATUM2 DATE, DATUMPRENOSA DATE, OPOMBA VARCHAR(10) NOT NULL)"));
    // OPOMBA is NOT NULL and the program never fills it, so the insert fails and ShraniZgodovino
    // must pass the DbError on.
    QVERIFY_THROWS_EXCEPTION(DbError, TransferRegistry::ShraniZgodovino(QStringLiteral("LB"), 1,
                                                                        QDate(2019, 1, 1),
                                                                        QDate(2019, 1, 31)));
}

QTEST_GUILESS_MAIN(tst_TransferRegistry)
#include "tst_transferregistry.moc"
