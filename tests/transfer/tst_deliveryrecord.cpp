#include "DeliverySettingsFile.h"
#include "Files.h"
#include "FreshState.h"
#include "RecordingUi.h"
#include "SambaServer.h"
#include "SmallBackOffice.h"
#include "TestDatabase.h"
#include "TestRequest.h"

#include "base/Clock.h"
#include "db/Connection.h"
#include "db/DataModule.h"
#include "delivery/DeliverySettings.h"
#include "transfer/KeptTransfer.h"
#include "transfer/RunAccount.h"
#include "transfer/TransferJournal.h"
#include "transfer/TransferRun.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

// How a run's delivery to the Samba server that ./test.sh starts is written into
// the journal: the file that reached the share is known as delivered, whatever
// became of the program's connection meanwhile, and a delivery whose end was never
// recorded is settled by what the share holds. Without the servers this test fails.
class tst_DeliveryRecord : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void connectionLostWhileTheDeliveryIsRecorded();
    void sqliteReaderWhileTheDeliveryIsRecorded();
    void deliveredButNotRecordedIsSettledLater();
    void targetLongerThanTheJournalHoldsIsNotSent_data() { TestDatabase::backendRows(); }
    void targetLongerThanTheJournalHoldsIsNotSent();
    void unrecordedDeliveryIsSettledAtItsTarget_data() { TestDatabase::backendRows(); }
    void unrecordedDeliveryIsSettledAtItsTarget();

private:
    std::optional<FreshState> m_state;
};

namespace {

// What each test's runs are handed.
TestRequest request;

const QString file = u"GL401.TXT"_s;
const TransferScope ownPortfolio{QDate(2019, 1, 1), QDate(2019, 1, 31), Activity::OwnPortfolio, 0};

// Records the window's one box of a notice too; its lines go to messages.
class BoxRecordingUi : public RecordingUi
{
public:
    void showNotice(const QString &box, const QStringList &lines) override
    {
        boxes << box;
        RecordingUi::showNotice(box, lines);
    }
    QStringList boxes;
};

DeliverySettings shareSettings(const SambaServer &samba, const QString &directory)
{
    DeliverySettings settings = samba.deliverySettings(directory);
    settings.fileName = u"GL.TXT"_s;
    return settings;
}

const QDateTime runMoment(QDate(2019, 2, 3), QTime(14, 30));

// Calls act once, the first time the program asks for the time after the file
// arrived at the target: as it writes the delivery into the journal.
void actWhenTheDeliveryIsRecorded(const QString &target, std::function<void()> act)
{
    auto acted = std::make_shared<std::atomic_bool>(false);
    Clock::setSource([target, act = std::move(act), acted] {
        // The stamps' worker asks too, long before the file leaves.
        if (QThread::currentThread() == QCoreApplication::instance()->thread() && !*acted &&
            QFile::exists(target)) {
            *acted = true;
            act();
        }
        return runMoment;
    });
}

// A session of another workstation on the test's database.
class OtherSession
{
public:
    explicit OtherSession(const TestDatabase &db)
        : m_db(QSqlDatabase::cloneDatabase(Connection::database(db.alias()), u"other"_s))
    {
        m_db.open();
    }
    ~OtherSession()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"other"_s);
    }
    OtherSession(const OtherSession &) = delete;
    OtherSession &operator=(const OtherSession &) = delete;

    QSqlDatabase &db() { return m_db; }
    QVariant scalar(const QString &sql)
    {
        QSqlQuery q(m_db);
        return q.exec(sql) && q.next() ? q.value(0) : QVariant(q.lastError().text());
    }

private:
    QSqlDatabase m_db;
};

