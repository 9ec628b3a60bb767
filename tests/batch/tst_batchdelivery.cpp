#include "BatchProgram.h"
#include "DeliverySettingsFile.h"
#include "Files.h"
#include "SambaServer.h"
#include "SmallBackOffice.h"
#include "TestDatabase.h"

#include "batch/BatchSession.h"
#include "batch/ConsoleUserInterface.h"
#include "db/DbError.h"
#include "delivery/DeliverySettings.h"
#include "delivery/FileDelivery.h"
#include "transfer/TransferJournal.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// A batch transfer delivered to the Samba server that ./test.sh starts
// (tests/servers/samba.sh). Without the server this test fails.
class tst_BatchDelivery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void deliveredTransferEndsWithZero_data();
    void deliveredTransferEndsWithZero();
    void killedBeforeItsDeliveryIsDeliveredLater_data();
    void killedBeforeItsDeliveryIsDeliveredLater();
    void deliverNeverOvertakesALaterDelivery_data() { TestDatabase::backendRows(); }
    void deliverNeverOvertakesALaterDelivery();
    void deliveredRepeatSettlesItsTransfer_data() { TestDatabase::backendRows(); }
    void deliveredRepeatSettlesItsTransfer();
};

namespace {

// The alias and user; the password goes in the environment (password()).
QStringList transferArguments(const TestDatabase &db, int activity)
{
    return db.loginArguments().mid(0, 2) +
           QStringList{u"--transfer"_s, u"--from"_s,     u"2019-01-01"_s,          u"--to"_s,
                       u"2019-01-31"_s, u"--activity"_s, QString::number(activity)};
}

// A computer on 127.0.0.1 that takes connections and never answers: the kernel
// completes them, nobody reads. Its port; 0 when it could not be made.
class SilentComputer
{
public:
    SilentComputer() : m_fd(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr *>(&address), length) == 0 &&
            listen(m_fd, 8) == 0 &&
            getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~SilentComputer() { ::close(m_fd); }
    SilentComputer(const SilentComputer &) = delete;
    SilentComputer &operator=(const SilentComputer &) = delete;

    int port() const { return m_port; }

private:
    int m_fd;
    int m_port = 0;
};

// The journal's row of new transfer n, once it is committed; empty before.
QVariantList journalRow(const TestDatabase &db, int number)
{
    try {
        const QString sql = u"SELECT %1 FROM PRENOSGKDNEVNIK WHERE VRSTA='NOV' AND STPRENOSA=%2"_s;
        QVariantList row;
        for (const char *column : {"ARHIV", "DOSTAVLJENO", "NAPAKA", "KONEC"})
            row << db.scalar(sql.arg(QLatin1String(column)).arg(number));
        return row.at(0).isValid() ? row : QVariantList();
    } catch (const DbError &) {
        return {}; // no journal yet
    }
}

// A further own-portfolio booking of January, for the next new transfer.
void addOwnPortfolioBooking(const TestDatabase &db, int ctrl)
{
    const QDate day(2019, 1, 20);
    db.insert(u"KNJIZBE"_s, {{u"CTRL"_s, ctrl},
                             {u"DATUMV"_s, day},
                             {u"DATUMK"_s, day},
                             {u"DATUMZ"_s, day},
                             {u"DEJAVNOST"_s, u"L"_s},
                             {u"KONTO"_s, 1},
                             {u"STRAN"_s, u"B"_s},
                             {u"VALUTA"_s, u"EUR"_s},
                             {u"PARTNER"_s, 7},
                             {u"BZNESEK"_s, 3.0},
                             {u"DZNESEK"_s, 0.0},
                             {u"BZNESEKSIT"_s, 3.0},
                             {u"DZNESEKSIT"_s, 0.0},
                             {u"TEKST"_s, u"t%1"_s.arg(ctrl)},
                             {u"OE"_s, 1},
                             {u"VP"_s, u"VP1"_s}});
}

// The settings with a password the server refuses: the delivery fails.
DeliverySettings refusedSettings(const SambaServer &samba, const QString &directory)
{
    DeliverySettings settings = samba.deliverySettings(directory);
    settings.password = u"napacno"_s;
    return settings;
}

QString journalValue(const TestDatabase &db, const QString &column, const QString &condition)
{
    return db.scalar(u"SELECT %1 FROM PRENOSGKDNEVNIK WHERE %2"_s.arg(column, condition))
        .toString();
}

} // namespace

