/*
 * Checks rewriteOuterJoins, which turns statements joined with "(+)" marks into LEFT JOIN form for
 * a given SqlBackend, first as text and then by running statements on real databases. The text
 * tests compare exact output, demand the text back unchanged where no mark stands outside literals
 * and comments, and expect an error carrying the statement and a reason where the marks cannot be
 * rewritten or nest too deep. The database tests build a TestDatabase for each name from
 * TestDatabase::backends(), fill it through addCodeTables and then addBookings, and run the marked
 * statement through Query and hand-written standard SQL through run(), comparing columns, sorted
 * rows and changed counts. One test reads EXPLAIN output to see how the planners order the inner
 * tables.
 */
#include "TestDatabase.h"

#include "base/AppError.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/OuterJoinRewrite.h"
#include "db/Query.h"
#include "review/ContentsStatements.h"
#include "review/PostRunListing.h"
#include "transfer/BookingSelection.h"
#include "transfer/SelectionStatements.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

// Registers SqlBackend with Qt's meta-type system so it can serve as a QTest data column and be
// read back with QFETCH, as readAsTheBackendReads does.
Q_DECLARE_METATYPE(SqlBackend)

// The "(+)" statements of the program, rewritten as LEFT JOINs for the back ends
// that do not know the marks: the rewritten text, the refusals, and the rows each
// statement returns on every back end, compared with standard SQL written by hand.
class tst_OuterJoinRewrite : public QObject
{
    Q_OBJECT

private slots:
    // Each slot ending in _data fills the table of rows that QTest then runs, one row at a time,
    // through the slot of the same name without the suffix.
    void rewrite_data();
    void rewrite();
    void readAsTheBackendReads_data();
    void readAsTheBackendReads();
    void unchangedWithoutMarks_data();
    void unchangedWithoutMarks();
    void refusesWhatLeftJoinCannotSay_data();
    void refusesWhatLeftJoinCannotSay();
    void nestingToTheBound();
    void outerChainWrittenInReverse();

    // From here on the slots run statements against the databases named by
    // TestDatabase::backends(), with one group of data rows per back end.
    void sameRowsAsStandardSql_data();
    void sameRowsAsStandardSql();
    void commentsAndLiteralsKeepTheirMeaning_data();
    void commentsAndLiteralsKeepTheirMeaning();
    void sameRowsAsStandardSqlOnEachBackend_data();
    void sameRowsAsStandardSqlOnEachBackend();
    void innerTablesLeaveThePlannerFree_data();
    void innerTablesLeaveThePlannerFree();
    void statementsWithoutMarksRunAsWritten_data();
    void statementsWithoutMarksRunAsWritten();
};

