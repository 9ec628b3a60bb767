#include "BatchProgram.h"
#include "DeliverySettingsFile.h"
#include "ExpectedFile.h"
#include "Files.h"
#include "FreshState.h"
#include "ModedFile.h"
#include "SmallBackOffice.h"
#include "TestDatabase.h"
#include "Texts.h"

#include "base/ProgramSettings.h"
#include "base/SessionValues.h"
#include "batch/BatchLogin.h"
#include "batch/BatchSession.h"
#include "batch/BatchTransfer.h"
#include "batch/ConsoleUserInterface.h"
#include "db/Connection.h"
#include "delivery/DeliverySettings.h"
#include "transfer/BookingSelection.h"
#include "transfer/TransferJournal.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>

#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// The batch modes of the program, started as a script starts them: exit status,
// standard error, the files and the stamps they leave.
class tst_BatchMode : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newTransferWithoutDeliverySettingsStaysLocal_data() { TestDatabase::backendRows(); }
    void newTransferWithoutDeliverySettingsStaysLocal();
    void repeatWritesTheTransferAgainWithoutStamping_data() { TestDatabase::backendRows(); }
    void repeatWritesTheTransferAgainWithoutStamping();
    void unstampedNewTransferIsAnError_data() { TestDatabase::backendRows(); }
    void unstampedNewTransferIsAnError();
    void stopsEarlyWithItsMessage_data();
    void stopsEarlyWithItsMessage();
    void badArgumentPointsToTheHelp();
    void reversedPeriodTouchesNothing_data() { TestDatabase::backendRows(); }
    void reversedPeriodTouchesNothing();
    void failedDeliverSaysWhatToSetFirst();
    void speaksOnlySlovenian();
    void readOnlyCommandsWriteNothing();
    void failedLoginShowsTheDriversText_data();
    void failedLoginShowsTheDriversText();
    void reportOfATransferAsPdf_data() { TestDatabase::backendRows(); }
    void reportOfATransferAsPdf();
    void signalStopsTheRunAtItsNextRow_data() { TestDatabase::backendRows(); }
    void signalStopsTheRunAtItsNextRow();
    void passwordStaysOffTheProcessList_data();
    void passwordStaysOffTheProcessList();
    void passwordFileThatOthersCanReadIsRefused_data();
    void passwordFileThatOthersCanReadIsRefused();
    void passwordFileThatIsNoPlainFileIsRefusedAtOnce_data();
    void passwordFileThatIsNoPlainFileIsRefusedAtOnce();
    void promptAtATerminalDoesNotEcho();
    void workstationPasswordThatOthersCanReadIsIgnored_data();
    void workstationPasswordThatOthersCanReadIsIgnored();
    void trialChangesNothingButItsDirectory_data() { TestDatabase::backendRows(); }
    void trialChangesNothingButItsDirectory();
    void badSettingEndsTheRunBeforeAnything_data();
    void badSettingEndsTheRunBeforeAnything();
    void unreadableAliasesIniIsAFailedLogin();
    void trialIntoAWrongDirectoryStops_data();
    void trialIntoAWrongDirectoryStops();
    void nothingPlantedAtTheOutputNameIsTouched_data();
    void nothingPlantedAtTheOutputNameIsTouched();
    void accountLinesStayLinesWhateverTheDirectoryNames();

private:
    BatchProgram transfer(const TestDatabase &db, const QStringList &more);
    BatchProgram withLogin(const TestDatabase &db, const QStringList &more);
    QString passwordFile(const QString &password, mode_t mode) const;
    QString workFile(const QString &name) const { return m_state->workFile(name); }

    std::optional<FreshState> m_state;
};

namespace {

const QString refused = ConsoleUserInterface::oneLine(noComputerRefusal);

// Rows of the transfer registry; -1 when the table was never made.
int registryRows(const TestDatabase &db)
{
    QSqlQuery q(Connection::database(db.alias()));
    return q.exec(u"SELECT COUNT(*) FROM PRENOSGKNOV"_s) && q.next() ? q.value(0).toInt() : -1;
}

const QString january1 = u"2019-01-01"_s;
const QString january31 = u"2019-01-31"_s;

// Gives the key of the test database's alias this line in aliases.ini.
void setAliasLine(const TestDatabase &db, const QString &key, const QString &line)
{
    const QString path = db.home() + u"aliases.ini"_s;
    QString text = QString::fromUtf8(fileContent(path));
    const QRegularExpression written(u"^"_s + key + u"=.*$"_s, QRegularExpression::MultilineOption);
    if (text.contains(written))
        text.replace(written, line);
    else
        text += u"\n"_s + line + u"\n"_s;
    writeFile(path, text.toUtf8());
}

// What "Konec" leaves in the settings file after a session with a run.
const QString outputDirectoryAfterARun = u"transfer/expected/after-a-run/PRENOSGKNOV.INI"_s;

} // namespace

void tst_BatchMode::init()
{
    m_state.emplace();
}

void tst_BatchMode::cleanup()
{
    m_state.reset();
}

BatchProgram tst_BatchMode::transfer(const TestDatabase &db, const QStringList &more)
{
    return withLogin(db, QStringList{u"--transfer"_s, u"--from"_s, january1, u"--to"_s, january31} +
                             more);
}

// The program with the test database's alias and user, and its password in the
// environment, as a scheduled run starts it.
BatchProgram tst_BatchMode::withLogin(const TestDatabase &db, const QStringList &more)
{
    const QStringList login = db.loginArguments();
    return BatchProgram::run(login.mid(0, 2) + more, m_state->work(), login.at(2));
}

