/*
 * Checks TransferSummary's own arithmetic. formatHundredths turns whole hundredths into text with
 * a point. addLine sums ledger values per currency code in whole hundredths and refuses a sum that
 * whole hundredths cannot hold. The stored code is the one the file carries under the default code
 * page, and RunAccount::currencyLine then writes it into the account's line. Each data-driven
 * check pairs a _data slot that builds rows with a slot that fetches and compares them.
 */
#include "ProgramHome.h"

#include "base/AppError.h"
#include "transfer/LedgerRecord.h"
#include "transfer/RunAccount.h"
#include "transfer/TransferSummary.h"

#include <QTest>

// The summary's own arithmetic; its sums over a whole run are in tst_transferrun.
class tst_TransferSummary : public QObject
{
    Q_OBJECT

private slots:
    void hundredthsWithAPoint_data();
    void hundredthsWithAPoint();
    void sumsPerCurrencyAndBalance();
    void sumBeyondWholeHundredthsIsRefused();
    void codeAsTheFileCarriesIt_data();
    void codeAsTheFileCarriesIt();
};

void tst_TransferSummary::hundredthsWithAPoint_data()
{
    QTest::addColumn<qint64>("hundredths");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << QStringLiteral("0.00");
    QTest::newRow("a cent") << qint64(1) << QStringLiteral("0.01");
    // The sign stays even though the whole part is zero: -5 hundredths gives "-0.05".
    QTest::newRow("minus a cent") << qint64(-5) << QStringLiteral("-0.05");
    QTest::newRow("whole") << qint64(-1200) << QStringLiteral("-12.00");
    QTest::newRow("no grouping") << qint64(123456789) << QStringLiteral("1234567.89");
    // The lowest qint64 has no positive counterpart, so this row checks a value whose negation
    // would overflow.
    QTest::newRow("lowest") << std::numeric_limits<qint64>::min()
                            << QStringLiteral("-92233720368547758.08");
}

void tst_TransferSummary::hundredthsWithAPoint()
{
    QFETCH(qint64, hundredths);
    QFETCH(QString, text);
    QCOMPARE(TransferSummary::formatHundredths(hundredths), text);
}

void tst_TransferSummary::sumsPerCurrencyAndBalance()
{
    TransferSummary summary;
    // The debit line carries code 978 with 0.1 in breme and 0.2 in bremeVal. The credit line
    // copies the code and moves the same amounts to dobro and dobroVal.
    LedgerValues debit;
    debit.sifVal = QStringLiteral("978");
    debit.breme = 0.1;
    debit.bremeVal = 0.2;
    LedgerValues credit = debit;
    credit.breme = credit.bremeVal = 0;
    credit.dobro = 0.1;
    credit.dobroVal = 0.2;
    LedgerValues other;
    // This line has no code and only 1.00 of debit, so it forms its own currency with nothing to
    // balance it.
    other.breme = 1;
    // Ten times a tenth is a whole: no binary drift.
    for (int i = 0; i < 10; ++i)
        summary.addLine(debit);
    for (int i = 0; i < 10; ++i)
        summary.addLine(credit);
    summary.addLine(other);
    // A skipped line is only counted and adds nothing to any currency.
    summary.addSkipped();

    const QList<CurrencyTotals> currencies = summary.currencies();
    QCOMPARE(currencies.size(), 2);
    QCOMPARE(currencies.at(0).code, QString()); // no code comes first
    QVERIFY(!currencies.at(0).balanced());
    QCOMPARE(currencies.at(1).code, QStringLiteral("978"));
    // Ten times 0.1 sums to 1.00, which is 100 hundredths. Likewise ten times 0.2 gives 200 in the
    // currency.
    QCOMPARE(currencies.at(1).debit, 100);
    QCOMPARE(currencies.at(1).creditInCurrency, 200);
    QVERIFY(currencies.at(1).balanced());
    QCOMPARE(summary.skipped(), 1);
}

void tst_TransferSummary::sumBeyondWholeHundredthsIsRefused()
{
    TransferSummary summary;
    LedgerValues line;
    line.breme = 5e16; // two of these pass what whole hundredths can count
    summary.addLine(line);
    // Two lines of 5e16 make 1e19 hundredths, which is past qint64's maximum of about 9.22e18.
    QVERIFY_THROWS_EXCEPTION(AppError, summary.addLine(line));
    line.breme = 1e20;
    // At 1e20 a single line is 1e22 hundredths, so a fresh summary refuses it too.
    QVERIFY_THROWS_EXCEPTION(AppError, TransferSummary().addLine(line));
}

void tst_TransferSummary::codeAsTheFileCarriesIt_data()
{
    QTest::addColumn<QString>("read");    // from the database
    QTest::addColumn<QString>("carried"); // in the file's lines
    QTest::addColumn<QString>("shown");   // in the account's line
    QTest::newRow("outside the code page")
        << QStringLiteral("97\u0416") << QStringLiteral("97?") << QStringLiteral("97?");
    QTest::newRow("line break") << QStringLiteral("9\r\n78") << QStringLiteral("9  78")
                                << QStringLiteral("9  78");
    QTest::newRow("tab") << QStringLiteral("9\t78") << QStringLiteral("9\t78")
                         << QStringLiteral("9\\t78");
}

// The accountant compares the account with the file: its code is the file's, and
// the account's line keeps its fields whatever the code holds.
void tst_TransferSummary::codeAsTheFileCarriesIt()
{
    QFETCH(QString, read);
    QFETCH(QString, carried);
    QFETCH(QString, shown);
    ProgramHome home; // the default code page, windows-1250
    LedgerValues line;
    line.sifVal = read;
    line.breme = 1;
    TransferSummary summary;
    summary.addLine(line);

    QCOMPARE(summary.currencies().size(), 1);
    const CurrencyTotals totals = summary.currencies().first();
    QCOMPARE(totals.code, carried);
    // The single line's breme of 1 appears as debit "1.00", and the other three amounts stay at
    // "0.00".
    QCOMPARE(RunAccount::currencyLine(totals),
             QStringLiteral("SKUPAJ\t%1\t1.00\t0.00\t0.00\t0.00\tNE").arg(shown));
}

QTEST_APPLESS_MAIN(tst_TransferSummary)
#include "tst_transfersummary.moc"
