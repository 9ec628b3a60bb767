#include "ExpectedFile.h"
#include "Files.h"
#include "FreshState.h"
#include "RecordingUi.h"
#include "SmallBackOffice.h"
#include "TestDatabase.h"
#include "TestRequest.h"
#include "Texts.h"

#include "base/AppError.h"
#include "base/Clock.h"
#include "base/CodePage.h"
#include "db/Connection.h"
#include "db/DataModule.h"
#include "review/PostRunListing.h"
#include "transfer/BookingSelection.h"
#include "transfer/RunAccount.h"
#include "transfer/RunLock.h"
#include "transfer/TransferJournal.h"
#include "transfer/TransferRun.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <csignal>
#include <optional>

#include <sys/resource.h>
#include <sys/stat.h>

// A whole transfer run, from the selection to the stamps, the registry and the
// listing, on every back end. Without delivery settings the delivery is refused,
// so the file stays where the run wrote it.
class tst_TransferRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newTransferOfEachActivity_data();
    void newTransferOfEachActivity();
    void repeatCarriesTheNextNumberAndChangesNothing_data() { TestDatabase::backendRows(); }
    void repeatCarriesTheNextNumberAndChangesNothing();
    void everyBookingOfThePeriod_data() { TestDatabase::backendRows(); }
    void everyBookingOfThePeriod();
    void noDataTouchesNoFile_data() { TestDatabase::backendRows(); }
    void noDataTouchesNoFile();
    void rowsWithoutAmountsAreStampedAndWriteNoLine_data() { TestDatabase::backendRows(); }
    void rowsWithoutAmountsAreStampedAndWriteNoLine();
    void closingStopsTheRunAtItsNextRow_data() { TestDatabase::backendRows(); }
    void closingStopsTheRunAtItsNextRow();
    void bookingWrittenDuringTheRunStaysUnstamped_data() { TestDatabase::backendRows(); }
    void bookingWrittenDuringTheRunStaysUnstamped();
    void twoRunsKeepThePreviousFileAsBackup_data() { TestDatabase::backendRows(); }
    void twoRunsKeepThePreviousFileAsBackup();
    void filesAreTheOwnersOnlyAndNoLinkIsFollowed();
    void errorListCutShortStopsTheRun_data() { TestDatabase::backendRows(); }
    void errorListCutShortStopsTheRun();
    void missingCodeTableStopsTheRun_data() { TestDatabase::backendRows(); }
    void missingCodeTableStopsTheRun();
    void temporaryFileThatCannotBeMadeIsNamed();
    void errorListThatCannotBeCreatedStopsBeforeAnyFile_data() { TestDatabase::backendRows(); }
    void errorListThatCannotBeCreatedStopsBeforeAnyFile();
    void unreadableRegistryRefusesTheRun_data() { TestDatabase::backendRows(); }
    void unreadableRegistryRefusesTheRun();
    void amountThatIsNoNumberStopsTheRunBeforeAnyFile_data();
    void amountThatIsNoNumberStopsTheRunBeforeAnyFile();
    void amountOfABookingWithoutAccountStopsNothing_data() { TestDatabase::backendRows(); }
    void amountOfABookingWithoutAccountStopsNothing();
    void bookingsOnEitherSideOfTheMiddleOfThePeriod_data() { TestDatabase::backendRows(); }
    void bookingsOnEitherSideOfTheMiddleOfThePeriod();
    void numberBeyondTheColumnsStopsTheRun_data() { TestDatabase::backendRows(); }
    void numberBeyondTheColumnsStopsTheRun();
    void failedStampingRollsBackAndSaysSo_data();
    void failedStampingRollsBackAndSaysSo();
    void stampsAtTheEndWithoutASessionOfTheirOwn();
    void eachRunIsKeptAndJournaled_data() { TestDatabase::backendRows(); }
    void eachRunIsKeptAndJournaled();
    void lockedBookingsEndTheRunWithinTheBound_data();
    void lockedBookingsEndTheRunWithinTheBound();
    void closingEndsAWaitForLockedBookings_data() { TestDatabase::backendRows(); }
    void closingEndsAWaitForLockedBookings();
    void trialWritesWhatTheRunWouldAndNothingElse_data();
    void trialWritesWhatTheRunWouldAndNothingElse();
    void trialLocksNothingARunWrites_data() { TestDatabase::backendRows(); }
    void trialLocksNothingARunWrites();
    void summarySumsTheAmountsTheFileCarries_data() { TestDatabase::backendRows(); }
    void summarySumsTheAmountsTheFileCarries();
    void accountSaysWhatTheRunDid_data();
    void accountSaysWhatTheRunDid();

private:
    std::optional<FreshState> m_state;
};

using namespace Qt::StringLiterals;

namespace {

const QDate from(2019, 1, 1);
const QDate to(2019, 1, 31);
const QString file = QStringLiteral("GL401.TXT");

QString registry(const TestDatabase &db)
{
    QSqlQuery q(Connection::database(db.alias()));
    if (!q.exec(QStringLiteral("SELECT STPRENOSA, DATUM1, DATUM2 FROM PRENOSGKNOV ORDER BY 1")))
        return QStringLiteral("<no table>");
    QStringList list;
    while (q.next())
        list << QStringLiteral("%1 %2..%3")
                    .arg(q.value(0).toString(), q.value(1).toDate().toString(Qt::ISODate),
                         q.value(2).toDate().toString(Qt::ISODate));
    return list.join(QStringLiteral("; "));
}

// What each test's runs are handed; the test may set its stop token.
TestRequest request;

TransferOutcome run(TDM &dm, RecordingUi &ui, Activity activity, int repeat = 0)
{
    TransferRun transfer(dm, ui);
    transfer.setListing([](TDM &listed, const TransferScope &scope) {
        PostRunListing::open(listed, QStringLiteral("LB"), scope);
    });
    return transfer.run(request({from, to, activity, repeat}, file));
}

const QString refused = noComputerRefusal;

// How each run of the journal ended, oldest first: kind, number and IZID ("-" for
// a committed run).
QStringList runOutcomes(const TestDatabase &db)
{
    QSqlQuery q(Connection::database(db.alias()));
    if (!q.exec(u"SELECT VRSTA, STPRENOSA, IZID FROM PRENOSGKDNEVNIK ORDER BY IDVNOSA"_s))
        return {u"<no table>"_s};
    QStringList rows;
    while (q.next())
        rows << u"%1 %2 %3"_s.arg(q.value(0).toString(), q.value(1).toString(),
                                  q.isNull(2) ? u"-"_s : q.value(2).toString());
    return rows;
}

// A session of another workstation on the test's database, for as long as it
// lives. SQLite goes to WAL mode, where readers do not block writers.
class OtherWorkstation
{
public:
    explicit OtherWorkstation(const TestDatabase &db)
    {
        if (db.backend() == QLatin1String("sqlite"))
            db.scalar(QStringLiteral("PRAGMA journal_mode=WAL"));
        m_db = QSqlDatabase::cloneDatabase(Connection::database(db.alias()), name);
        m_db.open();
    }
    ~OtherWorkstation()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    OtherWorkstation(const OtherWorkstation &) = delete;
    OtherWorkstation &operator=(const OtherWorkstation &) = delete;

