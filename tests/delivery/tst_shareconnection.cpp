/*
 * Drives the share connection and the file copy against FakePlatform. The fake logs each connect,
 * cancel, open, create, close, rename and remove, serves files from its localFiles and shareFiles
 * maps, and answers connections from connectionResults in order, with success once the list is
 * empty. TNTPrivilege wraps the platform and keeps the machine name, the domain and the LogonAs
 * credentials between calls. ValidateLogon connects, copies the local file to a .TMP beside the
 * target, renames it over the target and removes the local file, and it reports a failure to a
 * RecordingUi as a message. deliver and CopyFileInBlocks return a DeliveryResult instead, and
 * ReadTarget reads a target back.
 */
#include "FakePlatform.h"
#include "FreshState.h"
#include "RecordingUi.h"
#include "Texts.h"

#include "base/AppError.h"
#include "base/ProgramDirectory.h"
#include "delivery/DeliverySettings.h"
#include "delivery/FileDelivery.h"
#include "delivery/ShareConnection.h"
#include "delivery/Trim.h"

#include <QFile>
#include <QTest>

#include <cerrno>

#include <optional>

using namespace Qt::StringLiterals;

// Registers Faults with the meta-type system so that it can be a QTest data column.
Q_DECLARE_METATYPE(FakePlatform::Faults)

// The connection and the copy of the delivery, on a platform without a network.
class tst_ShareConnection : public QObject
{
    Q_OBJECT

    std::optional<FreshState> m_state; // the program's directory, for prenosgk.ini

    // A byte pattern that is i * 7 mod 251: byte 1 is 7, and byte 36 is 252 mod 251 = 1. A block
    // copied to the wrong offset therefore shows as a mismatch.
    static QByteArray bytes(int count)
    {
        QByteArray data;
        for (int i = 0; i < count; ++i)
            data.append(char(i * 7 % 251));
        return data;
    }

    // prenosgk.ini in the fresh home. encryptionSetting writes its [delivery] section here.
    QString workstationSettings() const { return m_state->homeFile(u"prenosgk.ini"_s); }

private slots:
    void init() { m_state.emplace(); }
    void cleanup() { m_state.reset(); }

    // A target read back over the delivery's connection: whole (its size and
    // SHA-256, to tell whether it holds a kept file's bytes), or only its head (the
    // first data line's transfer number); a missing file is no error.
    void readingTheTargetBack_data()
    {
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("readErrorAt");
        QTest::addColumn<int>("connection");
        QTest::addColumn<QString>("expected"); // exists size sha256-prefix head-size, or "none"
        const QString target = u"\\\\GK\\UVOZ\\GKL.TXT"_s;
        // The whole read gives the size and the first four hex digits of the hash. A head read
        // gives size 0 and no hash but still 4096 bytes. A missing file gives "no" without a
        // message. A read error at byte 2048, or a connection answered with 13, gives no content
        // at all.
        QTest::newRow("whole") << true << target << qint64(-1) << 0 << u"yes 5000 0802 4096"_s;
        QTest::newRow("head") << false << target << qint64(-1) << 0 << u"yes 0 - 4096"_s;
        QTest::newRow("missing") << true << u"\\\\GK\\UVOZ\\NI.TXT"_s << qint64(-1) << 0
                                 << u"no 0 - 0"_s;
        QTest::newRow("read error") << true << target << qint64(2048) << 0 << u"none"_s;
        QTest::newRow("refused") << true << target << qint64(-1) << 13 << u"none"_s;
    }
    void readingTheTargetBack()
    {
        QFETCH(bool, whole);
        QFETCH(QString, path);
        QFETCH(qint64, readErrorAt);
        QFETCH(int, connection);
        QFETCH(QString, expected);
        FakePlatform platform;
        // Only GKL.TXT exists on the share. The last check shows that reading it back removed
        // nothing.
        platform.shareFiles[u"\\\\GK\\UVOZ\\GKL.TXT"_s] = bytes(5000);
        platform.faults.readErrorAt = readErrorAt;
        platform.connectionResults = {connection};
        TNTPrivilege privilege(platform);
        RecordingUi ui;

        // The file name is left empty because ReadTarget is given the full path.
        const DeliverySettings settings{u"DOM"_s, u"\\\\GK"_s, u"ana"_s, u"x"_s, u"\\UVOZ\\"_s, {}};
        const std::optional<ShareFileContent> content =
            ReadTarget(privilege, path, settings, ui, whole);
        // Formats the content as "exists size hash-prefix head-size", with "-" where there is no
        // hash.
        const QString read = !content ? u"none"_s
                                      : u"%1 %2 %3 %4"_s.arg(content->exists ? u"yes"_s : u"no"_s)
                                            .arg(content->size)
                                            .arg(content->sha256.isEmpty()
                                                     ? u"-"_s
                                                     : QString::fromLatin1(content->sha256.left(4)))
                                            .arg(content->head.size());
        QCOMPARE(read, expected);
        // A failed read reports exactly one message. A successful read reports none, even when the
        // file is missing.
        QCOMPARE(ui.messages.size(), content ? 0 : 1);
        if (content && content->exists)
            QCOMPARE(content->head, bytes(5000).left(4096));
        QVERIFY(platform.shareFiles.contains(u"\\\\GK\\UVOZ\\GKL.TXT"_s)); // only read
    }

