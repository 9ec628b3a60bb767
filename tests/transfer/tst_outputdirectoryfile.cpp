/*
 * Tests the file in the home directory that remembers the output directory: ReadOutputDirectory
 * and WriteOutputDirectory on real files, and readFirstLine and writeLine on a FailingDevice. init
 * and cleanup give each test function its own FreshState, so a file one case leaves behind never
 * reaches the next. Reading cases write raw bytes and compare the directory that comes back.
 * Writing cases first put old lines in the file and compare the result, byte for byte, with an
 * expected file under transfer/expected.
 */
#include "ExpectedFile.h"
#include "FailingDevice.h"
#include "Files.h"
#include "FreshState.h"

#include "base/AppError.h"
#include "delivery/DeliverySettings.h"
#include "transfer/OutputDirectoryFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <sys/stat.h>

// The settings file that remembers the output directory between sessions.
class tst_OutputDirectoryFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void reading_data();
    void reading();
    void writing_data();
    void writing();
    void severalLinesAreWrittenBackAsTheFirstOne();
    void writtenFileIsTheOwnersOnly();
    void readErrorKeepsWhatWasRead_data();
    void readErrorKeepsWhatWasRead();
    void writeErrorTellsWhy();
    void plantedLinkIsNeitherReadNorWrittenThrough();
    void failingDeviceOnWrite();

private:
    // The path lies in the current FreshState's home, so it is valid only between init and
    // cleanup, while m_state holds a value.
    QString settingsFile() const { return m_state->homeFile(QStringLiteral("PRENOSGKNOV.INI")); }

    std::optional<FreshState> m_state;
};

void tst_OutputDirectoryFile::init()
{
    // emplace builds a new state for each test function; the previous one was already destroyed by
    // cleanup's reset.
    m_state.emplace();
}

void tst_OutputDirectoryFile::cleanup()
{
    m_state.reset();
}

void tst_OutputDirectoryFile::reading_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");

    // A missing file and an empty file both read as an empty directory.
    QTest::newRow("no file") << false << QByteArray() << QString();
    QTest::newRow("empty file") << true << QByteArray() << QString();
    QTest::newRow("trailing backslash kept")
        << true << QByteArray("C:\\EXPORT\\\r\n") << QStringLiteral("C:\\EXPORT\\");
    // A directory without a final backslash gets one, so "C:\EXPORT" reads as "C:\EXPORT\".
    QTest::newRow("trailing backslash added")
        << true << QByteArray("C:\\EXPORT\r\n") << QStringLiteral("C:\\EXPORT\\");
    QTest::newRow("only the first of several lines")
        << true << QByteArray("D:\\A\r\nE:\\B\r\nF:\\C\r\n") << QStringLiteral("D:\\A\\");
    // Only the first line counts: when it is empty the result is empty, even though the second
    // line holds a path.
    QTest::newRow("empty first line") << true << QByteArray("\r\nC:\\EXPORT\r\n") << QString();
    QTest::newRow("last line without line end")
        << true << QByteArray("C:\\EXPORT") << QStringLiteral("C:\\EXPORT\\");
    // A bare line feed ends the first line just as CR LF does.
    QTest::newRow("line feed alone ends a line")
        << true << QByteArray("C:\\EXPORT\nD:\\\n") << QStringLiteral("C:\\EXPORT\\");
    // Blanks are not trimmed, and the backslash goes after the trailing blank.
    QTest::newRow("blanks are kept")
        << true << QByteArray(" C:\\A B \r\n") << QStringLiteral(" C:\\A B \\");
    QTest::newRow("code page") << true << QByteArray("C:\\\x8a\xe8\r\n")
                               << QStringLiteral("C:\\Šč\\");
}

void tst_OutputDirectoryFile::reading()
{
    QFETCH(bool, fileExists);
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);

    // The delivery settings are loaded when (and only when) the file could be read.
    DeliverySettings stored;
    stored.fileName = QStringLiteral("IZVOZ.TXT");
    stored.Shrani();
    // Without this write the fresh home has no settings file at all.
    if (fileExists)
        writeFile(settingsFile(), content);

    QString directory;
    ReadOutputDirectory(directory);

    QCOMPARE(directory, expected);
    QCOMPARE(deliverySettings().fileName, fileExists ? stored.fileName : QString());
}

void tst_OutputDirectoryFile::writing_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("expected"); // the directory of the expected file

    QTest::newRow("after a run") << QStringLiteral("C:\\") << QStringLiteral("after-a-run");
    QTest::newRow("nothing remembered") << QString() << QStringLiteral("nothing-remembered");
    QTest::newRow("code page") << QStringLiteral("C:\\Šč\\") << QStringLiteral("code-page");
}

void tst_OutputDirectoryFile::writing()
{
    QFETCH(QString, directory);
    QFETCH(QString, expected);

    // Two old lines are put in place so the expected file shows they are replaced, not kept or
    // appended to.
    writeFile(settingsFile(), "OLD\r\nLINES\r\n");
    WriteOutputDirectory(directory);

    COMPARE_EXPECTED(fileContent(settingsFile()),
                     QStringLiteral("transfer/expected/%1/PRENOSGKNOV.INI").arg(expected));
}

