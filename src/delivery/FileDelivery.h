#pragma once

#include "delivery/DeliveryPaths.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class SharePlatform;
class TNTPrivilege;
class UserInterface;

// Delivers the general-ledger file: connects to the computer's IPC$ share with the
// user name and password (NTPrivilege1) and the encryption of prenosgk.ini, copies
// the local file to the computer, the directory and the local file's name joined
// ("\\HOST" + "\SHARE\DIR\" + "NAME") and, once the copy is complete there,
// removes the local file.
//
// Returns true only when the file arrived whole. Otherwise it has shown why (a
// failed connection, an encryption the server cannot give or a setting that names
// none, a file that cannot be opened, a read or write error), the local file stays
// and no partial file carries the target's name. Throws AppError when the
// workstation's own name cannot be read.
//
// beforeCopy, when given, is called once the connection is made and before the
// first byte is written; what it throws stops the delivery before anything is sent.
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

// Reads a target file back over the connection ValidateLogon makes, with the same
// credentials: whole, or only its head (size and sha256 then stay empty). Nothing
// after a message when the computer cannot be reached or the file cannot be read;
// exists false when there is no such file.
std::optional<ShareFileContent> ReadTarget(const QString &target, const QString &user,
                                           const QString &password, const QString &computer,
                                           const QString &domain, UserInterface &ui, bool whole);
std::optional<ShareFileContent> ReadTarget(TNTPrivilege &privilege, const QString &target,
                                           const QString &user, const QString &password,
                                           const QString &computer, const QString &domain,
                                           UserInterface &ui, bool whole);

// Where the delivery puts a local file: the computer, the directory and the local
// file's name joined, with a backslash between two where neither has one.
QString TargetPath(const QString &localPath, const QString &directory, const QString &computer);

// Copies a file in blocks of 2048 bytes. The copy is written under a temporary
// name beside the target and takes the target's name, replacing an older file,
// only when complete. Returns false after a message when it could not be made;
// the temporary file is then removed.
bool CopyFileInBlocks(SharePlatform &platform, const LocalPath &source, const SharePath &target,
                      UserInterface &ui);