    // Runs the statement; the database's error text, empty when it ran.
    QString exec(const QString &sql) const
    {
        QSqlQuery query(m_db);
        return query.exec(sql) ? QString() : query.lastError().text();
    }

private:
    static inline const QString name = QStringLiteral("other workstation");
    QSqlDatabase m_db;
};

// The lines of a run's account that a script reads, one per currency.
QStringList currencyLines(const TransferOutcome &outcome)
{
    QStringList lines;
    for (const CurrencyTotals &totals : outcome.summary.currencies())
        lines << RunAccount::currencyLine(totals);
    return lines;
}

// A decimal amount as the back office holds it, in hundredths rounded half away
// from zero, worked out on its digits: "1.005" -> 101, "-7.255" -> -726.
qint64 roundedHundredths(const QString &amount)
{
    const bool negative = amount.startsWith(QLatin1Char('-'));
    const QStringList parts = amount.mid(negative ? 1 : 0).split(QLatin1Char('.'));
    const QString decimals = parts.value(1).leftJustified(3, QLatin1Char('0'));
    qint64 hundredths = parts.at(0).toLongLong() * 100 + decimals.left(2).toLongLong();
    if (decimals.at(2) >= QLatin1Char('5'))
        ++hundredths;
    return negative ? -hundredths : hundredths;
}

QString withPoint(qint64 hundredths)
{
    return QString::asprintf("%s%lld.%02lld", hundredths < 0 ? "-" : "", qAbs(hundredths) / 100,
                             qAbs(hundredths) % 100);
}

} // namespace

void tst_TransferRun::init()
{
    m_state.emplace();
    request.dataPath = m_state->work();
    request.alias = QStringLiteral("LB");
    request.stop.clear();
    Clock::setFixed(QDateTime(QDate(2019, 2, 3), QTime(14, 30)));
}

void tst_TransferRun::cleanup()
{
    m_state.reset();
}

void tst_TransferRun::newTransferOfEachActivity_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("activity");
    QTest::addColumn<QString>("expected"); // the directory of the run's expected files
    QTest::addColumn<QString>("stamped");
    QTest::addColumn<int>("listed");
    QTest::addColumn<int>("rows"); // of the selection: bookings, or groups of them
    for (const QString &backend : TestDatabase::backends()) {
        const QByteArray b = backend.toLatin1();
        QTest::newRow(b + " own portfolio")
            << backend << 0 << QStringLiteral("own-portfolio")
            << QStringLiteral("1:1 2:1 3:1 4:- 5:- 6:- 9:-") << 0 << 3;
        QTest::newRow(b + " trading") << backend << 1 << QStringLiteral("trading")
                                      << QStringLiteral("1:- 2:- 3:- 4:1 5:1 6:- 9:-") << 0 << 1;
        QTest::newRow(b + " custody") << backend << 2 << QStringLiteral("custody")
                                      << QStringLiteral("1:- 2:- 3:- 4:- 5:- 6:1 9:-") << 0 << 1;
    }
}

void tst_TransferRun::newTransferOfEachActivity()
{
    QFETCH(QString, backend);
    QFETCH(int, activity);
    QFETCH(QString, expected);
    QFETCH(QString, stamped);
    QFETCH(int, listed);
    QFETCH(int, rows);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    TDM dm;
    RecordingUi ui;

    const TransferOutcome outcome = run(dm, ui, Activity(activity));
    QCOMPARE(outcome.end, TransferOutcome::End::Completed);
    QCOMPARE(outcome.transferNumber, 1);
    QCOMPARE(outcome.rows, rows);
    const QString expectedDir = QStringLiteral("transfer/expected/") + expected;
    COMPARE_EXPECTED(fileContent(file), expectedDir + QStringLiteral("/GL401.TXT"));
    COMPARE_EXPECTED(fileContent(request.dataPath + QStringLiteral("NAPAKE.TXT")),
                     expectedDir + QStringLiteral("/NAPAKE.TXT"));
    QCOMPARE(bookingStamps(db), stamped);
    QCOMPARE(registry(db), QStringLiteral("1 2019-01-01..2019-01-31"));
    // The delivery was refused: its message, the notice that names the kept file,
    // and no completion message.
    QCOMPARE(ui.messages,
             (QStringList{refused, TransferJournal::undeliveredNotice(1, outcome.keptFile)}));
    QVERIFY(!outcome.delivered);
    QVERIFY(outcome.stamped);
    QVERIFY(!QFile::exists(file + QStringLiteral(".tmp")));
    QVERIFY(dm.DataSource1.enabled());
    QCOMPARE(dm.DataSource1.model().rowCount(), listed);
    QVERIFY(!ui.progressVisible && !ui.statusVisible);
}

void tst_TransferRun::repeatCarriesTheNextNumberAndChangesNothing()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    TDM dm;
    RecordingUi ui;
    QCOMPARE(run(dm, ui, Activity::OwnPortfolio).transferNumber, 1);
    const QString stampsAfterFirst = bookingStamps(db);

    const TransferOutcome outcome = run(dm, ui, Activity::OwnPortfolio, 1);
    QCOMPARE(outcome.transferNumber, 2);
    QVERIFY(!outcome.stamped);
    const QByteArray written = fileContent(file);
    QCOMPARE(written.count("|;|2|;|"), 2); // both lines carry the next free number
    QCOMPARE(written.count("|;|1|;|"), 0);
    QCOMPARE(bookingStamps(db), stampsAfterFirst);
    QCOMPARE(registry(db), QStringLiteral("1 2019-01-01..2019-01-31"));
    // The error list has no line for bookings a new transfer would leave out.
    QVERIFY(!fileContent(request.dataPath + QStringLiteral("NAPAKE.TXT")).contains("Knjizba"));
    // The grid lists the repeated transfer, standing on its last row.
    QCOMPARE(dm.DataSource1.model().rowCount(), 3);
    QCOMPARE(dm.DataSource1.currentRow(), 2);
}

void tst_TransferRun::everyBookingOfThePeriod()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    db.exec(QStringLiteral("UPDATE KNJIZBE SET PRENOSNOV=4 WHERE CTRL=1"));
    TDM dm;
    RecordingUi ui;

    const TransferOutcome outcome = run(dm, ui, Activity::OwnPortfolio, -1);
    QCOMPARE(outcome.rows, 3); // transferred or not; 9 lacks its account
    QCOMPARE(outcome.lines, 2);
    QCOMPARE(bookingStamps(db), QStringLiteral("1:4 2:- 3:- 4:- 5:- 6:- 9:-"));
    QCOMPARE(registry(db), QStringLiteral("<no table>"));
    QCOMPARE(dm.DataSource1.model().rowCount(), 0); // the listing asks for transfer -1
}

void tst_TransferRun::noDataTouchesNoFile()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    db.exec(QStringLiteral("UPDATE KNJIZBE SET PRENOSNOV=1"));
    QFile previous(file);
    QVERIFY(previous.open(QIODevice::WriteOnly));
    previous.write("previous");
    previous.close();
    TDM dm;
    RecordingUi ui;

    const TransferOutcome outcome = run(dm, ui, Activity::Custody);
    QCOMPARE(outcome.end, TransferOutcome::End::NoData);
    QVERIFY(!outcome.result());
    QCOMPARE(ui.messages.size(), 1);
    QVERIFY(ui.messages.first().startsWith(QStringLiteral("2. V tabeli knjizbe")));
    QCOMPARE(fileContent(file), QByteArray("previous"));
    QVERIFY(!QFile::exists(QStringLiteral("GL401.OLD")));
    QVERIFY(!QFile::exists(request.dataPath + QStringLiteral("NAPAKE.TXT")));
    QCOMPARE(runOutcomes(db), QStringList{u"NOV 0 BREZ PODATKOV"_s});
}

