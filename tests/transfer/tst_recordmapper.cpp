/*
 * Tests RecordMapper, which turns a row of the run's selection into LedgerValues and writes
 * problems to an ErrorList, on every back end TestDatabase offers. One fixture per back end holds
 * the persons, register, currencies and org unit; each case adds its own booking, account and
 * security type under a fresh key from m_nextKey, so rows never collide. A case builds a Run,
 * stands its query on the booking with openRow, calls map, then compares the error file's lines,
 * the values and the messages shown to the user. Cases that drop or rename tables reset the shared
 * fixture and build a private database.
 */
#include "FreshState.h"
#include "RecordingUi.h"
#include "TestDatabase.h"

#include "base/CodePage.h"
#include "db/Query.h"
#include "db/DbError.h"
#include "transfer/ErrorList.h"
#include "transfer/RecordMapper.h"

#include <QBuffer>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// A booking as the run's selection delivers it, by the selection's column names.
const QString selectionRow = QStringLiteral(
    "SELECT K.DATUMV DATUMV, K.DATUMK DATUMK, K.DATUMZ DATUMZ, K.DEJAVNOST SFDJV, "
    "K.IDPOG KNJIZBE_IDPOG, V.SFOSBIZD SFOSBIZD, K.PARTNER SFOSB, S.SALDAKONTEN SALDAKONTEN, "
    "S.OZNAKA KONTO, K.VALUTA VALUTA, K.BZNESEK BZNESEK, K.DZNESEK DZNESEK, "
    "K.BZNESEKSIT BZNESEKSIT, K.DZNESEKSIT DZNESEKSIT, K.TEKST TEXT, ORG.KRT ORGKRT "
    "FROM KNJIZBE K JOIN SIFKONT S ON K.KONTO=S.CTRL LEFT JOIN SFVP V ON K.VP=V.SFVP "
    "LEFT JOIN ORG ON K.OE=ORG.SFORG WHERE K.CTRL=:CTRL");

// Gives a text value, so codes such as "151000" are stored as strings, not numbers.
QVariant text(const char *value)
{
    return QString::fromLatin1(value);
}

// Persons, currencies and the client register that every case meets.
void addReferenceData(const TestDatabase &db)
{
    struct Person
    {
        int number;
        const char *kind;
        const char *client;
        // nullptr leaves the register without a row, while "" adds a row with an empty code;
        // person 103 relies on the difference.
        const char *registerCode; // nullptr: the register has no row
    };
    // Persons 100 to 105 are booking partners and 200 to 202 are issuers; 102, 105 and 202 have no
    // register row.
    const Person persons[] = {
        {100, "P", "5001", "N0012345"}, {101, "F", "5002", "T"},    {102, "B", "5003", nullptr},
        {103, "d", "5004", ""},         {104, "S", "5005", "X12"},  {105, "p", "abc", nullptr},
        {200, "V", "6001", "C0000777"}, {201, "H", "6002", "TABC"}, {202, "J", "6003", nullptr},
    };
    for (const Person &p : persons) {
        db.insert(QStringLiteral("OSB"),
                  {{QStringLiteral("SFOSB"), p.number},
                   {QStringLiteral("SFSOS"), QString::fromLatin1(p.kind)},
                   {QStringLiteral("KRTBNK"), QString::fromLatin1(p.client)}});
        // The register's CLIENTNO is an integer while OSB's KRTBNK is text; "abc" never gets here,
        // as person 105 has no register row.
        if (p.registerCode)
            db.insert(QStringLiteral("systwodb_ykoni"),
                      {{QStringLiteral("CLIENTNO"), QString::fromLatin1(p.client).toInt()},
                       {QStringLiteral("DEP_INST"), QString::fromLatin1(p.registerCode)}});
    }
    // These codes are the sifVal values the cases expect for EUR and USD.
    for (const auto &[code, number] : {std::pair("EUR", "978"), std::pair("USD", "840")})
        db.insert(QStringLiteral("VLT"), {{QStringLiteral("SFVLT"), QString::fromLatin1(code)},
                                          {QStringLiteral("ST"), QString::fromLatin1(number)},
                                          {QStringLiteral("KRT"), QString::fromLatin1(code)}});
    // Org unit 1, which every booking's OE points to, gives "LJ", the first field of the data
    // line.
    db.insert(QStringLiteral("ORG"),
              {{QStringLiteral("SFORG"), 1}, {QStringLiteral("KRT"), text("LJ")}});
}

