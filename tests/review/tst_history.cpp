#include "FreshState.h"
#include "ReviewFixture.h"
#include "TestDatabase.h"

#include "base/SessionValues.h"
#include "db/DataModule.h"
#include "db/DbError.h"
#include "review/History.h"
#include "review/HistoryPanel.h"

#include <QSqlRecord>
#include <QTest>

#include <optional>

// The history panel: the list of recorded transfers and the panel's opening and closing.
class tst_History : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newestFirstWhateverTheDates_data() { TestDatabase::backendRows(); }
    void newestFirstWhateverTheDates();
    void emptyRegistryShowsItsColumns_data() { TestDatabase::backendRows(); }
    void emptyRegistryShowsItsColumns();
    void findsARecordedTransfersPeriod_data() { TestDatabase::backendRows(); }
    void findsARecordedTransfersPeriod();
    void missingRegistryIsSilentAndKeepsTheGrid_data() { TestDatabase::backendRows(); }
    void missingRegistryIsSilentAndKeepsTheGrid();
    void panelOpensAndCloses();

private:
    std::optional<FreshState> m_state;
};

void tst_History::init()
{
    m_state.emplace();
    sessionValues().DatabaseAlias = QStringLiteral("LB");
}

void tst_History::cleanup()
{
    m_state.reset();
}

void tst_History::newestFirstWhateverTheDates()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    ReviewFixture::createRegistry(db);
    ReviewFixture::addTransfer(db, 2, QDate(2019, 5, 1), QDate(2019, 5, 31));
    ReviewFixture::addTransfer(db, 10, QDate(2018, 1, 1), QDate(2018, 1, 31));
    ReviewFixture::addTransfer(db, 7, QDate(2020, 3, 1), QDate(2020, 3, 31));
    TDM dm;
    // What an earlier listing set up for its fields does not carry over to the history.
    dm.DataSource1.model().setFieldDisplay(QStringLiteral("STPRENOSA"),
                                           {8, QString(), QStringLiteral("konto")});

    History::listAll(dm, db.alias());

    const ListingModel &grid = dm.DataSource1.model();
    QList<int> numbers;
    for (int row = 0; row < grid.rowCount(); ++row)
        numbers << grid.record(row).value(QStringLiteral("STPRENOSA")).toInt();
    QCOMPARE(numbers, (QList<int>{10, 7, 2}));
    QCOMPARE(dm.DataSource1.currentRow(), 0);
    QCOMPARE(grid.headerData(0, Qt::Horizontal).toString().toUpper(), QStringLiteral("STPRENOSA"));
    QCOMPARE(dm.Q1.sql(), QStringLiteral("SELECT * FROM  PRENOSGKNOV  ORDER BY STPRENOSA DESC "));
    QVERIFY(!dm.DataSource1.enabled()); // the panel attaches the grid, not the list
}

void tst_History::emptyRegistryShowsItsColumns()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    ReviewFixture::createRegistry(db);
    TDM dm;

    History::listAll(dm, db.alias());

    const ListingModel &grid = dm.DataSource1.model();
    QCOMPARE(grid.rowCount(), 0);
    QStringList columns;
    for (int column = 0; column < grid.columnCount(); ++column)
        columns << grid.headerData(column, Qt::Horizontal).toString().toUpper();
    QCOMPARE(columns, (QStringList{QStringLiteral("STPRENOSA"), QStringLiteral("DATUM1"),
                                   QStringLiteral("DATUM2"), QStringLiteral("DATUMPRENOSA")}));
    QCOMPARE(dm.DataSource1.currentRow(), -1);
}

void tst_History::findsARecordedTransfersPeriod()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    ReviewFixture::createRegistry(db);
    ReviewFixture::addTransfer(db, 2, QDate(2019, 5, 1), QDate(2019, 5, 31));
    ReviewFixture::addTransfer(db, 10, QDate(2018, 1, 1), QDate(2018, 1, 31));

    const std::optional<RecordedTransfer> found = History::find(db.alias(), 10);
    QVERIFY(found);
    QCOMPARE(found->number, 10);
    QCOMPARE(found->from, QDate(2018, 1, 1));
    QCOMPARE(found->to, QDate(2018, 1, 31));
    QVERIFY(!History::find(db.alias(), 3));
}

void tst_History::missingRegistryIsSilentAndKeepsTheGrid()
{
    QFETCH(QString, backend);
    TestDatabase db(backend); // no transfer recorded yet: no registry table
    TDM dm;
    Query &q = dm.Q1;
    q.setDatabaseName(db.alias());
    q.addSql(QStringLiteral("SELECT 151000 AS KONTO"));
    q.openInto(dm.DataSource1.model());

    QVERIFY_THROWS_EXCEPTION(DbError, History::open(dm, db.alias()));
    History::listAll(dm, db.alias());

    QCOMPARE(dm.DataSource1.model().rowCount(), 1);
    QCOMPARE(dm.DataSource1.model().record(0).value(QStringLiteral("KONTO")).toInt(), 151000);
}

void tst_History::panelOpensAndCloses()
{
    TDM dm;
    const HistoryPanel::Look open = HistoryPanel::setOpen(dm, true);
    QCOMPARE(open.buttonCaption, QStringLiteral("Zapri p&regled"));
    QCOMPARE(open.windowHeight, 495);
    QVERIFY(!open.resetNumber);
    QVERIFY(dm.DataSource1.enabled());

    const HistoryPanel::Look closed = HistoryPanel::setOpen(dm, false);
    QCOMPARE(closed.buttonCaption, QStringLiteral("P&regled"));
    QCOMPARE(closed.windowHeight, 165);
    QVERIFY(closed.resetNumber);
    QVERIFY(!dm.DataSource1.enabled());
}

QTEST_GUILESS_MAIN(tst_History)
#include "tst_history.moc"
