#include "delivery/FileDelivery.h"

#include "base/ProgramDirectory.h"
#include "base/ProgramSettings.h"
#include "base/UserInterface.h"
#include "delivery/ShareConnection.h"
#include "delivery/SharePlatform.h"
#include "delivery/SmbEncryption.h"
#include "delivery/Trim.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cerrno>

namespace {

constexpr qint64 BlockSize = 2048;

// A message and the reason the platform gave, if any.
QString withReason(const QString &message, const QString &reason)
{
    return reason.isEmpty() ? message : message + QLatin1Char('\n') + reason;
}

// Copies all blocks; false after a message on a read or write error.
bool copyBlocks(PlatformFile &from, PlatformFile &to, const QString &source, const QString &target,
                UserInterface &ui)
{
    char buffer[BlockSize];
    for (;;) {
        const qint64 read = from.read(buffer, BlockSize);
        if (read < 0) {
            ui.showMessage(
                withReason(QStringLiteral("Napaka pri branju vhodne datoteke:  ") + source,
                           from.errorString()));
            return false;
        }
        if (read == 0)
            return true;
        const qint64 written = to.write(buffer, read);
        if (written != read) {
            ui.showMessage(
                withReason(QStringLiteral("Napaka pri pisanju izhodne datoteke:  ") + target,
                           written < 0 ? to.errorString() : QString()));
            return false;
        }
    }
}

// The name the copy is written under until it is complete, so that the general
// ledger never finds half a file under the name it imports.
SharePath temporaryTargetName(const SharePath &target)
{
    return target.withSuffix(QStringLiteral(".TMP"));
}

QString failedLogon(const QString &computer)
{
    return QStringLiteral("Prijava na racunalnik ") + computer + QStringLiteral(" ni uspela!");
}

const QString settingsMenu = QStringLiteral("meniju »Prijava v DOMENO«");

// Why the connection was not attempted, and what the user sets first.
QString refusalReason(TNTPrivilege &privilege, const QString &computer)
{
    const QString machine = trimmedBlanks(computer);
    if (machine.isEmpty())
        return QStringLiteral("Nastavitve dostave nimajo računalnika. Vpišite ga v %1.")
            .arg(settingsMenu);
    if (machine == trimmedBlanks(privilege.LocalComputerName()))
        return QStringLiteral("Računalnik v nastavitvah dostave je ta delovna postaja. Vpišite "
                              "računalnik glavne knjige v %1.")
            .arg(settingsMenu);
    return QStringLiteral("Nastavitve dostave nimajo ne uporabnika ne gesla. Vpišite ju v %1.")
        .arg(settingsMenu);
}

// Why a connection failed, and what the user sets right first, on a line of its own
// below the failure.
QString connectionReason(TNTPrivilege &privilege, const QString &computer, int result)
{
    switch (result) {
    case TNTPersistent::NotAttempted:
        return refusalReason(privilege, computer);
    case SharePlatform::EncryptionUnavailable:
        return QStringLiteral("Računalnik ne omogoča šifrirane povezave, ki jo zahteva nastavitev "
                              "encryption=required v prenosgk.ini.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Računalnik je zavrnil uporabnika ali geslo. Preverite uporabnika, "
                              "geslo in domeno v %1.")
            .arg(settingsMenu);
    case EINVAL:
        return QStringLiteral("Ime računalnika ni veljavno. Vpišite ga v %1 v obliki "
                              "\\\\RAČUNALNIK.")
            .arg(settingsMenu);
    default:
        return QStringLiteral("Računalnik ni dosegljiv (%1). Preverite ime računalnika v %2 in "
                              "ali je računalnik vključen in dosegljiv v omrežju.")
            .arg(qt_error_string(result), settingsMenu);
    }
}

// Connects with the credentials and the encryption of prenosgk.ini; false after a
// message when it cannot.
bool connectTo(TNTPrivilege &privilege, const QString &user, const QString &password,
               const QString &computer, const QString &domain, UserInterface &ui)
{
    const std::optional<SmbEncryption> encryption = smbEncryptionSetting();
    if (!encryption) {
        ui.showMessage(withReason(
            failedLogon(computer),
            QStringLiteral("Nastavitev encryption v prenosgk.ini je \"%1\"; dovoljene so off, "
                           "desired in required.")
                .arg(ProgramSettings::deliveryEncryption())));
        return false;
    }
    privilege.setDomainName(domain);
    privilege.setMachineName(computer);
    privilege.LogonAs.UserName = user;
    privilege.LogonAs.Password = password;
    privilege.Encryption = *encryption;
    if (const int result = privilege.ConnectIpc(); result != 0) {
        ui.showMessage(
            withReason(failedLogon(computer), connectionReason(privilege, computer, result)));
        return false;
    }
    return true;
}

} // namespace

