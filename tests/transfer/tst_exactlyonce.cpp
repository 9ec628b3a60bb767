#include "Files.h"
#include "FreshState.h"
#include "RecordingUi.h"
#include "SmallBackOffice.h"
#include "TestDatabase.h"
#include "TestRequest.h"
#include "Texts.h"

#include "base/AppError.h"
#include "base/Clock.h"
#include "db/Connection.h"
#include "db/DataModule.h"
#include "db/Query.h"
#include "transfer/BookingMarking.h"
#include "transfer/BookingStamping.h"
#include "transfer/KeptTransfer.h"
#include "transfer/TransferJournal.h"
#include "transfer/TransferRun.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

// The last defences against a booking going to the general ledger twice, each
// where the run lock cannot help: a writer that does not take it, a registry
// without a key, a kept file changed after its run. On every back end.
class tst_ExactlyOnce : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void bookingStampedMeanwhileStampsNothing_data() { TestDatabase::backendRows(); }
    void bookingStampedMeanwhileStampsNothing();
    void numberInARegistryWithoutKeyStampsNothing_data() { TestDatabase::backendRows(); }
    void numberInARegistryWithoutKeyStampsNothing();
    void changedKeptFileIsNotDelivered_data();
    void changedKeptFileIsNotDelivered();
    void runThatLostItsLockStampsNothing();
    void stampsEveryThousandOfTheKeys_data() { TestDatabase::backendRows(); }
    void stampsEveryThousandOfTheKeys();
    void fileThatCannotBeKeptIsNeitherStampedNorDelivered_data() { TestDatabase::backendRows(); }
    void fileThatCannotBeKeptIsNeitherStampedNorDelivered();

private:
    std::optional<FreshState> m_state;
};

namespace {

// What each test's runs are handed.
TestRequest request;

const TransferScope january{QDate(2019, 1, 1), QDate(2019, 1, 31), Activity::OwnPortfolio, 0};
// The own-portfolio bookings of the small back office that a run of January reads.
const QList<qint64> januaryKeys{1, 2, 3};

TransferJournal::Entry journalEntry(int number)
{
    TransferJournal::Entry entry;
    entry.started = Clock::now();
    entry.scope = january;
    entry.number = number;
    entry.user = u"TEST"_s;
    entry.workstation = u"here"_s;
    entry.file = u"GL401.TXT"_s;
    return entry;
}

// Stamps the keys with the number as a run does once its file is complete; what
// finish() says.
bool stamp(int number, RecordingUi &ui)
{
    BookingStamping stamping(request.alias, january, number, januaryKeys, request.stop);
    return stamping.finish(ui, journalEntry(number));
}

// The registry as the program makes it, or without its key.
void createRegistry(const TestDatabase &db, bool withKey = true)
{
    db.exec(u"CREATE TABLE PRENOSGKNOV (STPRENOSA INTEGER, DATUM1 DATE, DATUM2 DATE, "
            "DATUMPRENOSA DATE%1)"_s.arg(withKey ? u", PRIMARY KEY(STPRENOSA)"_s : QString()));
}

int registered(const TestDatabase &db, int number)
{
    return db.scalar(u"SELECT COUNT(*) FROM PRENOSGKNOV WHERE STPRENOSA=%1"_s.arg(number)).toInt();
}

} // namespace

void tst_ExactlyOnce::init()
{
    m_state.emplace();
    request.dataPath = m_state->work();
    Clock::setFixed(QDateTime(QDate(2019, 2, 3), QTime(14, 30)));
}

void tst_ExactlyOnce::cleanup()
{
    m_state.reset();
}

// A booking the run read was stamped by another session before the run stamped
// it (a writer that takes no run lock): it went into this run's file too, so
// this run stamps and records nothing and says so.
void tst_ExactlyOnce::bookingStampedMeanwhileStampsNothing()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    TransferJournal::ensureTable(db.alias());
    createRegistry(db);
    db.exec(u"UPDATE KNJIZBE SET PRENOSNOV=7 WHERE CTRL=2"_s);
    RecordingUi ui;

    QVERIFY(!stamp(8, ui));
    QCOMPARE(bookingStamps(db), u"1:- 2:7 3:- 4:- 5:- 6:- 9:-"_s);
    QCOMPARE(registered(db, 8), 0);
    QCOMPARE(ui.messages.size(), 1);
    QVERIFY2(ui.messages.at(0).contains(u"druge je medtem označil nekdo drug"_s),
             qPrintable(ui.messages.at(0)));
}