// Ends the program's PostgreSQL session from the other one as the delivery is
// recorded, after `first` (what else the server does at that moment).
void endSessionWhenTheDeliveryIsRecorded(const TestDatabase &db, OtherSession &other,
                                         const QString &target,
                                         const std::function<void()> &first = {})
{
    const QString backend = db.scalar(u"SELECT pg_backend_pid()"_s).toString();
    actWhenTheDeliveryIsRecorded(target, [&other, backend, first] {
        if (first)
            first();
        QCOMPARE(other.scalar(u"SELECT pg_terminate_backend(%1)"_s.arg(backend)).toBool(), true);
    });
}

// The journal's record of transfer 1's delivery: where, and whether it arrived.
QString deliveryOfFirst(const TestDatabase &db)
{
    const QString sql = u"SELECT %1 FROM PRENOSGKDNEVNIK WHERE STPRENOSA=1 AND VRSTA='NOV'"_s;
    const QVariant delivered = db.scalar(sql.arg(u"DOSTAVLJENO"_s));
    return (delivered.isNull() ? u"not delivered "_s : u"delivered "_s) +
           db.scalar(sql.arg(u"CILJ"_s)).toString();
}

ino_t inodeOf(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

} // namespace

void tst_DeliveryRecord::initTestCase()
{
    QVERIFY2(!SambaServer::fromEnvironment().host.isEmpty(), SambaServer::NotStarted);
}

void tst_DeliveryRecord::init()
{
    m_state.emplace();
    request.dataPath = m_state->work();
    Clock::setFixed(runMoment);
}

void tst_DeliveryRecord::cleanup()
{
    m_state.reset();
}

// The program's PostgreSQL connection ends while the file is on its way: the file
// reached the share, so the run says delivered and the journal says so too.
void tst_DeliveryRecord::connectionLostWhileTheDeliveryIsRecorded()
{
    TestDatabase db(u"postgresql"_s);
    addSmallBackOffice(db);
    const SambaServer samba = SambaServer::fromEnvironment();
    const QString directory = samba.newShareDirectory(u"lost-connection"_s);
    shareSettings(samba, directory).Shrani();
    const QString target = samba.sharePath(directory, file);
    OtherSession other(db);
    endSessionWhenTheDeliveryIsRecorded(db, other, target);
    TDM dm;
    RecordingUi ui;

    const TransferOutcome outcome = TransferRun(dm, ui).run(request(ownPortfolio, file));
    QVERIFY2(outcome.end == TransferOutcome::End::Completed, qPrintable(ui.messages.join(u'\n')));
    QVERIFY(outcome.delivered);
    QVERIFY(outcome.deliveryRecorded);
    QCOMPARE(fileContent(target), fileContent(outcome.keptFile));
    db.reconnect();
    QCOMPARE(deliveryOfFirst(db), u"delivered "_s + outcome.deliveryTarget);
    QCOMPARE(bookingStamps(db), u"1:1 2:1 3:1 4:- 5:- 6:- 9:-"_s);
}

// Another workstation reads the SQLite database (a trial, a report) for longer
// than the driver's own busy wait of five seconds while the delivery is written
// into the journal: the record waits for it within the lock wait.
void tst_DeliveryRecord::sqliteReaderWhileTheDeliveryIsRecorded()
{
    TestDatabase db(u"sqlite"_s);
    addSmallBackOffice(db);
    const SambaServer samba = SambaServer::fromEnvironment();
    const QString directory = samba.newShareDirectory(u"sqlite-reader"_s);
    shareSettings(samba, directory).Shrani();
    OtherSession reader(db);
    TDM dm;
    RecordingUi ui;
    int readingSince = -1;
    bool released = false;
    actWhenTheDeliveryIsRecorded(samba.sharePath(directory, file), [&] {
        QVERIFY(reader.db().transaction());
        QCOMPARE(reader.scalar(u"SELECT COUNT(*) FROM KNJIZBE"_s).toInt(), 7);
        readingSince = ui.pumps;
    });
    // The record lets messages run every 50 ms while it waits: 130 of them are
    // more than six seconds.
    ui.onPump = [&](int pump) {
        if (readingSince >= 0 && !released && pump - readingSince >= 130) {
            reader.db().commit();
            released = true;
        }
    };

    const TransferOutcome outcome = TransferRun(dm, ui).run(request(ownPortfolio, file));
    QVERIFY2(outcome.end == TransferOutcome::End::Completed, qPrintable(ui.messages.join(u'\n')));
    QVERIFY(released);
    QVERIFY(outcome.delivered);
    QVERIFY(outcome.deliveryRecorded);
    QCOMPARE(deliveryOfFirst(db), u"delivered "_s + outcome.deliveryTarget);
}