void tst_TransferRun::rowsWithoutAmountsAreStampedAndWriteNoLine()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    db.exec(QStringLiteral("UPDATE KNJIZBE SET BZNESEK=0, DZNESEK=0, BZNESEKSIT=0, DZNESEKSIT=0"));
    TDM dm;
    RecordingUi ui;

    const TransferOutcome outcome = run(dm, ui, Activity::OwnPortfolio);
    QCOMPARE(outcome.lines, 0);
    COMPARE_EXPECTED(fileContent(file), QStringLiteral("transfer/expected/header-only/GL401.TXT"));
    QCOMPARE(bookingStamps(db), QStringLiteral("1:1 2:1 3:1 4:- 5:- 6:- 9:-"));
    QCOMPARE(registry(db), QStringLiteral("1 2019-01-01..2019-01-31"));
}

void tst_TransferRun::closingStopsTheRunAtItsNextRow()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    db.exec(QStringLiteral("DELETE FROM KNJIZBE"));
    for (int ctrl = 1; ctrl <= 25; ++ctrl)
        db.insert(QStringLiteral("KNJIZBE"), {{u"CTRL"_s, ctrl},
                                              {u"DATUMV"_s, QDate(2019, 1, 1 + ctrl)},
                                              {u"DEJAVNOST"_s, u"L"_s},
                                              {u"KONTO"_s, 1},
                                              {u"PARTNER"_s, 7},
                                              {u"VALUTA"_s, u"EUR"_s},
                                              {u"BZNESEK"_s, 1},
                                              {u"BZNESEKSIT"_s, 1}});
    TDM dm;
    dm.DataSource1.setEnabled(true); // as the window's grid is between runs
    RecordingUi ui;
    // The user ends the program while the run lets messages run at row 10.
    ui.onPump = [&](int) {
        if (!ui.progress.isEmpty() && ui.progress.last() == 40)
            request.stop.request();
    };

    const TransferOutcome outcome = run(dm, ui, Activity::OwnPortfolio);
    QCOMPARE(outcome.end, TransferOutcome::End::Cancelled);
    QVERIFY(dm.DataSource1.enabled()); // the grid is not left detached
    QCOMPARE(ui.progress.last(), 40);
    QVERIFY(!request.stop.requested());
    QVERIFY(ui.messages.isEmpty());
    QCOMPARE(fileContent(file), QByteArray()); // stays empty
    QCOMPARE(fileContent(file + QStringLiteral(".tmp")).count('\n'), 1 + 9);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM KNJIZBE WHERE PRENOSNOV IS NOT NULL"))
                 .toInt(),
             0);
    QCOMPARE(registry(db), QStringLiteral("<no table>"));
    // The stopped run is in the journal, and is no transfer to deliver.
    QCOMPARE(runOutcomes(db), QStringList{u"NOV 1 PREKINJEN"_s});
    QCOMPARE(db.scalar(u"SELECT IDVNOSA FROM PRENOSGKDNEVNIK"_s).toInt(), outcome.journalRow);
    QCOMPARE(db.scalar(u"SELECT RAZLOG FROM PRENOSGKDNEVNIK"_s).toString(),
             u"Prenos je bil prekinjen (Konec ali signal za konec)."_s);
}

void tst_TransferRun::bookingWrittenDuringTheRunStaysUnstamped()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    for (int ctrl = 10; ctrl < 30; ++ctrl)
        db.insert(QStringLiteral("KNJIZBE"), {{u"CTRL"_s, ctrl},
                                              {u"DATUMV"_s, QDate(2019, 1, 20)},
                                              {u"DEJAVNOST"_s, u"L"_s},
                                              {u"KONTO"_s, 1},
                                              {u"PARTNER"_s, 7},
                                              {u"VALUTA"_s, u"EUR"_s},
                                              {u"BZNESEK"_s, ctrl}});
    // Another workstation books into the period while the run writes its file.
    const OtherWorkstation other(db);
    TDM dm;
    RecordingUi ui;
    bool written = false;
    ui.onPump = [&](int) {
        if (written || !ui.writingLines())
            return;
        QCOMPARE(other.exec(QStringLiteral("INSERT INTO KNJIZBE (CTRL, DATUMV, DEJAVNOST, KONTO, "
                                           "BZNESEK) VALUES (100, '2019-01-05', 'L', 1, 3)")),
                 QString());
        written = true;
    };

    const TransferOutcome outcome = run(dm, ui, Activity::OwnPortfolio);
    QVERIFY(written);
    QCOMPARE(outcome.lines, 22);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM KNJIZBE WHERE PRENOSNOV=1")).toInt(),
             23);
    QVERIFY(db.scalar(QStringLiteral("SELECT PRENOSNOV FROM KNJIZBE WHERE CTRL=100")).isNull());
}

void tst_TransferRun::twoRunsKeepThePreviousFileAsBackup()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    TDM dm;
    RecordingUi ui;
    run(dm, ui, Activity::OwnPortfolio);
    const QByteArray first = fileContent(file);

    // The first delivery failed, so its file is still here and becomes the backup.
    run(dm, ui, Activity::OwnPortfolio, -1);
    QCOMPARE(fileContent(QStringLiteral("GL401.OLD")), first);
    QVERIFY(fileContent(file).contains("|;|2|;|"));
}

// Whatever the umask, the files a run writes are readable by their owner only, and
// a link planted at the name of a file the run writes leads nowhere.
void tst_TransferRun::filesAreTheOwnersOnlyAndNoLinkIsFollowed()
{
    TestDatabase db(QStringLiteral("sqlite"));
    addSmallBackOffice(db);
    TDM dm;
    RecordingUi ui;
    QFile elsewhere(m_state->workFile(QStringLiteral("elsewhere.txt")));
    QVERIFY(elsewhere.open(QIODevice::WriteOnly));
    elsewhere.write("someone else's");
    elsewhere.close();
    for (const QString &name : {QStringLiteral("GL401.TXT.tmp"), QStringLiteral("NAPAKE.TXT")})
        QVERIFY(QFile::link(elsewhere.fileName(), m_state->workFile(name)));
    const mode_t previousMask = ::umask(022);
    run(dm, ui, Activity::OwnPortfolio);
    run(dm, ui, Activity::OwnPortfolio, -1); // the first file becomes the backup
    ::umask(previousMask);

    QCOMPARE(fileContent(elsewhere.fileName()), QByteArray("someone else's"));
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                           QFileDevice::ReadUser | QFileDevice::WriteUser;
    for (const QString &name :
         {QStringLiteral("GL401.TXT"), QStringLiteral("GL401.OLD"), QStringLiteral("NAPAKE.TXT"),
          BookingSelection::savedStatementFile()}) {
        const QFileInfo info(m_state->workFile(name));
        QVERIFY2(info.exists() && !info.isSymLink(), qPrintable(name));
        QCOMPARE(info.permissions(), ownerOnly);
    }
    QVERIFY(!QFileInfo::exists(m_state->workFile(QStringLiteral("GL401.TXT.tmp"))));
}

