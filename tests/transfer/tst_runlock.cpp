#include "TestDatabase.h"

#include "base/SessionValues.h"
#include "db/Connection.h"
#include "transfer/RunLock.h"

#include <QFile>
#include <QSettings>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// One run at a time per database, between two workstations: here two aliases of
// one database in one process, each with its own sessions (the lock of one
// process refuses a second run of its own before it asks the database).
class tst_RunLock : public QObject
{
    Q_OBJECT

private slots:
    void init() { resetSessionValues(); }
    void refusedWhileHeldAndFreeAfterwards_data();
    void refusedWhileHeldAndFreeAfterwards();
    void lostConnectionReleasesTheLock();
    void aliasThroughALinkTakesTheSameLock();
};

void tst_RunLock::refusedWhileHeldAndFreeAfterwards_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("odbc");
    QTest::newRow("sqlite") << u"sqlite"_s << false;
    QTest::newRow("postgresql") << u"postgresql"_s << false;
    QTest::newRow("postgresql and odbc") << u"postgresql"_s << true;
}

void tst_RunLock::refusedWhileHeldAndFreeAfterwards()
{
    QFETCH(QString, backend);
    QFETCH(bool, odbc);
    TestDatabase db(backend);
    db.addAlias(u"OTHER"_s, odbc);
    const TestDatabase::Server server = TestDatabase::postgresServer();
    Connection::open(u"OTHER"_s, server.user, server.password);
    QString refusal;

    std::unique_ptr<RunLock> first = RunLock::take(db.alias(), u"racunovodja"_s, &refusal);
    QVERIFY2(first, qPrintable(refusal));
    QVERIFY(!RunLock::take(u"OTHER"_s, u"racunovodja"_s, &refusal));
    QVERIFY2(refusal.startsWith(u"Prenos ni mogoč, ker v isti bazi že poteka drug prenos: "
                                "uporabnik racunovodja na postaji "_s +
                                QSysInfo::machineHostName() + u", od "_s),
             qPrintable(refusal));
    QVERIFY(
        !RunLock::take(db.alias(), u"racunovodja"_s, &refusal)); // nor a second run of the holder's
    QVERIFY(first->held());

    first.reset();
    std::unique_ptr<RunLock> second = RunLock::take(u"OTHER"_s, u"racunovodja"_s, &refusal);
    QVERIFY2(second, qPrintable(refusal));
    QVERIFY(!RunLock::take(db.alias(), u"racunovodja"_s, &refusal));
    second.reset();
    QVERIFY(RunLock::take(db.alias(), u"racunovodja"_s, &refusal));
    Connection::close(u"OTHER"_s);
}

// The server ends the holder's session (a lost connection): the lock is free again
// without anyone's help, and the holder learns that it lost it.
void tst_RunLock::lostConnectionReleasesTheLock()
{
    TestDatabase db(u"postgresql"_s);
    db.addAlias(u"OTHER"_s);
    const TestDatabase::Server server = TestDatabase::postgresServer();
    Connection::open(u"OTHER"_s, server.user, server.password);
    QString refusal;
    std::unique_ptr<RunLock> lost = RunLock::take(db.alias(), u"racunovodja"_s, &refusal);
    QVERIFY(lost);

    QSqlQuery end(Connection::database(u"OTHER"_s));
    QVERIFY(end.exec(u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                     "datname = current_database() AND pid <> pg_backend_pid() AND "
                     "query LIKE '%PRENOSGKZAKLEP WHERE ZAKLEP=1 FOR UPDATE NOWAIT%'"_s));
    QTRY_VERIFY(RunLock::take(u"OTHER"_s, u"racunovodja"_s, &refusal) != nullptr);
    QVERIFY(!lost->held());
    lost.reset();
    Connection::close(u"OTHER"_s);
}

// The lock belongs to the SQLite database file, not to the path an alias gives:
// another alias that reaches the file through a symbolic link is refused too.
void tst_RunLock::aliasThroughALinkTakesTheSameLock()
{
    TestDatabase db(u"sqlite"_s);
    QTemporaryDir elsewhere;
    const QString linked = elsewhere.filePath(u"linked.sqlite"_s);
    QVERIFY(QFile::link(db.home() + u"backoffice.sqlite"_s, linked));
    {
        QSettings aliases(db.home() + u"aliases.ini"_s, QSettings::IniFormat);
        aliases.setValue(u"OTHER/driver"_s, u"sqlite"_s);
        aliases.setValue(u"OTHER/database"_s, linked);
    }
    Connection::open(u"OTHER"_s, QString(), QString());
    QString refusal;

    std::unique_ptr<RunLock> first = RunLock::take(db.alias(), u"racunovodja"_s, &refusal);
    QVERIFY2(first, qPrintable(refusal));
    QVERIFY(!RunLock::take(u"OTHER"_s, u"racunovodja"_s, &refusal));
    QVERIFY2(refusal.startsWith(u"Prenos ni mogoč, ker v isti bazi že poteka drug prenos"_s),
             qPrintable(refusal));
    first.reset();
    QVERIFY(RunLock::take(u"OTHER"_s, u"racunovodja"_s, &refusal));
    Connection::close(u"OTHER"_s);
}

QTEST_GUILESS_MAIN(tst_RunLock)
#include "tst_runlock.moc"