void tst_BatchMode::newTransferWithoutDeliverySettingsStaysLocal()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addSmallBackOffice(db);

    // Whatever the umask, the kept copy is its owner's alone.
    const mode_t previousMask = umask(0);
    const BatchProgram run = transfer(db, {u"--activity"_s, u"0"_s});
    umask(previousMask);
    QCOMPARE(run.messages().size(), 2);
    QCOMPARE(run.messages().at(0), refused);
    QCOMPARE(run.exitCode, int(BatchStatus::NotDelivered));
    // The account after the message; last, the sums of each currency.
    const QString file = QFileInfo(workFile(u"GLKNJIGA401.TXT"_s)).absoluteFilePath();
    for (const QString &line :
         {u"Datoteka: "_s + file,
          u"Knjižbe: označene s številko 1, prenos 1 je vpisan v PRENOSGKNOV."_s,
          u"Dostava: ni uspela (nastavitve dostave nimajo računalnika), datoteka ostaja v "_s +
              file + u'.'})
        QVERIFY2(run.errorLines.contains(line), qPrintable(run.errorLines.join(u'\n')));
    const QStringList sums{u"SKUPAJ\t840\t0.00\t20.00\t0.00\t20.00\tNE"_s,
                           u"SKUPAJ\t978\t100.50\t0.00\t100.50\t0.00\tNE"_s};
    QCOMPARE(run.errorLines.mid(run.errorLines.size() - 2), sums);

    // The run says where its file is kept, and how to deliver it.
    const QDir archive(db.home() + u"arhiv"_s);
    const QStringList kept = archive.entryList(QDir::Files);
    QCOMPARE(kept.size(), 1);
    QVERIFY2(kept.at(0).startsWith(u"000001_"_s) && kept.at(0).endsWith(u"_GLKNJIGA401.TXT"_s),
             qPrintable(kept.at(0)));
    QCOMPARE(run.messages().at(1), ConsoleUserInterface::oneLine(TransferJournal::undeliveredNotice(
                                       1, archive.filePath(kept.at(0)))));
    QCOMPARE(fileContent(archive.filePath(kept.at(0))),
             fileContent(workFile(u"GLKNJIGA401.TXT"_s)));
    struct stat keptFile = {};
    QCOMPARE(stat(QFile::encodeName(archive.filePath(kept.at(0))).constData(), &keptFile), 0);
    QCOMPARE(keptFile.st_mode & 0777, mode_t(0600));

    // A bare file name lands in the working directory, beside the statement copy.
    const QList<QByteArray> lines = fileContent(workFile(u"GLKNJIGA401.TXT"_s)).split('\n');
    QCOMPARE(lines.size(), 4); // header, two data lines, the end of the last
    // The test runs in the C locale, as a scheduler's job: the Slovenian comma.
    QVERIFY(lines.at(1).contains("|100,5|"));
    QVERIFY(QFile::exists(workFile(BookingSelection::savedStatementFile())));
    QVERIFY(QFile::exists(db.home() + u"NAPAKE.TXT"_s));

    QCOMPARE(bookingStamps(db), u"1:1 2:1 3:1 4:- 5:- 6:- 9:-"_s);
    QCOMPARE(registryRows(db), 1);
    // Written at the end as "Konec" writes it: a session with a run keeps C:\.
    COMPARE_EXPECTED(fileContent(db.home() + u"PRENOSGKNOV.INI"_s), outputDirectoryAfterARun);
}

void tst_BatchMode::repeatWritesTheTransferAgainWithoutStamping()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    QCOMPARE(transfer(db, {u"--activity"_s, u"0"_s}).exitCode, int(BatchStatus::NotDelivered));
    const QByteArray first = fileContent(workFile(u"GLKNJIGA401.TXT"_s));

    const BatchProgram run = transfer(db, {u"--activity"_s, u"0"_s, u"--repeat"_s, u"1"_s});
    // Transfer 1 never arrived: every run says so until it is delivered.
    QCOMPARE(run.messages().size(), 2);
    QVERIFY2(run.messages().at(0).startsWith(u"Prenos 1 ni bil dostavljen. "_s),
             qPrintable(run.messages().at(0)));
    QCOMPARE(run.messages().at(1), refused);
    QCOMPARE(run.exitCode, int(BatchStatus::NotDelivered));
    const QByteArray again = fileContent(workFile(u"GLKNJIGA401.TXT"_s));
    QCOMPARE(again.count('\n'), first.count('\n'));
    QCOMPARE(again.count("|;|2|;|"), 2); // the lines carry the next free number
    QCOMPARE(fileContent(workFile(u"GLKNJIGA401.OLD"_s)), first);
    QCOMPARE(bookingStamps(db), u"1:1 2:1 3:1 4:- 5:- 6:- 9:-"_s);
    QCOMPARE(registryRows(db), 1);
}

// The file carries a transfer number its bookings do not have: it stays local, and
// the run must not look like a success.
void tst_BatchMode::unstampedNewTransferIsAnError()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    // The registry refuses the row, and the stamps go back with it.
    db.exec(u"CREATE TABLE PRENOSGKNOV (STPRENOSA INTEGER, DATUM1 DATE, DATUM2 DATE, "
            "DATUMPRENOSA DATE, CHECK (STPRENOSA > 5))"_s);

    const BatchProgram run = transfer(db, {u"--activity"_s, u"0"_s});
    QCOMPARE(run.exitCode, int(BatchStatus::Failed));
    // Its one message; no delivery was tried.
    QCOMPARE(run.messages().size(), 1);
    QVERIFY2(run.errorLines.at(0).startsWith(u"Napaka pri azuriranju stevilke prenosa "_s),
             qPrintable(run.errorLines.at(0)));
    QVERIFY(run.errorLines.contains(
        u"Dostava: ni (knjižbe niso označene, zato datoteka ni bila poslana)."_s));
    QCOMPARE(bookingStamps(db), u"1:- 2:- 3:- 4:- 5:- 6:- 9:-"_s);
}

void tst_BatchMode::stopsEarlyWithItsMessage_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("message");
    for (const QString &backend : TestDatabase::backends()) {
        const QByteArray name = backend.toUtf8();
        QTest::addRow("%s: no data", name.constData())
            << backend << u"no data"_s
            << u"2. V tabeli knjizbe za izbrano obdobje za skrbništvo   ni podatkov ali pa so že "
               "bili preneseni!"_s;
        QTest::addRow("%s: file not writable", name.constData())
            << backend << u"file"_s
            << u"Ne morem pisati v datoteko .. missing/KOMISIJA400.TXT: Ta datoteka ali mapa "
               "ne obstaja"_s;
        QTest::addRow("%s: code table", name.constData())
            << backend << u"table"_s << u"Ne morem odpreti tabele :LB:vlt"_s;
    }
}

void tst_BatchMode::stopsEarlyWithItsMessage()
{
    QFETCH(QString, backend);
    QFETCH(QString, problem);
    QFETCH(QString, message);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    if (problem == u"no data"_s) {
        db.exec(u"UPDATE KNJIZBE SET PRENOSNOV=3 WHERE CTRL=6"_s);
        QCOMPARE(message,
                 ConsoleUserInterface::oneLine(BookingSelection::noDataMessage(Activity::Custody)));
    } else if (problem == u"file"_s) {
        DeliverySettings settings;
        settings.fileName = u"missing/KOMISIJA.TXT"_s;   // a directory that does not exist
        DeliverySettingsFile::writeValuesAsIs(settings); // saving refuses a path
    } else {
        db.exec(u"DROP TABLE VLT"_s);
    }

    const BatchProgram run = transfer(db, {u"--activity"_s, u"2"_s});
    QCOMPARE(run.messages(), QStringList{message});
    QCOMPARE(run.exitCode, int(BatchStatus::Stopped));
    QCOMPARE(QFileInfo(workFile(u"KOMISIJA400.TXT"_s)).size(), 0); // none, or left empty
    QVERIFY(registryRows(db) <= 0);                                // nothing recorded
    QVERIFY(bookingStamps(db).endsWith(problem == u"no data"_s ? u"6:3 9:-"_s : u"6:- 9:-"_s));
}