namespace {

// The listing the grid shows after a run of the activity in the mode.
QString afterRun(Activity activity, int repeatNumber)
{
    // Only the statement text of the listing is used; its first argument and both dates are left
    // empty, and the period is bound later by run() through :DATUM1 and :DATUM2, the names the
    // hand-written standard forms also use.
    return PostRunListing::listing(QString(), {QDate(), QDate(), activity, repeatNumber}).sql;
}

QString latin1(const char *text)
{
    return QString::fromLatin1(text);
}

// A standard form of one of the program's statements: the program's own select
// list, GROUP BY and ORDER BY around a FROM and WHERE written by hand, so that only
// the joins and conditions differ.
QString withFromAndWhere(const QString &program, const QString &fromAndWhere)
{
    // The select list ends at the first " FROM ", and the tail starts at the first " GROUP BY ",
    // or at " ORDER BY " when there is none; the statements passed in are expected to carry one of
    // the two. For example "SELECT A FROM X WHERE Y ORDER BY A" with " FROM Z WHERE W" gives
    // "SELECT A FROM Z WHERE W ORDER BY A", so fromAndWhere must itself begin with " FROM ".
    qsizetype tail = program.indexOf(QLatin1String(" GROUP BY "));
    if (tail < 0)
        tail = program.indexOf(QLatin1String(" ORDER BY "));
    return program.left(program.indexOf(QLatin1String(" FROM "))) + fromAndWhere +
           program.mid(tail);
}

// The program's questions in standard SQL, written by hand: the outer tables
// joined to the bookings, the inner ones in the FROM list.
namespace Standard {

// By activity: own portfolio, trading, custody.
const char *const activityCondition[3] = {
    " AND (K.DEJAVNOST = 'L' OR D.SFDJV = 'L')",
    " AND (K.DEJAVNOST IN ('N', 'T', 'U') OR D.SFDJV IN ('N', 'T', 'U'))",
    " AND (K.DEJAVNOST = 'C' OR D.SFDJV = 'C')"};

QString activity(Activity activity)
{
    return latin1(activityCondition[int(activity)]);
}

// The bookings of a new transfer, of transfer n > 0, or all of them.
QString transfer(int repeatNumber)
{
    // Zero stands for a new transfer, where a booking never stamped (NULL) or stamped below 1
    // counts, as booking 12 stamped 0 shows; a positive number such as 7 gives " AND K.PRENOSNOV =
    // 7"; a negative one adds no condition, as the trading row with -1 relies on.
    if (repeatNumber == 0)
        return QStringLiteral(" AND (K.PRENOSNOV IS NULL OR K.PRENOSNOV < 1)");
    if (repeatNumber > 0)
        return QStringLiteral(" AND K.PRENOSNOV = %1").arg(repeatNumber);
    return QString();
}

// Starts with a blank and no AND, so callers put it straight after "WHERE" or "AND".
const QString period = QStringLiteral(" K.DATUMV BETWEEN :DATUM1 AND :DATUM2");

// The tables the selection joins to a booking as outer tables.
QString selectionOuterTables(Activity activity)
{
    // POG is joined only for own portfolio, as in the program's own-portfolio statement, whose
    // expected rewrite in rewrite_data has a LEFT JOIN POG P.
    return QStringLiteral(" LEFT JOIN DOG D ON D.IDDOG = K.IDMASTER"
                          " LEFT JOIN SFVP V ON V.SFVP = K.VP"
                          " LEFT JOIN ORG ON ORG.SFORG = K.OE") +
           (activity == Activity::OwnPortfolio
                ? QStringLiteral(" LEFT JOIN POG P ON P.IDPOG = K.IDPOG")
                : QString());
}

QString selection(Activity activity, int repeatNumber)
{
    // SIFKONT and KNJIZBE stay an inner comma list joined in WHERE, so booking 5, whose account 9
    // has no SIFKONT row, drops out: own portfolio gives bookings 1, 2, 3, 9 and 12, the five rows
    // expected.
    return withFromAndWhere(SelectionStatements::selection(activity, repeatNumber),
                            QStringLiteral(" FROM SIFKONT S, KNJIZBE K") +
                                selectionOuterTables(activity) +
                                QStringLiteral(" WHERE S.CTRL = K.KONTO AND") + period +
                                Standard::activity(activity) + transfer(repeatNumber));
}

QString untransferredBookings(Activity activity)
{
    // Here SIFKONT is itself outer-joined, so booking 5 stays and own portfolio lists six
    // bookings, one more than the selection; the transfer condition is fixed at that of a new
    // transfer.
    return withFromAndWhere(
        SelectionStatements::untransferredBookings(activity),
        QStringLiteral(" FROM KNJIZBE K LEFT JOIN SIFKONT S ON S.CTRL = K.KONTO") +
            selectionOuterTables(activity) + QStringLiteral(" WHERE") + period +
            Standard::activity(activity) + transfer(0));
}

QString postRunListing(Activity activity, int repeatNumber)
{
    // Joins only DOG as an outer table and puts the transfer condition before the activity one;
    // the order of the ANDs does not change the rows.
    return withFromAndWhere(
        afterRun(activity, repeatNumber),
        QStringLiteral(" FROM SIFKONT S, KNJIZBE K LEFT JOIN DOG D ON D.IDDOG = K.IDMASTER"
                       " WHERE S.CTRL = K.KONTO AND") +
            period + transfer(repeatNumber) + Standard::activity(activity));
}

QString contentsListing(Activity activity, int number)
{
    // The activity reaches only the program's statement; the standard form filters by period and
    // transfer number alone, and for transfer 7 gives bookings 10 and 11.
    return withFromAndWhere(
        ContentsStatements::listing(activity, number),
        QStringLiteral(" FROM SIFKONT S, KNJIZBE K LEFT JOIN DOG D ON D.IDDOG = K.IDMASTER"
                       " WHERE S.CTRL = K.KONTO AND") +
            period + transfer(number));
}

QString activityDetection(int number)
{
    // Written whole rather than through withFromAndWhere, and without a period: for transfer 7 it
    // gives bookings 10 and 11, each with its own code and its DOG row's code.
    return QStringLiteral("SELECT K.DEJAVNOST D1, D.SFDJV D2"
                          " FROM KNJIZBE K LEFT JOIN DOG D ON D.IDDOG = K.IDMASTER"
                          " WHERE K.PRENOSNOV = %1")
        .arg(number);
}

} // namespace Standard

// Not a statement of the program, which stamps a transfer's bookings by their
// keys: an UPDATE whose subquery carries the mark, to show that the rewrite reaches
// into an UPDATE as into a SELECT and that the same bookings change.
namespace Marking {

// The same conditions as Standard's, spelled with the spacing that the marking row of rewrite_data
// expects to pass through the rewrite unchanged.
const char *const activityCondition[3] = {
    "             AND ( K.DEJAVNOST='L'  OR D.SFDJV='L' ) ",
    "             AND ( K.DEJAVNOST IN ('N', 'T', 'U') OR D.SFDJV IN ('N', 'T', 'U') ) ",
    "             AND ( K.DEJAVNOST='C'  OR D.SFDJV='C' ) "};

QString withMark(Activity activity, int number)
{
    // The UPDATE's own WHERE carries no mark, since a mark there is refused; the one mark sits in
    // the subquery, which becomes KNJIZBE K LEFT JOIN DOG D. The PRENOSNOV filter applies to the
    // updated table, the activity filter to the subquery.
    return QStringLiteral("UPDATE KNJIZBE SET PRENOSNOV=") + QString::number(number) +
           QStringLiteral(" WHERE DATUMV>=:DATUM1  AND DATUMV<=:DATUM2 ") +
           QStringLiteral(" AND (PRENOSNOV IS NULL OR PRENOSNOV<1) ") +
           QStringLiteral(" AND CTRL IN (SELECT CTRL FROM KNJIZBE K, DOG D WHERE "
                          "K.IDMASTER=D.IDDOG(+) ") +
           QStringLiteral("              AND K.DATUMV>=:DATUM1 AND K.DATUMV<=:DATUM2 ") +
           latin1(activityCondition[int(activity)]) + QStringLiteral(" ) ");
}

QString standard(Activity activity, int number)
{
    // Moves the PRENOSNOV filter into the subquery; both forms pick the same bookings as long as a
    // CTRL names one booking, as it does in the fixture.
    return QStringLiteral("UPDATE KNJIZBE SET PRENOSNOV = %1 WHERE CTRL IN ("
                          "SELECT K.CTRL FROM KNJIZBE K LEFT JOIN DOG D ON D.IDDOG = K.IDMASTER"
                          " WHERE K.DATUMV BETWEEN :DATUM1 AND :DATUM2"
                          " AND (K.PRENOSNOV IS NULL OR K.PRENOSNOV < 1)")
               .arg(number) +
           Standard::activity(activity) + QStringLiteral(")");
}

} // namespace Marking

// The program's statements that carry no marks.
QStringList statementsWithoutMarks()
{
    // Used twice: unchangedWithoutMarks demands each text back as it is, and
    // statementsWithoutMarksRunAsWritten runs them in this order, so the CREATE TABLE must stay
    // first for the SELECTs from PRENOSGKNOV to find their table. :SFVLT is the one parameter and
    // is bound there.
    return {
        QStringLiteral("CREATE TABLE  PRENOSGKNOV ( STPRENOSA INTEGER,DATUM1 DATE,DATUM2 DATE,"
                       "DATUMPRENOSA DATE,PRIMARY KEY(STPRENOSA) )"),
        QStringLiteral("SELECT MAX(STPRENOSA) PRENOS FROM PRENOSGKNOV "),
        QStringLiteral("SELECT * FROM  PRENOSGKNOV  WHERE STPRENOSA=3"),
        QStringLiteral("SELECT * FROM  PRENOSGKNOV  ORDER BY STPRENOSA DESC "),
        QStringLiteral(" select dep_inst from systwodb_ykoni  WHERE CLIENTNO  = 42"),
        QStringLiteral("SELECT SFSOS, KRTBNK FROM OSB  WHERE SFOSB=7"),
        QStringLiteral("SELECT SFVLT,ST, KRT FROM VLT  WHERE SFVLT=:SFVLT "),
        QStringLiteral("SELECT IDDOG,IDPOG, SFDJV FROM DOG  WHERE IDDOG=0 "),
        QStringLiteral("SELECT SFVLT,ST FROM VLT  WHERE SFVLT=' ' "),
        QStringLiteral("SELECT CTRL, OZNAKA, SALDAKONTEN FROM SIFKONT  WHERE CTRL=0 "),
    };
}

// Statements whose comments and literals a careless reading would take for SQL:
// comments that the rewrite moves, PostgreSQL's nested comments, E'...' strings
// and dollar quotes. Each with the text the rewrite gives and the standard SQL it
// must mean; on PostgreSQL only where SQLite has no such syntax.
struct HostileText
{
    const char *name;
    // True for texts SQLite cannot parse; those rows are added only for the back end named
    // "postgresql".
    bool postgresqlOnly;
    QString oracle;
    // What rewriteOuterJoins gives by PostgreSQL's rules, compared as exact text in rewrite().
    QString rewritten;
    // Hand-written SQL that must return the same rows as the rewritten text on the back end.
    QString standard;
    int rows; // of the fixture below
};

std::vector<HostileText> hostileTexts()
{
    // The expected rewrites append their own ON condition to joined, while standard holds a fixed
    // ON clause written the other way round.
    const QString select = QStringLiteral("SELECT K.CTRL, D.SFDJV FROM ");
    const QString joined = select + QStringLiteral("KNJIZBE K LEFT JOIN DOG D ON ");
    const QString standard = joined + QStringLiteral("D.IDDOG = K.IDMASTER");
    // The LEFT JOIN keeps bookings without a DOG row, so K.CTRL < 5 gives bookings 1 to 4, < 8
    // gives 1 to 7 and > 10 gives 11 to 15. In the second case D.SFDJV(+) <> 'T' moves into ON, so
    // booking 7, whose DOG row 13 has 'T', still appears with a NULL SFDJV. PostgreSQL reads E'\'
    // (+) -- ' as one string and $q$ $$ ' -- (+) $q$ as one literal, since $$ cannot end a $q$
    // quote, so the AND after each stays SQL. No booking's TEKST matches these literals.
    return {
        {"a -- comment in a condition that moves", false,
         select + QStringLiteral("KNJIZBE K, DOG D WHERE K.IDMASTER=D.IDDOG(+) -- the event\n"
                                 " AND K.CTRL < 5"),
         joined + QStringLiteral("K.IDMASTER=D.IDDOG WHERE K.CTRL < 5"),
         standard + QStringLiteral(" WHERE K.CTRL < 5"), 4},
        {"a -- comment between a column and its mark", false,
         select + QStringLiteral("KNJIZBE K, DOG D WHERE K.IDMASTER=D.IDDOG -- joined\n(+) AND "
                                 "D.SFDJV(+) <> 'T' AND K.CTRL < 8"),
         joined + QStringLiteral("K.IDMASTER=D.IDDOG AND D.SFDJV <> 'T' WHERE K.CTRL < 8"),
         standard + QStringLiteral(" AND D.SFDJV <> 'T' WHERE K.CTRL < 8"), 7},
        {"-- comments in the FROM list", false,
         select + QStringLiteral("KNJIZBE K -- bookings\n, DOG D -- their events\n WHERE "
                                 "K.IDMASTER=D.IDDOG(+) AND K.CTRL > 10"),
         joined + QStringLiteral("K.IDMASTER=D.IDDOG WHERE K.CTRL > 10"),
         standard + QStringLiteral(" WHERE K.CTRL > 10"), 5},
        {"a nested comment holding a condition", true,
         select + QStringLiteral("KNJIZBE K, DOG D WHERE K.IDMASTER=D.IDDOG(+) /* outer /* inner "
                                 "*/ AND D.SFDJV(+)='L' */ AND K.CTRL < 5"),
         joined + QStringLiteral("K.IDMASTER=D.IDDOG /* outer /* inner */ AND D.SFDJV(+)='L' */ "
                                 "WHERE K.CTRL < 5"),
         standard + QStringLiteral(" WHERE K.CTRL < 5"), 4},
        {"an E'' string with an escaped quote, a mark and a dash comment", true,
         select + QStringLiteral("KNJIZBE K, DOG D WHERE K.IDMASTER=D.IDDOG(+) AND K.TEKST <> "
                                 "E'\\' (+) -- ' AND K.CTRL < 5"),
         joined + QStringLiteral("K.IDMASTER=D.IDDOG WHERE K.TEKST <> E'\\' (+) -- ' AND "
                                 "K.CTRL < 5"),
         standard + QStringLiteral(" WHERE K.TEKST <> E'\\' (+) -- ' AND K.CTRL < 5"), 4},
        {"dollar quotes holding quotes, marks and a dash comment", true,
         select + QStringLiteral("KNJIZBE K, DOG D WHERE K.IDMASTER=D.IDDOG(+) AND K.TEKST NOT IN "
                                 "($$it's (+)$$, $q$ $$ ' -- (+) $q$) AND K.CTRL < 5"),
         joined + QStringLiteral("K.IDMASTER=D.IDDOG WHERE K.TEKST NOT IN ($$it's (+)$$, $q$ $$ ' "
                                 "-- (+) $q$) AND K.CTRL < 5"),
         standard + QStringLiteral(" WHERE K.TEKST NOT IN ($$it's (+)$$, $q$ $$ ' -- (+) $q$) "
                                   "AND K.CTRL < 5"),
         4},
    };
}

} // namespace