void tst_BatchDelivery::initTestCase()
{
    QVERIFY2(!SambaServer::fromEnvironment().host.isEmpty(), SambaServer::NotStarted);
}

// The file name setting is the plain name the settings dialog allows, or, as a
// settings file written elsewhere may hold, the target's own path: the
// general-ledger file is then a local file whose name begins with "\\", and it is
// that file that must arrive, not the target read back onto itself.
void tst_BatchDelivery::deliveredTransferEndsWithZero_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("nameIsTheTargetPath");
    for (const QString &backend : TestDatabase::backends()) {
        QTest::addRow("%s", qPrintable(backend)) << backend << false;
        QTest::addRow("%s, file name is the target's path", qPrintable(backend)) << backend << true;
    }
}

void tst_BatchDelivery::deliveredTransferEndsWithZero()
{
    QFETCH(QString, backend);
    QFETCH(bool, nameIsTheTargetPath);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    QTemporaryDir work;

    const SambaServer samba = SambaServer::fromEnvironment();
    DeliverySettings settings;
    settings.domain = u"WORKGROUP"_s;
    settings.computer = samba.computer();
    settings.user = samba.first.user;
    settings.password = samba.first.password;
    settings.directory =
        samba.newShareDirectory(u"batch-%1-%2"_s.arg(backend).arg(nameIsTheTargetPath));
    settings.fileName = u"GK.TXT"_s;
    settings.Shrani(); // into the program directory of the test (PRENOSGK_HOME)
    const QString target = samba.sharePath(settings.directory, u"GK400.TXT"_s);
    QString localName = u"GK400.TXT"_s;
    if (nameIsTheTargetPath) {
        const QString prefix = settings.computer + settings.directory;
        localName = prefix + localName;
        settings.fileName = prefix + settings.fileName;
        DeliverySettingsFile::writeValuesAsIs(settings); // saving refuses such a name
        // An older delivery the new one must replace.
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("stara datoteka\r\n");
    }

    const TestDatabase::Server server = TestDatabase::postgresServer();
    const BatchProgram run =
        BatchProgram::run({db.alias(), server.user, u"--transfer"_s, u"--from"_s, u"2019-01-01"_s,
                           u"--to"_s, u"2019-01-31"_s, u"--activity"_s, u"1"_s},
                          work.path(), server.password);
    QCOMPARE(run.messages(), QStringList{u"Uspešno prepisanih podatkov=1"_s});
    QVERIFY2(
        run.errorLines.contains(u"Dostava: dostavljena na "_s +
                                TargetPath(u"GK400.TXT"_s, settings.directory, settings.computer) +
                                u", lokalna datoteka je odstranjena."_s),
        qPrintable(run.errorLines.join(u'\n')));
    QCOMPARE(run.exitCode, int(BatchStatus::Done));
    QVERIFY(!QFile::exists(work.filePath(localName))); // the delivery took it
    QFile delivered(target);
    QVERIFY(delivered.open(QIODevice::ReadOnly));
    QCOMPARE(delivered.readAll().count("\r\n"), 2); // header and the one trading line
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM KNJIZBE WHERE PRENOSNOV=1"_s).toInt(), 2);
}

void tst_BatchDelivery::killedBeforeItsDeliveryIsDeliveredLater_data()
{
    TestDatabase::backendRows();
}