// Reading keeps only the first of the two lines, so writing back leaves a file without "D:\OTHER".
void tst_OutputDirectoryFile::severalLinesAreWrittenBackAsTheFirstOne()
{
    writeFile(settingsFile(), "C:\\EXPORT\r\nD:\\OTHER\r\n");
    QString directory;
    ReadOutputDirectory(directory);
    WriteOutputDirectory(directory);
    COMPARE_EXPECTED(fileContent(settingsFile()),
                     QStringLiteral("transfer/expected/first-of-several-lines/PRENOSGKNOV.INI"));
}

void tst_OutputDirectoryFile::writtenFileIsTheOwnersOnly()
{
    writeFile(settingsFile(), "C:\\IZVOZ\\\r\n");
    // The file starts readable by others, so the check below proves the write sets the permissions
    // itself instead of keeping the old ones.
    QVERIFY(QFile::setPermissions(settingsFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ReadOther));
    // With a zero umask the process mask cannot be what strips group and other bits; the previous
    // mask is restored so later tests are unaffected.
    const mode_t previousMask = ::umask(0);
    WriteOutputDirectory(QStringLiteral("C:\\IZVOZ\\"));
    ::umask(previousMask);
    // For the owner, Qt reports the user bits equal to the owner bits, so this means read and
    // write for the owner and nothing for anyone else.
    QCOMPARE(QFileInfo(settingsFile()).permissions(),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                 QFileDevice::WriteUser);
}

void tst_OutputDirectoryFile::readErrorKeepsWhatWasRead_data()
{
    QTest::addColumn<QByteArray>("readable");
    QTest::addColumn<QString>("expected");

    // The whole first line was read before the failure, so it is kept, here without the trailing
    // backslash that ReadOutputDirectory's results carry.
    QTest::newRow("after the first line")
        << QByteArray("C:\\EXPORT\r\nD:") << QStringLiteral("C:\\EXPORT");
    // A failure inside the first line leaves the argument as it was, so a partial line never lands
    // in it.
    QTest::newRow("inside the first line") << QByteArray("C:\\EXP") << QStringLiteral("before");
}

void tst_OutputDirectoryFile::readErrorKeepsWhatWasRead()
{
    QFETCH(QByteArray, readable);
    QFETCH(QString, expected);

    QString directory = QStringLiteral("before");
    FailingDevice device(readable);
    // Unbuffered makes each read reach the FailingDevice directly instead of through QIODevice's
    // read-ahead buffer.
    QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    QVERIFY_THROWS_EXCEPTION(AppError, OutputDirectoryFile::readFirstLine(device, directory));
    QCOMPARE(directory, expected);
}

void tst_OutputDirectoryFile::writeErrorTellsWhy()
{
    // A directory in the file's place: it can be neither deleted nor replaced.
    QVERIFY(QDir(m_state->home()).mkdir(QStringLiteral("PRENOSGKNOV.INI")));
    try {
        WriteOutputDirectory(QStringLiteral("C:\\"));
        QFAIL("no error");
    } catch (const AppError &error) {
        // The error text must name the file and include the fixed phrase that ends in ": ", after
        // which the reason follows.
        QVERIFY2(error.text().contains(QStringLiteral("PRENOSGKNOV.INI")),
                 qPrintable(error.text()));
        QVERIFY2(error.text().contains(QStringLiteral("ni mogoče zapisati: ")),
                 qPrintable(error.text()));
    }
    // The failed write leaves the directory standing at the file's name.
    QVERIFY(QFileInfo(settingsFile()).isDir());
}

void tst_OutputDirectoryFile::failingDeviceOnWrite()
{
    // The device has nothing to read; writing to it is expected to fail with an AppError.
    FailingDevice device({});
    QVERIFY(device.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    QVERIFY_THROWS_EXCEPTION(AppError,
                             OutputDirectoryFile::writeLine(device, QStringLiteral("C:\\")));
}

// A link someone planted at the file's name: nothing is read through it, and the
// file written at the end takes the link's place instead of replacing what it
// leads to.
void tst_OutputDirectoryFile::plantedLinkIsNeitherReadNorWrittenThrough()
{
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("theirs.txt"));
    writeFile(target, "D:\\TUJE\r\n");
    // The settings name becomes a symbolic link to a file outside the fresh home.
    QVERIFY(QFile::link(target, settingsFile()));

    QString directory;
    ReadOutputDirectory(directory);
    // Nothing is read through the link: the result is empty, as when there is no file.
    QCOMPARE(directory, QString());
    WriteOutputDirectory(QStringLiteral("C:\\"));
    // The link's target keeps its bytes, and the name now holds a regular file with the new line.
    QCOMPARE(fileContent(target), QByteArray("D:\\TUJE\r\n"));
    QVERIFY(!QFileInfo(settingsFile()).isSymLink());
    QCOMPARE(fileContent(settingsFile()), QByteArray("C:\\\r\n"));
}

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_OutputDirectoryFile)
#include "tst_outputdirectoryfile.moc"