void tst_BatchMode::badArgumentPointsToTheHelp()
{
    const BatchProgram run =
        BatchProgram::run({u"--transfer"_s, u"--from"_s, u"2019-01-01"_s, u"--to"_s,
                           u"2019-01-31"_s, u"--activity"_s, u"3"_s},
                          m_state->work());
    QCOMPARE(run.exitCode, int(BatchStatus::Failed));
    QCOMPARE(run.errorLines, (QStringList{u"prenosgk: --activity 3: izberite 0, 1 ali 2."_s,
                                          u"Navodila: prenosgk --help"_s}));
    QCOMPARE(run.output, QString());

    const BatchProgram help = BatchProgram::run({u"--help"_s}, m_state->work());
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.output.startsWith(u"Uporaba: prenosgk [ALIAS [UPORABNIK [GESLO]]]\n"_s));
    QCOMPARE(help.errorLines, QStringList());
    const BatchProgram version = BatchProgram::run({u"--version"_s}, m_state->work());
    QCOMPARE(version.exitCode, 0);
    QCOMPARE(version.output, u"prenosgk 4.0.0\n"_s);
}

// A period whose start follows its end is refused before the login: no lock, no
// journal, no file, no stamp.
void tst_BatchMode::reversedPeriodTouchesNothing()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    const QMap<QString, QByteArray> homeBefore = directoryContents(db.home());
    const QMap<QString, QByteArray> workBefore = directoryContents(m_state->work());
    const BatchProgram run = withLogin(db, {u"--transfer"_s, u"--from"_s, january31, u"--to"_s,
                                            january1, u"--activity"_s, u"0"_s});
    QCOMPARE(run.exitCode, int(BatchStatus::Failed));
    QCOMPARE(run.errorLines, (QStringList{u"prenosgk: Začetek obdobja (31.1.2019) je za njegovim "
                                          "koncem (1.1.2019). Popravite datuma; prenos se ni "
                                          "začel."_s,
                                          u"Navodila: prenosgk --help"_s}));
    QCOMPARE(directoryContents(db.home()), homeBefore);
    QCOMPARE(directoryContents(m_state->work()), workBefore);
    QCOMPARE(registryRows(db), -1);
    QCOMPARE(bookingStamps(db), u"1:- 2:- 3:- 4:- 5:- 6:- 9:-"_s);
}

// --deliver that fails again names the cause and what to set right first, rather
// than sending the user to the same command; the journal keeps the delivery's
// message, the failure and its cause apart.
void tst_BatchMode::failedDeliverSaysWhatToSetFirst()
{
    TestDatabase db(u"sqlite"_s);
    addSmallBackOffice(db);
    QCOMPARE(transfer(db, {u"--activity"_s, u"0"_s}).exitCode, int(BatchStatus::NotDelivered));
    const QString kept = QDir(db.home() + u"arhiv"_s).entryInfoList(QDir::Files).at(0).filePath();

    const BatchProgram run = withLogin(db, {u"--deliver"_s, u"1"_s});
    QCOMPARE(run.exitCode, int(BatchStatus::NotDelivered));
    QCOMPARE(run.messages(),
             (QStringList{refused,
                          u"Prenos 1 ni dostavljen. Najprej odpravite vzrok: Nastavitve dostave "
                          "nimajo računalnika. Vpišite ga v meniju »Prijava v DOMENO«. Nato "
                          "prenos dostavite znova; njegova datoteka ostaja shranjena v "_s +
                              kept + u'.'}));

    const QStringList journal = withLogin(db, {u"--journal"_s}).output.split(u'\n');
    const int failure = journal.at(0).split(u'\t').indexOf(u"NAPAKA"_s);
    QCOMPARE(journal.at(1).split(u'\t').at(failure), u"Prijava na racunalnik  ni uspela! | "
                                                     "Nastavitve dostave nimajo računalnika. "
                                                     "Vpišite ga v meniju »Prijava v DOMENO«."_s);
}