// A bank's registry table may lack the primary key the program gives it: a
// number another run recorded meanwhile is refused all the same.
void tst_ExactlyOnce::numberInARegistryWithoutKeyStampsNothing()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    TransferJournal::ensureTable(db.alias());
    createRegistry(db, false);
    db.insert(u"PRENOSGKNOV"_s, {{u"STPRENOSA"_s, 1},
                                 {u"DATUM1"_s, QDate(2019, 1, 1)},
                                 {u"DATUM2"_s, QDate(2019, 1, 31)},
                                 {u"DATUMPRENOSA"_s, QDate(2019, 2, 1)}});
    RecordingUi ui;

    QVERIFY(!stamp(1, ui));
    QCOMPARE(bookingStamps(db), u"1:- 2:- 3:- 4:- 5:- 6:- 9:-"_s);
    QCOMPARE(registered(db, 1), 1);
    QCOMPARE(ui.messages.size(), 1);
    QVERIFY2(ui.messages.at(0).contains(u"je že vpisan v PRENOSGKNOV"_s),
             qPrintable(ui.messages.at(0)));
}

// --deliver sends the kept file only with the bytes its run wrote: one changed
// since is refused before any delivery is tried, and the transfer stays
// undelivered.
void tst_ExactlyOnce::changedKeptFileIsNotDelivered_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("refusal");
    for (const QString &backend : TestDatabase::backends()) {
        QTest::newRow(qPrintable(backend + u", a line added"_s))
            << backend << true << u"SHA-256 se ne ujema"_s;
        // Not a changed file but one that cannot be read: said as such.
        QTest::newRow(qPrintable(backend + u", unreadable"_s))
            << backend << false << u"Ne morem prebrati shranjene datoteke"_s;
    }
}

