/*
 * Checks which bookings a transfer run picks for an activity and a repeat number, on each back end
 * that TestDatabase lists. Each test builds a database, fills KNJIZBE and its lookup tables
 * through the helpers in the anonymous namespace, then builds a BookingSelection::Rows with a
 * RecordingUi that collects what the user would be shown. The tests read count() before open() and
 * rows() only after it. Besides the chosen rows, they check the statement copy that building a
 * selection leaves in a file, the messages for an empty or failing selection, and how the repeat
 * number is read from the history panel's text.
 */
#include "FreshState.h"
#include "RecordingUi.h"
#include "TestDatabase.h"

#include "base/AppError.h"
#include "db/Query.h"
#include "db/DbError.h"
#include "transfer/BookingSelection.h"
#include "transfer/SelectionStatements.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <optional>

// Which bookings a transfer run selects, on every back end.
class tst_Selection : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void selectsByActivityAndMode_data();
    void selectsByActivityAndMode();
    void groupsAfterRoundingEachBooking_data();
    void groupsAfterRoundingEachBooking();
    void emptySelectionShowsTheActivityMessage_data();
    void emptySelectionShowsTheActivityMessage();
    void failingSelectionShowsItsStatementAndPassesTheError_data();
    void failingSelectionShowsItsStatementAndPassesTheError();
    void statementCopyThatCannotBeWrittenIsNamed_data();
    void statementCopyThatCannotBeWrittenIsNamed();
    void repeatNumberFromTheHistoryPanel_data();
    void repeatNumberFromTheHistoryPanel();

private:
    // Built in init and destroyed in cleanup, so each test function and each data row starts from
    // its own FreshState; the optional lets it be replaced in place.
    std::optional<FreshState> m_state;
};

namespace {

// The selection period. Both ends are inclusive: the fixture's booking on 31 January is selected
// and the one on 1 February is not.
const QDate from(2019, 1, 1);
const QDate to(2019, 1, 31);

// Builds one KNJIZBE row whose two amounts both equal ctrl and whose DATUMV falls on day 10 plus
// ctrl modulo 10 of January, so ctrl 4 gives 14 January. The defaults give KONTO 1, the only
// account the fixture defines, and a null PRENOSNOV, which marks a booking not yet transferred.
// Every booking has PARTNER 7 unless a test changes it.
QVariantMap booking(int ctrl, const QString &text, const QString &activity, QVariant event,
                    int konto = 1, QVariant transfer = QVariant())
{
    return {{QStringLiteral("CTRL"), ctrl},
            {QStringLiteral("DATUMV"), QDate(2019, 1, 10 + ctrl % 10)},
            {QStringLiteral("DATUMK"), QDate(2019, 1, 20)},
            {QStringLiteral("DEJAVNOST"), activity},
            {QStringLiteral("IDMASTER"), event},
            {QStringLiteral("KONTO"), konto},
            {QStringLiteral("STRAN"), QStringLiteral("B")},
            {QStringLiteral("VALUTA"), QStringLiteral("EUR")},
            {QStringLiteral("PARTNER"), 7},
            {QStringLiteral("BZNESEK"), ctrl},
            {QStringLiteral("BZNESEKSIT"), ctrl},
            {QStringLiteral("TEKST"), text},
            {QStringLiteral("PRENOSNOV"), transfer}};
}

// Bookings of January 2019 whose texts name what each shows.
void addFixture(const TestDatabase &db)
{
    // KONTO 1 must exist in SIFKONT. Booking 3 uses KONTO 99, which has no row here, and no
    // selection ever picks it, not even with repeat -1.
    db.insert(QStringLiteral("SIFKONT"),
              {{QStringLiteral("CTRL"), 1}, {QStringLiteral("OZNAKA"), QStringLiteral("151000")}});
    // Events the bookings can point at through IDMASTER. A booking counts for an activity by the
    // SFDJV of its event as well as by its own DEJAVNOST.
    db.insert(QStringLiteral("DOG"),
              {{QStringLiteral("IDDOG"), 100}, {QStringLiteral("SFDJV"), QStringLiteral("N")}});
    db.insert(QStringLiteral("DOG"),
              {{QStringLiteral("IDDOG"), 101}, {QStringLiteral("SFDJV"), QStringLiteral("C")}});
    // An int-typed QVariant given no value, stored as IDMASTER for the bookings that have no
    // event.
    const QVariant none(QMetaType::fromType<int>());
    db.insert(QStringLiteral("KNJIZBE"),
              booking(1, QStringLiteral("own"), QStringLiteral("L"), none));
    db.insert(QStringLiteral("KNJIZBE"),
              booking(2, QStringLiteral("own+event N"), QStringLiteral("L"), 100));
    db.insert(QStringLiteral("KNJIZBE"),
              booking(3, QStringLiteral("no account"), QStringLiteral("L"), none, 99));
    // Already transferred as number 3. A new run leaves it out; only repeat 3 or repeat -1 picks
    // it.
    db.insert(QStringLiteral("KNJIZBE"),
              booking(4, QStringLiteral("transfer 3"), QStringLiteral("L"), none, 1, 3));
    db.insert(QStringLiteral("KNJIZBE"),
              booking(5, QStringLiteral("trading"), QStringLiteral("T"), none));
    // It has no activity of its own, so only event 101, whose SFDJV is C, puts it in custody.
    db.insert(QStringLiteral("KNJIZBE"), booking(6, QStringLiteral("event C"), QString(), 101));
    // A PRENOSNOV of 0 counts as not yet transferred, so a new custody run picks it.
    db.insert(QStringLiteral("KNJIZBE"),
              booking(7, QStringLiteral("number 0"), QStringLiteral("C"), none, 1, 0));
    // 1 February lies one day past the period, so no selection picks it.
    QVariantMap outside = booking(8, QStringLiteral("february"), QStringLiteral("L"), none);
    outside[QStringLiteral("DATUMV")] = QDate(2019, 2, 1);
    db.insert(QStringLiteral("KNJIZBE"), outside);
    QVariantMap lastDay = booking(9, QStringLiteral("last day"), QStringLiteral("L"), none);
    lastDay[QStringLiteral("DATUMV")] = to;
    db.insert(QStringLiteral("KNJIZBE"), lastDay);
}

// Collects the TEXT column of each row and sorts it, so the comparisons do not depend on the order
// in which the back end returns rows. The expected lists are written in sorted order. The call
// leaves the query at its end.
QStringList selectedTexts(Query &rows)
{
    QStringList texts;
    for (; !rows.eof(); rows.next())
        texts << rows.asString(QStringLiteral("TEXT"));
    texts.sort();
    return texts;
}

} // namespace