// The temporary file's name is taken by a directory: the run stops naming the very
// file it could not make, and stamps nothing.
void tst_TransferRun::temporaryFileThatCannotBeMadeIsNamed()
{
    TestDatabase db(QStringLiteral("sqlite"));
    addSmallBackOffice(db);
    const QString temporary = file + QStringLiteral(".tmp");
    QVERIFY(QDir(m_state->work()).mkpath(temporary + QStringLiteral("/taken")));
    TDM dm;
    RecordingUi ui;

    const TransferOutcome outcome = run(dm, ui, Activity::OwnPortfolio);
    QCOMPARE(outcome.end, TransferOutcome::End::FileNotWritable);
    QCOMPARE(ui.messages, QStringList{QStringLiteral("Ne morem pisati v datoteko ") + temporary});
    QCOMPARE(bookingStamps(db), QStringLiteral("1:- 2:- 3:- 4:- 5:- 6:- 9:-"));
}

// A disk that fills up while the error list is written: the run stops before
// anything is stamped or delivered, instead of leaving an error list cut short.
void tst_TransferRun::errorListCutShortStopsTheRun()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    // Each a line of the error list: their account has no chart-of-accounts row.
    for (int ctrl = 100; ctrl < 160; ++ctrl)
        db.insert(QStringLiteral("KNJIZBE"), {{u"CTRL"_s, ctrl},
                                              {u"DATUMV"_s, QDate(2019, 1, 20)},
                                              {u"DEJAVNOST"_s, u"L"_s},
                                              {u"KONTO"_s, 999},
                                              {u"PARTNER"_s, 7},
                                              {u"VALUTA"_s, u"EUR"_s},
                                              {u"BZNESEK"_s, 1},
                                              {u"BZNESEKSIT"_s, 1}});
    const QString stampsBefore = bookingStamps(db);
    TransferJournal::ensureTable(db.alias()); // the run's first write to a SQLite file
    TDM dm;
    RecordingUi ui;
    // Files may grow to 2 KB: the general-ledger file and the statement copy fit,
    // the error list's sixty lines do not. No database file grows before the stamps.
    rlimit previous = {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous;
    limit.rlim_cur = 2048;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const TransferOutcome outcome = run(dm, ui, Activity::OwnPortfolio);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    QCOMPARE(outcome.end, TransferOutcome::End::FileNotWritable);
    QCOMPARE(ui.messages.size(), 1);
    QVERIFY2(ui.messages.first().startsWith(QStringLiteral("Ne morem pisati v datoteko ") +
                                            m_state->workFile(QStringLiteral("NAPAKE.TXT")) +
                                            QStringLiteral(": ")),
             qPrintable(ui.messages.first()));
    QVERIFY(!outcome.stamped);
    QCOMPARE(bookingStamps(db), stampsBefore);
    QCOMPARE(registry(db), QStringLiteral("<no table>"));
}

void tst_TransferRun::missingCodeTableStopsTheRun()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    db.exec(QStringLiteral("DROP TABLE VLT"));
    TDM dm;
    RecordingUi ui;

    const TransferOutcome outcome = run(dm, ui, Activity::OwnPortfolio);
    QCOMPARE(outcome.end, TransferOutcome::End::CheckTable);
    QVERIFY(!outcome.result());
    QCOMPARE(ui.messages, QStringList{QStringLiteral("Ne morem odpreti tabele :LB:vlt")});
    QCOMPARE(fileContent(file), QByteArray());
    QVERIFY(!ui.progressVisible);
    QCOMPARE(bookingStamps(db), QStringLiteral("1:- 2:- 3:- 4:- 5:- 6:- 9:-"));
}

void tst_TransferRun::errorListThatCannotBeCreatedStopsBeforeAnyFile()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    request.dataPath = m_state->workFile(QStringLiteral("missing/"));
    QFile previous(file);
    QVERIFY(previous.open(QIODevice::WriteOnly));
    previous.write("previous");
    previous.close();
    TDM dm;
    RecordingUi ui;

    const TransferOutcome outcome = run(dm, ui, Activity::OwnPortfolio);
    QCOMPARE(outcome.end, TransferOutcome::End::FileNotWritable);
    QCOMPARE(ui.messages.size(), 1);
    QVERIFY2(ui.messages.first().contains(request.dataPath + QStringLiteral("NAPAKE.TXT")),
             qPrintable(ui.messages.first()));
    QCOMPARE(fileContent(file), QByteArray("previous"));
    QVERIFY(!QFile::exists(QStringLiteral("GL401.OLD")));
}

void tst_TransferRun::unreadableRegistryRefusesTheRun()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    // A registry table that exists but cannot give its highest number.
    db.exec(QStringLiteral("CREATE TABLE PRENOSGKNOV (NUMBER_OF_TRANSFER INTEGER)"));
    TDM dm;
    RecordingUi ui;

    QCOMPARE(run(dm, ui, Activity::OwnPortfolio).end, TransferOutcome::End::Failed);
    QVERIFY(!QFile::exists(file));
    QCOMPARE(bookingStamps(db), QStringLiteral("1:- 2:- 3:- 4:- 5:- 6:- 9:-"));
    QCOMPARE(runOutcomes(db), QStringList{u"NOV 0 NAPAKA"_s});
}

// The registry's column and the bookings' stamps hold no higher number than
// 2147483647: the run that would take the next one stops before it touches a file
// or a booking, and never goes on with a wrapped number.
void tst_TransferRun::numberBeyondTheColumnsStopsTheRun()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    db.exec(u"CREATE TABLE PRENOSGKNOV (STPRENOSA INTEGER, DATUM1 DATE, DATUM2 DATE, "
            "DATUMPRENOSA DATE, PRIMARY KEY(STPRENOSA))"_s);
    db.exec(u"INSERT INTO PRENOSGKNOV (STPRENOSA) VALUES (2147483647)"_s);
    TDM dm;
    RecordingUi ui;

    const TransferOutcome outcome =
        TransferRun(dm, ui).run(request({from, to, Activity::OwnPortfolio, 0}, file));
    QCOMPARE(outcome.end, TransferOutcome::End::Failed);
    QCOMPARE(ui.messages.size(), 1);
    QVERIFY2(ui.messages.at(0).startsWith(u"Naslednja številka prenosa bi bila 2147483648, "_s),
             qPrintable(ui.messages.at(0)));
    QVERIFY(!QFile::exists(file));
    QVERIFY(!QFile::exists(request.dataPath + QStringLiteral("NAPAKE.TXT")));
    QCOMPARE(bookingStamps(db), QStringLiteral("1:- 2:- 3:- 4:- 5:- 6:- 9:-"));
    QCOMPARE(registry(db), QStringLiteral("2147483647 ..")); // no dates in the test's row
    QCOMPARE(runOutcomes(db), QStringList{u"NOV 0 NAPAKA"_s});
}

void tst_TransferRun::amountThatIsNoNumberStopsTheRunBeforeAnyFile_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("amount"); // what BZNESEKSIT of booking 6 becomes
    QTest::addColumn<int>("repeat");
    QTest::addColumn<QString>("problem");
    // SQLite holds no NaN (it stores NULL); PostgreSQL's NUMERIC(20,6) holds neither
    // infinity nor an amount of 10^14 or more.
    QTest::newRow("sqlite: infinity") << u"sqlite"_s << u"9e999"_s << 0 << u"ni število"_s;
    QTest::newRow("sqlite: minus infinity, repeat")
        << u"sqlite"_s << u"-9e999"_s << -1 << u"ni število"_s;
    QTest::newRow("postgresql: NaN") << u"postgresql"_s << u"'NaN'"_s << 0 << u"ni število"_s;
    QTest::newRow("postgresql: NaN, repeat")
        << u"postgresql"_s << u"'NaN'"_s << -1 << u"ni število"_s;
    QTest::newRow("sqlite: beyond 10^18") << u"sqlite"_s << u"2e18"_s << 0 << u"je prevelik"_s;
}

