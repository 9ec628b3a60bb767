#include "BatchProgram.h"
#include "Files.h"
#include "SmallBackOffice.h"
#include "TestDatabase.h"

#include "batch/BatchSession.h"

#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// The lock file beside a SQLite database, as the accountants of one group share
// the database, each from a login of their own with the usual umask 022: real
// processes of the built program, started as two users (the test runs as root).
class tst_SqliteLockFile : public QObject
{
    Q_OBJECT

private slots:
    void everyoneWhoMayWriteTheDatabaseMayTakeIt_data();
    void everyoneWhoMayWriteTheDatabaseMayTakeIt();
    void narrowerLockFileOfAnotherSaysWhatToChange();
    void nothingWrittenThroughWhatStandsAtItsName_data();
    void nothingWrittenThroughWhatStandsAtItsName();
};

namespace {

// Two accountants and their group; no names needed.
constexpr uid_t firstAccountant = 64101;
constexpr uid_t secondAccountant = 64102;
constexpr gid_t accountants = 64100;

QString databaseFile(const TestDatabase &db)
{
    return db.home() + u"backoffice.sqlite"_s;
}

QString lockFile(const TestDatabase &db)
{
    return QFileInfo(databaseFile(db)).canonicalFilePath() + u"-prenosgk.lock"_s;
}

mode_t modeOf(const QString &path)
{
    struct stat status = {};
    return lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

bool give(const QString &path, uid_t owner, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    return chown(name.constData(), owner, accountants) == 0 && chmod(name.constData(), mode) == 0;
}

// The back office in the group's directory, the database file with the given mode.
void shareWithTheGroup(const TestDatabase &db, mode_t databaseMode)
{
    addSmallBackOffice(db);
    QVERIFY(give(db.home(), 0, 02770));
    QVERIFY(give(databaseFile(db), 0, databaseMode));
}

// A transfer of January started by the accountant, with umask 022, in a directory
// of the accountant's own that is also the program's directory: the alias leads
// to the group's database.
BatchProgram transferAs(const TestDatabase &db, uid_t accountant, int activity)
{
    QTemporaryDir work;
    {
        QSettings aliases(work.filePath(u"aliases.ini"_s), QSettings::IniFormat);
        aliases.setValue(db.alias() + u"/driver"_s, u"sqlite"_s);
        aliases.setValue(db.alias() + u"/database"_s, databaseFile(db));
    }
    if (!give(work.path(), accountant, 0700) ||
        !give(work.filePath(u"aliases.ini"_s), accountant, 0600))
        return {};
    const QStringList launcher{
        u"setpriv"_s,
        u"--reuid=%1"_s.arg(accountant),
        u"--regid=%1"_s.arg(accountants),
        u"--clear-groups"_s,
        u"/bin/sh"_s,
        u"-c"_s,
        u"umask 022 && HOME=\"$PWD\" PRENOSGK_HOME=\"$PWD\" exec \"$0\" \"$@\""_s};
    const QStringList login = db.loginArguments();
    return BatchProgram::run(
        login.mid(0, 2) + QStringList{u"--transfer"_s, u"--from"_s, u"2019-01-01"_s, u"--to"_s,
                                      u"2019-01-31"_s, u"--activity"_s, QString::number(activity)},
        work.path(), login.at(2), launcher);
}

} // namespace

void tst_SqliteLockFile::everyoneWhoMayWriteTheDatabaseMayTakeIt_data()
{
    QTest::addColumn<int>("firstMode"); // of the database at the first accountant's run
    QTest::addColumn<int>("lockLeft");  // of a lock file the first accountant left; 0: none
    QTest::newRow("lock file made under umask 022") << 0660 << 0;
    QTest::newRow("lock file left narrower by its owner") << 0660 << 0640;
    QTest::newRow("database read-only at the first run") << 0440 << 0;
}

// The first accountant runs (on a database maybe read-only then), the database is
// the group's to write, and then each of the two runs in turn.
void tst_SqliteLockFile::everyoneWhoMayWriteTheDatabaseMayTakeIt()
{
    QFETCH(int, firstMode);
    QFETCH(int, lockLeft);
    TestDatabase db(u"sqlite"_s);
    shareWithTheGroup(db, mode_t(firstMode));
    if (lockLeft != 0) {
        writeFile(lockFile(db), QByteArray());
        QVERIFY(give(lockFile(db), firstAccountant, mode_t(lockLeft)));
    }

    transferAs(db, firstAccountant, 0);
    QVERIFY(give(databaseFile(db), 0, 0660));
    for (const auto &[accountant, activity] :
         {std::pair{firstAccountant, 2}, std::pair{secondAccountant, 1}}) {
        const BatchProgram run = transferAs(db, accountant, activity);
        QVERIFY2(run.exitCode == int(BatchStatus::NotDelivered),
                 qPrintable(run.errorLines.join(u'\n')));
    }
    QCOMPARE(modeOf(lockFile(db)), mode_t(0660));
}

// A lock file someone else made, that the accountant cannot open: the message
// names it and the mode to give it.
void tst_SqliteLockFile::narrowerLockFileOfAnotherSaysWhatToChange()
{
    TestDatabase db(u"sqlite"_s);
    shareWithTheGroup(db, 0660);
    writeFile(lockFile(db), QByteArray());
    QVERIFY(give(lockFile(db), firstAccountant, 0640));

    const BatchProgram run = transferAs(db, secondAccountant, 0);
    QCOMPARE(run.exitCode, int(BatchStatus::Failed));
    QCOMPARE(run.messages(),
             QStringList{
                 u"Ne morem zakleniti datoteke %1: njena dovoljenja so ožja od dovoljenj "
                 "baze. Njen lastnik ali skrbnik naj ji da dovoljenja baze (chmod 660 %1)."_s.arg(
                     lockFile(db))});
    QCOMPARE(modeOf(lockFile(db)), mode_t(0640));
}

void tst_SqliteLockFile::nothingWrittenThroughWhatStandsAtItsName_data()
{
    QTest::addColumn<bool>("symbolic");
    QTest::addColumn<QString>("reason");
    QTest::newRow("symbolic link to the database")
        << true << u"na njenem mestu je simbolna povezava"_s;
    QTest::newRow("second name of the database")
        << false << u"datoteka ima še drugo ime (trdo povezavo)"_s;
}

// Someone planted a link to the database at the lock file's name: the run is
// refused before it writes anything, and the database stays whole.
void tst_SqliteLockFile::nothingWrittenThroughWhatStandsAtItsName()
{
    QFETCH(bool, symbolic);
    QFETCH(QString, reason);
    TestDatabase db(u"sqlite"_s);
    addSmallBackOffice(db);
    const QByteArray database = QFile::encodeName(databaseFile(db));
    const QByteArray lock = QFile::encodeName(lockFile(db));
    QVERIFY(symbolic ? symlink(database.constData(), lock.constData()) == 0
                     : link(database.constData(), lock.constData()) == 0);
    const QByteArray before = fileContent(databaseFile(db));
    QTemporaryDir work;

    const QStringList login = db.loginArguments();
    const BatchProgram run = BatchProgram::run(
        login.mid(0, 2) + QStringList{u"--transfer"_s, u"--from"_s, u"2019-01-01"_s, u"--to"_s,
                                      u"2019-01-31"_s, u"--activity"_s, u"0"_s},
        work.path(), login.at(2));
    QCOMPARE(run.exitCode, int(BatchStatus::Failed));
    QCOMPARE(run.messages(),
             QStringList{u"Ne morem zakleniti datoteke %1: %2"_s.arg(lockFile(db), reason)});
    QCOMPARE(fileContent(databaseFile(db)), before);
    QCOMPARE(directoryContents(work.path()), (QMap<QString, QByteArray>()));
}

QTEST_GUILESS_MAIN(tst_SqliteLockFile)
#include "tst_sqlitelockfile.moc"