// Adds a booking with its own account and security type. The values are those of
// an ordinary own-portfolio booking, changed by the given columns: those of
// KNJIZBE, OZNAKA and SALDAKONTEN of its account, SFOSBIZD of its security type.
void addBooking(const TestDatabase &db, int key, const QVariantMap &changes)
{
    QVariantMap booking = {{QStringLiteral("CTRL"), key},
                           {QStringLiteral("DATUMV"), QDate(2019, 1, 15)},
                           {QStringLiteral("DATUMK"), QDate(2019, 1, 16)},
                           {QStringLiteral("DATUMZ"), QDate(2019, 1, 17)},
                           {QStringLiteral("DEJAVNOST"), QStringLiteral("L")},
                           {QStringLiteral("IDPOG"), 7},
                           {QStringLiteral("VP"), QStringLiteral("VP%1").arg(key)},
                           {QStringLiteral("PARTNER"), 100},
                           {QStringLiteral("KONTO"), key},
                           {QStringLiteral("STRAN"), QStringLiteral("B")},
                           {QStringLiteral("VALUTA"), QStringLiteral("EUR")},
                           {QStringLiteral("BZNESEK"), 10.0},
                           {QStringLiteral("DZNESEK"), 0.0},
                           {QStringLiteral("BZNESEKSIT"), 10.0},
                           {QStringLiteral("DZNESEKSIT"), 0.0},
                           {QStringLiteral("TEKST"), QStringLiteral("Nakup")},
                           {QStringLiteral("OE"), 1}};
    // The account shares the booking's key, so KONTO=key joins to it; VP%1 likewise gives each
    // booking its own security type.
    QVariantMap account = {{QStringLiteral("CTRL"), key},
                           {QStringLiteral("OZNAKA"), QStringLiteral("100000")},
                           {QStringLiteral("SALDAKONTEN"), QStringLiteral("K")}};
    QVariantMap security = {{QStringLiteral("SFVP"), QStringLiteral("VP%1").arg(key)}};
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        // A change goes to the account when it names one of its columns, CTRL included, to the
        // security type for SFOSBIZD, and to the booking otherwise.
        if (account.contains(it.key()))
            account.insert(it.key(), it.value());
        else if (it.key() == QLatin1String("SFOSBIZD"))
            security.insert(it.key(), it.value());
        else
            booking.insert(it.key(), it.value());
    }
    db.insert(QStringLiteral("SIFKONT"), account);
    db.insert(QStringLiteral("SFVP"), security);
    db.insert(QStringLiteral("KNJIZBE"), booking);
}

// Stands the query on the booking, as the run stands on a row of its selection.
const Query &openRow(Query &q1, int key)
{
    // The query is closed before its SQL is changed, and it uses "LB", the same database name the
    // mapper is given.
    q1.close();
    q1.setDatabaseName(QStringLiteral("LB"));
    q1.clearSql();
    q1.addSql(selectionRow);
    q1.setValue(QStringLiteral("CTRL"), key);
    q1.open();
    return q1;
}