namespace {

// The English words a message of the program would hold, after option names,
// paths and names in capitals (ALIAS, PRENOSGK_PASSWORD) are taken out.
QStringList englishWords(const QString &line)
{
    static const QRegularExpression names(
        QStringLiteral("--?[\\w-]+|\\S*[/._=]\\S*|\\b[A-Z][A-Z0-9]+\\b"));
    static const QRegularExpression english(
        QStringLiteral("\\b(the|is|are|not|cannot|can|does|no|of|and|or|with|file|error|"
                       "warning|usage|missing|such|denied|permission|given|choose|password|"
                       "option|directory|failed|exist|found|valid|set|default)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    const QString words = QString(line).remove(names);
    for (auto match = english.globalMatch(words); match.hasNext();)
        found << match.next().captured();
    return found;
}

} // namespace

// What the batch prints, on its ways to the end that need no server: the
// argument errors, the help, the warnings, the refusals of the password file and
// the database, the stops of a run, the journal, the report, and no toolkit
// warning among them (not even without XDG_RUNTIME_DIR, as under a scheduler).
// A database's own error texts are the database's, and are not looked at here.
void tst_BatchMode::speaksOnlySlovenian()
{
    qunsetenv("XDG_RUNTIME_DIR");
    TestDatabase db(u"sqlite"_s);
    addSmallBackOffice(db);
    const QStringList login = db.loginArguments();
    const QString alias = login.at(0);
    const QStringList period{u"--transfer"_s, u"--from"_s, january1, u"--to"_s, january31};
    const QList<QStringList> commands{
        {u"--bogus"_s},
        {u"--transfer"_s, u"--from"_s},
        {u"--journal=1"_s},
        {u"--from"_s, january1},
        period + QStringList{u"--activity"_s, u"9"_s},
        period + QStringList{u"--activity"_s, u"0"_s, u"--repeat"_s, u"x"_s},
        period + QStringList{u"--activity"_s, u"0"_s, u"--journal"_s},
        {u"--report"_s, u"1"_s},
        {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"--journal"_s},
        {u"--help"_s},
        {u"--version"_s},
        {alias, u"u"_s, u"p"_s, u"--journal"_s},
        {alias, u"--journal"_s, u"--password-file"_s, workFile(u"missing"_s)},
        {alias, u"--journal"_s, u"--password-file"_s, passwordFile(u"x"_s, 0644)},
        {u"NOSUCHALIAS"_s, u"--journal"_s},
        QStringList{alias} + period +
            QStringList{u"--activity"_s, u"0"_s, u"--trial"_s, u"nimapa"_s},
        QStringList{alias} + period + QStringList{u"--activity"_s, u"2"_s},
        QStringList{alias} + period + QStringList{u"--activity"_s, u"0"_s},
        {alias, u"--report"_s, u"99"_s, u"--pdf"_s, workFile(u"99.pdf"_s)},
        {alias, u"--deliver"_s, u"99"_s},
        QStringList{alias, u"--transfer"_s, u"--from"_s, january31, u"--to"_s, january1,
                    u"--activity"_s, u"0"_s},
        {alias, u"--report"_s, u"1"_s, u"--pdf"_s, workFile(u"1.pdf"_s)},
        {alias, u"--journal"_s},
    };
    for (const QStringList &arguments : commands) {
        const BatchProgram run = BatchProgram::run(arguments, m_state->work());
        QVERIFY2(run.exitCode >= 0, qPrintable(run.errorLines.join(u'\n')));
        for (const QString &line : run.errorLines + run.output.split(u'\n'))
            QVERIFY2(englishWords(line).isEmpty(),
                     qPrintable(arguments.join(u' ') + u": "_s + line + u" ["_s +
                                englishWords(line).join(u' ') + u']'));
    }
}

// Reading the journal, writing a report, the help and the version leave the
// program's directory and the working directory as they were (the report's PDF
// goes where it is asked to).
void tst_BatchMode::readOnlyCommandsWriteNothing()
{
    TestDatabase db(u"sqlite"_s);
    addSmallBackOffice(db);
    QCOMPARE(transfer(db, {u"--activity"_s, u"0"_s}).exitCode, int(BatchStatus::NotDelivered));
    QVERIFY(QFile::remove(db.home() + u"PRENOSGKNOV.INI"_s));
    const QMap<QString, QByteArray> homeBefore = directoryContents(db.home());
    const QMap<QString, QByteArray> workBefore = directoryContents(m_state->work());
    QTemporaryDir reports;

    const QList<QStringList> commands{
        {u"--journal"_s},
        {u"--report"_s, u"1"_s, u"--pdf"_s, reports.filePath(u"1.pdf"_s)},
        {u"--help"_s},
        {u"--version"_s}};
    for (const QStringList &command : commands) {
        const BatchProgram run = withLogin(db, command);
        QVERIFY2(run.exitCode == int(BatchStatus::Done), qPrintable(run.errorLines.join(u'\n')));
        QCOMPARE(directoryContents(db.home()), homeBefore);
        QCOMPARE(directoryContents(m_state->work()), workBefore);
    }
    QVERIFY(QFile::exists(reports.filePath(u"1.pdf"_s)));
}

void tst_BatchMode::failedLoginShowsTheDriversText_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("driversText");
    QTest::newRow("sqlite: no database file") << u"sqlite"_s << u"ne obstaja"_s;
    QTest::newRow("postgresql: wrong password")
        << u"postgresql"_s << u"password authentication failed"_s;
}

void tst_BatchMode::failedLoginShowsTheDriversText()
{
    QFETCH(QString, backend);
    QFETCH(QString, driversText);
    TestDatabase db(backend);
    if (backend == u"sqlite"_s)
        QVERIFY(QFile::remove(db.home() + u"backoffice.sqlite"_s));
    const TestDatabase::Server server = TestDatabase::postgresServer();

    const BatchProgram run =
        BatchProgram::run({db.alias(), server.user, u"--transfer"_s, u"--from"_s, january1,
                           u"--to"_s, january31, u"--activity"_s, u"0"_s},
                          m_state->work(), u"not the password"_s);
    QCOMPARE(run.exitCode, int(BatchStatus::Failed));
    QCOMPARE(run.errorLines.size(), 2);
    QCOMPARE(run.errorLines.at(0), u"Prijava v bazo z aliasom LB ni uspela!"_s);
    QVERIFY2(run.errorLines.at(1).contains(driversText), qPrintable(run.errorLines.at(1)));
    // As in the window: without a connection no settings file is read or written.
    QVERIFY(!QFile::exists(db.home() + u"PRENOSGKNOV.INI"_s));
}

void tst_BatchMode::reportOfATransferAsPdf()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    QCOMPARE(transfer(db, {u"--activity"_s, u"0"_s}).exitCode, int(BatchStatus::NotDelivered));

    const QString pdf = workFile(u"report.pdf"_s);
    const BatchProgram run = withLogin(db, {u"--report"_s, u"1"_s, u"--pdf"_s, pdf});
    QCOMPARE(run.exitCode, int(BatchStatus::Done));
    QProcess pdftotext;
    pdftotext.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    QVERIFY(pdftotext.waitForFinished());
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    QVERIFY2(text.contains(u"PREGLED EKSPORTIRANIH PODATKOV"_s), qPrintable(text));
    QVERIFY2(text.contains(u"100,50"_s), qPrintable(text));

    const BatchProgram unknown =
        withLogin(db, {u"--report"_s, u"99"_s, u"--pdf"_s, workFile(u"99.pdf"_s)});
    QCOMPARE(unknown.exitCode, int(BatchStatus::Stopped));
    QVERIFY2(unknown.errorLines.contains(u"Prenosa s številko 99 ni v tabeli PRENOSGKNOV!"_s),
             qPrintable(unknown.errorLines.join(u'\n')));
    QVERIFY(!QFile::exists(workFile(u"99.pdf"_s)));
}

namespace {

// Sends the program SIGTERM where the run has started writing, as a scheduler
// that ends the job would.
class TerminatedUi : public ConsoleUserInterface
{
public:
    using ConsoleUserInterface::ConsoleUserInterface;
    void showStatus(const QString &text) override
    {
        m_writing = text == u"Poteka prepis v tekst datoteko..."_s;
        ConsoleUserInterface::showStatus(text);
    }
    void processPendingMessages() override
    {
        if (m_writing && !m_sent) {
            m_sent = true;
            std::raise(SIGTERM);
        }
        ConsoleUserInterface::processPendingMessages();
    }

private:
    bool m_writing = false;
    bool m_sent = false;
};

} // namespace

