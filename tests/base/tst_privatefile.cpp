#include "base/PrivateFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Another file that takes the private file's name right after PrivateFile has
// made it and before it opens it again by its name: the one moment of the race
// it guards against, made certain. fstat() below is the program's own (this
// test's executable defines it, so PrivateFile calls it); once armed, its next
// call puts the replacement in place after doing its work.
QByteArray replacement;
QByteArray replaced;

} // namespace

extern "C" int fstat(int fd, struct stat *status) __THROW
{
    const int result = fstatat(fd, "", status, AT_EMPTY_PATH);
    if (!replacement.isEmpty()) {
        std::rename(replacement.constData(), replaced.constData());
        replacement.clear();
    }
    return result;
}

// The files the program writes are its owner's only, and it writes through no
// link and into no file put in place of the one it made.
class tst_PrivateFile : public QObject
{
    Q_OBJECT

private slots:
    void plantedLinkIsNotFollowed();
    void fileReplacedWhileItIsMadeIsRefused();
    void existingFileBecomesTheOwnersOnly();
};

void tst_PrivateFile::plantedLinkIsNotFollowed()
{
    QTemporaryDir directory;
    const QString elsewhere = directory.filePath(u"elsewhere.txt"_s);
    QFile other(elsewhere);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("someone else's");
    other.close();
    QFile file(directory.filePath(u"GL401.TXT"_s));
    QVERIFY(QFile::link(elsewhere, file.fileName()));

    QVERIFY(!PrivateFile::create(file).isEmpty());
    QVERIFY(!file.isOpen());
    QVERIFY(other.open(QIODevice::ReadOnly));
    QCOMPARE(other.readAll(), QByteArray("someone else's"));
}

void tst_PrivateFile::fileReplacedWhileItIsMadeIsRefused()
{
    QTemporaryDir directory;
    QFile file(directory.filePath(u"GL401.TXT"_s));
    const QString planted = directory.filePath(u"planted"_s);
    QFile plant(planted);
    QVERIFY(plant.open(QIODevice::WriteOnly));
    plant.close();
    replacement = QFile::encodeName(planted);
    replaced = QFile::encodeName(file.fileName());

    QCOMPARE(PrivateFile::create(file), u"datoteko je med ustvarjanjem zamenjalo kaj drugega"_s);
    QVERIFY(replacement.isEmpty()); // the replacement did take the name
    QVERIFY(!file.isOpen());
}

// O_TRUNC keeps the permissions of a file that is there: they are set anew.
void tst_PrivateFile::existingFileBecomesTheOwnersOnly()
{
    QTemporaryDir directory;
    QFile file(directory.filePath(u"NAPAKE.TXT"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("an earlier run's");
    file.close();
    QVERIFY(QFile::setPermissions(file.fileName(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ReadGroup | QFileDevice::ReadOther));

    QCOMPARE(PrivateFile::create(file), QString());
    file.close();
    QCOMPARE(QFileInfo(file).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(QFileInfo(file).size(), 0);
}

QTEST_GUILESS_MAIN(tst_PrivateFile)
#include "tst_privatefile.moc"