// The run names the booking and the column and stops before it writes or stamps
// anything; in a grouped activity the sum would hide which booking it was.
void tst_TransferRun::amountThatIsNoNumberStopsTheRunBeforeAnyFile()
{
    QFETCH(QString, backend);
    QFETCH(QString, amount);
    QFETCH(int, repeat);
    QFETCH(QString, problem);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    db.exec(u"UPDATE KNJIZBE SET BZNESEKSIT="_s + amount + u" WHERE CTRL=6"_s);
    TDM dm;
    RecordingUi ui;

    TransferRun transfer(dm, ui);
    transfer.setListing([](TDM &listed, const TransferScope &scope) {
        PostRunListing::open(listed, QStringLiteral("LB"), scope);
    });
    const TransferOutcome outcome =
        transfer.run(request({from, to, Activity::Custody, repeat}, file));
    QCOMPARE(outcome.end, TransferOutcome::End::Failed);
    const QStringList messages = withoutUndeliveredNotices(ui.messages);
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(u"Knjižba CTRL=6 ima v stolpcu BZNESEKSIT znesek "_s),
             qPrintable(messages.first()));
    QVERIFY2(messages.first().contains(u", ki "_s + problem + u". Prenos se ustavi"_s),
             qPrintable(messages.first()));
    QVERIFY(!QFile::exists(file));
    QVERIFY(!QFile::exists(request.dataPath + u"NAPAKE.TXT"_s));
    QCOMPARE(bookingStamps(db), u"1:- 2:- 3:- 4:- 5:- 6:- 9:-"_s);
    QCOMPARE(registry(db), u"<no table>"_s);
}

// A booking no transfer carries, its account missing from the chart, is named in the
// error list and left unstamped, whatever its amounts hold.
void tst_TransferRun::amountOfABookingWithoutAccountStopsNothing()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    db.exec(u"UPDATE KNJIZBE SET BZNESEKSIT="_s +
            (backend == u"sqlite"_s ? u"9e999"_s : u"'NaN'"_s) + u" WHERE CTRL=9"_s);
    TDM dm;
    RecordingUi ui;

    const TransferOutcome outcome = run(dm, ui, Activity::OwnPortfolio);
    QCOMPARE(outcome.end, TransferOutcome::End::Completed);
    QVERIFY(outcome.stamped);
    QCOMPARE(bookingStamps(db), u"1:1 2:1 3:1 4:- 5:- 6:- 9:-"_s);
    QVERIFY(fileContent(request.dataPath + u"NAPAKE.TXT"_s).contains("CTRL=9"));
}

// The period's bookings are read in two halves (the second from the 16th of January
// on): every booking is stamped once and the error list names the bookings without
// an account in key order, wherever in the period they fall.
void tst_TransferRun::bookingsOnEitherSideOfTheMiddleOfThePeriod()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    // Copies of booking 1 (10 January), on other days and accounts.
    const auto copy = [&](int key, const QString &day, int account) {
        db.exec(u"INSERT INTO KNJIZBE (CTRL, DATUMV, DATUMK, DATUMZ, DEJAVNOST, KONTO, STRAN, "
                "VALUTA, PARTNER, BZNESEK, DZNESEK, BZNESEKSIT, DZNESEKSIT, TEKST, OE, VP) SELECT "_s +
                QString::number(key) + u", '"_s + day + u"', DATUMK, DATUMZ, DEJAVNOST, "_s +
                QString::number(account) +
                u", STRAN, VALUTA, PARTNER, BZNESEK, DZNESEK, BZNESEKSIT, DZNESEKSIT, TEKST, OE, "
                "VP FROM KNJIZBE WHERE CTRL=1"_s);
    };
    copy(20, u"2019-01-16"_s, 1);
    copy(21, u"2019-01-31"_s, 3);
    copy(22, u"2019-01-20"_s, 99); // no account, as booking 9 (13 January)
    copy(8, u"2019-01-25"_s, 98);  // no account
    copy(23, u"2019-01-15"_s, 1);
    if (backend == u"sqlite"_s) // a value that carries a time beside its date
        db.exec(u"UPDATE KNJIZBE SET DATUMV='2019-01-15 23:59:59' WHERE CTRL=23"_s);
    TDM dm;
    RecordingUi ui;

    const TransferOutcome outcome = run(dm, ui, Activity::OwnPortfolio);
    QVERIFY(outcome.stamped);
    QCOMPARE(outcome.lines, 5); // booking 3 has no amount
    QCOMPARE(bookingStamps(db), u"1:1 2:1 3:1 4:- 5:- 6:- 8:- 9:- 20:1 21:1 22:- 23:1"_s);
    const QByteArray errors = fileContent(request.dataPath + u"NAPAKE.TXT"_s);
    const qsizetype at8 = errors.indexOf("CTRL=8 ");
    const qsizetype at9 = errors.indexOf("CTRL=9 ");
    const qsizetype at22 = errors.indexOf("CTRL=22 ");
    QVERIFY2(at8 >= 0 && at8 < at9 && at9 < at22, errors.constData());
}

void tst_TransferRun::failedStampingRollsBackAndSaysSo_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("purpose");
    QTest::addColumn<QString>("statement");
    // The registry refuses the row: the stamps must not stay without it.
    const QString registry = u"CREATE TABLE PRENOSGKNOV (STPRENOSA INTEGER, DATUM1 DATE, "
                             "DATUM2 DATE, DATUMPRENOSA DATE, CHECK (STPRENOSA > 5))"_s;
    for (const QString &backend : TestDatabase::backends()) {
        const QByteArray b = backend.toLatin1();
        QTest::newRow(b + ": registry")
            << backend << registry << u"Ni uspelo: vpis prenosa v PRENOSGKNOV."_s
            << u"INSERT INTO"_s;
        // The bookings refuse their stamps (a closed period, say), while the file is
        // still being written on a server.
        QTest::newRow(b + ": stamps")
            << backend
            << (backend == u"sqlite"_s ? u"CREATE TRIGGER CLOSED BEFORE UPDATE OF PRENOSNOV ON "
                                         "KNJIZBE BEGIN SELECT RAISE(ABORT, 'closed'); END"_s
                                       : u"ALTER TABLE KNJIZBE ADD CONSTRAINT CLOSED CHECK "
                                         "(PRENOSNOV IS NULL)"_s)
            << u"Ni uspelo: označevanje knjižb s številko prenosa."_s << u"UPDATE KNJIZBE"_s;
    }
}