// Every row here is rewritten by PostgreSQL's rules in rewrite(); readings that differ by back end
// are in readAsTheBackendReads_data.
void tst_OuterJoinRewrite::rewrite_data()
{
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QString>("ansi");

    QTest::newRow("one outer table")
        << QStringLiteral("SELECT K.CTRL FROM KNJIZBE K, DOG D WHERE K.IDMASTER=D.IDDOG(+)")
        << QStringLiteral("SELECT K.CTRL FROM KNJIZBE K LEFT JOIN DOG D ON K.IDMASTER=D.IDDOG");
    // The inner table comes first in the result whatever the FROM order, the ON clause keeps the
    // condition as written, and the blanks inside "( + )" go with the mark.
    QTest::newRow("outer table first in FROM, mark on the left, blanks in the mark")
        << QStringLiteral("SELECT * FROM DOG D, KNJIZBE K WHERE D.IDDOG ( + ) = K.IDMASTER "
                          "AND K.CTRL > 1")
        << QStringLiteral("SELECT * FROM KNJIZBE K LEFT JOIN DOG D ON D.IDDOG = K.IDMASTER "
                          "WHERE K.CTRL > 1");
    // Two inner tables become "S JOIN K ON 1=1" so that any later ON may name either; the unmarked
    // filter D.SFDJV='L' stays in WHERE, where it acts after the outer join, while a marked one
    // would move into ON.
    QTest::newRow("inner tables joined on 1=1, their condition and a filter on the outer table "
                  "stay in WHERE")
        << QStringLiteral("SELECT 1 FROM SIFKONT S, KNJIZBE K, DOG D WHERE K.KONTO=S.CTRL AND "
                          "K.IDMASTER=D.IDDOG(+) AND D.SFDJV='L'")
        << QStringLiteral("SELECT 1 FROM SIFKONT S JOIN KNJIZBE K ON 1=1 LEFT JOIN DOG D ON "
                          "K.IDMASTER=D.IDDOG WHERE K.KONTO=S.CTRL AND D.SFDJV='L'");
    // ORG, org and Org all name the alias org, so both marked conditions are gathered into one ON.
    QTest::newRow("two conditions of one outer table, case-insensitive alias")
        << QStringLiteral("SELECT org.KRT FROM KNJIZBE K, org org WHERE K.OE=ORG.SFORG (+) AND "
                          "Org.KRT (+) <> ' ' AND K.CTRL=1")
        << QStringLiteral("SELECT org.KRT FROM KNJIZBE K LEFT JOIN org org ON K.OE=ORG.SFORG AND "
                          "Org.KRT <> ' ' WHERE K.CTRL=1");
    // P is outer-joined to D, which is outer-joined to K, so P's join must come after D's although
    // P is written first.
    QTest::newRow("outer table joined to an outer table comes after it")
        << QStringLiteral("SELECT 1 FROM POG P, DOG D, KNJIZBE K WHERE D.IDPOG=P.IDPOG(+) AND "
                          "K.IDMASTER=D.IDDOG(+)")
        << QStringLiteral("SELECT 1 FROM KNJIZBE K LEFT JOIN DOG D ON K.IDMASTER=D.IDDOG LEFT "
                          "JOIN POG P ON D.IDPOG=P.IDPOG");
    // The AND of BETWEEN is not a split point; once both marked conditions move into ON, the
    // parentheses that held them disappear from WHERE, and the mark inside COALESCE is removed
    // too.
    QTest::newRow("conditions in parentheses joined by AND, BETWEEN, a function")
        << QStringLiteral("SELECT 1 FROM KNJIZBE K, DOG D WHERE (K.IDMASTER=D.IDDOG(+) AND "
                          "COALESCE(D.IDPOG(+), 0) BETWEEN K.IDPOG AND K.IDPOG + 5) AND "
                          "K.CTRL=1")
        << QStringLiteral("SELECT 1 FROM KNJIZBE K LEFT JOIN DOG D ON K.IDMASTER=D.IDDOG AND "
                          "COALESCE(D.IDPOG, 0) BETWEEN K.IDPOG AND K.IDPOG + 5 WHERE K.CTRL=1");
    // The group stays with its one remaining condition, and the blank left where the moved
    // condition stood is kept.
    QTest::newRow("a parenthesised group keeps what stays")
        << QStringLiteral("SELECT 1 FROM KNJIZBE K, DOG D WHERE (K.CTRL=1 AND "
                          "K.IDMASTER=D.IDDOG(+))")
        << QStringLiteral("SELECT 1 FROM KNJIZBE K LEFT JOIN DOG D ON K.IDMASTER=D.IDDOG WHERE "
                          "(K.CTRL=1 )");
    // After a dot ORDER and OR are column names, so neither ends the condition nor splits it.
    QTest::newRow("columns named like keywords")
        << QStringLiteral("SELECT 1 FROM KNJIZBE K, DOG D WHERE K.IDMASTER=D.IDDOG(+) AND "
                          "D.ORDER=1 AND K.OR=2 ORDER BY 1")
        << QStringLiteral("SELECT 1 FROM KNJIZBE K LEFT JOIN DOG D ON K.IDMASTER=D.IDDOG WHERE "
                          "D.ORDER=1 AND K.OR=2 ORDER BY 1");
    // Removing a "(+)" that touches IS leaves a blank, so the column and the keyword do not run
    // together.
    QTest::newRow("mark before a word")
        << QStringLiteral("SELECT 1 FROM KNJIZBE K, DOG D WHERE K.IDMASTER=D.IDDOG(+) AND "
                          "D.SFDJV(+)IS NULL")
        << QStringLiteral("SELECT 1 FROM KNJIZBE K LEFT JOIN DOG D ON K.IDMASTER=D.IDDOG AND "
                          "D.SFDJV IS NULL");
    QTest::newRow("subqueries of both parts of a UNION, a literal and a comment with a mark")
        << QStringLiteral("SELECT '(+)' FROM KNJIZBE K WHERE K.CTRL IN (SELECT K2.CTRL FROM "
                          "KNJIZBE K2, DOG D WHERE K2.IDMASTER = D.IDDOG(+) /* (+) */) UNION ALL "
                          "SELECT 'x' FROM KNJIZBE K, SFVP V WHERE K.VP=V.SFVP(+)")
        << QStringLiteral("SELECT '(+)' FROM KNJIZBE K WHERE K.CTRL IN (SELECT K2.CTRL FROM "
                          "KNJIZBE K2 LEFT JOIN DOG D ON K2.IDMASTER = D.IDDOG /* (+) */) UNION "
                          "ALL SELECT 'x' FROM KNJIZBE K LEFT JOIN SFVP V ON K.VP=V.SFVP");

    // The program's own statement: the comma list S, K becomes S JOIN K ON 1=1 and each outer
    // table gets its own LEFT JOIN.
    QTest::newRow("own portfolio selection")
        << SelectionStatements::selection(Activity::OwnPortfolio, 0)
        << QStringLiteral(
               "SELECT K.DATUMV DATUMV, K.DATUMK DATUMK, K.DATUMZ DATUMZ,  K.DEJAVNOST AS SFDJV,  "
               "D.IDPOG AS IDPOG,  K.IDPOG AS KNJIZBE_IDPOG,  K.VP AS VP,  P.SFTPF SFTPF,  P.TXT "
               "TXT,  V.SFOSBIZD AS SFOSBIZD,  K.PARTNER AS SFOSB,  S.SALDAKONTEN AS SALDAKONTEN, "
               " S.OZNAKA KONTO, K.STRAN, K.VALUTA VALUTA,  ROUND(K.BZNESEK,2) BZNESEK , "
               "ROUND(K.DZNESEK,2) DZNESEK,  ROUND(K.BZNESEKSIT,2) BZNESEKSIT , "
               "ROUND(K.DZNESEKSIT,2) DZNESEKSIT,  K.TEKST TEXT, K.IDMASTER IDMASTER,  K.OE OE,  "
               "K.PRENOSNOV PRENOS,  ORG.KRT ORGKRT  FROM SIFKONT S JOIN KNJIZBE  K ON 1=1 LEFT "
               "JOIN DOG  D ON K.IDMASTER=D.IDDOG LEFT JOIN SFVP V ON K.VP=V.SFVP LEFT JOIN POG P "
               "ON K.IDPOG=P.IDPOG LEFT JOIN ORG ORG ON K.OE=ORG.SFORG WHERE "
               "K.DATUMV>=:DATUM1  AND K.DATUMV<=:DATUM2  AND K.KONTO=S.CTRL  AND (D.SFDJV='L'  "
               "OR K.DEJAVNOST='L')  AND (K.PRENOSNOV < 1 OR K.PRENOSNOV IS NULL) ORDER BY  "
               "K.DATUMV, S.OZNAKA,  K.STRAN, K.VALUTA, org.krt ");
    // Not one of the program's statements: see Marking.
    QTest::newRow("marking statement")
        << Marking::withMark(Activity::Trading, 8)
        << QStringLiteral(
               "UPDATE KNJIZBE SET PRENOSNOV=8 WHERE DATUMV>=:DATUM1  AND DATUMV<=:DATUM2  AND "
               "(PRENOSNOV IS NULL OR PRENOSNOV<1)  AND CTRL IN (SELECT CTRL FROM KNJIZBE K "
               "LEFT JOIN DOG D ON K.IDMASTER=D.IDDOG WHERE K.DATUMV>=:DATUM1 AND "
               "K.DATUMV<=:DATUM2              AND ( K.DEJAVNOST IN ('N', 'T', 'U') OR D.SFDJV "
               "IN ('N', 'T', 'U') )  ) ");

    // The hostile texts supply their expected rewrite as the second column; those needing
    // PostgreSQL syntax are read by PostgreSQL's rules here as well.
    for (const HostileText &hostile : hostileTexts())
        QTest::newRow(hostile.name) << hostile.oracle << hostile.rewritten;
}

void tst_OuterJoinRewrite::rewrite()
{
    QFETCH(QString, oracle);
    QFETCH(QString, ansi);
    QCOMPARE(rewriteOuterJoins(oracle, SqlBackend::Postgresql), ansi);
}

