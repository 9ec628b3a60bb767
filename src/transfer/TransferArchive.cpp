#include "transfer/TransferArchive.h"

#include "base/AppError.h"
#include "base/PrivateFile.h"
#include "base/ProgramDirectory.h"
#include "base/ProgramPlaces.h"
#include "base/ProgramSettings.h"
#include "base/SystemErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>

#include <cerrno>
#include <memory>

#include <sys/stat.h>

namespace {

constexpr qint64 BlockSize = 1 << 20;

// SHA-256 by OpenSSL, which uses the processor's SHA instructions: the month's file
// is hashed in a twentieth of the time Qt's own implementation takes.
class Sha256
{
public:
    Sha256() : m_context(EVP_MD_CTX_new(), EVP_MD_CTX_free)
    {
        if (!m_context || EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr) != 1)
            throw AppError(QStringLiteral("SHA-256 ni na voljo."));
    }
    void add(const QByteArray &bytes)
    {
        EVP_DigestUpdate(m_context.get(), bytes.constData(), size_t(bytes.size()));
    }
    QString hex()
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        EVP_DigestFinal_ex(m_context.get(), digest, &size);
        return QString::fromLatin1(
            QByteArray(reinterpret_cast<const char *>(digest), int(size)).toHex());
    }

private:
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX *)> m_context;
};

QString keptName(const QString &file, int number, const QDateTime &runStarted, bool repeat)
{
    return QStringLiteral("%1_%2%3_%4")
        .arg(number, 6, 10, QLatin1Char('0'))
        .arg(runStarted.toString(QStringLiteral("yyyyMMdd-HHmmss")),
             repeat ? QStringLiteral("_ponovitev") : QString(), FileNamePart(file));
}

[[noreturn]] void fail(const QString &path, const QString &reason)
{
    throw AppError(QStringLiteral("Ne morem shraniti datoteke v arhiv %1: %2").arg(path, reason));
}

// A kept file that cannot be read is not one whose bytes changed: the user is told
// which it is, since the remedy differs (access rights, not a new run).
[[noreturn]] void unreadable(const QFile &file)
{
    throw AppError(QStringLiteral("Ne morem prebrati shranjene datoteke %1: %2")
                       .arg(file.fileName(), SystemErrors::inSlovenian(file.errorString())));
}

// Installed, the accountants of the group prenosgk share the archive: each may read,
// and so deliver, a copy another one kept, but only its owner may change it. In one
// program directory the copies are their owner's alone.
bool sharedWithTheGroup()
{
    return ProgramPlaces::installed();
}

// A new archive directory gets its mode from who writes in it, never from the
// umask (a service's is 0077): installed, every member of the group adds copies,
// which take the directory's group.
void makeDirectory(const QString &directory)
{
    if (QFileInfo(directory).isDir())
        return;
    if (!QDir().mkpath(directory))
        fail(directory, QStringLiteral("imenika ni mogoče ustvariti"));
    const mode_t mode = sharedWithTheGroup() ? S_IRWXU | S_IRWXG | S_ISGID : S_IRWXU;
    if (::chmod(QFile::encodeName(directory).constData(), mode) != 0)
        fail(directory, qt_error_string(errno));
}

// A file of that name that did not exist before: a second run within the same
// second gets "-2", "-3", ... added.
void createNew(QFile &copy, const QString &directory, const QString &name)
{
    for (int n = 1;; ++n) {
        copy.setFileName(directory +
                         (n == 1 ? name : name + QLatin1Char('-') + QString::number(n)));
        const QString reason = PrivateFile::create(copy, PrivateFile::Creation::New);
        if (reason.isEmpty())
            break;
        if (!copy.exists())
            fail(copy.fileName(), reason);
    }
    if (!sharedWithTheGroup())
        return;
    if (const QString reason = PrivateFile::restrict(copy, PrivateFile::Readers::GroupReads);
        !reason.isEmpty()) {
        copy.close();
        copy.remove();
        fail(copy.fileName(), reason);
    }
}

} // namespace

namespace TransferArchive {

Kept keep(const QString &file, int number, const QDateTime &runStarted, bool repeat)
{
    const QString directory = ProgramSettings::archiveDirectory();
    makeDirectory(directory);
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly))
        fail(file, source.errorString());
    QFile copy;
    createNew(copy, directory, keptName(file, number, runStarted, repeat));

    Sha256 hash;
    QByteArray block;
    while (!(block = source.read(BlockSize)).isEmpty()) {
        hash.add(block);
        if (copy.write(block) != block.size())
            break;
    }
    const bool whole = source.error() == QFileDevice::NoError && source.atEnd() && copy.flush() &&
                       copy.error() == QFileDevice::NoError;
    const QString reason =
        source.error() != QFileDevice::NoError ? source.errorString() : copy.errorString();
    copy.close();
    if (!whole) {
        copy.remove();
        fail(copy.fileName(), reason);
    }
    return {QFileInfo(copy).absoluteFilePath(), hash.hex()};
}

QString sha256Of(const QString &file)
{
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly))
        unreadable(source);
    Sha256 hash;
    QByteArray block;
    while (!(block = source.read(BlockSize)).isEmpty())
        hash.add(block);
    if (source.error() != QFileDevice::NoError)
        unreadable(source);
    return hash.hex();
}

} // namespace TransferArchive