    // What the caller does before the first byte (recording that the delivery
    // starts) stops the delivery when it fails: nothing is created at the target.
    void failingBeforeCopySendsNothing()
    {
        FakePlatform platform;
        TNTPrivilege privilege(platform);
        RecordingUi ui;
        platform.localFiles[u"GKL.TXT"_s] = "vrstice";
        // The callback passed last throws before the first byte. The log shows only the connect,
        // no file is created on the share, and the local file stays.
        QVERIFY_THROWS_EXCEPTION(AppError,
                                 ValidateLogon(privilege, LocalPath(u"GKL.TXT"_s), u"ana"_s, u"x"_s,
                                               u"\\UVOZ\\"_s, u"\\\\GK"_s, u"DOM"_s, ui,
                                               [] { throw AppError(u"dnevnik"_s); }));
        QCOMPARE(platform.log, strings({"connect \\\\GK\\IPC$ ana/x DOM"}));
        QVERIFY(platform.shareFiles.isEmpty());
        QVERIFY(platform.localFiles.contains(u"GKL.TXT"_s));
    }

    void canConnect_data()
    {
        QTest::addColumn<QString>("machine");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("expected");
        // CanConnect is false for an empty or blank name, and for the workstation's own name,
        // DELAVNICA, even with blanks around it. Written with backslashes or in other case, the
        // name counts as another computer. At least one of user and password must be non-blank.
        QTest::newRow("empty name") << ""
                                    << "ana"
                                    << "x" << false;
        QTest::newRow("blank name") << " \t "
                                    << "ana"
                                    << "x" << false;
        QTest::newRow("the workstation itself") << "DELAVNICA"
                                                << "ana"
                                                << "x" << false;
        QTest::newRow("the workstation, blanks around") << " DELAVNICA "
                                                        << "ana"
                                                        << "x" << false;
        QTest::newRow("the workstation with backslashes") << "\\\\DELAVNICA"
                                                          << "ana"
                                                          << "x" << true;
        QTest::newRow("the workstation in other case") << "delavnica"
                                                       << "ana"
                                                       << "x" << true;
        QTest::newRow("user and password") << "\\\\GK"
                                           << "ana"
                                           << "x" << true;
        QTest::newRow("password only") << "\\\\GK"
                                       << ""
                                       << "x" << true;
        QTest::newRow("user only") << "\\\\GK"
                                   << "ana"
                                   << "" << true;
        QTest::newRow("neither") << "\\\\GK"
                                 << ""
                                 << "" << false;
        QTest::newRow("blanks only") << "\\\\GK"
                                     << "  "
                                     << "\t" << false;
    }
    void canConnect()
    {
        QFETCH(QString, machine);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, expected);
        FakePlatform platform;
        TNTPrivilege privilege(platform);
        privilege.LogonAs = {user, password};
        QCOMPARE(privilege.CanConnect(machine), expected);