bool ValidateLogon(const LocalPath &localPath, const QString &user, const QString &password,
                   const QString &directory, const QString &computer, const QString &domain,
                   UserInterface &ui, const std::function<void()> &beforeCopy)
{
    return ValidateLogon(NTPrivilege1(), localPath, user, password, directory, computer, domain, ui,
                         beforeCopy);
}

bool ValidateLogon(TNTPrivilege &privilege, const LocalPath &localPath, const QString &user,
                   const QString &password, const QString &directory, const QString &computer,
                   const QString &domain, UserInterface &ui,
                   const std::function<void()> &beforeCopy)
{
    if (!connectTo(privilege, user, password, computer, domain, ui))
        return false;
    const QString targetText = TargetPath(localPath.text(), directory, computer);
    const std::optional<SharePath> target = SharePath::parse(targetText);
    if (!target) {
        ui.showMessage(QStringLiteral("Ne morem odpreti izhodne datoteke:  ") + targetText);
        return false;
    }
    if (beforeCopy)
        beforeCopy();
    if (!CopyFileInBlocks(privilege.platform(), localPath, *target, ui))
        return false;
    privilege.platform().removeLocalFile(localPath);
    return true;
}

std::optional<ShareFileContent> ReadTarget(const QString &target, const QString &user,
                                           const QString &password, const QString &computer,
                                           const QString &domain, UserInterface &ui, bool whole)
{
    return ReadTarget(NTPrivilege1(), target, user, password, computer, domain, ui, whole);
}

std::optional<ShareFileContent> ReadTarget(TNTPrivilege &privilege, const QString &target,
                                           const QString &user, const QString &password,
                                           const QString &computer, const QString &domain,
                                           UserInterface &ui, bool whole)
{
    if (!connectTo(privilege, user, password, computer, domain, ui))
        return std::nullopt;
    const std::optional<SharePath> path = SharePath::parse(target);
    if (!path) {
        ui.showMessage(QStringLiteral("Ne morem odpreti izhodne datoteke:  ") + target);
        return std::nullopt;
    }
    int error = 0;
    const std::unique_ptr<PlatformFile> file = privilege.platform().openShareFile(*path, &error);
    ShareFileContent content;
    if (!file) {
        if (error == ENOENT)
            return content;
        ui.showMessage(withReason(QStringLiteral("Ne morem prebrati datoteke:  ") + target,
                                  qt_error_string(error)));
        return std::nullopt;
    }
    content.exists = true;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    char buffer[BlockSize];
    for (qint64 read; (read = file->read(buffer, BlockSize)) != 0;) {
        if (read < 0) {
            ui.showMessage(withReason(QStringLiteral("Ne morem prebrati datoteke:  ") + target,
                                      file->errorString()));
            file->close();
            return std::nullopt;
        }
        if (content.head.size() < ShareFileContent::HeadSize)
            content.head.append(buffer,
                                std::min(read, ShareFileContent::HeadSize - content.head.size()));
        if (!whole && content.head.size() == ShareFileContent::HeadSize)
            break;
        hash.addData(QByteArrayView(buffer, read));
        content.size += read;
    }
    file->close();
    if (whole)
        content.sha256 = hash.result().toHex();
    else
        content.size = 0;
    return content;
}

QString TargetPath(const QString &localPath, const QString &directory, const QString &computer)
{
    // A directory that was never set, or written without its backslashes, would
    // otherwise glue the names into one ("\\HOSTGK400.TXT"): a backslash goes
    // between two parts where neither has one.
    const QChar separator = QLatin1Char('\\');
    QString target = computer;
    for (const QString &part : {directory, FileNamePart(localPath)}) {
        if (!target.isEmpty() && !target.endsWith(separator) && !part.isEmpty() &&
            !part.startsWith(separator))
            target += separator;
        target += part;
    }
    return target;
}

bool CopyFileInBlocks(SharePlatform &platform, const LocalPath &source, const SharePath &target,
                      UserInterface &ui)
{
    const std::unique_ptr<PlatformFile> from = platform.openForReading(source);
    if (!from) {
        ui.showMessage(QStringLiteral("Ne morem odpreti vhodne datoteke:  ") + source.text());
        return false;
    }
    const SharePath temporary = temporaryTargetName(target);
    const std::unique_ptr<PlatformFile> to = platform.create(temporary);
    if (!to) {
        from->close();
        ui.showMessage(QStringLiteral("Ne morem odpreti izhodne datoteke:  ") + target.text());
        return false;
    }

    bool complete = copyBlocks(*from, *to, source.text(), target.text(), ui);
    from->close();
    if (!to->close() && complete) {
        ui.showMessage(
            withReason(QStringLiteral("Napaka pri pisanju izhodne datoteke:  ") + target.text(),
                       to->errorString()));
        complete = false;
    }
    if (complete && !platform.rename(temporary, target)) {
        ui.showMessage(QStringLiteral("Ne morem zamenjati izhodne datoteke:  ") + target.text());
        complete = false;
    }
    if (!complete)
        platform.removeShareFile(temporary);
    return complete;
}
