/*
 * Qt Test cases that deliver local files through ValidateLogon to a Samba server described by the
 * environment, then check the outcome directly in the server's share directory on disk. Each case
 * takes a fresh target directory from newTargetDirectory, writes its source into a temporary
 * directory with localFile, and calls deliver. It then compares the messages collected by
 * RecordingUi, whether the local file is still there, and the share's listing, contents and
 * owners. initTestCase must run first, because it fills the server, computer and accounts that
 * every helper reads. The last case calls SmbPlatform directly.
 */
#include "Files.h"
#include "RecordingUi.h"
#include "SambaServer.h"

#include "delivery/FileDelivery.h"
#include "delivery/ShareConnection.h"
#include "delivery/SmbPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace Qt::StringLiterals;

// Deliveries to the Samba server that ./test.sh starts (tests/servers/samba.sh),
// through the program's own connection NTPrivilege1. Without the server these
// tests fail.
class tst_SmbDelivery : public QObject
{
    Q_OBJECT

    using Account = SambaServer::Account;

    // Holds the local source files; the directory and everything in it go away with the test
    // object.
    QTemporaryDir m_local;
    SambaServer m_server;
    QString m_computer; // "\\127.0.0.1:PORT"
    Account m_first;
    Account m_second;
    // Counter that gives every case its own directory: the first call makes "t1", the next "t2",
    // so no case sees another's files.
    int m_case = 0;

    // Fills an uninitialized array one byte at a time; a size of 0 gives an empty array and the
    // loop does nothing.
    static QByteArray randomBytes(int size)
    {
        QByteArray data(size, Qt::Uninitialized);
        for (char &byte : data)
            byte = char(QRandomGenerator::global()->bounded(256));
        return data;
    }

    // A directory of this test case's own on the share; returns the delivery's
    // directory setting for it.
    QString newTargetDirectory() { return m_server.newShareDirectory(u"t%1"_s.arg(++m_case)); }
    // A path on the local disk where the server keeps the share, so results are read without going
    // through SMB.
    QString sharePath(const QString &directory, const QString &name) const
    {
        return m_server.sharePath(directory, name);
    }
    // Hidden files are included, so a leftover temporary would also be listed and break the exact
    // list comparisons.
    QStringList filesIn(const QString &directory) const
    {
        return QDir(sharePath(directory, QString())).entryList(QDir::Files | QDir::Hidden);
    }

    // Truncate lets a later case reuse a name; qFatal aborts the whole run, since no case can go
    // on without its source file.
    QString localFile(const QString &name, const QByteArray &content) const
    {
        const QString path = m_local.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // An empty computer falls back to the main server. The domain is always WORKGROUP, and the
    // boolean result is what the cases treat as success.
    bool deliver(const QString &local, const Account &account, const QString &directory,
                 RecordingUi &ui, const QString &computer = QString())
    {
        return ValidateLogon(LocalPath(local), account.user, account.password, directory,
                             computer.isEmpty() ? m_computer : computer, u"WORKGROUP"_s, ui);
    }

private slots:
    // When the environment names no server, QVERIFY2 stops here with the NotStarted text, and the
    // cases below then fail.
    void initTestCase()
    {
        m_server = SambaServer::fromEnvironment();
        QVERIFY2(!m_server.host.isEmpty(), SambaServer::NotStarted);
        QVERIFY(m_local.isValid());
        m_computer = m_server.computer();
        m_first = m_server.first;
        m_second = m_server.second;
        QVERIFY(QFileInfo(m_server.shareDir).isDir());
    }

    void localComputerNameIsTheHostName()
    {
        QCOMPARE(NTPrivilege1().LocalComputerName(), QSysInfo::machineHostName());
    }

    // The file arrives whole under its own name, only it, and the local copy goes.
    void delivers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::newRow("small file") << "GK_L.TXT" << 3000;
        QTest::newRow("empty file") << "GK_N.TXT" << 0;
        // 1 MiB plus 123 bytes, so the size is not a round power-of-two multiple.
        QTest::newRow("many blocks") << "GK_C.TXT" << 1024 * 1024 + 123;
        // Blanks and non-ASCII letters must survive the trip into the share's file name.
        QTest::newRow("name with blanks and letters") << "GK prenos ščž.TXT" << 100;
    }
    void delivers()
    {
        QFETCH(QString, name);
        QFETCH(int, size);
        const QByteArray content = randomBytes(size);
        const QString local = localFile(name, content);
        const QString directory = newTargetDirectory();
        RecordingUi ui;
        QVERIFY(deliver(local, m_first, directory, ui));
        QCOMPARE(ui.messages, QStringList());
        QVERIFY(!QFile::exists(local));
        // Exactly one file, so no temporary or partial copy may remain beside the delivered one.
        QCOMPARE(filesIn(directory), QStringList{name});
        QCOMPARE(fileContent(sharePath(directory, name)), content);
    }

