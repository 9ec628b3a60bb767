#include "base/PrivateFile.h"

#include <QFile>
#include <QTemporaryFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t ownerOnly = S_IRUSR | S_IWUSR;

// The system's words, but for what stands at the name where a file should be.
QString reasonFor(int error)
{
    switch (error) {
    case ELOOP:
        return QStringLiteral("na njenem mestu je simbolna povezava");
    case ENXIO: // a FIFO that nobody reads, opened without waiting
        return QStringLiteral("na njenem mestu ni navadna datoteka");
    default:
        return qt_error_string(error);
    }
}

// A file with a second name is another file too: emptying it through this name
// would empty that one.
QString unfit(const struct stat &status, bool oneName)
{
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("na njenem mestu ni navadna datoteka");
    if (oneName && status.st_nlink != 1)
        return QStringLiteral("datoteka ima še drugo ime (trdo povezavo)");
    return QString();
}

// Opened by its name but not emptied: what stands there is looked at first. A
// FIFO nobody reads fails at once instead of waiting for a reader.
QString createOwnerOnly(const QByteArray &path, PrivateFile::Creation how, struct stat &created)
{
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC |
                      (how == PrivateFile::Creation::New ? O_EXCL : 0);
    const int fd = ::open(path.constData(), flags, ownerOnly);
    if (fd < 0)
        return reasonFor(errno);
    QString reason = ::fstat(fd, &created) != 0 ? qt_error_string(errno) : unfit(created, true);
    // An existing file keeps its permissions otherwise.
    if (reason.isEmpty() && (::ftruncate(fd, 0) != 0 || ::fchmod(fd, ownerOnly) != 0))
        reason = qt_error_string(errno);
    ::close(fd);
    return reason;
}

} // namespace

namespace PrivateFile {

QString create(QFile &file, Creation how)
{
    struct stat created = {};
    if (const QString reason = createOwnerOnly(QFile::encodeName(file.fileName()), how, created);
        !reason.isEmpty())
        return reason;
    // Opened again by its name, so that the file keeps it; it must be the very
    // file just made, not one put in its place meanwhile.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return file.errorString();
    struct stat opened = {};
    if (::fstat(file.handle(), &opened) != 0 || opened.st_dev != created.st_dev ||
        opened.st_ino != created.st_ino) {
        file.close();
        return QStringLiteral("datoteko je med ustvarjanjem zamenjalo kaj drugega");
    }
    return QString();
}

QString restrict(QFileDevice &file, Readers readers)
{
    mode_t mode = ownerOnly;
    if (readers == Readers::Group)
        mode |= S_IRGRP | S_IWGRP;
    else if (readers == Readers::GroupReads)
        mode |= S_IRGRP;
    if (::fchmod(file.handle(), mode) != 0)
        return qt_error_string(errno);
    return QString();
}

QString replace(const QString &fileName, const QByteArray &bytes, bool *uncreated,
                Readers readers)
{
    // Made exclusively and for its readers only, never through a link.
    QTemporaryFile next(fileName + QStringLiteral(".XXXXXX"));
    const bool opened = next.open();
    if (uncreated)
        *uncreated = !opened;
    if (!opened)
        return next.errorString();
    if (const QString reason = restrict(next, readers); !reason.isEmpty())
        return reason;
    if (next.write(bytes) != bytes.size() || !next.flush())
        return next.errorString();
    if (::fsync(next.handle()) != 0 || ::rename(QFile::encodeName(next.fileName()).constData(),
                                                QFile::encodeName(fileName).constData()) != 0)
        return qt_error_string(errno);
    next.setAutoRemove(false);
    return QString();
}

bool moveAside(const QString &fileName, const QString &newName)
{
    const QByteArray path = QFile::encodeName(fileName);
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status = {};
    const bool fit =
        ::fstat(fd, &status) == 0 && unfit(status, true).isEmpty() && ::fchmod(fd, ownerOnly) == 0;
    ::close(fd);
    return fit && ::rename(path.constData(), QFile::encodeName(newName).constData()) == 0;
}

QString read(QFile &file, Links links, bool *unfitFile)
{
    bool ignored = false;
    bool &notPlain = unfitFile ? *unfitFile : ignored;
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == Links::Refuse ? O_NOFOLLOW : 0);
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(), flags);
    if (fd < 0) {
        const int error = errno;
        notPlain = error == ELOOP && links == Links::Refuse;
        return reasonFor(error);
    }
    struct stat status = {};
    const bool known = ::fstat(fd, &status) == 0;
    const QString reason = known ? unfit(status, false) : qt_error_string(errno);
    notPlain = known && !reason.isEmpty();
    if (!reason.isEmpty()) {
        ::close(fd);
        return reason;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return file.errorString();
    return QString();
}

} // namespace PrivateFile