// The connection is lost and no new session is let in while the delivery is
// recorded: the file arrived, so the run says delivered, and says plainly that the
// journal does not know it. The next look at the target completes the journal.
void tst_DeliveryRecord::deliveredButNotRecordedIsSettledLater()
{
    TestDatabase db(u"postgresql"_s);
    addSmallBackOffice(db);
    const SambaServer samba = SambaServer::fromEnvironment();
    const QString directory = samba.newShareDirectory(u"not-recorded"_s);
    shareSettings(samba, directory).Shrani();
    OtherSession other(db);
    endSessionWhenTheDeliveryIsRecorded(db, other, samba.sharePath(directory, file),
                                        [&] { db.refuseNewSessions(); });
    TDM dm;
    RecordingUi ui;

    const TransferOutcome outcome = TransferRun(dm, ui).run(request(ownPortfolio, file));
    QVERIFY2(outcome.end == TransferOutcome::End::Completed, qPrintable(ui.messages.join(u'\n')));
    QVERIFY(outcome.delivered);
    QVERIFY(!outcome.deliveryRecorded);
    QCOMPARE(withoutUndeliveredNotices(ui.messages).value(0),
             u"Prenos 1 je dostavljen na %1, dostava pa ni zapisana v dnevnik prenosov "
             "PRENOSGKDNEVNIK (dostavljeno, ni zapisano). Ne dostavljajte ga znova: program bo "
             "dostavo ugotovil na cilju."_s.arg(outcome.deliveryTarget));
    QVERIFY(RunAccount::lines(outcome).contains(
        u"Dostava: dostavljena na %1, lokalna datoteka je odstranjena; dostavljeno, ni zapisano "
        "v dnevnik prenosov."_s.arg(outcome.deliveryTarget)));

    db.allowNewSessions();
    db.reconnect();
    QCOMPARE(deliveryOfFirst(db), u"not delivered "_s + outcome.deliveryTarget);
    RecordingUi next;
    KeptTransfer::tellUndelivered(next, request.alias, deliverySettingsForRun());
    QCOMPARE(next.messages, QStringList());
    QCOMPARE(deliveryOfFirst(db), u"delivered "_s + outcome.deliveryTarget);
}

// Settings written elsewhere name a target longer than the journal's column: the
// file is not sent (the settings dialog refuses such settings), and the journal
// says why.
void tst_DeliveryRecord::targetLongerThanTheJournalHoldsIsNotSent()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    const SambaServer samba = SambaServer::fromEnvironment();
    QString name = u"long-"_s + backend;
    for (int level = 0; level < 5; ++level)
        name += u'/' + QString(200, QLatin1Char('d'));
    QString directory = samba.newShareDirectory(name);
    directory.replace(u'/', u'\\');
    DeliverySettingsFile::writeValuesAsIs(shareSettings(samba, directory));
    TDM dm;
    RecordingUi ui;

    const TransferOutcome outcome = TransferRun(dm, ui).run(request(ownPortfolio, file));
    QVERIFY2(outcome.end == TransferOutcome::End::Completed, qPrintable(ui.messages.join(u'\n')));
    QVERIFY(outcome.stamped);
    QVERIFY(!outcome.delivered);
    QVERIFY(!QFile::exists(samba.sharePath(directory, file)));
    const QString why = db.scalar(u"SELECT NAPAKA FROM PRENOSGKDNEVNIK"_s).toString();
    QVERIFY2(why.startsWith(u"Cilj dostave ima "_s), qPrintable(why));
    QVERIFY(ui.messages.contains(why));
    // It waits, as any undelivered transfer does, for --deliver.
    RecordingUi next;
    KeptTransfer::tellUndelivered(next, request.alias, deliverySettingsForRun());
    QCOMPARE(next.messages, QStringList{TransferJournal::undeliveredNotice(1, outcome.keptFile)});
}