void tst_TransferRun::failedStampingRollsBackAndSaysSo()
{
    QFETCH(QString, backend);
    QFETCH(QString, refusal);
    QFETCH(QString, purpose);
    QFETCH(QString, statement);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    db.exec(refusal);
    TDM dm;
    RecordingUi ui;

    const TransferOutcome outcome = run(dm, ui, Activity::OwnPortfolio);
    QCOMPARE(outcome.end, TransferOutcome::End::Completed);
    QVERIFY(!outcome.stamped);
    QCOMPARE(bookingStamps(db), QStringLiteral("1:- 2:- 3:- 4:- 5:- 6:- 9:-"));
    // One message, and no delivery was tried: a file whose bookings are not stamped
    // would have them transferred again by the next run.
    QCOMPARE(ui.messages.size(), 1);
    const QString &message = ui.messages.at(0);
    QVERIFY(message.startsWith(QStringLiteral("Napaka pri azuriranju stevilke prenosa\r")));
    // What was being done and the server's words, not the statement's text.
    QVERIFY2(message.contains(purpose), qPrintable(message));
    QVERIFY2(!message.contains(statement), qPrintable(message));
    QVERIFY2(message.contains(u"onstraint"_s) || message.contains(u"closed"_s),
             qPrintable(message));
    QVERIFY(message.contains(QStringLiteral("številko prenosa 1")));
    QVERIFY(message.contains(QStringLiteral("ni bila poslana")));
    QVERIFY(!outcome.delivered);
    QVERIFY(fileContent(file).contains("|;|1|;|"));
    // The rolled-back run has its row, which says why; it is no transfer to deliver.
    QCOMPARE(runOutcomes(db), QStringList{u"NOV 1 NI OZNACEN"_s});
    QCOMPARE(db.scalar(u"SELECT RAZLOG FROM PRENOSGKDNEVNIK"_s).toString(), message);
}

// A server that refuses the stamps a session of their own (its connection limit
// reached, say): the run writes them all once the file is complete.
void tst_TransferRun::stampsAtTheEndWithoutASessionOfTheirOwn()
{
    TestDatabase db(QStringLiteral("postgresql"));
    addSmallBackOffice(db);
    // The run's second session and its lock's, opened beforehand.
    Connection::streamDatabase(db.alias());
    QString refusal;
    QVERIFY(RunLock::take(db.alias(), QString(), &refusal));
    db.refuseNewSessions();
    TDM dm;
    RecordingUi ui;

    const TransferOutcome outcome = run(dm, ui, Activity::OwnPortfolio);
    QVERIFY(outcome.stamped);
    QCOMPARE(bookingStamps(db), QStringLiteral("1:1 2:1 3:1 4:- 5:- 6:- 9:-"));
    QCOMPARE(registry(db), QStringLiteral("1 2019-01-01..2019-01-31"));
    QCOMPARE(withoutUndeliveredNotices(ui.messages), QStringList{refused});
}

namespace {

// The journal's rows, oldest first: number, kind, activity, lines, delivered or why not.
QStringList journal(const TestDatabase &db)
{
    QSqlQuery q(Connection::database(db.alias()));
    if (!q.exec(u"SELECT STPRENOSA, VRSTA, DEJAVNOST, VRSTIC, DOSTAVLJENO, NAPAKA, SHA256, "
                "ARHIV, KONEC FROM PRENOSGKDNEVNIK ORDER BY IDVNOSA"_s))
        return {u"<no table>"_s};
    QStringList rows;
    while (q.next()) {
        QStringList row;
        for (int column = 0; column < 6; ++column)
            row << (q.isNull(column) ? u"-"_s : q.value(column).toString());
        const bool sameBytes =
            fileContent(q.value(7).toString()).size() > 0 &&
            QCryptographicHash::hash(fileContent(q.value(7).toString()), QCryptographicHash::Sha256)
                    .toHex() == q.value(6).toString().toLatin1();
        row << (sameBytes ? u"kept"_s : u"not kept"_s) << (q.isNull(8) ? u"running"_s : u"ended"_s);
        rows << row.join(u' ');
    }
    return rows;
}

// Another session of the database that holds bookings locked, as a back-office
// program in the middle of its own change would: on SQLite the whole database.
class LockingSession
{
public:
    explicit LockingSession(const TestDatabase &db)
    {
        m_db = QSqlDatabase::cloneDatabase(Connection::database(db.alias()), u"locking"_s);
        QVERIFY(m_db.open());
        QSqlQuery lock(m_db);
        if (db.backend() == u"sqlite"_s) {
            QVERIFY(lock.exec(u"BEGIN IMMEDIATE"_s));
        } else {
            QVERIFY(m_db.transaction());
            QVERIFY(lock.exec(u"SELECT CTRL FROM KNJIZBE WHERE CTRL=2 FOR UPDATE"_s));
        }
    }
    ~LockingSession()
    {
        release();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"locking"_s);
    }

    void release()
    {
        if (!m_db.isOpen())
            return;
        m_db.rollback();
        m_db.close();
    }

private:
    QSqlDatabase m_db;
};

// An own-portfolio run while another session holds bookings locked, and how long
// it took in milliseconds.
TransferOutcome runWhileLocked(const TestDatabase &db, TDM &dm, RecordingUi &ui, qint64 *elapsed)
{
    LockingSession other(db);
    QElapsedTimer timer;
    timer.start();
    // A run that would wait without end gets its bookings after half a minute, so
    // that it fails the test's bound instead of hanging the suite.
    const std::function<void(int)> pump = ui.onPump;
    ui.onPump = [&](int count) {
        if (pump)
            pump(count);
        if (timer.elapsed() > 30000)
            other.release();
    };
    const TransferOutcome outcome = run(dm, ui, Activity::OwnPortfolio);
    *elapsed = timer.elapsed();
    ui.onPump = pump;
    return outcome;
}

void setLockWait(const TestDatabase &db, int seconds)
{
    QSettings settings(db.home() + u"prenosgk.ini"_s, QSettings::IniFormat);
    settings.setValue(u"database/lockwait"_s, seconds);
}

} // namespace

// A new transfer and a repeat each keep their file and write their journal row;
// the new one's goes with its stamps and registry row.
void tst_TransferRun::eachRunIsKeptAndJournaled()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    TDM dm;
    RecordingUi ui;

    const TransferOutcome first = run(dm, ui, Activity::OwnPortfolio);
    const TransferOutcome repeat = run(dm, ui, Activity::OwnPortfolio, 1);
    QCOMPARE(fileContent(first.keptFile), fileContent(QStringLiteral("GL401.OLD")));
    QCOMPARE(fileContent(repeat.keptFile), fileContent(file));
    QVERIFY2(repeat.keptFile.contains(QStringLiteral("_20190203-143000_ponovitev_GL401.TXT")),
             qPrintable(repeat.keptFile));
    QCOMPARE(journal(db), (QStringList{u"1 NOV 0 2 - %1 kept ended"_s.arg(refused),
                                       u"2 PONOVITEV 0 2 - %1 kept ended"_s.arg(refused)}));
    // The repeat was told that transfer 1 never arrived.
    QCOMPARE(ui.messages.at(2), TransferJournal::undeliveredNotice(1, first.keptFile));
}

void tst_TransferRun::lockedBookingsEndTheRunWithinTheBound_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("odbc");
    QTest::newRow("sqlite") << u"sqlite"_s << false;
    QTest::newRow("postgresql") << u"postgresql"_s << false;
    QTest::newRow("postgresql through odbc") << u"postgresql"_s << true;
}