void tst_Selection::init()
{
    m_state.emplace();
}

void tst_Selection::cleanup()
{
    m_state.reset();
}

void tst_Selection::selectsByActivityAndMode_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("activity");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<QStringList>("texts");
    // Each back end gets the same six rows. Activity 0 is own portfolio, 1 is trading and 2 is
    // custody. Repeat 0 means a new run, a positive number repeats that transfer, and -1 takes
    // bookings whatever their transfer number.
    for (const QString &backend : TestDatabase::backends()) {
        const auto row = [&](const char *name) {
            // Returns the address of the new row so the callers can stream into it through
            // *row(...). The row is named by the back end, a space and the given name.
            return &QTest::newRow(qPrintable(backend + QLatin1Char(' ') + QLatin1String(name)));
        };
        // A booking counts for an activity by its own code or by its event's.
        *row("own portfolio, new") << backend << 0 << 0
                                   << QStringList{QStringLiteral("last day"), QStringLiteral("own"),
                                                  QStringLiteral("own+event N")};
        *row("trading, new") << backend << 1 << 0
                             << QStringList{QStringLiteral("own+event N"),
                                            QStringLiteral("trading")};
        *row("custody, new; number 0 is not transferred")
            << backend << 2 << 0
            << QStringList{QStringLiteral("event C"), QStringLiteral("number 0")};
        *row("own portfolio, repeat 3")
            << backend << 0 << 3 << QStringList{QStringLiteral("transfer 3")};
        *row("own portfolio, repeat of nothing") << backend << 0 << 5 << QStringList{};
        *row("own portfolio, every booking")
            << backend << 0 << -1
            << QStringList{QStringLiteral("last day"), QStringLiteral("own"),
                           QStringLiteral("own+event N"), QStringLiteral("transfer 3")};
    }
}

void tst_Selection::selectsByActivityAndMode()
{
    QFETCH(QString, backend);
    QFETCH(int, activity);
    QFETCH(int, repeat);
    QFETCH(QStringList, texts);
    TestDatabase db(backend);
    addFixture(db);
    RecordingUi ui;

    // The period, the activity and the repeat number go in one brace list, in that order.
    BookingSelection::Rows selection(ui, QStringLiteral("LB"), {from, to, Activity(activity), repeat});
    // The count has to agree with the rows that open() later yields, for example 3 for a new own
    // portfolio run.
    QCOMPARE(selection.count(), texts.size());
    selection.open();
    QCOMPARE(selectedTexts(selection.rows()), texts);
    // A selection that finds rows shows no message.
    QCOMPARE(ui.messages, QStringList());

    // The copy of the statement is left behind, one line in the code page.
    QFile saved(BookingSelection::savedStatementFile());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray content = saved.readAll();
    // The copy holds just the statement that ran: one line ending in CRLF whose text, read as
    // Latin-1, equals rows().sql().
    QVERIFY(content.endsWith("\r\n"));
    QCOMPARE(content.count('\n'), 1);
    QCOMPARE(QString::fromLatin1(content.chopped(2)), selection.rows().sql());
}