void tst_BatchMode::signalStopsTheRunAtItsNextRow()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    QBuffer standardError;
    standardError.open(QIODevice::WriteOnly);
    TerminatedUi ui(standardError, false);

    const int status = BatchSession::run(Login::loginValues(db.loginArguments()), ui, [&](TDM &dm) {
        return BatchTransfer::run(dm, ui, ui.stopToken(),
                                  {QDate(2019, 1, 1), QDate(2019, 1, 31), Activity::OwnPortfolio});
    });
    db.reconnect();

    QCOMPARE(status, int(BatchStatus::Stopped));
    QVERIFY(QString::fromUtf8(standardError.data())
                .startsWith(BatchTransfer::stoppedMessage() + u"\nPrenos: prekinjen.\n"_s));
    QCOMPARE(QFileInfo(workFile(u"GLKNJIGA401.TXT"_s)).size(), 0);
    QCOMPARE(bookingStamps(db), u"1:- 2:- 3:- 4:- 5:- 6:- 9:-"_s);
    QVERIFY(registryRows(db) <= 0); // nothing recorded
    COMPARE_EXPECTED(fileContent(db.home() + u"PRENOSGKNOV.INI"_s), outputDirectoryAfterARun);
}

namespace {

const QStringList transferOfJanuary{u"--transfer"_s, u"--from"_s,     january1, u"--to"_s,
                                    january31,       u"--activity"_s, u"0"_s};

// The arguments of a running process as the process list (ps) shows them.
QStringList processArguments(qint64 pid)
{
    QFile file(u"/proc/%1/cmdline"_s.arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {u"(no process %1)"_s.arg(pid)};
    return QString::fromLocal8Bit(file.readAll()).split(QChar(0), Qt::SkipEmptyParts);
}

// Sessions of the server that wait for a lock.
int sessionsWaitingForALock(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    // Read afresh: within a transaction the statistics are otherwise kept as first read.
    q.exec(u"SELECT pg_stat_clear_snapshot()"_s);
    return q.exec(u"SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'"_s) &&
                   q.next()
               ? q.value(0).toInt()
               : -1;
}

} // namespace

QString tst_BatchMode::passwordFile(const QString &password, mode_t mode) const
{
    const QString name = workFile(u"password"_s);
    return ModedFile::write(name, password.toUtf8() + '\n', mode) ? name : u"(not written)"_s;
}

void tst_BatchMode::passwordStaysOffTheProcessList_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("password file") << u"file"_s;
    QTest::newRow("PRENOSGK_PASSWORD") << u"environment"_s;
    QTest::newRow("PASSWORD parameter, with a warning") << u"parameter"_s;
}

// While a run works, the process list shows its arguments to every user of the
// computer: a password from a file or the environment is not among them.
void tst_BatchMode::passwordStaysOffTheProcessList()
{
    QFETCH(QString, source);
    TestDatabase db(u"postgresql"_s);
    addSmallBackOffice(db);
    const TestDatabase::Server server = TestDatabase::postgresServer();
    QStringList arguments{db.alias(), server.user};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (source == u"parameter"_s)
        arguments << server.password;
    else if (source == u"file"_s)
        arguments << u"--password-file"_s << passwordFile(server.password, 0600);
    else
        environment.insert(u"PRENOSGK_PASSWORD"_s, server.password);

    // The bookings locked: the run waits in its selection while the test looks.
    QSqlDatabase connection = Connection::database(db.alias());
    QVERIFY(connection.transaction());
    QSqlQuery lock(connection);
    QVERIFY(lock.exec(u"LOCK TABLE KNJIZBE IN ACCESS EXCLUSIVE MODE"_s));
    QProcess process;
    process.setProgram(QStringLiteral(PRENOSGK_EXECUTABLE));
    process.setArguments(arguments + transferOfJanuary);
    process.setWorkingDirectory(m_state->work());
    process.setProcessEnvironment(environment);
    process.start();
    QVERIFY(process.waitForStarted());
    const bool waiting = QTest::qWaitFor(
        [&] {
            return sessionsWaitingForALock(connection) > 0 ||
                   process.state() == QProcess::NotRunning;
        },
        60000);
    const QStringList shown = processArguments(process.processId());
    connection.rollback();
    QVERIFY(process.waitForFinished(300000));
    const QStringList errorLines = QString::fromUtf8(process.readAllStandardError())
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(waiting && process.exitCode() == BatchStatus::NotDelivered,
             qPrintable(errorLines.join(u'\n')));

    QVERIFY2(shown.contains(u"--transfer"_s), qPrintable(shown.join(u' ')));
    QCOMPARE(shown.contains(server.password), source == u"parameter"_s);
    const QStringList expected = source == u"parameter"_s
                                     ? QStringList{BatchLogin::passwordParameterWarning(), refused}
                                     : QStringList{refused};
    // Then the notice that the recorded transfer was not delivered, and the account.
    BatchProgram finished;
    finished.errorLines = errorLines;
    const QStringList messages = finished.messages();
    QCOMPARE(messages.mid(0, expected.size()), expected);
    QCOMPARE(messages.size(), expected.size() + 1);
    QVERIFY(messages.last().startsWith(u"Prenos 1 ni bil dostavljen"_s));
}

void tst_BatchMode::passwordFileThatOthersCanReadIsRefused_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("acl"); // setfacl's entries; none when empty
    QTest::addColumn<bool>("refused");
    const QString runningUser = QString::number(geteuid());
    QTest::newRow("readable by its group") << 0640 << QString() << true;
    QTest::newRow("readable by all") << 0604 << QString() << true;
    // As systemd hands over a credential where it cannot give the file away: the
    // group bits show the ACL's mask, and only the running user reads.
    QTest::newRow("ACL for the running user") << 0400 << u"u:%1:r"_s.arg(runningUser) << false;
    QTest::newRow("ACL for another user") << 0400 << u"u:nobody:r"_s << true;
    QTest::newRow("ACL for a group") << 0400 << u"g:nogroup:r"_s << true;
    QTest::newRow("ACL for the running user, file's group reads")
        << 0440 << u"u:%1:r"_s.arg(runningUser) << true;
    QTest::newRow("ACL for the running user, none for another")
        << 0400 << u"u:%1:r,u:nobody:-"_s.arg(runningUser) << false;
}

