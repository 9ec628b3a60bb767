/*
 * Tests how lines reach a byte device. CodePageWriter encodes each string in the code page named
 * by the files/codepage setting of prenosgk.ini, or windows-1250 when no setting is written. It
 * appends CR LF and returns whether any character had to be replaced by '?'. LedgerFile writes the
 * header and the booking rows in the same code page and reports problems with a row to an
 * ErrorList. Every test writes into in-memory QBuffers, so the bytes compared are exactly the
 * bytes written. Whole outputs are compared against files under transfer/expected.
 */
#include "ExpectedFile.h"
#include "FailingDevice.h"
#include "Files.h"
#include "FreshState.h"

#include "base/AppError.h"
#include "base/CodePage.h"
#include "transfer/ErrorList.h"
#include "transfer/LedgerFile.h"

#include <QBuffer>
#include <QTest>

#include <optional>

namespace {

// Fills every field a row carries and gives it a debit of 10 in both home and currency amount, so
// LedgerFile::write accepts it. Callers vary only the text, or change a field afterwards.
LedgerValues booking(const QString &text)
{
    LedgerValues v;
    v.agencija = QStringLiteral("LJ");
    v.partner = QStringLiteral("100");
    v.konto = QStringLiteral("151000");
    v.datDok = QDate(2019, 1, 15);
    v.datKnj = QDate(2019, 1, 16);
    v.datVal = QDate(2019, 1, 17);
    v.breme = 10;
    v.sifVal = QStringLiteral("978");
    v.bremeVal = 10;
    v.stevTem = 8;
    v.opis = text;
    v.vpo = QStringLiteral("401");
    return v;
}

} // namespace

// How the general-ledger file and the error list reach the disk: in the
// workstation's code page, each line ending with CR LF.
class tst_LedgerFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void linesInTheCodePage_data();
    void linesInTheCodePage();
    void unmappableCharacterSpoilsNoLaterLine();
    void fileHoldsHeaderAndRowsWithAmounts();
    void unmappableCharacterIsNamedInTheErrorList();
    void lineBreakKeepsTheRecordOnOneLine_data();
    void lineBreakKeepsTheRecordOnOneLine();
    void errorListLines();
    void refusedWriteIsAnError();

private:
    // Emplaced in init and reset in cleanup, so each test function gets a new state;
    // linesInTheCodePage writes its prenosgk.ini into this state's home.
    std::optional<FreshState> m_state;
};

void tst_LedgerFile::init()
{
    m_state.emplace();
}

void tst_LedgerFile::cleanup()
{
    m_state.reset();
}

void tst_LedgerFile::linesInTheCodePage_data()
{
    QTest::addColumn<QString>("codePage"); // the setting; empty: none
    QTest::addColumn<QString>("line");
    QTest::addColumn<QByteArray>("expected");
    // What writeLine must return: true when at least one character of the line had no byte in the
    // code page.
    QTest::addColumn<bool>("lossy");

    QTest::newRow("default is windows-1250") << QString() << QStringLiteral("ščžŠČŽ")
                                             << QByteArray("\x9a\xe8\x9e\x8a\xc8\x8e\r\n") << false;
    QTest::newRow("plain text") << QString() << QStringLiteral("|LJ|;|100|")
                                << QByteArray("|LJ|;|100|\r\n") << false;
    QTest::newRow("empty line") << QString() << QString() << QByteArray("\r\n") << false;
    QTest::newRow("one blank") << QString() << QStringLiteral(" ") << QByteArray(" \r\n") << false;
    // Ж has no byte in windows-1250 and becomes '?', while the č after it is still written with
    // its own byte; one such character is enough to mark the line lossy.
    QTest::newRow("character outside the code page")
        << QString() << QStringLiteral("Ж č") << QByteArray("? \xe8\r\n") << true;
    // Qt gives these C1 controls the bytes 0x81, 0x83, 0x88, 0x90 and 0x98, which
    // windows-1250 leaves undefined; its neighbours 0x80 and 0x82 are characters.
    QTest::newRow("C1 controls on undefined bytes")
        << QString() << QStringLiteral("a\u0081\u0083\u0088\u0090\u0098b")
        << QByteArray("a?????b\r\n") << true;
    QTest::newRow("characters beside the undefined bytes")
        << QString() << QStringLiteral("\u20AC\u201A") << QByteArray("\x80\x82\r\n") << false;
    // The emoji is two UTF-16 units but must come out as a single '?', not as two.
    QTest::newRow("character outside the basic plane")
        << QString() << QStringLiteral("a\U0001F600b") << QByteArray("a?b\r\n") << true;
    // With a setting present, its code page replaces the default, so š gets a different byte here
    // than in the first row.
    QTest::newRow("the setting's code page") << QStringLiteral("ISO-8859-2") << QStringLiteral("šč")
                                             << QByteArray("\xb9\xe8\r\n") << false;
    // A one-byte code page that does not write ASCII as ASCII.
    QTest::newRow("code page that is not ASCII")
        << QStringLiteral("IBM037") << QStringLiteral("AB") << QByteArray("\xc1\xc2\r\n") << false;
    // A code page of several bytes a character.
    QTest::newRow("code page of several bytes")
        << QStringLiteral("UTF-8") << QStringLiteral("č|") << QByteArray("\xc4\x8d|\r\n") << false;
}

