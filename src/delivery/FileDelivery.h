#pragma once

#include "delivery/DeliveryPaths.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class SharePlatform;
class TNTPrivilege;
class UserInterface;
struct DeliverySettings;

// What a delivery did: whether the file arrived whole, where it went or was to go,
// why it did not (in the words the user is shown) and how many bytes were written.
struct DeliveryResult
{
    bool delivered = false;
    QString target;
    QString reason; // empty when delivered
    qint64 bytes = 0;
};

// Delivers a file of the workstation: connects to the settings' computer's IPC$
// share with their user name and password and the encryption of prenosgk.ini,
// copies the file to the computer, the directory and the target's name joined
// ("\\HOST" + "\SHARE\DIR\" + "NAME"; the name is the file name part of
// targetName), written under a temporary name and renamed once complete.
//
// The source stays where it is: whoever hands it over decides what becomes of it.
// When the file did not arrive whole, no partial file carries the target's name.
// Throws AppError when the workstation's own name cannot be read.
//
// beforeCopy, when given, is called once the connection is made and before the
// first byte is written; what it throws stops the delivery before anything is sent.
DeliveryResult deliver(const LocalPath &source, const QString &targetName,
                       const DeliverySettings &settings, TNTPrivilege &connection,
                       const std::function<void()> &beforeCopy = {});

// The delivery as the run has always called it: the local file under its own
// name, through the program's connection NTPrivilege1. Returns true only when the
// file arrived whole, and then removes the local file; otherwise it has shown why
// (a failed connection, an encryption the server cannot give or a setting that
// names none, a file that cannot be opened, a read or write error) and the local
// file stays. Throws where deliver() throws.
bool ValidateLogon(const LocalPath &localPath, const QString &user, const QString &password,
                   const QString &directory, const QString &computer, const QString &domain,
                   UserInterface &ui, const std::function<void()> &beforeCopy = {});

// The same through a given connection.
bool ValidateLogon(TNTPrivilege &privilege, const LocalPath &localPath, const QString &user,
                   const QString &password, const QString &directory, const QString &computer,
                   const QString &domain, UserInterface &ui,
                   const std::function<void()> &beforeCopy = {});

// What a file on a share holds, as far as a delivery needs to know it.
struct ShareFileContent
{
    static constexpr qint64 HeadSize = 4096;

    bool exists = false;
    qint64 size = 0;
    QByteArray sha256; // hexadecimal
    QByteArray head;   // the first HeadSize bytes, enough for the first data lines
};

// Reads a target file back over a connection made as deliver() makes it, with the
// settings' credentials: whole, or only its head (size and sha256 then stay
// empty). Nothing after a message when the computer cannot be reached or the file
// cannot be read; exists false when there is no such file.
std::optional<ShareFileContent> ReadTarget(TNTPrivilege &privilege, const QString &target,
                                           const DeliverySettings &settings, UserInterface &ui,
                                           bool whole);

// Where the delivery puts a local file: the computer, the directory and the local
// file's name joined, with a backslash between two where neither has one.
QString TargetPath(const QString &localPath, const QString &directory, const QString &computer);

// Copies a file in blocks of 2048 bytes. The copy is written under a temporary
// name beside the target and takes the target's name, replacing an older file,
// only when complete; otherwise the temporary file is removed and the result says
// why.
DeliveryResult CopyFileInBlocks(SharePlatform &platform, const LocalPath &source,
                                const SharePath &target);