QStringList linesOf(const QBuffer &file)
{
    // The text is split at CR LF and the empty piece after the last line end is dropped:
    // "A\r\nB\r\n" gives [A, B], and an empty file gives no lines.
    QStringList lines = CodePage::decode(file.data()).split(QStringLiteral("\r\n"));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// An unknown client leaves nothing between "=" and the two blanks, as in missing("").
QString missing(const char *client)
{
    return QStringLiteral("Za krtbnk  CLIENTNO=") + QString::fromLatin1(client) +
           QStringLiteral("  ne obstaja systwodb_ykoni.dep_inst !");
}

// A partner-rule error is two lines, the second holding a single blank.
QStringList noPartner(const char *client, const char *activityCode, const char *kind,
                      const char *account)
{
    return {QStringLiteral("N0000000  za krtbnk=%1  Sfdjv=%2  SfSos=%3 konto=%4")
                .arg(QString::fromLatin1(client), QString::fromLatin1(activityCode),
                     QString::fromLatin1(kind), QString::fromLatin1(account)),
            QStringLiteral(" ")};
}

// The messages are compared character for character, so the double blanks in these statements must
// match.
QString personStatement(int number)
{
    return QStringLiteral("SELECT SFSOS, KRTBNK FROM OSB  WHERE SFOSB=%1").arg(number);
}

QString registerStatement(int client)
{
    return QStringLiteral(" select dep_inst from systwodb_ykoni  WHERE CLIENTNO  = %1").arg(client);
}

// One run's mapping: the selection's row, the user, the error list and the mapper.
struct Run
{
    // The members are built in declaration order, so the buffer exists before the ErrorList and
    // the ErrorList before the mapper; the buffer is opened only once all of them are built.
    explicit Run(Activity activity, int transferNumber = 8)
        : errors(errorFile), mapper(QStringLiteral("LB"), ui, errors, activity, transferNumber)
    {
        errorFile.open(QIODevice::WriteOnly);
    }
    Query row{QStringLiteral("Q1")};
    RecordingUi ui;
    QBuffer errorFile;
    ErrorList errors;
    RecordMapper mapper;
};

} // namespace

// Registers Activity so it can be a QTest data column.
Q_DECLARE_METATYPE(Activity)

// The values of a data line and the error list's lines, row by row, on every back end.
class tst_RecordMapper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void mappingRules_data();
    void mappingRules();
    void wholeLineFromASelectionRow_data();
    void wholeLineFromASelectionRow();
    void keptAnswersGiveTheSameLines_data();
    void keptAnswersGiveTheSameLines();
    void failingLookUps_data();
    void failingLookUps();
    void failedCurrencyLookUpIsAskedAgain_data();
    void failedCurrencyLookUpIsAskedAgain();

private:
    const TestDatabase &fixture(const QString &backend);
    std::optional<FreshState> m_state; // for all its functions: they share the fixture
    std::unique_ptr<TestDatabase> m_fixture;
    // Keys keep rising across test functions, as the fixture outlives each of them.
    int m_nextKey = 1;
};

void tst_RecordMapper::initTestCase()
{
    m_state.emplace();
}

void tst_RecordMapper::cleanupTestCase()
{
    m_fixture.reset();
    m_state.reset();
}

// The reference data for the rows of one back end, made once for all of them.
const TestDatabase &tst_RecordMapper::fixture(const QString &backend)
{
    // The fixture is rebuilt only when the back end changes; the old one is released first, so two
    // TestDatabase objects never exist at once.
    if (!m_fixture || m_fixture->backend() != backend) {
        m_fixture.reset();
        m_fixture = std::make_unique<TestDatabase>(backend);
        addReferenceData(*m_fixture);
    }
    return *m_fixture;
}