// A delivery whose start is in the journal and whose end is not (the program died
// after the rename): where the share holds the kept bytes, the journal is
// completed and nothing is sent again; where it does not, the notice says that the
// delivery started.
void tst_DeliveryRecord::unrecordedDeliveryIsSettledAtItsTarget()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    const SambaServer samba = SambaServer::fromEnvironment();
    const QString directory = samba.newShareDirectory(u"unrecorded-"_s + backend);
    shareSettings(samba, directory).Shrani();
    TDM dm;
    RecordingUi ui;
    const TransferOutcome outcome = TransferRun(dm, ui).run(request(ownPortfolio, file));
    QVERIFY2(outcome.delivered, qPrintable(ui.messages.join(u'\n')));
    const QString target = samba.sharePath(directory, file);
    const ino_t delivered = inodeOf(target);
    QVERIFY(delivered != 0);
    const QString endLost = u"UPDATE PRENOSGKDNEVNIK SET DOSTAVLJENO=NULL, KONEC=NULL"_s;

    // The notice after login and before a run finds the file there.
    db.exec(endLost);
    RecordingUi notices;
    KeptTransfer::tellUndelivered(notices, request.alias, deliverySettingsForRun());
    QCOMPARE(notices.messages, QStringList());
    QCOMPARE(deliveryOfFirst(db), u"delivered "_s + outcome.deliveryTarget);

    // --deliver finds it there too, and sends nothing.
    db.exec(endLost);
    RecordingUi deliver;
    QCOMPARE(KeptTransfer::deliver(deliver, {request.alias, QString(), request.dataPath}, 1,
                                   deliverySettingsForRun()),
             KeptTransfer::Outcome::Delivered);
    QCOMPARE(deliver.messages,
             QStringList{u"Prenos 1 je že na cilju %1; dnevnik prenosov je dopolnjen, ničesar "
                         "ni bilo poslano."_s.arg(outcome.deliveryTarget)});
    QCOMPARE(inodeOf(target), delivered);
    QCOMPARE(deliveryOfFirst(db), u"delivered "_s + outcome.deliveryTarget);

    // Other bytes at the target: the general ledger may have imported the file
    // and the next one replaced it, or it never arrived; the accountant checks.
    db.exec(endLost);
    writeFile(target, "druga datoteka\r\n");
    BoxRecordingUi changed;
    KeptTransfer::tellUndelivered(changed, request.alias, deliverySettingsForRun());
    QCOMPARE(changed.messages, QStringList{TransferJournal::unrecordedNotice(
                                   1, outcome.deliveryTarget, outcome.keptFile)});
    // The window lists it in its one box, and asks for the same check.
    QCOMPARE(changed.boxes,
             QStringList{u"Ti prenosi niso bili dostavljeni v glavno knjigo:\n\nPrenos 1, obdobje "
                         "1.1.2019 – 31.1.2019, datoteka %1 (dostava na %2 se je začela, njen "
                         "konec ni zapisan)\n\nDostavite jih z menijem \"Dostava prenosa\" ali z "
                         "ukazom prenosgk --deliver N. Pri prenosu, katerega dostava se je "
                         "začela, najprej preverite, ali ga je glavna knjiga že uvozila."_s.arg(
                             outcome.keptFile, outcome.deliveryTarget)});
    QCOMPARE(deliveryOfFirst(db), u"not delivered "_s + outcome.deliveryTarget);
}

QTEST_GUILESS_MAIN(tst_DeliveryRecord)
#include "tst_deliveryrecord.moc"