// A run killed once its stamps are committed, while its delivery still waits for a
// computer that does not answer: the journal row stays without a delivery and the
// file stays kept; the next run says so, and --deliver brings the kept bytes to
// the share, once.
void tst_BatchDelivery::killedBeforeItsDeliveryIsDeliveredLater()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    const SambaServer samba = SambaServer::fromEnvironment();
    const QString directory = samba.newShareDirectory(u"kept-"_s + backend);
    const SilentComputer silent;
    QVERIFY(silent.port() > 0);
    DeliverySettings settings = samba.deliverySettings(directory);
    settings.computer = u"\\\\127.0.0.1:%1"_s.arg(silent.port());
    settings.Shrani();

    QTemporaryDir killedWork;
    QProcess killed;
    killed.setWorkingDirectory(killedWork.path());
    const QString password = db.loginArguments().at(2);
    killed.setProcessEnvironment(BatchProgram::environment(password));
    killed.start(QStringLiteral(PRENOSGK_EXECUTABLE), transferArguments(db, 0));
    QVariantList row;
    QTRY_VERIFY_WITH_TIMEOUT(!(row = journalRow(db, 1)).isEmpty(), 60000);
    ::kill(pid_t(killed.processId()), SIGKILL);
    QVERIFY(killed.waitForFinished());

    row = journalRow(db, 1);
    QVERIFY(row.at(1).isNull() && row.at(2).isNull() && row.at(3).isNull()); // never delivered
    const QString kept = row.at(0).toString();
    const QByteArray keptBytes = fileContent(kept);
    QCOMPARE(keptBytes, fileContent(killedWork.filePath(u"GLKNJIGA401.TXT"_s)));
    QCOMPARE(bookingStamps(db), u"1:1 2:1 3:1 4:- 5:- 6:- 9:-"_s);

    // The next run, with the share's settings, says so and delivers its own file.
    settings = samba.deliverySettings(directory);
    settings.Shrani();
    QTemporaryDir work;
    const BatchProgram next = BatchProgram::run(transferArguments(db, 2), work.path(), password);
    QCOMPARE(
        next.messages(),
        (QStringList{ConsoleUserInterface::oneLine(TransferJournal::undeliveredNotice(1, kept)),
                     u"Uspešno prepisanih podatkov=1"_s}));
    QCOMPARE(next.exitCode, int(BatchStatus::Done));

    const QStringList deliver = db.loginArguments().mid(0, 2) + QStringList{u"--deliver"_s, u"1"_s};
    const BatchProgram delivered = BatchProgram::run(deliver, work.path(), password);
    QCOMPARE(delivered.exitCode, int(BatchStatus::Done));
    QCOMPARE(fileContent(samba.sharePath(directory, u"GLKNJIGA401.TXT"_s)), keptBytes);
    QVERIFY(QFile::exists(kept));
    QVERIFY(!journalRow(db, 1).at(1).isNull());

    const BatchProgram again = BatchProgram::run(deliver, work.path(), password);
    QCOMPARE(again.exitCode, int(BatchStatus::Stopped));
    QVERIFY2(again.errorLines.value(0).startsWith(u"Prenos 1 je bil že dostavljen"_s),
             qPrintable(again.errorLines.join(u'\n')));

    // The journal, newest first: the custody transfer, then transfer 1.
    const BatchProgram journal = BatchProgram::run(
        db.loginArguments().mid(0, 2) + QStringList{u"--journal"_s}, work.path(), password);
    QCOMPARE(journal.exitCode, int(BatchStatus::Done));
    const QStringList lines = journal.output.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(0).startsWith(u"IDVNOSA\tZACETEK\tKONEC\tVRSTA\t"_s));
    QCOMPARE(lines.at(1).split(u'\t').mid(3, 5),
             (QStringList{u"NOV"_s, u"2"_s, u"2019-01-01"_s, u"2019-01-31"_s, u"2"_s}));
    QCOMPARE(lines.at(2).split(u'\t').value(7), u"1"_s);
}