void tst_RecordMapper::mappingRules_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<Activity>("activity");
    QTest::addColumn<QVariantMap>("booking");
    QTest::addColumn<QStringList>("errorLines");
    QTest::addColumn<QString>("vpo");
    QTest::addColumn<QString>("sifVal");
    QTest::addColumn<bool>("hasAmount");

    const QString kind = QStringLiteral("SALDAKONTEN");
    const QString partner = QStringLiteral("PARTNER");
    const QString account = QStringLiteral("OZNAKA");
    const QString activity = QStringLiteral("DEJAVNOST");
    const QString issuer = QStringLiteral("SFOSBIZD");
    const QString currency = QStringLiteral("VALUTA");
    const QVariant n151 = text("151000");
    const QVariant n174601 = text("174601");

    for (const QString &backend : TestDatabase::backends()) {
        auto row = [&](const char *name, Activity a, const QVariantMap &booking,
                       const QStringList &lines, const char *vpo = nullptr,
                       const char *sifVal = "978", bool hasAmount = true) {
            // By default vpo is 401 for own portfolio and 400 otherwise; the 64024 custody row
            // overrides it with 412.
            if (!vpo)
                vpo = a == Activity::OwnPortfolio ? "401" : "400";
            QTest::addRow("%s: %s", qPrintable(backend), name)
                << backend << a << booking << lines << QString::fromLatin1(vpo)
                << QString::fromLatin1(sifVal) << hasAmount;
        };

        // Own portfolio: register look-ups 1 and 3, and 2 for an issuer's account.
        row("own portfolio, registered person", Activity::OwnPortfolio, {}, {});
        // Person 102 has no register row, so look-ups 1 and 3 each write one line.
        row("own portfolio, person not in the register", Activity::OwnPortfolio, {{partner, 102}},
            {missing("5003"), missing("5003")});
        // With account kind I, the issuer replaces the partner for look-ups 2 and 3: one line for
        // client 5003, then two for 6003.
        row("own portfolio, issuer account I", Activity::OwnPortfolio,
            {{partner, 102}, {kind, text("I")}, {issuer, 202}},
            {missing("5003"), missing("6003"), missing("6003")});
        row("own portfolio, issuer account i", Activity::OwnPortfolio,
            {{partner, 102}, {kind, text("i")}, {issuer, 202}},
            {missing("5003"), missing("6003"), missing("6003")});
        row("own portfolio, issuer account without issuer", Activity::OwnPortfolio,
            {{kind, text("I")}}, {missing(""), missing("")});
        row("own portfolio, missing person", Activity::OwnPortfolio, {{partner, 999}},
            {missing(""), missing("")});
        row("own portfolio, booking without person", Activity::OwnPortfolio,
            {{partner, QVariant()}}, {missing(""), missing("")});
        row("own portfolio, client number not a number", Activity::OwnPortfolio, {{partner, 105}},
            {missing("abc"), missing("abc")});
        row("own portfolio, activity L has no 151 rule", Activity::OwnPortfolio,
            {{partner, 104}, {account, n151}}, {});
        // With both amounts zero, hasAmount is false, and the 174601 rule still writes its lines
        // for person 104.
        row("own portfolio, 174601 without amounts", Activity::OwnPortfolio,
            {{partner, 104},
             {account, n174601},
             {QStringLiteral("BZNESEK"), 0},
             {QStringLiteral("BZNESEKSIT"), 0}},
            noPartner("5005", "L", "S", "174601"), nullptr, "978", false);
        // An unknown or missing currency gives an empty sifVal and writes no line.
        row("own portfolio, unknown currency", Activity::OwnPortfolio, {{currency, text("XXX")}},
            {}, nullptr, "");
        row("own portfolio, booking without currency", Activity::OwnPortfolio,
            {{currency, QVariant()}}, {}, nullptr, "");

        // Activity::Trading: no register look-up but for the partner rules.
        row("trading, person not in the register", Activity::Trading,
            {{activity, text("N")}, {partner, 102}}, {});
        row("trading, 151 with kind F", Activity::Trading,
            {{activity, text("N")}, {partner, 101}, {account, n151}}, {});
        row("trading, 151 with code N0012345", Activity::Trading,
            {{activity, text("N")}, {partner, 100}, {account, n151}}, {});
        row("trading, 151 with code X12", Activity::Trading,
            {{activity, text("T")}, {partner, 104}, {account, n151}},
            noPartner("5005", "T", "S", "151000"));
        // Account "1510" still raises the 151 rule, so that rule looks at the account's start.
        row("trading, 151 with an empty code", Activity::Trading,
            {{activity, text("U")}, {partner, 103}, {account, text("1510")}},
            noPartner("5004", "U", "d", "1510"));
        // The register miss comes first, then the partner-rule lines for client 5003.
        row("trading, 151 with the person not in the register", Activity::Trading,
            {{activity, text("U")}, {partner, 102}, {account, n151}},
            QStringList{missing("5003")} + noPartner("5003", "U", "B", "151000"));
        row("trading, 151 with activity code L", Activity::Trading,
            {{activity, text("L")}, {partner, 104}, {account, n151}}, {});
        row("trading, 174601 with code T", Activity::Trading,
            {{activity, text("N")}, {partner, 101}, {account, n174601}},
            noPartner("5002", "N", "F", "174601"));
        row("trading, 174601 with code N0012345", Activity::Trading,
            {{activity, text("N")}, {partner, 100}, {account, n174601}}, {});
        // Person 103's empty code raises the 151 rule above, yet account "1746010" gives no lines.
        row("trading, longer code than 174601", Activity::Trading,
            {{activity, text("N")}, {partner, 103}, {account, text("1746010")}}, {});
        row("trading, the issuer decides the 151 rule", Activity::Trading,
            {{activity, text("N")},
             {partner, 101},
             {kind, text("I")},
             {issuer, 201},
             {account, n151}},
            noPartner("6002", "N", "H", "151000"));

        // Activity::Custody: register look-up 4.
        row("custody, person not in the register", Activity::Custody,
            {{activity, text("C")}, {partner, 102}}, {missing("5003")});
        row("custody, contract 64024", Activity::Custody,
            {{activity, text("C")}, {QStringLiteral("IDPOG"), 64024}}, {}, "412");
        row("custody, 174601 with code T", Activity::Custody,
            {{activity, text("C")}, {partner, 101}, {account, n174601}},
            noPartner("5002", "C", "F", "174601"));
        row("custody, 151 with the issuer's code C0000777", Activity::Custody,
            {{activity, text("C")},
             {partner, 102},
             {kind, text("I")},
             {issuer, 200},
             {account, n151}},
            {});
    }
}