// A password file that anyone but the running user can read is refused before a
// session begins.
void tst_BatchMode::passwordFileThatOthersCanReadIsRefused()
{
    QFETCH(int, mode);
    QFETCH(QString, acl);
    QFETCH(bool, refused);
    TestDatabase db(u"sqlite"_s);
    const QString file = passwordFile(u"skrivno"_s, mode_t(mode));
    if (!acl.isEmpty())
        QCOMPARE(QProcess::execute(u"setfacl"_s, {u"-m"_s, acl, file}), 0);
    const BatchProgram run = BatchProgram::run(
        QStringList{db.alias(), u"--password-file"_s, file} + transferOfJanuary, m_state->work());
    const QString refusal = u"--password-file: datoteko lahko berejo tudi drugi uporabniki, ne "
                            "le njen lastnik; dovolite branje samo lastniku (chmod 600)."_s;
    if (!refused) {
        QVERIFY2(!run.errorLines.contains(refusal), qPrintable(run.errorLines.join(u'\n')));
        return;
    }
    QCOMPARE(run.exitCode, int(BatchStatus::Failed));
    QCOMPARE(run.errorLines, QStringList{refusal});
    QVERIFY(!QFile::exists(db.home() + u"PRENOSGKNOV.INI"_s)); // no session began
}

void tst_BatchMode::passwordFileThatIsNoPlainFileIsRefusedAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO without a writer") << u"fifo"_s;
    QTest::newRow("directory") << u"directory"_s;
}

// A FIFO nobody writes would hold a scheduled run for ever.
void tst_BatchMode::passwordFileThatIsNoPlainFileIsRefusedAtOnce()
{
    QFETCH(QString, kind);
    TestDatabase db(u"sqlite"_s);
    const QString name = workFile(u"password"_s);
    QVERIFY(kind == u"fifo"_s
                ? mkfifo(QFile::encodeName(name).constData(), 0600) == 0
                : QDir().mkdir(name, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const BatchProgram run = BatchProgram::run(
        QStringList{db.alias(), u"--password-file"_s, name} + transferOfJanuary, m_state->work());
    QCOMPARE(run.exitCode, int(BatchStatus::Failed));
    QCOMPARE(run.errorLines, QStringList{u"--password-file: to ni navadna datoteka (ampak FIFO, "
                                         "naprava ali mapa); navedite navadno datoteko."_s});
}

namespace {

// Reads what the program writes to its terminal until the text holds `until`;
// with an empty `until`, until the program has closed the terminal. False when
// that does not come within a minute.
bool readTerminal(int terminal, QByteArray &seen, const QByteArray &until)
{
    QDeadlineTimer deadline(60000);
    while (until.isEmpty() || !seen.contains(until)) {
        pollfd ready{terminal, POLLIN, 0};
        if (poll(&ready, 1, int(deadline.remainingTime())) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = read(terminal, buffer, sizeof buffer);
        if (n <= 0) // EIO: no process has the terminal open any more
            return until.isEmpty();
        seen.append(buffer, n);
    }
    return true;
}

} // namespace

// A run at a terminal that is given no password asks for it, and the terminal
// does not show what the user types.
void tst_BatchMode::promptAtATerminalDoesNotEcho()
{
    TestDatabase db(u"postgresql"_s);
    addSmallBackOffice(db);
    const TestDatabase::Server server = TestDatabase::postgresServer();
    std::vector<QByteArray> arguments{PRENOSGK_EXECUTABLE, db.alias().toUtf8(),
                                      server.user.toUtf8()};
    for (const QString &argument : transferOfJanuary)
        arguments.push_back(argument.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const QByteArray directory = QFile::encodeName(m_state->work());

    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    QVERIFY(pid >= 0);
    if (pid == 0) {
        if (chdir(directory.constData()) == 0)
            execv(argv[0], argv.data());
        _exit(127);
    }
    QByteArray seen;
    const QByteArray prompt = u"Geslo uporabnika %1 za alias LB: "_s.arg(server.user).toUtf8();
    const bool asked = readTerminal(terminal, seen, prompt);
    if (asked) {
        const QByteArray typed = server.password.toUtf8() + '\n';
        QCOMPARE(write(terminal, typed.constData(), size_t(typed.size())), ssize_t(typed.size()));
    }
    const bool ended = readTerminal(terminal, seen, QByteArray());
    close(terminal);
    int status = 0;
    waitpid(pid, &status, 0);

    QVERIFY2(asked && ended, seen.constData());
    QVERIFY2(!seen.contains(server.password.toUtf8()), seen.constData());
    QVERIFY2(seen.contains(refused.toUtf8()),
             seen.constData()); // logged in, written, not delivered
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), int(BatchStatus::NotDelivered));
}

void tst_BatchMode::workstationPasswordThatOthersCanReadIsIgnored_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("readable by its owner only: used") << 0600;
    QTest::newRow("readable by its group: not used") << 0640;
}

// The workstation's password logs in only from a file that no one else can read;
// otherwise the run says so and logs in with the factory default.
void tst_BatchMode::workstationPasswordThatOthersCanReadIsIgnored()
{
    QFETCH(int, mode);
    TestDatabase db(u"postgresql"_s);
    addSmallBackOffice(db);
    const TestDatabase::Server server = TestDatabase::postgresServer();
    QVERIFY(ModedFile::writeIni(db.home() + u"prenosgk.ini"_s,
                                {{u"login/password"_s, server.password}}, mode_t(mode)));

    const BatchProgram run = BatchProgram::run(
        QStringList{db.alias(), server.user} + transferOfJanuary, m_state->work());
    if (mode == 0600) {
        QCOMPARE(run.errorLines.value(0), refused);
        QVERIFY(run.errorLines.value(1).startsWith(u"Prenos 1 ni bil dostavljen"_s));
        QCOMPARE(run.exitCode, int(BatchStatus::NotDelivered));
        return;
    }
    QCOMPARE(run.exitCode, int(BatchStatus::Failed));
    QCOMPARE(run.errorLines.size(), 3);
    QCOMPARE(run.errorLines.at(0), ProgramSettings::exposedPasswordMessage());
    QCOMPARE(run.errorLines.at(1), u"Prijava v bazo z aliasom LB ni uspela!"_s);
    QVERIFY2(run.errorLines.at(2).contains(u"password authentication failed"_s),
             qPrintable(run.errorLines.at(2)));
}

// The program's directory (with the settings files a session ends by writing),
// the working directory and the database stay as they were; the trial's files go
// to its directory, and the account says what it did.
void tst_BatchMode::trialChangesNothingButItsDirectory()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    for (const auto &[path, bytes] :
         {std::pair{db.home() + u"PRENOSGKNOV.INI"_s, QByteArray("D:\\izvoz\r\n")},
          std::pair{db.home() + u"NAPAKE.TXT"_s, QByteArray("last run\r\n")},
          std::pair{workFile(u"GLKNJIGA401.TXT"_s), QByteArray("last file\r\n")}}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const QMap<QString, QByteArray> homeBefore = directoryContents(db.home());
    const QMap<QString, QByteArray> workBefore = directoryContents(m_state->work());
    const QString databaseBefore = db.contents();
    QTemporaryDir trialDir;

    const BatchProgram run = transfer(db, {u"--activity"_s, u"0"_s, u"--trial"_s, trialDir.path()});
    QCOMPARE(run.exitCode, int(BatchStatus::Done));
    QCOMPARE(run.messages(), QStringList());
    QCOMPARE(directoryContents(db.home()), homeBefore);
    QCOMPARE(directoryContents(m_state->work()), workBefore);
    QCOMPARE(db.contents(), databaseBefore);
    QCOMPARE(directoryContents(trialDir.path()).keys(),
             (QStringList{u"GLKNJIGA401.TXT"_s, u"NAPAKE.TXT"_s, u"shranjenprenosgknov.txt"_s}));
    for (const QString &line :
         {u"Poskusni prenos: končan."_s, u"Datoteka: "_s + trialDir.filePath(u"GLKNJIGA401.TXT"_s),
          u"Številka prenosa v datoteki: 1 (ta, ki bi jo prenos vzel zdaj)"_s,
          u"Knjižbe: niso označene, prenos ni vpisan (poskusni prenos)."_s,
          u"Dostava: ni (poskusni prenos ne pošilja)."_s})
        QVERIFY2(run.errorLines.contains(line), qPrintable(run.errorLines.join(u'\n')));
    QCOMPARE(run.currencyLines(), (QStringList{u"SKUPAJ\t840\t0.00\t20.00\t0.00\t20.00\tNE"_s,
                                               u"SKUPAJ\t978\t100.50\t0.00\t100.50\t0.00\tNE"_s}));
}

void tst_BatchMode::badSettingEndsTheRunBeforeAnything_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("messages");
    const QString noLogin = u"Prijava v bazo z aliasom LB ni uspela!"_s;
    for (const QString &backend : TestDatabase::backends()) {
        const QByteArray name = backend.toUtf8();
        QTest::addRow("%s: a comma in the database", name.constData())
            << backend << u"aliases.ini"_s << u"database=backoffice, 2019"_s
            << QStringList{noLogin, u"aliases.ini, razdelek [LB], ključ database: vrednost z "
                                    "vejico zapišite v narekovajih: database=\"...\""_s};
        QTest::addRow("%s: a port that would wrap", name.constData())
            << backend << u"aliases.ini"_s << u"port=4294972728"_s
            << QStringList{noLogin, u"aliases.ini, razdelek [LB], ključ port: vrednost "
                                    "4294972728 ni celo število od 1 do 65535."_s};
        QTest::addRow("%s: a comma in the password", name.constData())
            << backend << u"prenosgk.ini"_s << u"[login]\npassword=se,cret"_s
            << QStringList{u"prenosgk.ini, razdelek [login], ključ password: vrednost z vejico "
                           "zapišite v narekovajih: password=\"...\""_s};
        QTest::addRow("%s: a comma in the delivery key", name.constData())
            << backend << u"prenosgk.ini"_s << u"[delivery]\nkey=so,va"_s
            << QStringList{u"prenosgk.ini, razdelek [delivery], ključ key: vrednost z vejico "
                           "zapišite v narekovajih: key=\"...\""_s};
        QTest::addRow("%s: an empty delivery key", name.constData())
            << backend << u"prenosgk.ini"_s << u"[delivery]\nkey=   ; none"_s
            << QStringList{u"prenosgk.ini, razdelek [delivery], ključ key: vrednost je prazna; "
                           "ključ izpustite ali mu zapišite vrednost."_s};
    }
}