void tst_ExactlyOnce::changedKeptFileIsNotDelivered()
{
    QFETCH(QString, backend);
    QFETCH(bool, readable);
    QFETCH(QString, refusal);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    TDM dm;
    RecordingUi ui;
    // Without delivery settings the run's delivery fails: its file is kept.
    const TransferOutcome outcome = TransferRun(dm, ui).run(request(january, u"GL401.TXT"_s));
    QVERIFY(outcome.stamped);
    QVERIFY(!outcome.delivered);
    QCOMPARE(outcome.deliveryFailure, noComputerRefusal);
    QCOMPARE(db.scalar(u"SELECT IDVNOSA FROM PRENOSGKDNEVNIK"_s).toInt(), outcome.journalRow);
    QFile kept(outcome.keptFile);
    QVERIFY(kept.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    if (readable) {
        QVERIFY(kept.open(QIODevice::Append));
        kept.write("|;|1|;|\r\n");
        kept.close();
    } else {
        // A directory in its place: unreadable as a file even to root.
        QVERIFY(kept.remove());
        QVERIFY(QDir().mkdir(outcome.keptFile));
    }
    ui.messages.clear();

    QString said;
    try {
        KeptTransfer::deliver(ui, {request.alias, QString(), request.dataPath}, 1,
                              deliverySettingsForRun());
    } catch (const AppError &error) {
        said = error.text();
    }
    QVERIFY2(said.contains(refusal), qPrintable(said));
    QCOMPARE(withoutUndeliveredNotices(ui.messages), QStringList());
    Query journal(QStringLiteral("Q2"));
    journal.setDatabaseName(db.alias());
    const std::optional<TransferJournal::Entry> entry = TransferJournal::newTransfer(journal, 1);
    QVERIFY(entry);
    QVERIFY(!entry->delivered.isValid());
}

// The server ends the session that holds the run lock while the run writes its
// file (an administrator, a network that drops it): another run may be under way
// by the time this one would stamp, so it stamps, records and delivers nothing.
void tst_ExactlyOnce::runThatLostItsLockStampsNothing()
{
    TestDatabase db(u"postgresql"_s);
    addSmallBackOffice(db);
    createRegistry(db);
    QSqlDatabase administrator =
        QSqlDatabase::cloneDatabase(Connection::database(db.alias()), u"administrator"_s);
    QVERIFY(administrator.open());
    TDM dm;
    RecordingUi ui;
    bool ended = false;
    ui.onPump = [&](int) {
        if (ended || !ui.writingLines())
            return;
        QSqlQuery end(administrator);
        QVERIFY(end.exec(u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                         "datname = current_database() AND pid <> pg_backend_pid() AND query LIKE "
                         "'%PRENOSGKZAKLEP WHERE ZAKLEP=1 FOR UPDATE NOWAIT%'"_s));
        QVERIFY(end.next());
        ended = true;
    };

    const TransferOutcome outcome = TransferRun(dm, ui).run(request(january, u"GL401.TXT"_s));
    QVERIFY(ended);
    QVERIFY(!outcome.stamped && !outcome.delivered);
    QCOMPARE(bookingStamps(db), u"1:- 2:- 3:- 4:- 5:- 6:- 9:-"_s);
    QCOMPARE(registered(db, outcome.transferNumber), 0);
    QVERIFY2(
        withoutUndeliveredNotices(ui.messages)
            .join(u'\n')
            .contains(
                u"Povezava, ki je varovala prenos pred drugimi prenosi, je bila prekinjena."_s),
        qPrintable(ui.messages.join(u'\n')));
    administrator.close();
}

// The archive's copy is what --deliver sends should the delivery fail: a run that
// cannot keep its file stops before its stamps and its delivery.
// Keys are stamped a thousand at a time, the last thousand short: each key once,
// none stamped before by someone else.
void tst_ExactlyOnce::stampsEveryThousandOfTheKeys()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    db.exec(backend == u"sqlite"_s
                ? u"WITH RECURSIVE n(k) AS (SELECT 1001 UNION ALL SELECT k + 1 FROM n WHERE k < "
                  "3500) INSERT INTO KNJIZBE (CTRL) SELECT k FROM n"_s
                : u"INSERT INTO KNJIZBE (CTRL) SELECT k FROM generate_series(1001, 3500) k"_s);
    db.exec(u"UPDATE KNJIZBE SET PRENOSNOV=7 WHERE CTRL=2999"_s);
    QList<qint64> keys;
    for (qint64 key = 1001; key <= 3500; ++key)
        keys << key;

    Query q(u"Q2"_s);
    q.setDatabaseName(db.alias());
    QCOMPARE(BookingMarking::stamp(q, 8, keys), 2499);
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM KNJIZBE WHERE PRENOSNOV=8"_s).toInt(), 2499);
    QCOMPARE(db.scalar(u"SELECT PRENOSNOV FROM KNJIZBE WHERE CTRL=2999"_s).toInt(), 7);
}

void tst_ExactlyOnce::fileThatCannotBeKeptIsNeitherStampedNorDelivered()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    createRegistry(db);
    writeFile(db.home() + u"arhiv"_s, "a file where the archive's directory would be");
    TDM dm;
    RecordingUi ui;

    const TransferOutcome outcome = TransferRun(dm, ui).run(request(january, u"GL401.TXT"_s));
    QCOMPARE(outcome.end, TransferOutcome::End::FileNotWritable);
    QVERIFY(!outcome.stamped && !outcome.delivered);
    QCOMPARE(bookingStamps(db), u"1:- 2:- 3:- 4:- 5:- 6:- 9:-"_s);
    QCOMPARE(registered(db, 1), 0);
    QCOMPARE(ui.messages.size(), 1);
    QVERIFY2(ui.messages.at(0).startsWith(u"Ne morem shraniti datoteke v arhiv"_s),
             qPrintable(ui.messages.at(0)));
}

QTEST_GUILESS_MAIN(tst_ExactlyOnce)
#include "tst_exactlyonce.moc"