void tst_RecordMapper::mappingRules()
{
    QFETCH(QString, backend);
    QFETCH(Activity, activity);
    QFETCH(QVariantMap, booking);
    QFETCH(QStringList, errorLines);
    QFETCH(QString, vpo);
    QFETCH(QString, sifVal);
    QFETCH(bool, hasAmount);
    // Each row adds its own booking to the shared fixture under a new key.
    const TestDatabase &db = fixture(backend);
    const int key = m_nextKey++;
    addBooking(db, key, booking);

    Run run(activity);
    const LedgerValues values = run.mapper.map(openRow(run.row, key));

    QCOMPARE(linesOf(run.errorFile), errorLines);
    QCOMPARE(values.vpo, vpo);
    QCOMPARE(values.sifVal, sifVal);
    QCOMPARE(values.hasAmount(), hasAmount);
    // Mapping problems go to the error file only; nothing is shown to the user.
    QCOMPARE(run.ui.messages, QStringList());
}

void tst_RecordMapper::wholeLineFromASelectionRow_data()
{
    TestDatabase::backendRows();
}

// Every field read from the row as the back end delivers it: dates, amounts,
// texts, an empty date.
void tst_RecordMapper::wholeLineFromASelectionRow()
{
    QFETCH(QString, backend);
    const TestDatabase &db = fixture(backend);
    const int key = m_nextKey++;
    // "10|0" and the text's "|" and ";" test how fields are enclosed; the expected line doubles
    // the "|" in the text but not in the account.
    addBooking(db, key,
               {{QStringLiteral("OZNAKA"), text("10|0")},
                {QStringLiteral("DATUMK"), QVariant()},
                {QStringLiteral("BZNESEKSIT"), 1234.5},
                {QStringLiteral("DZNESEKSIT"), 0},
                {QStringLiteral("BZNESEK"), -7.25},
                {QStringLiteral("DZNESEK"), 0.5},
                {QStringLiteral("TEKST"), QStringLiteral("Plačilo A|B;C")}});

    Run run(Activity::OwnPortfolio, 42);
    const LedgerValues values = run.mapper.map(openRow(run.row, key));

    // Dates become DDMMYYYY, so 2019-01-15 gives "15012019"; with "," as the separator 0.5 gives
    // ",5", and a zero amount gives an empty field; 42 is the run's transfer number.
    QCOMPARE(LedgerRecord::dataLine(values, QStringLiteral(",")),
             QStringLiteral("|LJ|;|100|;|10|0|;|15012019|;|30121899|;|17012019|;|1234,5|;||;"
                            "|978|;|-7,25|;|,5|;|42|;|Plačilo A||B;C|;|401|;||;||"));
}