// Bookings that another session holds locked: the run gives up at the bound with
// its message, commits nothing and delivers nothing.
void tst_TransferRun::lockedBookingsEndTheRunWithinTheBound()
{
    QFETCH(QString, backend);
    QFETCH(bool, odbc);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    if (odbc) {
        db.addAlias(u"ODBC"_s, true);
        const TestDatabase::Server server = TestDatabase::postgresServer();
        Connection::open(u"ODBC"_s, server.user, server.password);
        request.alias = u"ODBC"_s;
    }
    setLockWait(db, 1);
    TransferJournal::ensureTable(db.alias()); // SQLite: made before the database is locked
    TDM dm;
    RecordingUi ui;
    qint64 elapsed = 0;
    const TransferOutcome outcome = runWhileLocked(db, dm, ui, &elapsed);

    QVERIFY2(elapsed < 15000, qPrintable(QString::number(elapsed)));
    QCOMPARE(outcome.end, TransferOutcome::End::Completed);
    QVERIFY(!outcome.stamped);
    QVERIFY(!outcome.delivered);
    QCOMPARE(ui.messages.size(), 1);
    QVERIFY2(ui.messages.at(0).contains(u"prenos jih je čakal 1 s in odnehal"_s),
             qPrintable(ui.messages.at(0)));
    QCOMPARE(bookingStamps(db), QStringLiteral("1:- 2:- 3:- 4:- 5:- 6:- 9:-"));
    // The run's own row says why; SQLite stays locked as long as the run waits.
    QCOMPARE(runOutcomes(db),
             backend == u"sqlite"_s ? QStringList() : QStringList{u"NOV 1 NI OZNACEN"_s});
    Connection::close(u"ODBC"_s);
}

// "Konec" while the run waits for locked bookings ends the wait and the run.
void tst_TransferRun::closingEndsAWaitForLockedBookings()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    TransferJournal::ensureTable(db.alias());
    TDM dm;
    RecordingUi ui;
    int pumpsAfterTheFile = 0;
    ui.onPump = [&](int) {
        // Past the last row the run only waits for its stamps.
        if (!ui.progress.isEmpty() && ui.progress.last() == 100 && ++pumpsAfterTheFile == 5)
            request.stop.request();
    };
    qint64 elapsed = 0;
    const TransferOutcome outcome = runWhileLocked(db, dm, ui, &elapsed);

    QVERIFY2(elapsed < 15000, qPrintable(QString::number(elapsed)));
    QCOMPARE(outcome.end, TransferOutcome::End::Cancelled);
    QVERIFY(ui.messages.isEmpty());
    QVERIFY(!request.stop.requested());
    QCOMPARE(bookingStamps(db), QStringLiteral("1:- 2:- 3:- 4:- 5:- 6:- 9:-"));
    QCOMPARE(runOutcomes(db),
             backend == u"sqlite"_s ? QStringList() : QStringList{u"NOV 1 PREKINJEN"_s});
}

void tst_TransferRun::trialWritesWhatTheRunWouldAndNothingElse_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("activity");
    QTest::addColumn<int>("repeat");
    for (const QString &backend : TestDatabase::backends()) {
        const QByteArray b = backend.toLatin1();
        QTest::newRow(b + " own portfolio, new") << backend << 0 << 0;
        QTest::newRow(b + " trading, new") << backend << 1 << 0;
        QTest::newRow(b + " custody, new") << backend << 2 << 0;
        QTest::newRow(b + " own portfolio, repeat") << backend << 0 << 1;
        QTest::newRow(b + " custody, repeat") << backend << 2 << 1;
        QTest::newRow(b + " trading, every booking") << backend << 1 << -1;
        QTest::newRow(b + " own portfolio, every booking") << backend << 0 << -1;
    }
}

// A trial and then the run it tried: the same bytes, and before the run nothing
// but the trial's directory has changed.
void tst_TransferRun::trialWritesWhatTheRunWouldAndNothingElse()
{
    QFETCH(QString, backend);
    QFETCH(int, activity);
    QFETCH(int, repeat);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    TDM dm;
    RecordingUi ui;
    if (repeat > 0)
        QCOMPARE(run(dm, ui, Activity(activity)).transferNumber, 1);
    QFile previous(file); // what a run would keep as its backup
    QVERIFY(previous.open(QIODevice::WriteOnly));
    previous.write("previous");
    previous.close();
    const QMap<QString, QByteArray> workBefore = directoryContents(m_state->work());
    const QMap<QString, QByteArray> homeBefore = directoryContents(db.home());
    const QString databaseBefore = db.contents();
    QTemporaryDir trialDir;
    const QString inTrialDir = trialDir.path() + QLatin1Char('/');
    ui.messages.clear();

    const TransferScope scope{from, to, Activity(activity), repeat};
    const TransferOutcome trial = TransferRun(dm, ui).run(request(scope, file, trialDir.path()));
    QCOMPARE(trial.end, TransferOutcome::End::Completed);
    QCOMPARE(trial.file, inTrialDir + file);
    QVERIFY(!trial.stamped && !trial.delivered);
    QCOMPARE(ui.messages, QStringList()); // no delivery was tried
    QCOMPARE(directoryContents(m_state->work()), workBefore);
    QCOMPARE(directoryContents(db.home()), homeBefore);
    QCOMPARE(db.contents(), databaseBefore);
    QCOMPARE(directoryContents(trialDir.path()).keys(),
             (QStringList{file, u"NAPAKE.TXT"_s, u"shranjenprenosgknov.txt"_s}));

    const TransferOutcome real = run(dm, ui, Activity(activity), repeat);
    QCOMPARE(fileContent(inTrialDir + file), fileContent(file));
    QCOMPARE(fileContent(inTrialDir + u"NAPAKE.TXT"_s),
             fileContent(request.dataPath + u"NAPAKE.TXT"_s));
    QCOMPARE(fileContent(inTrialDir + u"shranjenprenosgknov.txt"_s),
             fileContent(u"shranjenprenosgknov.txt"_s));
    QCOMPARE(trial.transferNumber, real.transferNumber);
    QCOMPARE(trial.rows, real.rows);
    QCOMPARE(trial.lines, real.lines);
    QCOMPARE(trial.summary.skipped(), real.summary.skipped());
    QCOMPARE(trial.errors.lines(), real.errors.lines());
    QCOMPARE(currencyLines(trial), currencyLines(real));
}

// Another workstation stamps bookings of the period while a trial writes its file:
// the trial holds no lock that makes it wait, and writes what it read at its start.
void tst_TransferRun::trialLocksNothingARunWrites()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    const OtherWorkstation other(db);
    if (backend == QLatin1String("postgresql"))
        QCOMPARE(other.exec(QStringLiteral("SET lock_timeout = '5s'")), QString());
    TDM dm;
    RecordingUi ui;
    bool stamped = false;
    ui.onPump = [&](int) {
        if (stamped || !ui.writingLines())
            return;
        QCOMPARE(other.exec(QStringLiteral("UPDATE KNJIZBE SET PRENOSNOV=7 WHERE CTRL<4")),
                 QString());
        stamped = true;
    };
    QTemporaryDir trialDir;

    const TransferOutcome trial = TransferRun(dm, ui).run(
        request({from, to, Activity::OwnPortfolio, 0}, file, trialDir.path()));
    QVERIFY(stamped);
    QCOMPARE(trial.lines, 2);
    QCOMPARE(bookingStamps(db), QStringLiteral("1:7 2:7 3:7 4:- 5:- 6:- 9:-"));
}