void tst_LedgerFile::linesInTheCodePage()
{
    QFETCH(QString, codePage);
    QFETCH(QString, line);
    QFETCH(QByteArray, expected);
    QFETCH(bool, lossy);
    // Only rows that name a code page write the ini; the others write none and so test the
    // default.
    if (!codePage.isEmpty())
        writeFile(m_state->homeFile(QStringLiteral("prenosgk.ini")),
                  "[files]\ncodepage=" + codePage.toLatin1() + "\n");

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CodePageWriter writer(buffer);
    QCOMPARE(writer.writeLine(line), lossy);
    QCOMPARE(buffer.data(), expected);
}

// One writer, three lines: the lossy flag belongs to each line, so the clean second line is
// reported false even though the line before it was lossy, and the third is flagged again on its
// own.
void tst_LedgerFile::unmappableCharacterSpoilsNoLaterLine()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CodePageWriter writer(buffer);
    QList<bool> lossy;
    for (const QString &line : {QStringLiteral("Ж č"), QStringLiteral("ščž"), QStringLiteral("Ж")})
        lossy << writer.writeLine(line);
    QCOMPARE(lossy, (QList<bool>{true, false, true}));
    COMPARE_EXPECTED(buffer.data(),
                     QStringLiteral("transfer/expected/lines-after-unmappable-characters.txt"));
}

// Rows are numbered 1 to 3. The zero-amount row 2 is refused (write returns false) and is not
// counted, so lineCount is 2: the header does not count either. Neither the skipped row nor the
// bar in row 3's text writes anything to the error list.
void tst_LedgerFile::fileHoldsHeaderAndRowsWithAmounts()
{
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    QBuffer errorsFile;
    errorsFile.open(QIODevice::WriteOnly);
    ErrorList errors(errorsFile);
    LedgerFile ledger(file, errors, QStringLiteral(","));

    ledger.writeHeader();
    LedgerValues zero = booking(QStringLiteral("Brez zneska"));
    // With the debit and its currency amount zeroed, the row has no amount left to write.
    zero.breme = zero.bremeVal = 0;
    QVERIFY(ledger.write(booking(QStringLiteral("Nakup ščž")), 1));
    QVERIFY(!ledger.write(zero, 2));
    QVERIFY(ledger.write(booking(QStringLiteral("A|B")), 3));

    QCOMPARE(ledger.lineCount(), 2);
    COMPARE_EXPECTED(file.data(), QStringLiteral("transfer/expected/header-and-rows/GL.TXT"));
    QCOMPARE(errorsFile.data(), QByteArray());
}

// Rows with unmappable characters are still written, with '?' in place of each such character. The
// agency name of row 2 is mappable and keeps its own byte. unmappableLines counts rows, not
// characters: rows 2 and 3, so 2.
void tst_LedgerFile::unmappableCharacterIsNamedInTheErrorList()
{
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    QBuffer errorsFile;
    errorsFile.open(QIODevice::WriteOnly);
    ErrorList errors(errorsFile);
    LedgerFile ledger(file, errors, QStringLiteral(","));

    LedgerValues row = booking(QStringLiteral("Plačilo Жуков"));
    row.agencija = QStringLiteral("Zagreb đ");
    QVERIFY(ledger.write(booking(QStringLiteral("Nakup")), 1));
    QVERIFY(ledger.write(row, 2));
    QVERIFY(ledger.write(booking(QStringLiteral("Obresti\u0090")), 3));

    // Fields are framed as |value|; each check matches the whole field, so a '?' landing in a
    // neighbouring field would fail it.
    QVERIFY(file.data().contains("|Zagreb \xf0|;"));
    QVERIFY(file.data().contains("|Pla\xe8ilo ?????|;"));
    QVERIFY(file.data().contains("|Obresti?|;"));
    QCOMPARE(errors.counts().unmappableLines, 2);
    COMPARE_EXPECTED(errorsFile.data(),
                     QStringLiteral("transfer/expected/unmappable-character/NAPAKE.TXT"));
}