// Transfer 1 delivered, transfer 2 not, transfer 3 delivered to the same target:
// transfer 3's account and journal say that it replaced transfer 1's file, and
// --deliver 2 refuses to replace transfer 3's file, which the general ledger may
// not have imported yet.
void tst_BatchDelivery::deliverNeverOvertakesALaterDelivery()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    const SambaServer samba = SambaServer::fromEnvironment();
    const QString directory = samba.newShareDirectory(u"overtaking-"_s + backend);
    const QString password = db.loginArguments().at(2);
    QTemporaryDir work;
    const auto transfer = [&](const DeliverySettings &settings) {
        settings.Shrani();
        return BatchProgram::run(transferArguments(db, 0), work.path(), password);
    };

    QCOMPARE(transfer(samba.deliverySettings(directory)).exitCode, int(BatchStatus::Done));
    addOwnPortfolioBooking(db, 10);
    QCOMPARE(transfer(refusedSettings(samba, directory)).exitCode, int(BatchStatus::NotDelivered));
    addOwnPortfolioBooking(db, 11);
    const BatchProgram third = transfer(samba.deliverySettings(directory));
    QCOMPARE(third.exitCode, int(BatchStatus::Done));
    const QString target = TargetPath(u"GLKNJIGA401.TXT"_s, directory, samba.computer());
    QVERIFY2(third.errorLines.contains(u"Dostava: dostavljena na "_s + target +
                                       u", lokalna datoteka je odstranjena; zamenjala je "
                                       "datoteko prenosa 1."_s),
             qPrintable(third.errorLines.join(u'\n')));
    QCOMPARE(journalValue(db, u"ZAMENJAN"_s, u"STPRENOSA=3"_s), u"1"_s);
    const QString onShare = samba.sharePath(directory, u"GLKNJIGA401.TXT"_s);
    const QByteArray thirdBytes = fileContent(onShare);
    QCOMPARE(thirdBytes, fileContent(journalValue(db, u"ARHIV"_s, u"STPRENOSA=3"_s)));

    const BatchProgram deliver = BatchProgram::run(
        db.loginArguments().mid(0, 2) + QStringList{u"--deliver"_s, u"2"_s}, work.path(), password);
    QCOMPARE(deliver.exitCode, int(BatchStatus::Stopped));
    const QString message = deliver.errorLines.join(u'\n');
    QVERIFY2(message.startsWith(u"Prenosa 2 ne dostavim: za njim je bil na isti cilj "_s + target +
                                u" dostavljen prenos 3 ("_s),
             qPrintable(message));
    QVERIFY2(message.contains(journalValue(db, u"ARHIV"_s, u"STPRENOSA=2"_s)), qPrintable(message));
    QCOMPARE(fileContent(onShare), thirdBytes);
    QVERIFY(journalValue(db, u"DOSTAVLJENO"_s, u"STPRENOSA=2"_s).isEmpty());
}

// Transfer 1 is not delivered; its repeat is. The repeat settles it: the next run
// no longer tells of it, the journal names the repeat, and --deliver 1 sends
// nothing and says so.
void tst_BatchDelivery::deliveredRepeatSettlesItsTransfer()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    const SambaServer samba = SambaServer::fromEnvironment();
    const QString directory = samba.newShareDirectory(u"repeat-"_s + backend);
    const QString password = db.loginArguments().at(2);
    QTemporaryDir work;

    refusedSettings(samba, directory).Shrani();
    QCOMPARE(BatchProgram::run(transferArguments(db, 0), work.path(), password).exitCode,
             int(BatchStatus::NotDelivered));
    samba.deliverySettings(directory).Shrani();
    const BatchProgram repeat = BatchProgram::run(
        transferArguments(db, 0) + QStringList{u"--repeat"_s, u"1"_s}, work.path(), password);
    QCOMPARE(repeat.exitCode, int(BatchStatus::Done));
    QCOMPARE(journalValue(db, u"PORAVNAL"_s, u"VRSTA='NOV' AND STPRENOSA=1"_s),
             journalValue(db, u"IDVNOSA"_s, u"VRSTA='PONOVITEV'"_s));
    const QString onShare = samba.sharePath(directory, u"GLKNJIGA401.TXT"_s);
    const QByteArray repeatBytes = fileContent(onShare);
    QVERIFY(repeatBytes.contains("|;|2|;|"));

    const BatchProgram next = BatchProgram::run(transferArguments(db, 2), work.path(), password);
    QCOMPARE(next.messages(), QStringList{u"Uspešno prepisanih podatkov=1"_s});

    const BatchProgram deliver = BatchProgram::run(
        db.loginArguments().mid(0, 2) + QStringList{u"--deliver"_s, u"1"_s}, work.path(), password);
    QCOMPARE(deliver.exitCode, int(BatchStatus::Stopped));
    QVERIFY2(deliver.errorLines.value(0).startsWith(
                 u"Prenos 1 je bil dostavljen s ponovitvijo (vnos 2 dnevnika, ponovitev "
                 "prenosa 1 s številko 2, "_s),
             qPrintable(deliver.errorLines.join(u'\n')));
    QCOMPARE(fileContent(onShare), repeatBytes);
}

QTEST_GUILESS_MAIN(tst_BatchDelivery)
#include "tst_batchdelivery.moc"