// The sums of the summary against sums worked out here from the bookings' decimal
// amounts: each amount rounded half away from zero, as the file carries it.
void tst_TransferRun::summarySumsTheAmountsTheFileCarries()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    db.exec(QStringLiteral("DELETE FROM KNJIZBE"));
    struct Booking
    {
        QString currency;
        QString code;
        QStringList amounts; // BZNESEKSIT, DZNESEKSIT, BZNESEK, DZNESEK
    };
    const QList<Booking> bookings = {
        {u"EUR"_s, u"978"_s, {u"0.005"_s, u"0"_s, u"0.005"_s, u"0"_s}},
        {u"EUR"_s, u"978"_s, {u"1.005"_s, u"0"_s, u"1.005"_s, u"0"_s}},
        {u"EUR"_s, u"978"_s, {u"0"_s, u"1.02"_s, u"0"_s, u"1.02"_s}},
        {u"EUR"_s, u"978"_s, {u"0.004"_s, u"0"_s, u"0.004"_s, u"0"_s}}, // rounds to no line
        {u"EUR"_s, u"978"_s, {u"0"_s, u"0"_s, u"0"_s, u"0"_s}},
        {u"USD"_s, u"840"_s, {u"2.3"_s, u"0"_s, u"2.675"_s, u"0"_s}},
        {u"USD"_s, u"840"_s, {u"-6.665"_s, u"0"_s, u"-7.255"_s, u"0"_s}},
        {u"USD"_s, u"840"_s, {u"0"_s, u"2.35"_s, u"0"_s, u"2.67"_s}},
    };
    const QStringList columns{u"BZNESEKSIT"_s, u"DZNESEKSIT"_s, u"BZNESEK"_s, u"DZNESEK"_s};
    QMap<QString, QList<qint64>> sums; // by the currency's numeric code
    qint64 skipped = 0;
    for (qsizetype i = 0; i < bookings.size(); ++i) {
        const Booking &booking = bookings.at(i);
        QVariantMap row{{u"CTRL"_s, i + 1},       {u"DATUMV"_s, QDate(2019, 1, 10)},
                        {u"DEJAVNOST"_s, u"L"_s}, {u"KONTO"_s, 1},
                        {u"PARTNER"_s, 7},        {u"VALUTA"_s, booking.currency}};
        QList<qint64> hundredths;
        for (qsizetype c = 0; c < columns.size(); ++c) {
            row.insert(columns.at(c), booking.amounts.at(c)); // as text: the decimal itself
            hundredths << roundedHundredths(booking.amounts.at(c));
        }
        db.insert(u"KNJIZBE"_s, row);
        if (hundredths == QList<qint64>(4, 0)) {
            ++skipped;
            continue;
        }
        QList<qint64> &sum = sums[booking.code];
        sum.resize(4);
        for (int c = 0; c < 4; ++c)
            sum[c] += hundredths.at(c);
    }
    QStringList expected;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
        const QList<qint64> &sum = it.value();
        QStringList fields{u"SKUPAJ"_s, it.key()};
        for (const qint64 hundredths : sum)
            fields << withPoint(hundredths);
        fields << (sum[0] == sum[1] && sum[2] == sum[3] ? u"DA"_s : u"NE"_s);
        expected << fields.join(QLatin1Char('\t'));
    }
    TDM dm;
    RecordingUi ui;

    const TransferOutcome outcome = run(dm, ui, Activity::OwnPortfolio);
    QCOMPARE(outcome.summary.skipped(), skipped);
    QCOMPARE(outcome.lines, bookings.size() - skipped);
    QCOMPARE(currencyLines(outcome), expected);
    QCOMPARE(expected, (QStringList{u"SKUPAJ\t840\t-4.37\t2.35\t-4.58\t2.67\tNE"_s,
                                    u"SKUPAJ\t978\t1.02\t1.02\t1.02\t1.02\tDA"_s}));
}

void tst_TransferRun::accountSaysWhatTheRunDid_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("setUp");     // a statement that makes the case
    QTest::addColumn<QStringList>("lines"); // some of the account's, %1 the file's full path
    for (const QString &backend : TestDatabase::backends()) {
        const QByteArray b = backend.toLatin1();
        QTest::newRow(b + " new transfer, not delivered")
            << backend << QString()
            << QStringList{u"Prenos: končan."_s,
                           u"Datoteka: %1"_s,
                           u"Številka prenosa v datoteki: 1"_s,
                           u"Zapisanih vrstic: 2"_s,
                           u"Knjižbe: označene s številko 1, prenos 1 je vpisan v PRENOSGKNOV."_s,
                           u"Dostava: ni uspela (nastavitve dostave nimajo računalnika), "
                           "datoteka ostaja v %1."_s,
                           u"Izbranih vrstic: 3"_s,
                           u"Preskočenih vrstic (vsi štirje zneski so nič): 1"_s};
        QTest::newRow(b + " stamps refused")
            << backend
            << u"CREATE TABLE PRENOSGKNOV (STPRENOSA INTEGER, DATUM1 DATE, DATUM2 DATE, "
               "DATUMPRENOSA DATE, CHECK (STPRENOSA > 5))"_s
            << QStringList{u"Knjižbe: niso označene, prenos ni vpisan."_s,
                           u"Dostava: ni (knjižbe niso označene, zato datoteka ni bila "
                           "poslana)."_s,
                           u"Naprej: te datoteke ne uvozite v glavno knjigo; odpravite vzrok in "
                           "prenos ponovite."_s};
        QTest::newRow(b + " error")
            << backend << u"CREATE TABLE PRENOSGKNOV (NUMBER_OF_TRANSFER INTEGER)"_s
            << QStringList{u"Prenos: končan z napako."_s, u"Datoteka: ni zapisana (%1)"_s,
                           u"Številka prenosa v datoteki: ni določena"_s,
                           u"Knjižbe: niso označene, prenos ni vpisan."_s, u"Dostava: ni."_s};
        QTest::newRow(b + " no data")
            << backend << u"UPDATE KNJIZBE SET PRENOSNOV=3"_s
            << QStringList{u"Prenos: ni podatkov za prenos."_s, u"Izbranih vrstic: 0"_s,
                           u"Seznam napak: ni zapisan"_s};
    }
}

// The account of each way a run ends, also by an error.
void tst_TransferRun::accountSaysWhatTheRunDid()
{
    QFETCH(QString, backend);
    QFETCH(QString, setUp);
    QFETCH(QStringList, lines);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    if (!setUp.isEmpty())
        db.exec(setUp);
    TDM dm;
    RecordingUi ui;

    const TransferOutcome outcome =
        TransferRun(dm, ui).run(request({from, to, Activity::OwnPortfolio}, file));
    RunAccount::show(ui, outcome);
    QCOMPARE(ui.accounts.size(), 1);
    const QStringList account = ui.accounts.first();
    QCOMPARE(account.first(), u"Prenos podatkov"_s);
    const QString path = QFileInfo(file).absoluteFilePath();
    for (const QString &line : lines)
        QVERIFY2(account.contains(QString(line).replace(u"%1"_s, path)),
                 qPrintable(account.join(u'\n')));
    // The outcome's next step is the account's.
    QVERIFY(outcome.nextStep().isEmpty() || account.contains(outcome.nextStep()));
    QCOMPARE(outcome.nextStep().isEmpty(), outcome.delivered || !outcome.fileComplete);
    // A recorded transfer that did not arrive goes out later from its kept copy.
    if (outcome.stamped && !outcome.delivered) {
        const QString next = u"Naprej: uredite dostavo v »Prijava v DOMENO«, nato dostavite "
                             "shranjeno datoteko "_s +
                             outcome.keptFile + u" z ukazom prenosgk --deliver 1"_s;
        QVERIFY2(outcome.nextStep().startsWith(next), qPrintable(outcome.nextStep()));
    }
}

QTEST_GUILESS_MAIN(tst_TransferRun)
#include "tst_transferrun.moc"