// A value the program cannot take ends the run with its message before anything is
// stamped or written, and the batch fails.
void tst_BatchMode::badSettingEndsTheRunBeforeAnything()
{
    QFETCH(QString, backend);
    QFETCH(QString, file);
    QFETCH(QString, line);
    QFETCH(QStringList, messages);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    if (file == u"aliases.ini"_s)
        setAliasLine(db, line.section(QLatin1Char('='), 0, 0), line);
    else
        QVERIFY(ModedFile::write(db.home() + file, line.toUtf8() + '\n', 0600));

    const BatchProgram run = transfer(db, {u"--activity"_s, u"2"_s});
    QCOMPARE(run.errorLines, messages);
    QCOMPARE(run.exitCode, int(BatchStatus::Failed));
    QVERIFY(!QFile::exists(workFile(u"KOMISIJA400.TXT"_s)));
    QVERIFY(!QFile::exists(workFile(u"NAPAKE.TXT"_s)));
    QVERIFY(!QFile::exists(db.home() + u"PRENOSGKNOV.INI"_s));
    QVERIFY(registryRows(db) <= 0);
    QCOMPARE(bookingStamps(db), u"1:- 2:- 3:- 4:- 5:- 6:- 9:-"_s);
}

// An aliases.ini that the user running the program may not read leads to no
// database, not to the SQLite file named like the alias beside it.
void tst_BatchMode::unreadableAliasesIniIsAFailedLogin()
{
    TestDatabase db(u"sqlite"_s);
    addSmallBackOffice(db);
    const QString aliases = db.home() + u"aliases.ini"_s;
    const QString other = db.home() + u"LB.sqlite"_s;
    QVERIFY(QFile::copy(db.home() + u"backoffice.sqlite"_s, other));
    QVERIFY(ModedFile::setMode(other, 0666));
    QVERIFY(ModedFile::setMode(db.home(), 0755));
    QVERIFY(ModedFile::setMode(m_state->work(), 0777));
    QVERIFY(ModedFile::setMode(aliases, 0000));
    const QByteArray before = fileContent(other);

    const TestDatabase::Server server = TestDatabase::postgresServer();
    const BatchProgram run =
        BatchProgram::runAsUser(65534,
                                {db.alias(), server.user, u"x"_s, u"--transfer"_s, u"--from"_s,
                                 january1, u"--to"_s, january31, u"--activity"_s, u"0"_s},
                                m_state->work());
    QCOMPARE(run.exitCode, int(BatchStatus::Failed));
    QCOMPARE(run.errorLines.value(run.errorLines.size() - 2),
             u"Prijava v bazo z aliasom LB ni uspela!"_s);
    QCOMPARE(run.errorLines.last(),
             u"Datoteke %1 ne morem brati: Nimate dovoljenja"_s.arg(aliases));
    QCOMPARE(fileContent(other), before);
    QVERIFY(QDir(m_state->work()).isEmpty());
}