        // A refused connection is never attempted.
        privilege.TNTPersistent::setMachineName(machine);
        // ConnectIpc returns NotAttempted exactly when CanConnect refused, and only an attempted
        // connect appears in the log.
        QCOMPARE(privilege.ConnectIpc() == TNTPersistent::NotAttempted, !expected);
        QCOMPARE(platform.log.size(), expected ? 1 : 0);
    }

    // A connection under other credentials is cancelled and tried once more.
    void connectRetriesOnceAfterACredentialConflict_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("calls");
        // Each connect is logged as the IPC$ share, user/password, then the domain.
        const QString connect = u"connect \\\\GK\\IPC$ ana/x DOM"_s;
        const QString cancel = u"cancel \\\\GK\\IPC$"_s;
        QTest::newRow("connected") << QList<int>{0} << 0 << QStringList{connect};
        QTest::newRow("refused") << QList<int>{53} << 53 << QStringList{connect};
        // A 1219 answer leads to one cancel and one more connect. The second answer is returned
        // whatever it is, even 1219 again, so there are never more than two connects.
        QTest::newRow("conflict, then connected")
            << QList<int>{1219, 0} << 0 << QStringList{connect, cancel, connect};
        QTest::newRow("conflict, then refused")
            << QList<int>{1219, 5} << 5 << QStringList{connect, cancel, connect};
        QTest::newRow("conflict twice")
            << QList<int>{1219, 1219} << 1219 << QStringList{connect, cancel, connect};
    }
    void connectRetriesOnceAfterACredentialConflict()
    {
        QFETCH(QList<int>, answers);
        QFETCH(int, result);
        QFETCH(QStringList, calls);
        FakePlatform platform;
        platform.connectionResults.assign(answers.begin(), answers.end());
        TNTPrivilege privilege(platform);
        privilege.TNTPersistent::setMachineName(u"\\\\GK"_s);
        privilege.setDomainName(u"DOM"_s);
        privilege.LogonAs = {u"ana"_s, u"x"_s};
        QCOMPARE(privilege.ConnectIpc(), result);
        QCOMPARE(platform.log, calls);
    }

    // A new computer: the old connection goes, and the credentials given for it
    // go with it; the new computer is not tried with them.
    void anotherComputerForgetsTheCredentials()
    {
        FakePlatform platform;
        TNTPrivilege privilege(platform);
        // No domain is set, so the logged connect ends in a blank after ana/x.
        privilege.setMachineName(u"\\\\PRVI"_s);
        privilege.LogonAs = {u"ana"_s, u"x"_s};
        QCOMPARE(privilege.ConnectIpc(), 0);
        // Changing the computer cancels the \\PRVI connection and clears LogonAs, so the next
        // ConnectIpc has no credentials and is not attempted.
        privilege.setMachineName(u"\\\\DRUGI"_s);
        QCOMPARE(platform.log, strings({"connect \\\\PRVI\\IPC$ ana/x ", "cancel \\\\PRVI\\IPC$"}));
        QCOMPARE(privilege.LogonAs.UserName, QString());
        QCOMPARE(privilege.LogonAs.Password, QString());
        QCOMPARE(privilege.ConnectIpc(), TNTPersistent::NotAttempted);
    }

    void sameComputerInOtherCaseDoesNotReconnect()
    {
        FakePlatform platform;
        TNTPrivilege privilege(platform);
        // The names match without regard to case, so the second call keeps the first spelling and
        // the password and logs nothing.
        privilege.setMachineName(u"\\\\GkSrv"_s);
        privilege.LogonAs = {u"ana"_s, u"x"_s};
        privilege.setMachineName(u"\\\\GKSRV"_s);
        QVERIFY(platform.log.isEmpty());
        QCOMPARE(privilege.MachineName(), u"\\\\GkSrv"_s);
        QCOMPARE(privilege.LogonAs.Password, u"x"_s);
    }

    // Deliveries as a run makes them: the first has no connection to replace, a
    // second to the same computer under other credentials replaces it, one to
    // another computer drops the old connection first and offers the new computer
    // only its own credentials.
    void deliveriesInARow()
    {
        FakePlatform platform;
        TNTPrivilege privilege(platform);
        RecordingUi ui;
        const QString local = u"/home/gk/izvoz/GKL.TXT"_s;
        const QString target = u"\\\\GK\\UVOZ\\GKL.TXT"_s;

        platform.localFiles[local] = "prvi";
        // In the log order, the local file is closed before the .TMP. The .TMP is renamed over the
        // target only after both closes, and the local file is removed last.
        QVERIFY(ValidateLogon(privilege, LocalPath(local), u"ana"_s, u"x"_s, u"\\UVOZ\\"_s,
                              u"\\\\GK"_s, u"DOM"_s, ui));
        QCOMPARE(platform.log,
                 strings({"connect \\\\GK\\IPC$ ana/x DOM", "open /home/gk/izvoz/GKL.TXT",
                          "create \\\\GK\\UVOZ\\GKL.TXT.TMP", "close /home/gk/izvoz/GKL.TXT",
                          "close \\\\GK\\UVOZ\\GKL.TXT.TMP",
                          "rename \\\\GK\\UVOZ\\GKL.TXT.TMP \\\\GK\\UVOZ\\GKL.TXT",
                          "remove /home/gk/izvoz/GKL.TXT"}));
        QCOMPARE(platform.shareFiles.value(target), QByteArray("prvi"));
        QVERIFY(!platform.localFiles.contains(local));

        platform.log.clear();
        platform.localFiles[local] = "drugi";
        // "\\gk" matches the open \\GK connection, so nothing is cancelled first. The 1219 answer
        // makes it cancel and reconnect under bojan, and the target is stored under the spelling
        // given.
        platform.connectionResults = {1219, 0};
        QVERIFY(ValidateLogon(privilege, LocalPath(local), u"bojan"_s, u"y"_s, u"\\UVOZ\\"_s,
                              u"\\\\gk"_s, u"DOM"_s, ui));
        QCOMPARE(platform.log.mid(0, 3),
                 strings({"connect \\\\GK\\IPC$ bojan/y DOM", "cancel \\\\GK\\IPC$",
                          "connect \\\\GK\\IPC$ bojan/y DOM"}));
        QCOMPARE(platform.shareFiles.value(u"\\\\gk\\UVOZ\\GKL.TXT"_s), QByteArray("drugi"));

        platform.log.clear();
        platform.localFiles[local] = "tretji";
        // A different computer: the \\GK connection is cancelled before \\GK2 is tried with cene's
        // credentials.
        QVERIFY(ValidateLogon(privilege, LocalPath(local), u"cene"_s, u"z"_s, u"\\UVOZ\\"_s,
                              u"\\\\GK2"_s, u"DOM"_s, ui));
        QCOMPARE(platform.log.mid(0, 3),
                 strings({"cancel \\\\GK\\IPC$", "connect \\\\GK2\\IPC$ cene/z DOM",
                          "open /home/gk/izvoz/GKL.TXT"}));
        QCOMPARE(platform.shareFiles.value(u"\\\\GK2\\UVOZ\\GKL.TXT"_s), QByteArray("tretji"));
        QVERIFY(ui.messages.isEmpty());
    }

    // The encryption of prenosgk.ini reaches the connection; a value that names none
    // fails the delivery before anything is tried.
    void encryptionSetting_data()
    {
        QTest::addColumn<QByteArray>("line"); // of [delivery]
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("message");
        const QString connect = u"connect \\\\GK\\IPC$ ana/x "_s;
        // %1 is the value found in the file.
        const QString refused = u"Prijava na racunalnik \\\\GK ni uspela!\nNastavitev encryption v "
                                "prenosgk.ini je \"%1\"; dovoljene so off, desired in required."_s;
        // No line, or "desired", adds nothing to the connect. "off" and "REQUIRED" (lower-cased)
        // append " encryption=..."; because the empty domain leaves a trailing blank, two blanks
        // precede it.
        QTest::newRow("none") << QByteArray() << connect << QString();
        QTest::newRow("off") << QByteArray("encryption=off") << connect + u" encryption=off"_s
                             << QString();
        QTest::newRow("desired") << QByteArray("encryption=desired") << connect << QString();
        QTest::newRow("required, in capitals") << QByteArray("encryption=REQUIRED")
                                               << connect + u" encryption=required"_s << QString();
        // An unknown or empty value fails before any connect: the log stays empty, false is
        // returned and one message is shown.
        QTest::newRow("unknown") << QByteArray("encryption=yes") << QString()
                                 << refused.arg(u"yes"_s);
        QTest::newRow("empty") << QByteArray("encryption=") << QString() << refused.arg(QString());
    }
    void encryptionSetting()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, connection);
        QFETCH(QString, message);
        QFile settings(workstationSettings());
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[delivery]\n" + line + "\n");
        settings.close();
        FakePlatform platform;
        TNTPrivilege privilege(platform);
        RecordingUi ui;
        platform.localFiles[u"GKL.TXT"_s] = "x";
        QCOMPARE(ValidateLogon(privilege, LocalPath(u"GKL.TXT"_s), u"ana"_s, u"x"_s, u"\\U\\"_s,
                               u"\\\\GK"_s, QString(), ui),
                 message.isEmpty());
        // value(0) yields an empty string when nothing was logged, which is what the refused rows
        // expect.
        QCOMPARE(platform.log.value(0), connection);
        QCOMPARE(ui.messages, message.isEmpty() ? QStringList() : QStringList{message});
    }

    void fileNamePart_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        // The name is the text after the last '/' or '\\'. A path ending in a separator gives an
        // empty name.
        QTest::newRow("workstation path") << "/home/gk/izvoz/GKL.TXT"
                                          << "GKL.TXT";
        QTest::newRow("Windows path") << "C:\\IZVOZ\\GKL.TXT"
                                      << "GKL.TXT";
        QTest::newRow("no separator") << "GKL.TXT"
                                      << "GKL.TXT";
        QTest::newRow("ends with a separator") << "C:\\IZVOZ\\"
                                               << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void fileNamePart()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(FileNamePart(path), expected);
    }

    // Only the local file's name reaches the target; a backslash separates the
    // computer, the directory and the name where the settings leave it out.
    void targetPath_data()
    {
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("target");
        // Only the local file's name is kept; the computer, the directory and the name are joined
        // with the backslashes the settings leave out.
        QTest::newRow("directory part dropped") << "/home/gk/izvoz/GKL.TXT"
                                                << "\\UVOZ\\"
                                                << "\\\\GK\\UVOZ\\GKL.TXT";
        QTest::newRow("no directory part") << "GKL.TXT"
                                           << "\\UVOZ\\"
                                           << "\\\\GK\\UVOZ\\GKL.TXT";
        QTest::newRow("directory without backslashes") << "GKL.TXT"
                                                       << "UVOZ"
                                                       << "\\\\GK\\UVOZ\\GKL.TXT";
        // "\UVOZ\GK" is taken as a whole directory missing its last backslash, not as a directory
        // and a file.
        QTest::newRow("directory without its last backslash") << "GKL.TXT"
                                                              << "\\UVOZ\\GK"
                                                              << "\\\\GK\\UVOZ\\GK\\GKL.TXT";
        QTest::newRow("no directory") << "GKL.TXT"
                                      << ""
                                      << "\\\\GK\\GKL.TXT";
    }
    void targetPath()
    {
        QFETCH(QString, local);
        QFETCH(QString, directory);
        QFETCH(QString, target);
        QCOMPARE(TargetPath(local, directory, u"\\\\GK"_s), target);
        FakePlatform platform;
        TNTPrivilege privilege(platform);
        RecordingUi ui;
        platform.localFiles[local] = "vsebina";
        QVERIFY(ValidateLogon(privilege, LocalPath(local), u"ana"_s, u"x"_s, directory, u"\\\\GK"_s,
                              QString(), ui));
        // After a full ValidateLogon, the share holds only the target, with no .TMP left, and the
        // local file is gone.
        QCOMPARE(platform.shareFiles.keys(), QStringList{target});
        QVERIFY(platform.localFiles.isEmpty());
    }

    // A local file whose name is the target's path is read from the workstation,
    // never from the share it seems to name.
    void localFileNamedLikeTheTarget()
    {
        FakePlatform platform;
        TNTPrivilege privilege(platform);
        RecordingUi ui;
        const QString path = u"\\\\GK\\UVOZ\\GKL.TXT"_s;
        // The share already holds the same path with other content. The new content must come from
        // the local file and replace the old.
        platform.localFiles[path] = "nova";
        platform.shareFiles[path] = "stara";
        QVERIFY(ValidateLogon(privilege, LocalPath(path), u"ana"_s, u"x"_s, u"\\UVOZ\\"_s,
                              u"\\\\GK"_s, QString(), ui));
        QCOMPARE(ui.messages, QStringList());
        QCOMPARE(platform.shareFiles.value(path), QByteArray("nova"));
        QVERIFY(platform.localFiles.isEmpty());
    }

    // A delivery says what it did and leaves its source where it was: a kept file
    // goes to the target under the name its run gave it and stays in the archive.
    void deliveryReturnsWhatHappened()
    {
        FakePlatform platform;
        TNTPrivilege privilege(platform);
        const QString kept = u"/arhiv/GKL400-000007.TXT"_s;
        platform.localFiles[kept] = bytes(5000);
        const DeliverySettings settings{u"DOM"_s, u"\\\\GK"_s, u"ana"_s, u"x"_s, u"\\UVOZ\\"_s, {}};

        // The source is the kept archive file, but the target takes its name from the run's file,
        // GKL400.TXT. The kept file stays where it was.
        const DeliveryResult result =
            deliver(LocalPath(kept), u"/izvoz/GKL400.TXT"_s, settings, privilege);
        QVERIFY(result.delivered);
        QCOMPARE(result.target, u"\\\\GK\\UVOZ\\GKL400.TXT"_s);
        QCOMPARE(result.reason, QString());
        QCOMPARE(result.bytes, qint64(5000));
        QCOMPARE(platform.shareFiles.value(result.target), bytes(5000));
        QCOMPARE(platform.localFiles.value(kept), bytes(5000));

        // A write fault at byte 2048 leaves the delivery undone: the reason names the target and
        // the fault, no target is created, and the kept file stays.
        platform.faults.writeErrorAt = 2048;
        const DeliveryResult failed =
            deliver(LocalPath(kept), u"/izvoz/GKL401.TXT"_s, settings, privilege);
        QVERIFY(!failed.delivered);
        QCOMPARE(failed.target, u"\\\\GK\\UVOZ\\GKL401.TXT"_s);
        QCOMPARE(failed.reason,
                 u"Napaka pri pisanju izhodne datoteke:  \\\\GK\\UVOZ\\GKL401.TXT\ndevice fault"_s);
        QVERIFY(!platform.shareFiles.contains(failed.target));
        QVERIFY(platform.localFiles.contains(kept));
    }

    // Whatever goes wrong: one message, false, the local file as it was, the old
    // target untouched and no temporary file left behind.
    void failedDelivery_data()
    {
        using Faults = FakePlatform::Faults;
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("computer");
        QTest::addColumn<Faults>("faults");
        QTest::addColumn<QString>("message");
        const QString target = u"\\\\GK\\UVOZ\\GKL.TXT"_s;
        // The temporary name beside the target; making it uncreatable fails the create step.
        const QString tooLate = u"\\\\GK\\UVOZ\\GKL.TXT.TMP"_s;
        const QString noLogon = u"Prijava na racunalnik \\\\GK ni uspela!"_s;
        const QString writing = u"Napaka pri pisanju izhodne datoteke:  "_s + target;
        // Below the failure: why, and what to set right first.
        const QString menu = u" v meniju »Prijava v DOMENO«."_s;
        const QString noCredentials =
            noLogon + u"\nNastavitve dostave nimajo ne uporabnika ne gesla. Vpišite ju"_s + menu;

        // An EACCES answer gives the message about a wrong user or password. ECONNREFUSED gives
        // the message about an unreachable computer, with the system's text for the error.
        QTest::newRow("wrong password")
            << QList<int>{EACCES} << "ana"
            << "\\\\GK" << Faults{}
            << noLogon +
                   u"\nRačunalnik je zavrnil uporabnika ali geslo. Preverite uporabnika, "
                   "geslo in domeno"_s +
                   menu;
        QTest::newRow("connection refused")
            << QList<int>{ECONNREFUSED} << "ana"
            << "\\\\GK" << Faults{}
            << noLogon + u"\nRačunalnik ni dosegljiv (%1). Preverite ime računalnika v meniju "
                         "»Prijava v DOMENO« in ali je računalnik vključen in dosegljiv v "
                         "omrežju."_s.arg(qt_error_string(ECONNREFUSED));
        // No connection answers are needed, because these rows fail before connecting: a blank
        // user with a blank password, or no usable computer.
        QTest::newRow("no credentials") << QList<int>{} << ""
                                        << "\\\\GK" << Faults{} << noCredentials;
        QTest::newRow("blank credentials") << QList<int>{} << " "
                                           << "\\\\GK" << Faults{} << noCredentials;
        QTest::newRow("no computer") << QList<int>{} << "ana"
                                     << "" << Faults{} << noComputerRefusal;
        QTest::newRow("the workstation itself")
            << QList<int>{} << "ana"
            << "DELAVNICA" << Faults{}
            << u"Prijava na racunalnik DELAVNICA ni uspela!\nRačunalnik v nastavitvah dostave je "
               "ta delovna postaja. Vpišite računalnik glavne knjige"_s +
                   menu;
        // The platform's EncryptionUnavailable answer gets its own message naming the
        // encryption=required setting.
        QTest::newRow("encryption the server cannot give")
            << QList<int>{SharePlatform::EncryptionUnavailable} << "ana"
            << "\\\\GK" << Faults{}
            << noLogon + u"\nRačunalnik ne omogoča šifrirane povezave, ki jo zahteva nastavitev "
                         "encryption=required v prenosgk.ini."_s;
        // Connected, but the target is no path on a share: it is never written on
        // the workstation instead.
        QTest::newRow("computer without backslashes")
            << QList<int>{} << "ana"
            << "GK" << Faults{} << u"Ne morem odpreti izhodne datoteke:  GK\\UVOZ\\GKL.TXT"_s;

        // Each Faults row starts from a default, so every row injects one fault.
        Faults faults;
        faults.unopenable = QStringList{u"/izvoz/GKL.TXT"_s};
        QTest::newRow("source cannot be opened")
            << QList<int>{} << "ana"
            << "\\\\GK" << faults << u"Ne morem odpreti vhodne datoteke:  /izvoz/GKL.TXT"_s;
        faults = Faults{};
        faults.uncreatable = QStringList{tooLate};
        QTest::newRow("target cannot be created")
            << QList<int>{} << "ana"
            << "\\\\GK" << faults << u"Ne morem odpreti izhodne datoteke:  "_s + target;
        faults = Faults{};
        // Read and write faults carry the fault text on a second line. A short write at byte 3000
        // gives only the writing message.
        faults.readErrorAt = 4096;
        QTest::newRow("read error") << QList<int>{} << "ana"
                                    << "\\\\GK" << faults
                                    << u"Napaka pri branju vhodne datoteke:  /izvoz/GKL.TXT\n"
                                       "device fault"_s;
        faults = Faults{};
        faults.writeErrorAt = 2048;
        QTest::newRow("write error") << QList<int>{} << "ana"
                                     << "\\\\GK" << faults << writing + u"\ndevice fault"_s;
        faults = Faults{};
        faults.shortWriteAt = 3000;
        QTest::newRow("short write") << QList<int>{} << "ana"
                                     << "\\\\GK" << faults << writing;
        faults = Faults{};
        faults.closeFails = true;
        QTest::newRow("close fails") << QList<int>{} << "ana"
                                     << "\\\\GK" << faults << writing + u"\ndevice fault"_s;
        faults = Faults{};
        faults.renameFails = true;
        QTest::newRow("rename fails")
            << QList<int>{} << "ana"
            << "\\\\GK" << faults << u"Ne morem zamenjati izhodne datoteke:  "_s + target;
    }
    void failedDelivery()
    {
        QFETCH(QList<int>, answers);
        QFETCH(QString, user);
        QFETCH(QString, computer);
        QFETCH(FakePlatform::Faults, faults);
        QFETCH(QString, message);
        FakePlatform platform;
        platform.connectionResults.assign(answers.begin(), answers.end());
        platform.faults = faults;
        const QString local = u"/izvoz/GKL.TXT"_s;
        const QString target = computer + u"\\UVOZ\\GKL.TXT"_s;
        platform.localFiles[local] = bytes(5000);
        // An old target is present, so every row can show that it was left untouched.
        platform.shareFiles[target] = "stara datoteka";
        TNTPrivilege privilege(platform);
        RecordingUi ui;

        // No user name goes with no password.
        const QString password = trimmedBlanks(user).isEmpty() ? user : u"skrivnost"_s;
        // After any failure: exactly one message, the local file unchanged, and the share holding
        // only the old target, with no .TMP.
        QVERIFY(!ValidateLogon(privilege, LocalPath(local), user, password, u"\\UVOZ\\"_s, computer,
                               QString(), ui));
        QCOMPARE(ui.messages, QStringList{message});
        QCOMPARE(platform.localFiles.keys(), QStringList{local});
        QCOMPARE(platform.shareFiles.keys(), QStringList{target});
        QCOMPARE(platform.localFiles.value(local), bytes(5000));
        QCOMPARE(platform.shareFiles.value(target), QByteArray("stara datoteka"));
    }

    void copyIsInBlocksOf2048_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<qint64>>("writes");
        QTest::newRow("empty") << 0 << QList<qint64>{};
        QTest::newRow("one byte") << 1 << QList<qint64>{1};
        QTest::newRow("one block") << 2048 << QList<qint64>{2048};
        // 5000 = 2048 + 2048 + 904. An empty file makes no write at all yet still counts as
        // delivered.
        QTest::newRow("three blocks") << 5000 << QList<qint64>{2048, 2048, 904};
    }
    void copyIsInBlocksOf2048()
    {
        QFETCH(int, size);
        QFETCH(QList<qint64>, writes);
        FakePlatform platform;
        platform.localFiles[u"a"_s] = bytes(size);
        const DeliveryResult copy =
            CopyFileInBlocks(platform, LocalPath(u"a"_s), *SharePath::parse(u"\\\\GK\\b"_s));
        QVERIFY(copy.delivered);
        QCOMPARE(copy.bytes, qint64(size));
        QCOMPARE(platform.writeSizes, writes);
        QCOMPARE(platform.shareFiles.value(u"\\\\GK\\b"_s), bytes(size));
    }

    // The workstation's name cannot be read: the error goes to the caller.
    void unreadableLocalNamePasses()
    {
        FakePlatform platform;
        // Failing to read the workstation's name is not turned into a message. The AppError leaves
        // ValidateLogon, and the local file stays.
        platform.localNameFails = true;
        platform.localFiles[u"/izvoz/GKL.TXT"_s] = "x";
        TNTPrivilege privilege(platform);
        RecordingUi ui;
        QVERIFY_THROWS_EXCEPTION(AppError,
                                 ValidateLogon(privilege, LocalPath(u"/izvoz/GKL.TXT"_s), u"ana"_s,
                                               u"x"_s, u"\\U\\"_s, u"\\\\GK"_s, QString(), ui));
        QVERIFY(platform.localFiles.contains(u"/izvoz/GKL.TXT"_s));
    }
};

QTEST_GUILESS_MAIN(tst_ShareConnection)
#include "tst_shareconnection.moc"