void tst_OuterJoinRewrite::readAsTheBackendReads_data()
{
    QTest::addColumn<SqlBackend>("backend");
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QString>("ansi");

    const QString marked = QStringLiteral("SELECT K.CTRL FROM KNJIZBE K, DOG D WHERE ");
    const QString joined =
        QStringLiteral("SELECT K.CTRL FROM KNJIZBE K LEFT JOIN DOG D ON K.IDMASTER=D.IDDOG");
    // A lone carriage return inside a dash comment: where the comment ends decides whether the two
    // conditions after it are SQL.
    const QString crComment =
        QStringLiteral("K.IDMASTER=D.IDDOG(+) -- joined\r AND K.CTRL=1 AND D.SFDJV(+)='L'");
    // PostgreSQL reads both as SQL: the marked D.SFDJV condition joins the ON clause and K.CTRL=1
    // stays in WHERE.
    QTest::newRow("PostgreSQL ends a -- comment at a carriage return")
        << SqlBackend::Postgresql << marked + crComment
        << joined + QStringLiteral(" AND D.SFDJV='L' WHERE K.CTRL=1 ");
    // SQLite reads the rest of the text as comment, so everything after the join condition is
    // dropped and no WHERE is left.
    QTest::newRow("SQLite ends a -- comment at a line feed only")
        << SqlBackend::Sqlite << marked + crComment << joined;
    // Other stands for a back end not known; \r\n ends the comment under either reading, so the
    // statement is rewritten rather than refused.
    QTest::newRow("a carriage return and a line feed end it for every back end")
        << SqlBackend::Other
        << marked + QStringLiteral("K.IDMASTER=D.IDDOG(+) -- joined\r\n AND K.CTRL=1")
        << joined + QStringLiteral(" WHERE K.CTRL=1");
    // Brackets and backticks quote names in SQLite, a doubled backtick standing for one, so
    // neither "(+)" nor "--" inside them counts, while the mark after `D```.IDDOG does.
    QTest::newRow("SQLite's [name] and `name`")
        << SqlBackend::Sqlite
        << QStringLiteral("SELECT K.[CTRL(+)] FROM KNJIZBE K, DOG `D``` WHERE "
                          "K.IDMASTER=`D```.IDDOG(+) AND K.[A -- ]=1")
        << QStringLiteral("SELECT K.[CTRL(+)] FROM KNJIZBE K LEFT JOIN DOG `D``` ON "
                          "K.IDMASTER=`D```.IDDOG WHERE K.[A -- ]=1");
    // SQLite treats the backslash as an ordinary character, so '\' ends at its second quote and
    // the marked condition after it is SQL and moves into ON.
    QTest::newRow("SQLite has no E'' strings")
        << SqlBackend::Sqlite
        << marked + QStringLiteral("K.IDMASTER=D.IDDOG(+) AND K.TEKST<>E'\\' AND D.SFDJV(+)='L'")
        << joined + QStringLiteral(" AND D.SFDJV='L' WHERE K.TEKST<>E'\\' ");
    // The newline before MINUS becomes one blank after the moved condition, so MINUS stays a
    // separate word.
    QTest::newRow("a MINUS keeps its blank")
        << SqlBackend::Other
        << marked + QStringLiteral("K.IDMASTER=D.IDDOG(+)\nMINUS ") + marked +
               QStringLiteral("K.IDMASTER=D.IDDOG(+)")
        << joined + QStringLiteral(" MINUS ") + joined;
}

// The same statement read by the rules of the back end it goes to.
void tst_OuterJoinRewrite::readAsTheBackendReads()
{
    QFETCH(SqlBackend, backend);
    QFETCH(QString, oracle);
    QFETCH(QString, ansi);
    // Turns an AppError into a test failure that shows its text.
    try {
        QCOMPARE(rewriteOuterJoins(oracle, backend), ansi);
    } catch (const AppError &error) {
        QFAIL(qPrintable(error.text()));
    }
}

void tst_OuterJoinRewrite::unchangedWithoutMarks_data()
{
    QTest::addColumn<QString>("sql");
    // Rows for the statements without marks are named by their first 40 characters.
    for (const QString &sql : statementsWithoutMarks())
        QTest::newRow(qPrintable(sql.left(40))) << sql;
    QTest::newRow("marks only in a literal and a comment")
        << QStringLiteral("SELECT '(+)', A + B FROM T  WHERE X='a(+)' -- K.A=D.B(+)\n  AND Y = 1");
    // A plus in parentheses followed by a number is unary plus, not a mark.
    QTest::newRow("unary plus in parentheses")
        << QStringLiteral("SELECT (+1) FROM T WHERE X=(+ 2)");
    QTest::newRow("quoted name") << QStringLiteral("SELECT \"(+)\" FROM \"T (+)\" t");
    // $1 is a positional parameter and not a dollar quote, and the mark inside the nested comment
    // stays hidden only when the comment is read as nested.
    QTest::newRow("marks only in PostgreSQL's literals and a nested comment")
        << QStringLiteral("SELECT E'\\'(+)', $$(+)$$, $t$ ' $t$, $1 FROM T /* a /* b */ "
                          "K.A=D.B(+) */ WHERE X = 1");
}

void tst_OuterJoinRewrite::unchangedWithoutMarks()
{
    QFETCH(QString, sql);
    // Compared as exact text, so not even a blank may change.
    const QString rewritten = rewriteOuterJoins(sql, SqlBackend::Postgresql);
    QCOMPARE(rewritten, sql);
}

void tst_OuterJoinRewrite::refusesWhatLeftJoinCannotSay_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QList<SqlBackend>>("backends");
    // The reason strings are matched as parts of the error text, not as whole messages.
    const QList<SqlBackend> every{SqlBackend::Sqlite, SqlBackend::Postgresql, SqlBackend::Other};

    // A condition under OR cannot become part of an ON clause, whether the OR stands in
    // parentheses or at the top level.
    QTest::newRow("under an OR in parentheses")
        << QStringLiteral("SELECT 1 FROM KNJIZBE K, DOG D WHERE K.CTRL=1 AND "
                          "(K.IDMASTER=D.IDDOG(+) OR K.IDMASTER IS NULL)")
        << QStringLiteral("pod OR") << every;
    QTest::newRow("under a top-level OR")
        << QStringLiteral("SELECT 1 FROM KNJIZBE K, DOG D WHERE K.CTRL=1 AND "
                          "K.IDMASTER=D.IDDOG(+) OR K.CTRL=2")
        << QStringLiteral("pod OR") << every;
    // Marks on both sides of one comparison leave no inner side to join to.
    QTest::newRow("on both sides")
        << QStringLiteral("SELECT 1 FROM KNJIZBE K, DOG D, POG P WHERE K.CTRL=D.IDDOG(+) AND "
                          "D.IDPOG(+)=P.IDPOG(+)")
        << QStringLiteral("na obeh straneh") << every;
    // D would be outer-joined to both K and P, which one LEFT JOIN cannot express.
    QTest::newRow("one table outer-joined to two")
        << QStringLiteral("SELECT 1 FROM KNJIZBE K, POG P, DOG D WHERE K.IDMASTER=D.IDDOG(+) AND "
                          "P.IDPOG=D.IDPOG(+)")
        << QStringLiteral("na več tabel") << every;
    // D is outer to K and to P, and P is outer to D as well.
    QTest::newRow("two tables outer-joined to each other")
        << QStringLiteral("SELECT 1 FROM KNJIZBE K, DOG D, POG P WHERE K.IDMASTER=D.IDDOG(+) AND "
                          "D.IDPOG=P.IDPOG(+) AND P.TXT=D.SFDJV(+)")
        << QStringLiteral("na več tabel") << every;
    // D and P are each outer to the other, so neither can come first.
    QTest::newRow("a cycle") << QStringLiteral(
                                    "SELECT 1 FROM KNJIZBE K, DOG D, POG P WHERE K.CTRL=1 AND "
                                    "D.IDPOG=P.IDPOG(+) AND P.TXT=D.SFDJV(+)")
                             << QStringLiteral("druga na drugo") << every;
    // The one table is outer, so nothing remains to join it to.
    QTest::newRow("no inner table") << QStringLiteral("SELECT 1 FROM DOG D WHERE D.IDDOG(+)=1")
                                    << QStringLiteral("vse tabele") << every;
    // A mark outside a WHERE condition is refused, whether in the SELECT list or in an UPDATE's
    // own WHERE.
    QTest::newRow("in the SELECT list")
        << QStringLiteral("SELECT D.IDDOG(+) FROM KNJIZBE K, DOG D WHERE K.IDMASTER=D.IDDOG(+)")
        << QStringLiteral("zunaj pogoja WHERE") << every;
    QTest::newRow("in an UPDATE's own WHERE")
        << QStringLiteral("UPDATE KNJIZBE SET PRENOSNOV=1 WHERE KONTO=SIFKONT.CTRL(+)")
        << QStringLiteral("zunaj pogoja WHERE") << every;
    // IDDOG carries no table name, so the outer table cannot be told.
    QTest::newRow("column without its table")
        << QStringLiteral("SELECT 1 FROM KNJIZBE K, DOG D WHERE K.IDMASTER=IDDOG(+)")
        << QStringLiteral("ni stolpec z imenom tabele") << every;
    QTest::newRow("table not in FROM")
        << QStringLiteral("SELECT 1 FROM KNJIZBE K WHERE K.IDMASTER=D.IDDOG(+)")
        << QStringLiteral("ni v seznamu FROM") << every;
    // A FROM that already holds a JOIN is not a plain list of tables.
    QTest::newRow("FROM with JOIN")
        << QStringLiteral("SELECT 1 FROM KNJIZBE K JOIN SIFKONT S ON K.KONTO=S.CTRL, DOG D WHERE "
                          "K.IDMASTER=D.IDDOG(+)")
        << QStringLiteral("ni le seznam tabel") << every;
    QTest::newRow("unpaired parenthesis")
        << QStringLiteral("SELECT 1 FROM KNJIZBE K, DOG D WHERE (K.IDMASTER=D.IDDOG(+)")
        << QStringLiteral("niso v parih") << every;
    // A statement whose mark the rewrite would otherwise move; the rows built on it leave a
    // comment, string, name or dollar quote open at the end.
    const QString unclosed =
        QStringLiteral("SELECT K.CTRL FROM KNJIZBE K, DOG D WHERE K.CTRL=1 AND "
                       "K.IDMASTER=D.IDDOG(+) ");
    QTest::newRow("a block comment left open at the end")
        << unclosed + QStringLiteral("/* note") << QStringLiteral("komentar se ne zaključi")
        << every;
    QTest::newRow("a block comment left open by a nested one")
        << unclosed + QStringLiteral("/* a /* b */") << QStringLiteral("komentar se ne zaključi")
        << QList<SqlBackend>{SqlBackend::Postgresql};
    QTest::newRow("a string left open")
        << unclosed + QStringLiteral("AND K.TEKST='x''")
        << QStringLiteral("niz ali ime v narekovajih se ne zaključi") << every;
    QTest::newRow("a quoted name left open")
        << unclosed + QStringLiteral("AND K.\"TEKST = 'x'")
        << QStringLiteral("niz ali ime v narekovajih se ne zaključi") << every;
    // SQLite has no dollar quotes, so this row is checked on PostgreSQL and for a back end not
    // known.
    QTest::newRow("a dollar quote left open")
        << unclosed + QStringLiteral("AND K.TEKST=$q$x$$")
        << QStringLiteral("niz ali ime v narekovajih se ne zaključi")
        << QList<SqlBackend>{SqlBackend::Postgresql, SqlBackend::Other};
    // Where the back end is not known, a lone carriage return in a dash comment and a nested block
    // comment are refused, since the back ends end them at different places.
    QTest::newRow("a -- comment with a lone carriage return, back end not known")
        << unclosed + QStringLiteral("-- note\r AND K.CTRL=2\n")
        << QStringLiteral("baze končajo na različnih mestih")
        << QList<SqlBackend>{SqlBackend::Other};
    QTest::newRow("a nested block comment, back end not known")
        << unclosed + QStringLiteral("/* a /* b */ AND K.CTRL=2 -- */\n")
        << QStringLiteral("baze končajo na različnih mestih")
        << QList<SqlBackend>{SqlBackend::Other};
}