void tst_Selection::groupsAfterRoundingEachBooking_data()
{
    // Supplies the backend column, the only value this test fetches.
    TestDatabase::backendRows();
}

void tst_Selection::groupsAfterRoundingEachBooking()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    db.insert(QStringLiteral("SIFKONT"),
              {{QStringLiteral("CTRL"), 1}, {QStringLiteral("OZNAKA"), QStringLiteral("151000")}});
    const QVariant none(QMetaType::fromType<int>());
    // Three bookings with activity N on 15 January, each with BZNESEK 0.004. Bookings 1 and 2
    // share partner 7 and fold into one row, and booking 3, with partner 8, makes a second row,
    // hence the count of 2.
    for (int ctrl : {1, 2, 3}) {
        QVariantMap b = booking(ctrl, QStringLiteral("t%1").arg(ctrl), QStringLiteral("N"), none);
        b[QStringLiteral("DATUMV")] = QDate(2019, 1, 15);
        b[QStringLiteral("BZNESEK")] = 0.004;
        b[QStringLiteral("BZNESEKSIT")] = 1.005;
        if (ctrl == 3)
            b[QStringLiteral("PARTNER")] = 8; // another partner: a row of its own
        db.insert(QStringLiteral("KNJIZBE"), b);
    }
    RecordingUi ui;

    BookingSelection::Rows trading(ui, QStringLiteral("LB"), {from, to, Activity::Trading, 0});
    QCOMPARE(trading.count(), 2);
    trading.open();
    const Query &row = trading.rows();
    // The first row is the group of partner 7, as SFOSB shows.
    QCOMPARE(row.asInteger(QStringLiteral("SFOSB")), 7);
    QCOMPARE(row.asFloat(QStringLiteral("BZNESEK")), 0.0); // 0.004 + 0.004 is 0.00, not 0.01
    // The group of bookings t1 and t2 carries the text t2.
    QCOMPARE(row.asString(QStringLiteral("TEXT")), QStringLiteral("t2"));
    QCOMPARE(row.asString(QStringLiteral("SFTPF")), QStringLiteral(" "));

    // Own portfolio keeps every booking a row of its own.
    db.exec(QStringLiteral("UPDATE KNJIZBE SET DEJAVNOST='L'"));
    // Once all three bookings are set to L they are not folded together, so the count rises from 2
    // to 3.
    BookingSelection::Rows own(ui, QStringLiteral("LB"), {from, to, Activity::OwnPortfolio, 0});
    QCOMPARE(own.count(), 3);
}

void tst_Selection::emptySelectionShowsTheActivityMessage_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("activity");
    QTest::addColumn<QString>("message");
    // Every expected message ends in this tail, joined by a carriage return; only the opening part
    // depends on the activity.
    const QString tail = QStringLiteral("\r ni podatkov ali pa so že bili preneseni!");
    for (const QString &backend : TestDatabase::backends()) {
        QTest::newRow(qPrintable(backend + QStringLiteral(" 0")))
            << backend << 0
            << QStringLiteral("1. V tabeli knjizbe za izbrano obdobje za lastni portfelj ") + tail;
        QTest::newRow(qPrintable(backend + QStringLiteral(" 1")))
            << backend << 1
            << QStringLiteral(
                   "...V tabeli knjizbe za izbrano obdobje za trgovanje, upravljanje, .. ") +
                   tail;
        QTest::newRow(qPrintable(backend + QStringLiteral(" 2")))
            << backend << 2
            << QStringLiteral("2. V tabeli knjizbe za izbrano obdobje za skrbništvo ") + tail;
    }
}

void tst_Selection::emptySelectionShowsTheActivityMessage()
{
    QFETCH(QString, backend);
    QFETCH(int, activity);
    QFETCH(QString, message);
    TestDatabase db(backend);
    RecordingUi ui;
    // Progress is turned on first, so the checks below show that reporting an empty selection
    // hides it, and the status as well.
    ui.showProgress(0);

    BookingSelection::Rows selection(ui, QStringLiteral("LB"), {from, to, Activity(activity), 0});
    // A fresh database holds no bookings, so the count is 0. The test then calls reportNoData
    // itself with the activity.
    QCOMPARE(selection.count(), 0);
    BookingSelection::reportNoData(ui, Activity(activity));
    QCOMPARE(ui.messages, QStringList{message});
    QVERIFY(!ui.progressVisible);
    QVERIFY(!ui.statusVisible);
    // The statement copy is written even when nothing is selected.
    QVERIFY(QFile::exists(BookingSelection::savedStatementFile()));
}