void tst_RecordMapper::keptAnswersGiveTheSameLines_data()
{
    wholeLineFromASelectionRow_data();
}

// A run keeps the answers of its look-ups; each row still gets its own lines.
void tst_RecordMapper::keptAnswersGiveTheSameLines()
{
    QFETCH(QString, backend);
    const TestDatabase &db = fixture(backend);
    const int first = m_nextKey++;
    const int second = m_nextKey++;
    addBooking(db, first, {{QStringLiteral("PARTNER"), 102}});
    addBooking(db, second,
               {{QStringLiteral("PARTNER"), 102}, {QStringLiteral("VALUTA"), text("USD")}});

    Run run(Activity::OwnPortfolio);
    QStringList sifVal;
    // Rows first, second, first: the currency answers are kept per currency, giving 978, 840, 978,
    // yet each row still writes its own two register lines, six in all.
    for (int key : {first, second, first})
        sifVal << run.mapper.map(openRow(run.row, key)).sifVal;

    QCOMPARE(sifVal,
             (QStringList{QStringLiteral("978"), QStringLiteral("840"), QStringLiteral("978")}));
    QCOMPARE(linesOf(run.errorFile), QStringList(6, missing("5003")));
}

void tst_RecordMapper::failingLookUps_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<Activity>("activity");
    QTest::addColumn<QVariantMap>("before"); // mapped before the table goes; empty: none
    QTest::addColumn<QString>("droppedTable");
    QTest::addColumn<QVariantMap>("booking");
    QTest::addColumn<QStringList>("messages");

    const QVariantMap ownPerson = {{QStringLiteral("PARTNER"), 100}};
    const QVariantMap issuerAccount = {{QStringLiteral("PARTNER"), 100},
                                       {QStringLiteral("SALDAKONTEN"), text("I")},
                                       {QStringLiteral("SFOSBIZD"), 200}};
    const QString osb = QStringLiteral("OSB");
    const QString registry = QStringLiteral("systwodb_ykoni");
    // The OSB error text ends with a carriage return, and the person statement follows it in the
    // same message.
    const QString osbError = QStringLiteral("Napaka v tabeli OSB\r");
    for (const QString &backend : TestDatabase::backends()) {
        const QByteArray b = backend.toLatin1();
        QTest::addRow("%s: person look-up", b.data())
            << backend << Activity::OwnPortfolio << QVariantMap() << osb << ownPerson
            << QStringList{osbError + personStatement(100)};
        // A register failure is expected to show the register statement and then the OSB error
        // with the person statement, in that order.
        QTest::addRow("%s: register look-up 1", b.data())
            << backend << Activity::OwnPortfolio << QVariantMap() << registry << ownPerson
            << QStringList{registerStatement(5001), osbError + personStatement(100)};
        // The booking's person is known from the row before; the issuer is not.
        QTest::addRow("%s: issuer look-up", b.data())
            << backend << Activity::Trading << ownPerson << osb << issuerAccount
            << QStringList{personStatement(200)};
        QTest::addRow("%s: register look-up 2", b.data())
            << backend << Activity::OwnPortfolio << ownPerson << registry << issuerAccount
            << QStringList{registerStatement(6001), personStatement(200)};
        QTest::addRow("%s: register look-up 4", b.data())
            << backend << Activity::Custody << QVariantMap() << registry << ownPerson
            << QStringList{registerStatement(5001)};
        QTest::addRow("%s: register look-up 6", b.data())
            << backend << Activity::Trading << QVariantMap() << registry
            << QVariantMap{{QStringLiteral("PARTNER"), 100},
                           {QStringLiteral("OZNAKA"), text("174601")}}
            << QStringList{registerStatement(5001)};
    }
}