void tst_OuterJoinRewrite::refusesWhatLeftJoinCannotSay()
{
    QFETCH(QString, sql);
    QFETCH(QString, reason);
    QFETCH(QList<SqlBackend>, backends);
    // Every listed back end must refuse, with the whole statement and the reason in the error text
    // and the statement as given in statement().
    for (const SqlBackend backend : backends) {
        try {
            const QString rewritten = rewriteOuterJoins(sql, backend);
            // Reaching this line means nothing was thrown, so the test fails and shows what came
            // out.
            QFAIL(qPrintable(QStringLiteral("rewritten as: ") + rewritten));
        } catch (const DbError &error) {
            QVERIFY2(error.text().contains(sql), qPrintable(error.text()));
            QVERIFY2(error.text().contains(reason), qPrintable(error.text()));
            QCOMPARE(error.statement(), sql);
        }
    }
}

namespace {

// A condition in the given number of parentheses, each with its own AND.
QString nestedConditions(int levels)
{
    // For 2 levels: "... WHERE ((K.IDMASTER=D.IDDOG(+) AND K.CTRL=1))", whose rewrite keeps "((
    // K.CTRL=1))" in WHERE; for 0 levels the condition stands bare.
    return QStringLiteral("SELECT K.CTRL FROM KNJIZBE K, DOG D WHERE ") +
           QString(levels, QLatin1Char('(')) +
           QStringLiteral("K.IDMASTER=D.IDDOG(+) AND K.CTRL=1") + QString(levels, QLatin1Char(')'));
}

// Subqueries in the given number of parentheses, each with its own mark.
QString nestedSubqueries(int levels, bool rewritten)
{
    // For 1 level, unrewritten: the query, " AND K.CTRL IN (", the query again and one ")";
    // rewritten, the join has moved into ON, so " WHERE K.CTRL IN (" follows it instead.
    const QString query = rewritten ? QStringLiteral("SELECT K.CTRL FROM KNJIZBE K LEFT JOIN DOG D "
                                                     "ON K.IDMASTER=D.IDDOG")
                                    : QStringLiteral("SELECT K.CTRL FROM KNJIZBE K, DOG D WHERE "
                                                     "K.IDMASTER=D.IDDOG(+)");
    QString sql;
    for (int i = 0; i < levels; ++i)
        sql += query + (rewritten ? QStringLiteral(" WHERE K.CTRL IN (")
                                  : QStringLiteral(" AND K.CTRL IN ("));
    return sql + query + QString(levels, QLatin1Char(')'));
}

} // namespace