void tst_LedgerFile::lineBreakKeepsTheRecordOnOneLine_data()
{
    QTest::addColumn<QString>("agencija");
    QTest::addColumn<QString>("opis");
    QTest::addColumn<QByteArray>("start"); // the record's first field
    QTest::addColumn<QByteArray>("text");  // its booking text
    QTest::addColumn<QByteArray>("fields");
    // LF becomes one blank, so the text stays one word longer but on one line.
    QTest::newRow("LF in the text")
        << QStringLiteral("LJ") << QStringLiteral("Nakup\nSBITOP") << QByteArray("|LJ|;")
        << QByteArray(";|Nakup SBITOP|;") << QByteArray("OPIS");
    // CR LF becomes two blanks, one for each character, which is why the expected text ends with
    // two spaces.
    QTest::newRow("CR LF in the text")
        << QStringLiteral("LJ") << QStringLiteral("Nakup\r\n") << QByteArray("|LJ|;")
        << QByteArray(";|Nakup  |;") << QByteArray("OPIS");
    // A lone CR in two fields: both are replaced and both fields are named in the error line; the
    // bar in the text is still doubled.
    QTest::newRow("lone CR in two fields")
        << QStringLiteral("L\rJ") << QStringLiteral("\rA|B") << QByteArray("|L J|;")
        << QByteArray(";| A||B|;") << QByteArray("AGENCIJA, OPIS");
}

// A booking text or a name with a line break in it would split the record, and
// the ledger's import would read the rest as a line of its own.
void tst_LedgerFile::lineBreakKeepsTheRecordOnOneLine()
{
    QFETCH(QString, agencija);
    QFETCH(QString, opis);
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, fields);
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    QBuffer errorsFile;
    errorsFile.open(QIODevice::WriteOnly);
    ErrorList errors(errorsFile);
    LedgerFile ledger(file, errors, QStringLiteral(","));

    LedgerValues row = booking(opis);
    row.agencija = agencija;
    QVERIFY(ledger.write(row, 3));

    const QByteArray record = file.data();
    // One LF and one CR in all the output: only the record's own terminator, so no break from the
    // values survived.
    QCOMPARE(record.count('\n'), 1);
    QCOMPARE(record.count('\r'), 1);
    QVERIFY(record.endsWith("\r\n"));
    QVERIFY2(record.startsWith(start), record.constData());
    QVERIFY2(record.contains(text), record.constData());
    // The error line names the row by the number passed to write and by its DATDOK, KONTO and
    // PARTNER, then lists the fields that held breaks.
    QCOMPARE(errorsFile.data(),
             "Vrstica 3 (DATDOK=15012019 KONTO=151000 PARTNER=100): prelomi vrstic v besedilu so "
             "zapisani kot presledki (polja: " +
                 fields + ")\r\n");
}

// A register entry with an empty key still gives its own line; all three lines are compared
// against the expected file.
void tst_LedgerFile::errorListLines()
{
    QBuffer errorsFile;
    errorsFile.open(QIODevice::WriteOnly);
    ErrorList errors(errorsFile);
    errors.missingRegisterEntry(QStringLiteral("5003"));
    errors.missingRegisterEntry(QString());
    errors.missingPartnerNumber(QStringLiteral("5005"), QStringLiteral("T"), QStringLiteral("S"),
                                QStringLiteral("151000"));
    COMPARE_EXPECTED(errorsFile.data(),
                     QStringLiteral("transfer/expected/error-list-lines/NAPAKE.TXT"));
}

// The device refuses every write with the given text; writeHeader must throw an AppError carrying
// that text instead of returning as if the header were written.
void tst_LedgerFile::refusedWriteIsAnError()
{
    FailingDevice device({}, QStringLiteral("No space left on device")); // a full disk
    device.open(QIODevice::WriteOnly);
    QBuffer errorsFile;
    errorsFile.open(QIODevice::WriteOnly);
    ErrorList errors(errorsFile);
    LedgerFile ledger(device, errors, QStringLiteral(","));
    try {
        ledger.writeHeader();
        QFAIL("a refused write must not pass unnoticed");
    } catch (const AppError &error) {
        QVERIFY2(error.text().contains(QStringLiteral("No space left on device")),
                 qPrintable(error.text()));
    }
    // A new ErrorList on the same refusing device shows the error list also throws on a refused
    // write, not only LedgerFile.
    QVERIFY_THROWS_EXCEPTION(AppError, ErrorList(device).missingRegisterEntry(QStringLiteral("1")));
}

QTEST_GUILESS_MAIN(tst_LedgerFile)
#include "tst_ledgerfile.moc"