// A person or register statement that fails is shown and ends the run.
void tst_RecordMapper::failingLookUps()
{
    QFETCH(QString, backend);
    QFETCH(Activity, activity);
    QFETCH(QVariantMap, before);
    QFETCH(QString, droppedTable);
    QFETCH(QVariantMap, booking);
    QFETCH(QStringList, messages);
    // This case drops a table, so it works on a private database, and the next fixture() call
    // rebuilds the shared one.
    m_fixture.reset();
    TestDatabase db(backend);
    addReferenceData(db);
    // The booking is always added; it is mapped only when the case names one.
    addBooking(db, 1, before);
    addBooking(db, 2, booking);

    Run run(activity);
    // Mapping the earlier row lets the run keep person 100's answer, so only the issuer look-up
    // meets the dropped table.
    if (!before.isEmpty())
        run.mapper.map(openRow(run.row, 1));
    run.row.close(); // SQLite changes no table while a statement of the connection reads
    db.exec(QStringLiteral("DROP TABLE ") + droppedTable);
    const Query &row = openRow(run.row, 2);
    // The failed statement ends mapping with a DbError; the messages show what was reported before
    // it.
    QVERIFY_THROWS_EXCEPTION(DbError, run.mapper.map(row));

    QCOMPARE(run.ui.messages, messages);
}

void tst_RecordMapper::failedCurrencyLookUpIsAskedAgain_data()
{
    wholeLineFromASelectionRow_data();
}

// Without the currency table the line goes without the code, silently; a later
// row asks again.
void tst_RecordMapper::failedCurrencyLookUpIsAskedAgain()
{
    QFETCH(QString, backend);
    // Renaming the currency table away needs a private database, as the shared fixture would lose
    // it for later cases.
    m_fixture.reset();
    TestDatabase db(backend);
    addReferenceData(db);
    addBooking(db, 1, {});
    db.exec(QStringLiteral("ALTER TABLE VLT RENAME TO VLT_OLD"));

    Run run(Activity::OwnPortfolio);
    QCOMPARE(run.mapper.map(openRow(run.row, 1)).sifVal, QString());
    run.row.close(); // SQLite changes no table while a statement of the connection reads
    db.exec(QStringLiteral("ALTER TABLE VLT_OLD RENAME TO VLT"));
    // The same row now finds its code, so the earlier failure was not kept as an answer.
    QCOMPARE(run.mapper.map(openRow(run.row, 1)).sifVal, QStringLiteral("978"));
    QCOMPARE(run.ui.messages, QStringList());
    QCOMPARE(linesOf(run.errorFile), QStringList());
}

// Runs without a GUI application; the moc include serves the Q_OBJECT class declared in this file.
QTEST_GUILESS_MAIN(tst_RecordMapper)
#include "tst_recordmapper.moc"