// The rewrite descends into parentheses by recursion, one step a level, and
// nestSql() refuses deeper ones before anything descends: a statement at the
// bound is rewritten, one level more is refused, and so is one of 100,000 levels,
// with the error and not with a stack overflow. Nothing of a statement without
// marks is nested, however deep.
void tst_OuterJoinRewrite::nestingToTheBound()
{
    try {
        // At the bound the marked condition leaves the parentheses and the blank before K.CTRL
        // stays.
        QCOMPARE(rewriteOuterJoins(nestedConditions(maxSqlNesting), SqlBackend::Postgresql),
                 QStringLiteral("SELECT K.CTRL FROM KNJIZBE K LEFT JOIN DOG D ON "
                                "K.IDMASTER=D.IDDOG WHERE ") +
                     QString(maxSqlNesting, QLatin1Char('(')) + QStringLiteral(" K.CTRL=1") +
                     QString(maxSqlNesting, QLatin1Char(')')));
        // Subqueries at the bound, read by SQLite's rules.
        QCOMPARE(rewriteOuterJoins(nestedSubqueries(maxSqlNesting, false), SqlBackend::Sqlite),
                 nestedSubqueries(maxSqlNesting, true));
    } catch (const AppError &error) {
        QFAIL(qPrintable(error.text()));
    }
    // Past the bound: one level more of conditions and of subqueries, 100,000 levels of
    // conditions, and 100,000 unmatched opening parentheses before a flat statement, which must be
    // refused for its depth rather than for its unpaired parentheses.
    for (const QString &sql : {nestedConditions(maxSqlNesting + 1), nestedConditions(100'000),
                               nestedSubqueries(maxSqlNesting + 1, false),
                               QString(100'000, QLatin1Char('(')) + nestedConditions(0)}) {
        try {
            rewriteOuterJoins(sql, SqlBackend::Postgresql);
            QFAIL("rewritten beyond the bound");
        } catch (const AppError &error) {
            // Only the first 200 characters go into the failure message, since the error text can
            // hold the whole 100,000-character statement.
            QVERIFY2(error.text().contains(QStringLiteral("gnezdeni globlje od 255 ravni")),
                     qPrintable(error.text().left(200)));
        }
    }
    const QString withoutMarks = QString(100'000, QLatin1Char('(')) + QStringLiteral("1 + 1") +
                                 QString(100'000, QLatin1Char(')'));
    // With no mark the statement comes back as written, however deep its parentheses.
    QCOMPARE(rewriteOuterJoins(withoutMarks, SqlBackend::Postgresql), withoutMarks);
}

// Outer tables joined in a chain, each to the one written after it: every table
// comes after the table its condition names, in one pass over the chain.
void tst_OuterJoinRewrite::outerChainWrittenInReverse()
{
    // The chain is built three ways at once: the FROM list reversed, the marked conditions in join
    // order, and the expected LEFT JOINs.
    const int length = 300;
    QStringList from;
    QStringList conditions{QStringLiteral("K.IDMASTER=T1.ID(+)")};
    QString expected = QStringLiteral("SELECT K.CTRL FROM KNJIZBE K");
    // For a length of 2 the statement is "SELECT K.CTRL FROM DOG T2, DOG T1, KNJIZBE K WHERE
    // K.IDMASTER=T1.ID(+) AND T1.ID=T2.ID(+)" and the expected text "SELECT K.CTRL FROM KNJIZBE K
    // LEFT JOIN DOG T1 ON K.IDMASTER=T1.ID LEFT JOIN DOG T2 ON T1.ID=T2.ID".
    for (int i = 1; i <= length; ++i) {
        // Prepending puts T300 first and T1 last before KNJIZBE K, the reverse of the join order.
        from.prepend(QStringLiteral("DOG T%1").arg(i));
        if (i > 1)
            conditions << QStringLiteral("T%1.ID=T%2.ID(+)").arg(i - 1).arg(i);
        // At i = 1 the last condition is the one on K; after that it is the one just added for Ti.
        expected += QStringLiteral(" LEFT JOIN DOG T%1 ON %2").arg(i).arg(conditions.last());
    }
    from << QStringLiteral("KNJIZBE K");
    const QString sql = QStringLiteral("SELECT K.CTRL FROM ") + from.join(QStringLiteral(", ")) +
                        QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    // The expected ON clauses were copied from the marked conditions, so their marks are removed
    // here.
    expected.replace(QStringLiteral("(+)"), QString());
    try {
        QCOMPARE(rewriteOuterJoins(sql, SqlBackend::Postgresql), expected);
    } catch (const AppError &error) {
        QFAIL(qPrintable(error.text()));
    }
}

namespace {

const QDate periodStart(2019, 1, 1);
const QDate periodEnd(2019, 1, 31);

// Code tables: account 9 has no row; security type "NEMA", unit 3 and event 99
// neither.
void addCodeTables(const TestDatabase &db)
{
    // Pairs values with columns by position, so both lists must be the same length; an empty
    // QVariant inserts NULL.
    const auto row = [&db](const char *table, const QVariantList &values,
                           const QStringList &columns) {
        QVariantMap map;
        for (int i = 0; i < columns.size(); ++i)
            map.insert(columns[i], values[i]);
        db.insert(latin1(table), map);
    };
    const QStringList sifkont{QStringLiteral("CTRL"), QStringLiteral("OZNAKA"),
                              QStringLiteral("SALDAKONTEN")};
    // Only accounts 1 to 3 exist, so booking 5 on account 9 finds no row; account 3 has a NULL
    // SALDAKONTEN.
    row("SIFKONT", {1, QStringLiteral("151000"), QStringLiteral("I")}, sifkont);
    row("SIFKONT", {2, QStringLiteral("174601"), QStringLiteral("S")}, sifkont);
    row("SIFKONT", {3, QStringLiteral("200000"), QVariant()}, sifkont);
    const QStringList dog{QStringLiteral("IDDOG"), QStringLiteral("IDPOG"),
                          QStringLiteral("SFDJV")};
    // DOG row 12 has no IDPOG, so a POG joined through it finds nothing; row 13 has 'T', a trading
    // code.
    row("DOG", {10, 100, QStringLiteral("L")}, dog);
    row("DOG", {11, 101, QStringLiteral("N")}, dog);
    row("DOG", {12, QVariant(), QStringLiteral("C")}, dog);
    row("DOG", {13, 100, QStringLiteral("T")}, dog);
    const QStringList sfvp{QStringLiteral("SFVP"), QStringLiteral("SFOSBIZD")};
    row("SFVP", {QStringLiteral("DELNICA"), 500}, sfvp);
    row("SFVP", {QStringLiteral("OBV"), 501}, sfvp);
    const QStringList pog{QStringLiteral("IDPOG"), QStringLiteral("SFTPF"), QStringLiteral("TXT")};
    row("POG", {100, QStringLiteral("A"), QStringLiteral("Pogodba 100")}, pog);
    row("POG", {101, QStringLiteral("B"), QStringLiteral("Pogodba 101")}, pog);
    const QStringList org{QStringLiteral("SFORG"), QStringLiteral("KRT")};
    row("ORG", {1, QStringLiteral("LJ")}, org);
    row("ORG", {2, QStringLiteral("MB")}, org);
}

// Each field fills one KNJIZBE column in addBookings: event IDMASTER, securityType VP, contract
// IDPOG, unit OE, account KONTO, side STRAN, currency VALUTA and transfer PRENOSNOV; a null
// activity and empty QVariants insert NULL.
struct Booking
{
    int ctrl;
    int day; // of January 2019; 36 is in February
    const char *activity;
    QVariant event, securityType, contract, unit;
    int account;
    const char *side;
    const char *currency;
    int partner;
    double amount;
    QVariant transfer;
};

void addBookings(const TestDatabase &db)
{
    const QVariant none;
    const QString delnica = QStringLiteral("DELNICA");
    const QString obv = QStringLiteral("OBV");
    // Own portfolio selects bookings 1, 2, 3, 9 and 12; trading selects 4, 6 with 7, and 15, three
    // rows since 6 and 7 form one group; custody selects 8 and 9. Booking 5 drops out where
    // SIFKONT is inner, 13 where the period applies, and 10 and 11 where a new transfer is asked
    // for.
    const Booking bookings[] = {
        // everything joined
        {1, 5, "L", 10, delnica, 100, 1, 1, "D", "EUR", 7, 100.005, none},
        // no event, security type, contract or unit
        {2, 5, "L", none, none, none, none, 2, "K", "EUR", 7, 20.5, none},
        // own portfolio through its event only
        {3, 6, nullptr, 10, obv, 101, 2, 1, "D", "EUR", 8, 3.25, none},
        // trading through its event; its own code "X" must keep it out of own portfolio
        {4, 6, "X", 11, QStringLiteral("NEMA"), none, 3, 1, "D", "EUR", 8, 4, none},
        // account without a SIFKONT row
        {5, 7, "L", none, none, none, 1, 9, "D", "EUR", 7, 5, none},
        // two trading bookings of one group
        {6, 8, "N", 11, obv, none, 2, 1, "D", "EUR", 8, 0.004, none},
        {7, 8, "N", 13, obv, none, 2, 1, "D", "EUR", 8, 0.004, none},
        // custody, no unit
        {8, 9, "C", none, none, none, none, 2, "K", "USD", 9, 8, none},
        // own portfolio by its code, custody by its event
        {9, 9, "L", 12, delnica, 100, 1, 1, "D", "EUR", 7, 9, none},
        // transfer 7, own portfolio and trading
        {10, 10, "L", 11, delnica, 100, 1, 1, "D", "EUR", 7, 10, 7},
        {11, 10, "N", none, none, none, 2, 2, "K", "EUR", 8, 11, 7},
        // "transfer 0" counts as not transferred
        {12, 11, "L", 10, none, none, 1, 3, "D", "EUR", 7, 12, 0},
        // outside the period
        {13, 36, "L", 10, delnica, 100, 1, 1, "D", "EUR", 7, 13, none},
        // no activity at all
        {14, 12, nullptr, none, none, none, 1, 1, "D", "EUR", 7, 14, none},
        // trading, its event missing
        {15, 12, "U", 99, none, none, 2, 3, "K", "EUR", 9, 15, none},
    };
    for (const Booking &b : bookings) {
        // Day n lies n - 1 days after periodStart: day 5 is four days in, while day 36 is 35 days
        // in, past periodEnd at 30 days, so booking 13 falls outside the period.
        const QDate date = periodStart.addDays(b.day - 1);
        // TEKST "Knjižba n" matches none of the literals the hostile texts compare it with, so
        // those conditions exclude no booking.
        db.insert(QStringLiteral("KNJIZBE"),
                  {{QStringLiteral("CTRL"), b.ctrl},
                   {QStringLiteral("DATUMV"), date},
                   {QStringLiteral("DATUMK"), date.addDays(1)},
                   {QStringLiteral("DATUMZ"), date.addDays(2)},
                   {QStringLiteral("DEJAVNOST"), b.activity ? latin1(b.activity) : QVariant()},
                   {QStringLiteral("IDMASTER"), b.event},
                   {QStringLiteral("VP"), b.securityType},
                   {QStringLiteral("IDPOG"), b.contract},
                   {QStringLiteral("OE"), b.unit},
                   {QStringLiteral("KONTO"), b.account},
                   {QStringLiteral("STRAN"), latin1(b.side)},
                   {QStringLiteral("VALUTA"), latin1(b.currency)},
                   {QStringLiteral("PARTNER"), b.partner},
                   {QStringLiteral("BZNESEK"), b.amount},
                   {QStringLiteral("DZNESEK"), 0.0},
                   {QStringLiteral("BZNESEKSIT"), b.amount * 2},
                   {QStringLiteral("DZNESEKSIT"), 0.5},
                   {QStringLiteral("TEKST"), QStringLiteral("Knjižba %1").arg(b.ctrl)},
                   {QStringLiteral("PRENOSNOV"), b.transfer}});
    }
}

// What a statement gives: its column names and its rows as text (NULL shown as
// such), sorted, since rows that tie on the ORDER BY may come in any order. For a
// statement without result, the number of changed rows and the bookings' stamps.
struct Outcome
{
    QString sql;
    // The text sent to the back end, against sql, the text the program keeps.
    QString executedSql;
    QStringList columns;
    QStringList rows;
    // Rows changed by an UPDATE; it stays -1 for a SELECT, so two SELECTs compare equal here.
    int changed = -1;
};

// Each row becomes its values joined by '|', NULL written as such, so a row of 2 and a NULL gives
// "2|NULL"; the sort lets two statements compare whatever order their ties come in.
QStringList rowsOf(Query &q)
{
    QStringList rows;
    const QStringList columns = q.fieldNames();
    for (; !q.eof(); q.next()) {
        QStringList values;
        for (const QString &column : columns)
            values << (q.isNull(column) ? QStringLiteral("NULL") : q.asString(column));
        rows << values.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

// For an update exec() returns the changed count, and the same Query then reads CTRL and PRENOSNOV
// of every booking, so the stamps the statement left are compared as well.
Outcome run(const TestDatabase &db, const QString &sql, bool update)
{
    Outcome outcome;
    Query q(QStringLiteral("Q1"));
    q.setDatabaseName(db.alias());
    q.addSql(sql);
    q.setDate(QStringLiteral("DATUM1"), periodStart);
    q.setDate(QStringLiteral("DATUM2"), periodEnd);
    // Both texts are read after the period is bound, the program's own and the one prepared for
    // the back end.
    outcome.sql = q.sql();
    outcome.executedSql = q.executedSql();
    if (update) {
        outcome.changed = q.exec();
        q.clearSql();
        q.addSql(QStringLiteral("SELECT CTRL, PRENOSNOV FROM KNJIZBE"));
    }
    q.open();
    outcome.columns = q.fieldNames();
    outcome.rows = rowsOf(q);
    return outcome;
}

} // namespace

void tst_OuterJoinRewrite::sameRowsAsStandardSql_data()
{
    // The back end is a name from TestDatabase::backends(), given as text rather than as a
    // SqlBackend.
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QString>("standard");
    QTest::addColumn<bool>("update");
    QTest::addColumn<int>("expectedRows");

    const char *const names[3] = {"own portfolio", "trading", "custody"};
    for (const QString &backend : TestDatabase::backends()) {
        // Adds a row named "back end: case" with the back end already in its first column.
        const auto row = [&backend](const QString &name) -> QTestData & {
            return QTest::addRow("%s: %s", qPrintable(backend), qPrintable(name)) << backend;
        };
        // Indexed by int(Activity): five own-portfolio rows, three trading rows with bookings 6
        // and 7 in one group, two custody rows.
        const int selected[3] = {5, 3, 2};
        // One row a booking, the one whose account is not in the chart among them.
        const int untransferred[3] = {6, 4, 2};
        for (const Activity activity :
             {Activity::OwnPortfolio, Activity::Trading, Activity::Custody}) {
            const QString name = latin1(names[int(activity)]);
            row(QStringLiteral("selection, %1").arg(name))
                << SelectionStatements::selection(activity, 0) << Standard::selection(activity, 0)
                << false << selected[int(activity)];
            row(QStringLiteral("post-run listing, %1").arg(name))
                << afterRun(activity, 0)
                << Standard::postRunListing(activity, 0) << false << selected[int(activity)];
            row(QStringLiteral("untransferred bookings, %1").arg(name))
                << SelectionStatements::untransferredBookings(activity)
                << Standard::untransferredBookings(activity) << false
                << untransferred[int(activity)];
            // Not one of the program's statements: see Marking.
            row(QStringLiteral("marking, %1").arg(name))
                << Marking::withMark(activity, 8) << Marking::standard(activity, 8) << true << 15;
        }
        // Only booking 10 is own portfolio in transfer 7, through its own code; booking 11 is
        // trading.
        row(QStringLiteral("selection, own portfolio, repeat of 7"))
            << SelectionStatements::selection(Activity::OwnPortfolio, 7)
            << Standard::selection(Activity::OwnPortfolio, 7) << false << 1;
        // With -1 no transfer condition applies, so bookings 10 and 11 join 4, the group of 6 and
        // 7, and 15: five rows.
        row(QStringLiteral("selection, trading, no transfer condition"))
            << SelectionStatements::selection(Activity::Trading, -1)
            << Standard::selection(Activity::Trading, -1) << false << 5;
        // Booking 10 is trading through its DOG row 11, booking 11 through its own code.
        row(QStringLiteral("post-run listing, trading, repeat of 7"))
            << afterRun(Activity::Trading, 7)
            << Standard::postRunListing(Activity::Trading, 7) << false << 2;
        row(QStringLiteral("contents listing, detailed"))
            << ContentsStatements::listing(Activity::OwnPortfolio, 7)
            << Standard::contentsListing(Activity::OwnPortfolio, 7) << false << 2;
        row(QStringLiteral("contents listing, grouped"))
            << ContentsStatements::listing(Activity::Trading, 7)
            << Standard::contentsListing(Activity::Trading, 7) << false << 2;
        // Beyond the program's statements: an ON clause that names the first of two
        // inner tables, and an outer table joined to an outer table.
        row(QStringLiteral("outer join to the first inner table"))
            << QStringLiteral("SELECT K.CTRL, S.OZNAKA, D.SFDJV FROM KNJIZBE K, SIFKONT S, DOG D "
                              "WHERE K.KONTO=S.CTRL AND K.IDMASTER=D.IDDOG(+)")
            << QStringLiteral("SELECT K.CTRL, S.OZNAKA, D.SFDJV FROM SIFKONT S, KNJIZBE K "
                              "LEFT JOIN DOG D ON D.IDDOG = K.IDMASTER WHERE S.CTRL = K.KONTO")
            << false << 14;
        // No period and only K inner, so all 15 bookings appear; the row before, with SIFKONT
        // inner, loses booking 5 and gives 14.
        row(QStringLiteral("outer join of an outer table"))
            << QStringLiteral("SELECT K.CTRL, D.SFDJV, P.TXT FROM POG P, KNJIZBE K, DOG D "
                              "WHERE K.IDMASTER=D.IDDOG(+) AND D.IDPOG=P.IDPOG(+)")
            << QStringLiteral("SELECT K.CTRL, D.SFDJV, P.TXT FROM KNJIZBE K LEFT JOIN DOG D "
                              "ON D.IDDOG = K.IDMASTER LEFT JOIN POG P ON P.IDPOG = D.IDPOG")
            << false << 15;
        // No period: transfer 7's bookings 10 and 11.
        row(QStringLiteral("activity detection")) << ContentsStatements::activityDetection(7)
                                                  << Standard::activityDetection(7) << false << 2;
    }
}

// The program's statement, run through Query (which rewrites it for the back
// end), and the hand-written standard statement give the same rows on a fixture
// where an inner join, a lost outer row or a filter moved into an ON clause would
// each show.
void tst_OuterJoinRewrite::sameRowsAsStandardSql()
{
    QFETCH(QString, backend);
    QFETCH(QString, oracle);
    QFETCH(QString, standard);
    QFETCH(bool, update);
    QFETCH(int, expectedRows);

    TestDatabase db(backend);
    addCodeTables(db);
    addBookings(db);
    Outcome rewritten;
    Outcome expected;
    try {
        rewritten = run(db, oracle, update);
        if (update) {
            // The bookings are deleted and inserted again so that the standard statement starts
            // from the same unstamped rows as the marked one did.
            db.exec(QStringLiteral("DELETE FROM KNJIZBE"));
            addBookings(db);
        }
        expected = run(db, standard, update);
    } catch (const AppError &error) {
        QFAIL(qPrintable(error.text()));
    }

    // The program keeps its own text; the back end runs the rewritten one.
    QCOMPARE(rewritten.sql, oracle);
    // A statement that reached the back end unrewritten would fail here: the executed text must
    // hold a LEFT JOIN and no mark.
    QVERIFY2(rewritten.executedSql.contains(QStringLiteral(" LEFT JOIN ")) &&
                 !rewritten.executedSql.contains(QStringLiteral("(+)")),
             qPrintable(rewritten.executedSql));
    QCOMPARE(rewritten.columns, expected.columns);
    QCOMPARE(rewritten.rows, expected.rows);
    QCOMPARE(rewritten.changed, expected.changed);
    // The count pins the fixture, so two statements that lost or gained the same bookings would
    // still fail.
    QCOMPARE(rewritten.rows.size(), expectedRows);
}

void tst_OuterJoinRewrite::commentsAndLiteralsKeepTheirMeaning_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QString>("standard");
    QTest::addColumn<int>("expectedRows");
    // Hostile texts that need PostgreSQL's syntax are added for that back end alone.
    for (const QString &backend : TestDatabase::backends())
        for (const HostileText &hostile : hostileTexts())
            if (!hostile.postgresqlOnly || backend == QLatin1String("postgresql"))
                QTest::addRow("%s: %s", qPrintable(backend), hostile.name)
                    << backend << hostile.oracle << hostile.standard << hostile.rows;
}

// The rewritten statement and standard SQL written by hand give the same rows:
// nothing of a comment or a literal became SQL, and no comment swallowed SQL.
void tst_OuterJoinRewrite::commentsAndLiteralsKeepTheirMeaning()
{
    QFETCH(QString, backend);
    QFETCH(QString, oracle);
    QFETCH(QString, standard);
    QFETCH(int, expectedRows);

    TestDatabase db(backend);
    addCodeTables(db);
    addBookings(db);
    try {
        const Outcome rewritten = run(db, oracle, false);
        const Outcome expected = run(db, standard, false);
        QCOMPARE(rewritten.rows, expected.rows);
        QCOMPARE(rewritten.rows.size(), expectedRows);
    } catch (const AppError &error) {
        QFAIL(qPrintable(error.text()));
    }
}

namespace {

// Statements whose reading a careless rewrite gets wrong, each with standard SQL
// written by hand that each back end reads by its own rules, and the rows it
// gives there; or the reason why the rewrite refuses the statement.
struct ExactCase
{
    const char *name;
    QString oracle;
    QString standard;
    // Rows on SQLite, and in the next field on any other back end; -1 in both marks a statement
    // the rewrite refuses, whose reason then stands in standard.
    int sqliteRows;
    int postgresqlRows;
};

// In the set-operator case the 30 rows of UNION ALL fall under EXCEPT to 15 distinct ones, and (2,
// NULL) goes, booking 2 having no DOG row, leaving 14; booking 1's row keeps 'L' and stays.
std::vector<ExactCase> exactCases()
{
    const QString select = QStringLiteral("SELECT K.CTRL, D.SFDJV FROM ");
    const QString marked = select + QStringLiteral("KNJIZBE K, DOG D WHERE ");
    // The standard forms that need a WHERE write 1=1 where the marked condition stood, so a
    // comment after it keeps its place.
    const QString joined = select + QStringLiteral("KNJIZBE K LEFT JOIN DOG D ON "
                                                   "D.IDDOG = K.IDMASTER");
    return {
        {"a BETWEEN inside a CASE before a top-level AND",
         marked + QStringLiteral("CASE WHEN K.CTRL BETWEEN 1 AND 2 THEN 1 ELSE 0 END = 1 AND "
                                 "K.IDMASTER=D.IDDOG(+)"),
         joined + QStringLiteral(" WHERE CASE WHEN K.CTRL BETWEEN 1 AND 2 THEN 1 ELSE 0 END = 1"),
         2, 2},
        {"a BETWEEN around a CASE with its own BETWEEN",
         marked + QStringLiteral("K.CTRL BETWEEN CASE WHEN K.CTRL BETWEEN 1 AND 3 THEN 1 ELSE 9 "
                                 "END AND 9 AND K.IDMASTER=D.IDDOG(+) AND D.IDPOG(+) BETWEEN 100 "
                                 "AND 100"),
         joined + QStringLiteral(" AND D.IDPOG BETWEEN 100 AND 100 WHERE K.CTRL BETWEEN CASE WHEN "
                                 "K.CTRL BETWEEN 1 AND 3 THEN 1 ELSE 9 END AND 9"),
         4, 4},
        {"a -- comment ended by a lone carriage return",
         marked + QStringLiteral("K.IDMASTER=D.IDDOG(+) -- joined\r AND K.CTRL < 5"),
         joined + QStringLiteral(" WHERE 1=1 -- joined\r AND K.CTRL < 5"), 15, 4},
        {"a /* */ comment with a /* inside",
         marked + QStringLiteral("K.IDMASTER=D.IDDOG(+) /* x /* */ AND K.CTRL < 5 -- */\n"),
         joined + QStringLiteral(" WHERE 1=1 /* x /* */ AND K.CTRL < 5 -- */\n"), 4, 15},
        {"set operators after a moved condition",
         marked + QStringLiteral("K.IDMASTER=D.IDDOG(+) UNION ALL ") + marked +
             QStringLiteral("K.IDMASTER=D.IDDOG(+)\tEXCEPT SELECT K.CTRL, NULL FROM KNJIZBE K "
                            "WHERE K.CTRL < 3"),
         joined + QStringLiteral(" UNION ALL ") + joined +
             QStringLiteral(" EXCEPT SELECT K.CTRL, NULL FROM KNJIZBE K WHERE K.CTRL < 3"),
         14, 14},
        {"a block comment left open at the end",
         marked + QStringLiteral("K.CTRL=1 AND K.IDMASTER=D.IDDOG(+) /* note"),
         QStringLiteral("komentar se ne zaključi"), -1, -1},
    };
}

} // namespace

void tst_OuterJoinRewrite::sameRowsAsStandardSqlOnEachBackend_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QString>("standard");
    QTest::addColumn<int>("expectedRows");
    for (const QString &backend : TestDatabase::backends())
        for (const ExactCase &exact : exactCases())
            QTest::addRow("%s: %s", qPrintable(backend), exact.name)
                << backend << exact.oracle << exact.standard
                << (backend == QLatin1String("sqlite") ? exact.sqliteRows : exact.postgresqlRows);
}

// The rewritten statement gives the rows that the standard SQL gives on the same
// back end, so comments end where that back end ends them; a statement refused
// fails as a statement, with the reason (in place of the standard SQL).
void tst_OuterJoinRewrite::sameRowsAsStandardSqlOnEachBackend()
{
    QFETCH(QString, backend);
    QFETCH(QString, oracle);
    QFETCH(QString, standard);
    QFETCH(int, expectedRows);

    TestDatabase db(backend);
    addCodeTables(db);
    addBookings(db);
    // A negative count marks a refusal: the DbError must come through Query with the reason,
    // carried here in standard, and with the marked statement as given.
    if (expectedRows < 0) {
        try {
            const Outcome outcome = run(db, oracle, false);
            QFAIL(qPrintable(QStringLiteral("ran as: ") + outcome.executedSql));
        } catch (const DbError &error) {
            QVERIFY2(error.text().contains(standard), qPrintable(error.text()));
            QCOMPARE(error.statement(), oracle);
        }
        return;
    }
    try {
        const Outcome rewritten = run(db, oracle, false);
        const Outcome expected = run(db, standard, false);
        QCOMPARE(rewritten.rows, expected.rows);
        QCOMPARE(rewritten.rows.size(), expectedRows);
    } catch (const AppError &error) {
        QFAIL(qPrintable(error.text()));
    }
}

namespace {

// The plan the back end makes for a statement, with the period written in.
QString planOf(const TestDatabase &db, QString sql)
{
    // The statement goes to a plain QSqlQuery with no bound values, so the period is written in as
    // literals.
    sql.replace(QStringLiteral(":DATUM1"), QStringLiteral("'2019-01-01'"));
    sql.replace(QStringLiteral(":DATUM2"), QStringLiteral("'2019-01-31'"));
    const bool sqlite = db.backend() == QLatin1String("sqlite");
    QSqlQuery query(Connection::database(db.alias()));
    // SQLite's EXPLAIN QUERY PLAN and PostgreSQL's EXPLAIN both put the plan text in their last
    // column; COSTS OFF leaves out estimates so that two plans compare as text.
    if (!query.exec((sqlite ? QStringLiteral("EXPLAIN QUERY PLAN ")
                            : QStringLiteral("EXPLAIN (COSTS OFF) ")) +
                    sql))
        throw DbError(query.lastError().text(), sql);
    QStringList lines;
    while (query.next())
        lines << query.value(query.record().count() - 1).toString();
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void tst_OuterJoinRewrite::innerTablesLeaveThePlannerFree_data()
{
    QTest::addColumn<QString>("backend");
    for (const QString &backend : TestDatabase::backends())
        QTest::newRow(qPrintable(backend)) << backend;
}

// The inner tables are written "S JOIN K ON 1=1" so that the ON clauses after
// them may name either. Both planners treat that as the plain list "S, K": the
// plans are the same, and the booking table, second in the list, is read first
// through an index. SQLite would keep the written order for a CROSS JOIN.
void tst_OuterJoinRewrite::innerTablesLeaveThePlannerFree()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addCodeTables(db);
    addBookings(db);

    QStringList statements;
    // Each activity's selection and post-run listing plus the trading contents listing; each must
    // hold the 1=1 form, which the check below demands.
    for (const Activity activity : {Activity::OwnPortfolio, Activity::Trading, Activity::Custody})
        statements << SelectionStatements::selection(activity, 0)
                   << afterRun(activity, 0);
    statements << ContentsStatements::listing(Activity::Trading, 7);

    // Captures the table and alias after " JOIN " in the 1=1 form: " JOIN KNJIZBE  K ON 1=1" gives
    // "KNJIZBE  K", the " +" allowing a double blank.
    static const QRegularExpression innerJoin(QStringLiteral(" JOIN (\\w+ +\\w+) ON 1=1"));
    // Where a table is read: "SEARCH K ..." in SQLite, "... on knjizbe k" in PostgreSQL.
    const auto readAt = [](const QString &plan, const char *sqlite, const char *postgres) {
        // Returns the position of the first plan line that reads the table, -1 when none, so a
        // smaller position means read earlier.
        return plan.indexOf(
            QRegularExpression(QString::fromLatin1("(^|\\n)(SCAN|SEARCH) %1 | on %2\\b")
                                   .arg(QLatin1String(sqlite), QLatin1String(postgres))));
    };
    try {
        for (const QString &oracle : statements) {
            const QString rewritten =
                rewriteOuterJoins(oracle, sqlBackend(Connection::database(db.alias())));
            QVERIFY2(rewritten.contains(innerJoin), qPrintable(rewritten));
            QString commaList = rewritten;
            commaList.replace(innerJoin, QStringLiteral(", \\1"));
            QString crossJoin = rewritten;
            crossJoin.replace(innerJoin, QStringLiteral(" CROSS JOIN \\1"));

            const QString plan = planOf(db, rewritten);
            // The 1=1 form must plan exactly like the comma list.
            QCOMPARE(plan, planOf(db, commaList));
            const qsizetype bookings = readAt(plan, "K", "knjizbe k");
            const qsizetype accounts = readAt(plan, "S", "sifkont s");
            // KNJIZBE must appear in the plan and be read before SIFKONT.
            QVERIFY2(bookings >= 0 && accounts > bookings, qPrintable(plan));
            // On SQLite the CROSS JOIN form must plan differently, showing that the 1=1 form is
            // not taken as one.
            if (backend == QLatin1String("sqlite"))
                QVERIFY2(planOf(db, crossJoin) != plan, qPrintable(plan));
        }
    } catch (const AppError &error) {
        QFAIL(qPrintable(error.text()));
    }
}

void tst_OuterJoinRewrite::statementsWithoutMarksRunAsWritten_data()
{
    QTest::addColumn<QString>("backend");
    for (const QString &backend : TestDatabase::backends())
        QTest::newRow(qPrintable(backend)) << backend;
}

// The registry, look-up and check statements reach the back end as written.
void tst_OuterJoinRewrite::statementsWithoutMarksRunAsWritten()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    Query q(QStringLiteral("Q2"));
    try {
        for (const QString &sql : statementsWithoutMarks()) {
            // One Query serves every statement, so it is closed and emptied before the next
            // database and text are set.
            q.close();
            q.setDatabaseName(db.alias());
            q.clearSql();
            q.addSql(sql);
            // Binds the one parameter, :SFVLT; the other statements have none to bind.
            q.setValue(QStringLiteral("SFVLT"), QStringLiteral("EUR"));
            // The text reaching the back end must equal the statement, so neither a rewrite nor
            // the bound value changes it.
            QCOMPARE(q.executedSql(), sql);
            // CREATE returns no rows and runs through exec(); the others are opened, and the
            // CREATE, first in the list, makes PRENOSGKNOV for them.
            if (sql.startsWith(QLatin1String("CREATE")))
                q.exec();
            else
                q.open();
        }
    } catch (const AppError &error) {
        QFAIL(qPrintable(error.text()));
    }
}

// Builds main() around a QCoreApplication rather than a GUI application; the .moc include is
// needed because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(tst_OuterJoinRewrite)
#include "tst_outerjoinrewrite.moc"
