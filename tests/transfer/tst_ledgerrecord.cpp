/*
 * Tests LedgerRecord's formatting: amounts, dates, doubled bars, the header and data lines,
 * whether a row has an amount, and reading the transfer number back from the start of a file. Most
 * cases compare against literal text. The workstation's decimal separator depends on the process
 * locale, so that test starts this same executable as a child, with PRENOSGK_PRINT_AMOUNT and the
 * locale variables of its case. main sees that variable, prints one formatted amount and returns
 * before QTest starts. That is why main is written out here instead of using a QTest main macro.
 */
#include "base/AppError.h"
#include "transfer/LedgerRecord.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <cmath>
#include <cstdio>

// The layout of the general-ledger import file, field by field.
class tst_LedgerRecord : public QObject
{
    Q_OBJECT

private slots:
    void amountPattern_data();
    void amountPattern();
    void decimalSeparatorFollowsTheNumericLocale_data();
    void decimalSeparatorFollowsTheNumericLocale();
    void dates_data();
    void dates();
    void barsAreDoubled_data();
    void barsAreDoubled();
    void headerLine();
    void dataLineEscapesOnlyTransferNumberAndText();
    void lineWithoutAmountIsNotWritten_data();
    void lineWithoutAmountIsNotWritten();
    void transferNumberOfAFileStart_data();
    void transferNumberOfAFileStart();
};

// The number a file at the delivery's target carries, read from its first bytes:
// the first data line's STEVTEM, as the writer puts it there.
void tst_LedgerRecord::transferNumberOfAFileStart_data()
{
    // The file starts are built with headerLine and dataLine themselves, so these cases follow the
    // writer's layout rather than a copy of it.
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<int>("number");
    LedgerValues values;
    // The text holds the field separator itself; the number read back must still be 41.
    values.opis = QStringLiteral("a|;|b");
    values.breme = 1;
    values.stevTem = 41;
    const QByteArray header = LedgerRecord::headerLine().toLatin1() + "\r\n";
    const QByteArray line = LedgerRecord::dataLine(values, QStringLiteral(",")).toLatin1();
    QTest::newRow("a data line") << header + line + "\r\n" << 41;
    // With two data lines, only the first one's STEVTEM is read.
    QTest::newRow("two data lines") << header + line + "\r\n" + line + "\r\n" << 41;
    QTest::newRow("header only") << header << 0;
    // The data line loses its last three characters and has no CR LF: an incomplete first data
    // line gives 0, even though its STEVTEM is already present.
    QTest::newRow("data line cut short") << header + line.left(line.size() - 3) << 0;
    QTest::newRow("no ledger file") << QByteArray("stara datoteka\r\nvrstica\r\n") << 0;
    QTest::newRow("empty") << QByteArray() << 0;
}

void tst_LedgerRecord::transferNumberOfAFileStart()
{
    QFETCH(QByteArray, start);
    QFETCH(int, number);
    QCOMPARE(LedgerRecord::transferNumberOf(start), number);
}

// The rules shown: no leading zero before the separator, no trailing zeros, zero written as
// nothing, and rounding to two decimals with halves away from zero. This holds even where the
// double is stored just below the half, as 1.005 and 2.675 are, which must still give 1,01 and
// 2,68.
void tst_LedgerRecord::amountPattern_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected"); // written with ",": the separator takes its place

    struct Case
    {
        const char *name;
        double value;
        const char *text;
    };
    const Case cases[] = {
        {"one decimal", 1234.5, "1234,5"},
        {"two decimals", 1234.56, "1234,56"},
        {"whole", 1234, "1234"},
        {"whole with zeros", 100, "100"},
        {"below one", 0.5, ",5"},
        {"below one, two decimals", 0.05, ",05"},
        {"negative", -7.25, "-7,25"},
        {"negative below one", -0.5, "-,5"},
        {"zero", 0, ""},
        {"negative zero", -0.0, ""},
        {"rounds to zero", 0.004, ""},
        {"negative, rounds to zero", -0.004, ""},
        {"half rounds up", 0.005, ",01"},
        {"negative half rounds away from zero", -0.005, "-,01"},
        {"half stored below it", 1.005, "1,01"},
        {"another half stored below it", 2.675, "2,68"},
        {"below the half", 1.004, "1"},
        {"rounds to a whole", 0.995, "1"},
        {"carry into a new digit", 9.995, "10"},
        {"negative carry", -9.995, "-10"},
        {"carry through all digits", 999999.999, "1000000"},
        {"binary noise", 0.1 + 0.2, ",3"},
        {"trailing zero dropped", 1.10, "1,1"},
        {"large", 12345678901234.56, "12345678901234,56"},
        {"very large", 1e20, "100000000000000000000"},
        {"tiny", 1e-7, ""},
    };
    // The separator is part of the row name, because each case is added once per separator and row
    // names must differ.
    for (const QString &separator : {QStringLiteral(","), QStringLiteral(".")})
        for (const Case &c : cases)
            QTest::addRow("%s '%s'", c.name, qPrintable(separator))
                << c.value << separator << QString::fromLatin1(c.text);
}