void tst_Selection::failingSelectionShowsItsStatementAndPassesTheError_data()
{
    TestDatabase::backendRows();
}

void tst_Selection::failingSelectionShowsItsStatementAndPassesTheError()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    // Drops SFVP, a table the custody statement reads, so that the statement fails.
    db.exec(QStringLiteral("DROP TABLE SFVP"));
    RecordingUi ui;
    ui.showProgress(0);

    // The amounts are checked over the selection's own tables.
    BookingSelection::Rows selection(ui, QStringLiteral("LB"), {from, to, Activity::Custody, 0});
    // checkAmounts must let the DbError out after showing two messages: the failure to open the
    // bookings, and the full custody statement for repeat 0, which names SFVP.
    QVERIFY_THROWS_EXCEPTION(DbError, selection.checkAmounts());
    QCOMPARE(ui.messages.size(), 2);
    QCOMPARE(ui.messages.at(0), QStringLiteral("Ne morem odpreti tabele :LB:knjizbe (1)"));
    QCOMPARE(ui.messages.at(1), SelectionStatements::selection(Activity::Custody, 0));
    QVERIFY(ui.messages.at(1).contains(QStringLiteral("SFVP V")));
    // The progress that was shown before the failure is hidden by it.
    QVERIFY(!ui.progressVisible);
    QVERIFY(QFile::exists(BookingSelection::savedStatementFile()));
}

void tst_Selection::statementCopyThatCannotBeWrittenIsNamed_data()
{
    QTest::addColumn<QString>("copy");
    QTest::addColumn<QString>("reason");
    // Two ways the copy can fail to be written. A path under a directory that does not exist gives
    // the system's error text. A symbolic link already standing at the name is refused with a
    // reason of its own.
    QTest::newRow("its directory is missing") << QStringLiteral("missing/shranjenprenosgknov.txt")
                                              << QStringLiteral("No such file or directory");
    QTest::newRow("a link at its name") << QStringLiteral("link/shranjenprenosgknov.txt")
                                        << QStringLiteral("na njenem mestu je simbolna povezava");
}

// The copy is the run's own file, not the table: its failure names the copy, and
// nothing of the table's message is shown.
void tst_Selection::statementCopyThatCannotBeWrittenIsNamed()
{
    QFETCH(QString, copy);
    QFETCH(QString, reason);
    TestDatabase db(QStringLiteral("sqlite"));
    // The link points at elsewhere.txt, which does not exist and resolves inside the link
    // directory. Following the link would therefore create link/elsewhere.txt.
    QVERIFY(QDir().mkdir(QStringLiteral("link")));
    QVERIFY(QFile::link(QStringLiteral("elsewhere.txt"),
                        QStringLiteral("link/shranjenprenosgknov.txt")));
    RecordingUi ui;

    try {
        // The fourth argument gives the copy's path. Building the selection writes the copy, so
        // the failure surfaces here as an AppError naming the copy's absolute path and the reason.
        BookingSelection::Rows(ui, QStringLiteral("LB"), {from, to, Activity::Custody, 0}, copy);
        QFAIL("the statement copy was written");
    } catch (const AppError &error) {
        QCOMPARE(error.text(), QStringLiteral("Ne morem shraniti stavka izbire v datoteko %1: %2")
                                   .arg(QFileInfo(copy).absoluteFilePath(), reason));
    }
    // No message reaches the user, and the link was not followed.
    QCOMPARE(ui.messages, QStringList());
    QVERIFY(!QFile::exists(QStringLiteral("link/elsewhere.txt")));
}

void tst_Selection::repeatNumberFromTheHistoryPanel_data()
{
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    // The panel's text counts only while the panel is visible. Empty text, or text that is not a
    // whole number, gives 0, a new run, and -1 passes through unchanged, the value that takes
    // every booking.
    QTest::newRow("closed panel") << false << QStringLiteral("7") << 0;
    QTest::newRow("number") << true << QStringLiteral("7") << 7;
    QTest::newRow("zero") << true << QStringLiteral("0") << 0;
    QTest::newRow("empty") << true << QString() << 0;
    QTest::newRow("not a number") << true << QStringLiteral("7a") << 0;
    QTest::newRow("minus one") << true << QStringLiteral("-1") << -1;
}

void tst_Selection::repeatNumberFromTheHistoryPanel()
{
    QFETCH(bool, visible);
    QFETCH(QString, text);
    QFETCH(int, number);
    QCOMPARE(BookingSelection::repeatNumber(visible, text), number);
}

QTEST_GUILESS_MAIN(tst_Selection)
#include "tst_selection.moc"
