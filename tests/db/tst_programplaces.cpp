/*
 * Checks where ProgramPlaces::directoryFor puts the configuration, shared and user directories for
 * a given home and executable directory. places asks for all three places for each data row and
 * compares them, in that order, against the expected list. userPlaceFollowsXdgStateHome sets
 * XDG_STATE_HOME for a single call and puts it back before comparing. Every expected directory
 * ends in one slash.
 */
#include "base/ProgramPlaces.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using Place = ProgramPlaces::Place;

// Where the program's files live: all in one directory from a build tree or with
// PRENOSGK_HOME, by the file-system conventions when installed.
class tst_ProgramPlaces : public QObject
{
    Q_OBJECT

private slots:
    void places_data();
    void places();
    void userPlaceFollowsXdgStateHome_data();
    void userPlaceFollowsXdgStateHome();
};

void tst_ProgramPlaces::places_data()
{
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("executableDirectory");
    QTest::addColumn<QStringList>("expected"); // configuration, shared, user

    // The installed rows pass the real install bin directory, so places first checks that this
    // directory exists.
    const QString installedBin = ProgramPlaces::installedBinDirectory();
    // Reads the same variable the code does, falling back to ~/.local/state, so the installed rows
    // hold in whatever environment runs the test.
    const QString state = qEnvironmentVariable("XDG_STATE_HOME", QDir::homePath() + u"/.local/state"_s);
    // An empty home and an executable directory outside the install prefix give that executable
    // directory, with a trailing slash, for all three places.
    QTest::newRow("build tree") << QString() << u"/work/build/test"_s
                                << QStringList(3, u"/work/build/test/"_s);
    QTest::newRow("PRENOSGK_HOME, from a build tree")
        << u"/srv/prenosgk"_s << u"/work/build/test"_s << QStringList(3, u"/srv/prenosgk/"_s);
    // A home given with a trailing slash still yields a single slash, and the home wins even over
    // the installed bin directory.
    QTest::newRow("PRENOSGK_HOME, installed")
        << u"/srv/prenosgk/"_s << installedBin << QStringList(3, u"/srv/prenosgk/"_s);
    QTest::newRow("installed")
        << QString() << installedBin
        << QStringList{QStringLiteral(PRENOSGK_INSTALLED_SYSCONFDIR "/prenosgk/"),
                       QStringLiteral(PRENOSGK_INSTALLED_LOCALSTATEDIR "/lib/prenosgk/"),
                       state + u"/prenosgk/"_s};
    // A path that goes up and back into the same bin directory must still count as installed, so
    // the directory is compared by where it leads, not by its literal text.
    QTest::newRow("installed, named another way")
        << QString() << installedBin + u"/../"_s + QDir(installedBin).dirName()
        << QStringList{QStringLiteral(PRENOSGK_INSTALLED_SYSCONFDIR "/prenosgk/"),
                       QStringLiteral(PRENOSGK_INSTALLED_LOCALSTATEDIR "/lib/prenosgk/"),
                       state + u"/prenosgk/"_s};
}

void tst_ProgramPlaces::places()
{
    QFETCH(QString, home);
    QFETCH(QString, executableDirectory);
    QFETCH(QStringList, expected);
    // Checked before anything else, so a missing prefix gives this message instead of a list
    // mismatch in the installed rows.
    QVERIFY2(QDir(ProgramPlaces::installedBinDirectory()).exists(),
             "the install prefix's bin directory is not there");
    const QStringList found{
        ProgramPlaces::directoryFor(Place::Configuration, home, executableDirectory),
        ProgramPlaces::directoryFor(Place::Shared, home, executableDirectory),
        ProgramPlaces::directoryFor(Place::User, home, executableDirectory)};
    QCOMPARE(found, expected);
}

void tst_ProgramPlaces::userPlaceFollowsXdgStateHome_data()
{
    QTest::addColumn<QByteArray>("stateHome");
    QTest::addColumn<QString>("expected");
    QTest::newRow("set") << QByteArray("/home/ana/state") << u"/home/ana/state/prenosgk/"_s;
    // A relative value is ignored, and the default under the home directory is used.
    QTest::newRow("not absolute: ignored")
        << QByteArray("state") << QDir::homePath() + u"/.local/state/prenosgk/"_s;
    QTest::newRow("empty: the default")
        << QByteArray() << QDir::homePath() + u"/.local/state/prenosgk/"_s;
}

void tst_ProgramPlaces::userPlaceFollowsXdgStateHome()
{
    QFETCH(QByteArray, stateHome);
    QFETCH(QString, expected);
    const QByteArray before = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", stateHome);
    const QString found = ProgramPlaces::directoryFor(Place::User, QString(),
                                                      ProgramPlaces::installedBinDirectory());
    // Restored before QCOMPARE, because a failing compare returns from the slot and would
    // otherwise leave the variable set for the next row.
    qputenv("XDG_STATE_HOME", before);
    QCOMPARE(found, expected);
}

QTEST_GUILESS_MAIN(tst_ProgramPlaces)
#include "tst_programplaces.moc"