void tst_LedgerRecord::amountPattern()
{
    QFETCH(double, value);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    expected.replace(QLatin1Char(','), separator);
    QCOMPARE(LedgerRecord::formatAmount(value, separator), expected);
    // The hundredths the summary adds up are the amount as written.
    if (std::fabs(value) < 1e16) {
        const QString written = QString(expected).replace(separator, QStringLiteral("."));
        QCOMPARE(LedgerRecord::hundredths(value), qRound64(written.toDouble() * 100));
    } else {
        QVERIFY_THROWS_EXCEPTION(AppError, LedgerRecord::hundredths(value));
    }
}

void tst_LedgerRecord::decimalSeparatorFollowsTheNumericLocale_data()
{
    QTest::addColumn<QString>("lcAll");
    QTest::addColumn<QString>("lcNumeric");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("expected");

    const QString sl = QStringLiteral("sl_SI.UTF-8");
    const QString en = QStringLiteral("en_US.UTF-8");
    // Precedence is LC_ALL over LC_NUMERIC over LANG, with sl_SI giving a comma and en_US a dot.
    QTest::newRow("LANG Slovenian") << QString() << QString() << sl << "-1234,56";
    QTest::newRow("LANG English") << QString() << QString() << en << "-1234.56";
    QTest::newRow("LC_NUMERIC over LANG") << QString() << sl << en << "-1234,56";
    QTest::newRow("LC_NUMERIC over LANG, dot") << QString() << en << sl << "-1234.56";
    QTest::newRow("LC_ALL over LC_NUMERIC") << en << sl << sl << "-1234.56";
    QTest::newRow("LC_ALL Slovenian") << sl << en << en << "-1234,56";
    // No regional settings, as under a scheduler: the Slovenian workstation's comma.
    QTest::newRow("C locale") << QStringLiteral("C.UTF-8") << sl << sl << "-1234,56";
    // POSIX, like C and like no variable at all, gives the comma.
    QTest::newRow("POSIX locale") << QStringLiteral("POSIX") << en << en << "-1234,56";
    QTest::newRow("nothing set") << QString() << QString() << QString() << "-1234,56";
}

// The locale is read once per process, so each case runs this test program again
// with its environment and reads the amount it prints (see main below).
void tst_LedgerRecord::decimalSeparatorFollowsTheNumericLocale()
{
    QFETCH(QString, lcAll);
    QFETCH(QString, lcNumeric);
    QFETCH(QString, lang);
    QFETCH(QString, expected);

    // All three variables are removed before the case's own are set, so one inherited from the
    // test's environment cannot decide the case; an empty value means the variable is left unset.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const std::pair<const char *, QString> variables[] = {
        {"LC_ALL", lcAll}, {"LC_NUMERIC", lcNumeric}, {"LANG", lang}};
    for (const auto &[name, value] : variables) {
        env.remove(QLatin1String(name));
        if (!value.isEmpty())
            env.insert(QLatin1String(name), value);
    }
    env.insert(QStringLiteral("PRENOSGK_PRINT_AMOUNT"), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(env);
    // No arguments: PRENOSGK_PRINT_AMOUNT alone makes the child's main print and return.
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    // The child prints only the amount with no newline, so the output is compared as is.
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), expected);
}

void tst_LedgerRecord::dates_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");
    QTest::newRow("example") << QDate(2019, 1, 15) << "15012019";
    QTest::newRow("end of year") << QDate(2019, 12, 31) << "31122019";
    QTest::newRow("leap day") << QDate(2020, 2, 29) << "29022020";
    // A null QDate is written as day zero, 30121899, the same text as that date itself gives.
    QTest::newRow("null date") << QDate() << "30121899";
    QTest::newRow("day zero itself") << QDate(1899, 12, 30) << "30121899";
}

void tst_LedgerRecord::dates()
{
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    QCOMPARE(LedgerRecord::formatDate(date), expected);
}