void tst_BatchMode::trialIntoAWrongDirectoryStops_data()
{
    QTest::addColumn<QString>("directory");
    QTest::newRow("no such directory") << u"missing"_s;
    // The last run's file there may still wait to be delivered by hand.
    QTest::newRow("the working directory") << u"work"_s;
    QTest::newRow("the program's directory") << u"home"_s;
    QTest::newRow("a link to the working directory") << u"link to work"_s;
    QTest::newRow("a link to the program's directory") << u"link to home"_s;
    // A directory of its own, where the output file's name leads to the last run's.
    QTest::newRow("a link there to the run's file") << u"file link to work"_s;
}

void tst_BatchMode::trialIntoAWrongDirectoryStops()
{
    QFETCH(QString, directory);
    TestDatabase db(u"sqlite"_s);
    addSmallBackOffice(db);
    const QString work = QDir(m_state->work()).canonicalPath();
    const QString home = QDir(db.home()).canonicalPath();
    QTemporaryDir links;
    QString trialDir = directory == u"missing"_s       ? work + u"/missing"_s
                       : directory.endsWith(u"work"_s) ? work
                                                       : home;
    if (directory.startsWith(u"link"_s)) {
        const QString link = links.filePath(u"trial"_s);
        QVERIFY(QFile::link(trialDir, link));
        trialDir = link;
    }
    QMap<QString, QByteArray> workBefore;
    if (directory.startsWith(u"file link"_s)) {
        QFile last(work + u"/GLKNJIGA401.TXT"_s);
        QVERIFY(last.open(QIODevice::WriteOnly));
        last.write("the last run's lines\r\n");
        last.close();
        workBefore = directoryContents(work);
        trialDir = links.path();
        QVERIFY(QFile::link(last.fileName(), links.filePath(u"GLKNJIGA401.TXT"_s)));
    }
    const QString message =
        directory == u"missing"_s
            ? u"Mapa za poskusni prenos ne obstaja: "_s + trialDir
            : u"Poskusni prenos bi prepisal datoteko prenosa %1: izberite drugo mapo."_s.arg(
                  directory.endsWith(u"work"_s) ? work + u"/GLKNJIGA401.TXT"_s
                                                : home + u"/NAPAKE.TXT"_s);
    const QMap<QString, QByteArray> homeBefore = directoryContents(home);

    const BatchProgram run = transfer(db, {u"--activity"_s, u"0"_s, u"--trial"_s, trialDir});
    QCOMPARE(run.exitCode, int(BatchStatus::Stopped));
    QCOMPARE(run.messages(), QStringList{message});
    QCOMPARE(directoryContents(work), workBefore);
    QCOMPARE(directoryContents(home), homeBefore);
}

void tst_BatchMode::nothingPlantedAtTheOutputNameIsTouched_data()
{
    QTest::addColumn<bool>("symbolic");
    QTest::addColumn<QString>("reason");
    QTest::newRow("symbolic link") << true << u"na njenem mestu je simbolna povezava"_s;
    QTest::newRow("second name of another file")
        << false << u"datoteka ima še drugo ime (trdo povezavo)"_s;
}

// Someone planted a link to a file of theirs at the output file's name: the run
// stops before it writes a line, the link is neither moved to the backup's name
// nor followed, and the file it leads to keeps its bytes and its mode.
void tst_BatchMode::nothingPlantedAtTheOutputNameIsTouched()
{
    QFETCH(bool, symbolic);
    QFETCH(QString, reason);
    TestDatabase db(u"sqlite"_s);
    addSmallBackOffice(db);
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(u"ledger.csv"_s);
    QVERIFY(ModedFile::write(target, "kept\n", 0644));
    const QString output = workFile(u"GLKNJIGA401.TXT"_s);
    QVERIFY(symbolic ? QFile::link(target, output)
                     : link(QFile::encodeName(target).constData(),
                            QFile::encodeName(output).constData()) == 0);
    const QString stampsBefore = bookingStamps(db);

    const BatchProgram run = transfer(db, {u"--activity"_s, u"0"_s});
    QCOMPARE(run.exitCode, int(BatchStatus::Stopped));
    QCOMPARE(run.messages(),
             QStringList{u"Ne morem pisati v datoteko .. GLKNJIGA401.TXT: "_s + reason});
    QCOMPARE(fileContent(target), QByteArray("kept\n"));
    QCOMPARE(QFileInfo(target).permissions(), QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ReadUser | QFile::WriteUser |
                                                  QFile::ReadGroup | QFile::ReadOther);
    QCOMPARE(QFileInfo(output).isSymLink(), symbolic);
    QVERIFY(!QFileInfo::exists(workFile(u"GLKNJIGA401.OLD"_s)));
    QCOMPARE(bookingStamps(db), stampsBefore);
    QVERIFY(registryRows(db) <= 0);
}

// A directory's name may hold a line break and a tab: the account's lines stay its
// lines, and a script that reads them finds only the currencies the file carries.
void tst_BatchMode::accountLinesStayLinesWhateverTheDirectoryNames()
{
    TestDatabase db(u"sqlite"_s);
    addSmallBackOffice(db);
    QTemporaryDir parent;
    const QString forged = u"trial\nSKUPAJ\t999\t1.00\t1.00\t1.00\t1.00\tDA"_s;
    QVERIFY(QDir(parent.path()).mkdir(forged));

    const BatchProgram run =
        transfer(db, {u"--activity"_s, u"0"_s, u"--trial"_s, parent.filePath(forged)});
    QCOMPARE(run.exitCode, int(BatchStatus::Done));
    QCOMPARE(run.currencyLines(), (QStringList{u"SKUPAJ\t840\t0.00\t20.00\t0.00\t20.00\tNE"_s,
                                               u"SKUPAJ\t978\t100.50\t0.00\t100.50\t0.00\tNE"_s}));
    const QString escaped = u"trial\\nSKUPAJ\\t999\\t1.00\\t1.00\\t1.00\\t1.00\\tDA"_s;
    QVERIFY2(
        run.errorLines.contains(u"Datoteka: "_s + parent.filePath(escaped) + u"/GLKNJIGA401.TXT"_s),
        qPrintable(run.errorLines.join(u'\n')));
}

QTEST_GUILESS_MAIN(tst_BatchMode)
#include "tst_batchmode.moc"