    // The second file (1000 bytes) is smaller than the first (5000), so stale tail bytes from an
    // untruncated target would fail the content check.
    void replacesAnOlderTarget()
    {
        const QString directory = newTargetDirectory();
        RecordingUi ui;
        QVERIFY(deliver(localFile(u"GK.TXT"_s, randomBytes(5000)), m_first, directory, ui));
        const QByteArray second = randomBytes(1000);
        QVERIFY(deliver(localFile(u"GK.TXT"_s, second), m_first, directory, ui));
        QCOMPARE(ui.messages, QStringList());
        QCOMPARE(filesIn(directory), QStringList{u"GK.TXT"_s});
        QCOMPARE(fileContent(sharePath(directory, u"GK.TXT"_s)), second);
    }

    // Whatever fails: a message that carries no password, false, the local file
    // kept, and no file of that name on the share.
    void failedDelivery_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("wrong password") << 0;
        QTest::newRow("unreachable server") << 1;
        QTest::newRow("missing directory") << 2;
    }
    void failedDelivery()
    {
        QFETCH(int, fault);
        const QString directory = newTargetDirectory();
        const QByteArray content = randomBytes(4000);
        const QString local = localFile(u"GK.TXT"_s, content);
        Account account = m_first;
        QString computer = m_computer;
        QString targetDirectory = directory;
        QString message;
        if (fault == 0) {
            // Appending one character makes the otherwise valid password wrong.
            account.password += u"x"_s;
            message =
                u"Prijava na racunalnik %1 ni uspela!\nRačunalnik je zavrnil uporabnika ali "
                "geslo. Preverite uporabnika, geslo in domeno v meniju »Prijava v DOMENO«."_s.arg(
                    computer);
        } else if (fault == 1) {
            // Nothing listens on port 1 of the loopback.
            computer = u"\\\\127.0.0.1:1"_s;
            // qt_error_string gives the system's own text for a refused connection, so the
            // expected message matches whatever the platform reports.
            message =
                u"Prijava na racunalnik %1 ni uspela!\nRačunalnik ni dosegljiv (%2). "
                "Preverite ime računalnika v meniju »Prijava v DOMENO« in ali je računalnik "
                "vključen in dosegljiv v omrežju."_s.arg(computer, qt_error_string(ECONNREFUSED));
        } else {
            // A subdirectory that does not exist. The expected message is the computer, directory
            // and file name concatenated exactly as given.
            targetDirectory = directory + u"manjka\\"_s;
            message = u"Ne morem odpreti izhodne datoteke:  "_s + computer + targetDirectory +
                      u"GK.TXT"_s;
        }
        RecordingUi ui;
        // The computer is passed explicitly; it differs from the main server only in the
        // unreachable-server row.
        QVERIFY(!deliver(local, account, targetDirectory, ui, computer));
        QCOMPARE(ui.messages, QStringList{message});
        // Checking for the correct password also covers the wrong one, because in the first row
        // the wrong one begins with it.
        QVERIFY(!ui.messages.first().contains(m_first.password));
        QCOMPARE(fileContent(local), content);
        // The real directory is checked, not targetDirectory, so nothing may land in the parent
        // when the subdirectory is missing.
        QCOMPARE(filesIn(directory), QStringList());
    }

    // The second user's connection to the same server replaces the first user's
    // (the platform answers 1219, the delivery cancels and connects again), and
    // the file is written as the second user.
    void deliveriesUnderTwoAccounts()
    {
        const QString directory = newTargetDirectory();
        RecordingUi ui;
        // First, second, first: the session switches twice, so the return to the first user must
        // replace a connection as well.
        QVERIFY(deliver(localFile(u"A.TXT"_s, "prvi"), m_first, directory, ui));
        QVERIFY(deliver(localFile(u"B.TXT"_s, "drugi"), m_second, directory, ui));
        QVERIFY(deliver(localFile(u"C.TXT"_s, "tretji"), m_first, directory, ui));
        QCOMPARE(ui.messages, QStringList());
        // Owners show that each file was written under the account that was connected when it was
        // delivered.
        QCOMPARE(QFileInfo(sharePath(directory, u"A.TXT"_s)).owner(), m_first.user);
        QCOMPARE(QFileInfo(sharePath(directory, u"B.TXT"_s)).owner(), m_second.user);
        QCOMPARE(QFileInfo(sharePath(directory, u"C.TXT"_s)).owner(), m_first.user);
        QCOMPARE(fileContent(sharePath(directory, u"B.TXT"_s)), QByteArray("drugi"));
    }

    // The credentials given for one computer are never offered to the next: the
    // other server is asked only for its own user's logon.
    void anotherComputerIsNotOfferedThePreviousCredentials()
    {
        // A second, separate server; if it fails to start, its error text explains why.
        const OwnSambaServer own;
        const SambaServer &other = own.server();
        QVERIFY2(!other.host.isEmpty(), qPrintable(own.error()));
        RecordingUi ui;
        // Logging on to the main server first leaves its credentials behind, ready to be wrongly
        // reused.
        QVERIFY(deliver(localFile(u"A.TXT"_s, "prvi"), m_first, newTargetDirectory(), ui));
        QVERIFY(deliver(localFile(u"B.TXT"_s, "drugi"), other.second,
                        other.newShareDirectory(u"drugi"_s), ui, other.computer()));
        QCOMPARE(ui.messages, QStringList());
        // Users the other server saw log on; the first server's user must not be among them.
        const QStringList logons = other.logons();
        QVERIFY2(!logons.contains(m_first.user), qPrintable(logons.join(QLatin1Char(' '))));
        QVERIFY(logons.contains(other.second.user));
    }

    // A general-ledger file whose name is the target's path ("\\HOST\SHARE\..." is
    // a plain file name on this workstation) is read here and delivered, never
    // read from the target it seems to name.
    void localFileNamedLikeTheTargetIsDelivered()
    {
        const QString directory = newTargetDirectory();
        RecordingUi ui;
        // Places an older "stara" GK.TXT on the share, which the local file's name then points at.
        QVERIFY(deliver(localFile(u"GK.TXT"_s, "stara"), m_first, directory, ui));
        const QString name = m_computer + directory + u"GK.TXT"_s;
        const QByteArray content = randomBytes(3000);
        const QString current = QDir::currentPath();
        // The name is relative, so deliver and QFile::exists must resolve it in the temporary
        // directory where localFile wrote it.
        QVERIFY(QDir::setCurrent(m_local.path()));
        localFile(name, content);
        const bool delivered = deliver(name, m_first, directory, ui);
        // Checked before the working directory is restored, since the relative name only resolves
        // there.
        const bool localKept = QFile::exists(name);
        // Restored before any verification, because a failing QVERIFY returns early and would
        // leave the directory changed for the cases after this one.
        QVERIFY(QDir::setCurrent(current));
        QVERIFY(delivered);
        QCOMPARE(ui.messages, QStringList());
        QVERIFY(!localKept);
        QCOMPARE(filesIn(directory), QStringList{u"GK.TXT"_s});
        // The new random content, not "stara", proves the source was the local file.
        QCOMPARE(fileContent(sharePath(directory, u"GK.TXT"_s)), content);
    }

    // The platform's answers themselves.
    void sessionsAreKeptPerServer()
    {
        SmbPlatform platform;
        const QString ipc = m_computer + u"\\IPC$"_s;
        // No domain is passed; encryption defaults to Desired unless a case asks otherwise.
        const auto connect = [&](const QString &remote, const Account &account,
                                 SmbEncryption encryption = SmbEncryption::Desired) {
            return platform.addConnection(remote, account.password, account.user, QString(),
                                          encryption);
        };
        QCOMPARE(connect(ipc, m_first), 0);
        // Connecting again with the same user and settings is accepted.
        QCOMPARE(connect(ipc, m_first), 0);
        // Uppercasing the name shows the server is matched without regard to case, so a different
        // user conflicts.
        QCOMPARE(connect(ipc.toUpper(), m_second), SharePlatform::SessionCredentialConflict);
        // The same user with different encryption also conflicts, so the session depends on that
        // setting too.
        QCOMPARE(connect(ipc, m_first, SmbEncryption::Off),
                 SharePlatform::SessionCredentialConflict);
        // Cancelling ends the session, which is what allows the second user to connect afterwards.
        platform.cancelConnection(ipc);
        QCOMPARE(connect(ipc, m_second), 0);
        platform.cancelConnection(ipc);
        // Only a nonzero failure is required; the exact code is not checked.
        QVERIFY(connect(ipc, Account{m_first.user, u"x"_s}) != 0);
        // The domain may come with the user name, as Windows takes it.
        QCOMPARE(connect(ipc, Account{u"WORKGROUP\\"_s + m_first.user, m_first.password}), 0);
    }
};

// Runs on QCoreApplication, without a GUI, which a headless test run needs.
QTEST_GUILESS_MAIN(tst_SmbDelivery)
#include "tst_smbdelivery.moc"