void tst_LedgerRecord::barsAreDoubled_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Only '|' is doubled; the semicolon of the field separator and letters outside ASCII pass
    // unchanged.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("no bar") << "Nakup delnic"
                            << "Nakup delnic";
    QTest::newRow("one bar") << "A|B"
                             << "A||B";
    QTest::newRow("bars only") << "||"
                               << "||||";
    QTest::newRow("bars at the ends") << "|A|"
                                      << "||A||";
    QTest::newRow("semicolon stays") << "a;b"
                                     << "a;b";
    QTest::newRow("Slovenian letters stay") << "Čas|ščž"
                                            << "Čas||ščž";
}

void tst_LedgerRecord::barsAreDoubled()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(LedgerRecord::DvojnaCrta(text), expected);
}

void tst_LedgerRecord::headerLine()
{
    QCOMPARE(LedgerRecord::headerLine(),
             QStringLiteral("AGENCIJA;PARTNER;KONTO;DATDOK;DATKNJ;DATVAL;BREME;DOBRO;SIF_VAL;"
                            "BREME_VAL;DOBRO_VAL;STEVTEM;OPIS;VPO;AKCIJA;NAMEN"));
}

// Every field is framed by bars and the fields are joined by ';'. The bars in AGENCIJA and KONTO
// stay single while the one in OPIS is doubled. DATKNJ, never set, is written as day zero. DOBRO,
// AKCIJA and NAMEN, never set, are empty (||). Amounts use the separator passed in.
void tst_LedgerRecord::dataLineEscapesOnlyTransferNumberAndText()
{
    LedgerValues v;
    v.agencija = QStringLiteral("L|J");
    v.partner = QStringLiteral("1234");
    v.konto = QStringLiteral("15|10");
    v.datDok = QDate(2019, 1, 15);
    v.datVal = QDate(2019, 1, 17);
    v.breme = 1234.5;
    v.sifVal = QStringLiteral("978");
    v.bremeVal = -7.25;
    v.dobroVal = 0.5;
    v.stevTem = 42;
    v.opis = QStringLiteral("A|B;C");
    v.vpo = QStringLiteral("401");
    QCOMPARE(LedgerRecord::dataLine(v, QStringLiteral(",")),
             QStringLiteral("|L|J|;|1234|;|15|10|;|15012019|;|30121899|;|17012019|;|1234,5|;||;"
                            "|978|;|-7,25|;|,5|;|42|;|A||B;C|;|401|;||;||"));
}

void tst_LedgerRecord::lineWithoutAmountIsNotWritten_data()
{
    QTest::addColumn<double>("breme");
    QTest::addColumn<double>("dobro");
    QTest::addColumn<double>("bremeVal");
    QTest::addColumn<double>("dobroVal");
    QTest::addColumn<bool>("expected");
    // A row has an amount when any one of the four is non-zero: a credit of 0.01, or a currency
    // amount alone, is enough.
    QTest::newRow("all zero") << 0.0 << 0.0 << 0.0 << 0.0 << false;
    QTest::newRow("home debit") << 1.0 << 0.0 << 0.0 << 0.0 << true;
    QTest::newRow("home credit") << 0.0 << 0.01 << 0.0 << 0.0 << true;
    QTest::newRow("currency debit only") << 0.0 << 0.0 << -3.0 << 0.0 << true;
    QTest::newRow("currency credit only") << 0.0 << 0.0 << 0.0 << 5.5 << true;
}

void tst_LedgerRecord::lineWithoutAmountIsNotWritten()
{
    QFETCH(double, breme);
    QFETCH(double, dobro);
    QFETCH(double, bremeVal);
    QFETCH(double, dobroVal);
    QFETCH(bool, expected);
    LedgerValues v;
    v.breme = breme;
    v.dobro = dobro;
    v.bremeVal = bremeVal;
    v.dobroVal = dobroVal;
    QCOMPARE(v.hasAmount(), expected);
}

int main(int argc, char *argv[])
{
    // Run again by decimalSeparatorFollowsTheNumericLocale: print an amount as the
    // workstation writes it.
    if (qEnvironmentVariableIsSet("PRENOSGK_PRINT_AMOUNT")) {
        // The amount goes through workstationDecimalSeparator, which reads the locale the parent
        // set for this child.
        const QString amount =
            LedgerRecord::formatAmount(-1234.56, LedgerRecord::workstationDecimalSeparator());
        std::fputs(amount.toUtf8().constData(), stdout);
        return 0;
    }
    // Without the variable this is an ordinary test run; the QCoreApplication is what lets the
    // locale test find this executable's path.
    QCoreApplication app(argc, argv);
    tst_LedgerRecord test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ledgerrecord.moc"
