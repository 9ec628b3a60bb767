#pragma once

#include "base/AppError.h"
#include "delivery/SharePlatform.h"

#include <QMap>
#include <QStringList>

#include <deque>

// A platform without a network: the workstation's files and the shares' files live
// in a map each, by path, connections answer what the test queued, and every call
// is written to a log in order.
class FakePlatform : public SharePlatform
{
public:
    // What each file operation should do wrong; none by default.
    struct Faults
    {
        QStringList unopenable;   // local paths openForReading refuses
        QStringList uncreatable;  // share paths create refuses
        qint64 readErrorAt = -1;  // a read fails once this many bytes were read
        qint64 shortWriteAt = -1; // a write stops short once this many bytes were written
        qint64 writeErrorAt = -1; // a write fails once this many bytes were written
        bool closeFails = false;  // closing a written file fails
        bool renameFails = false;
    };

    QStringList log;
    QMap<QString, QByteArray> localFiles;
    QMap<QString, QByteArray> shareFiles;
    std::deque<int> connectionResults; // answers of addConnection, 0 when none is left
    QString localName = QStringLiteral("DELAVNICA");
    bool localNameFails = false;
    Faults faults;
    QList<qint64> writeSizes;

    // The log names the encryption when it is not the default.
    int addConnection(const QString &remoteName, const QString &password, const QString &userName,
                      const QString &domain, SmbEncryption encryption) override
    {
        static const char *const names[] = {" encryption=off", "", " encryption=required"};
        log << QStringLiteral("connect %1 %2/%3 %4").arg(remoteName, userName, password, domain) +
                   QLatin1String(names[int(encryption)]);
        if (connectionResults.empty())
            return 0;
        const int result = connectionResults.front();
        connectionResults.pop_front();
        return result;
    }
    void cancelConnection(const QString &remoteName) override
    {
        log << QStringLiteral("cancel %1").arg(remoteName);
    }
    QString localComputerName() override
    {
        if (localNameFails)
            throw AppError(QStringLiteral("The name cannot be read."));
        return localName;
    }

    std::unique_ptr<PlatformFile> openForReading(const LocalPath &path) override
    {
        log << QStringLiteral("open %1").arg(path.text());
        if (!localFiles.contains(path.text()) || faults.unopenable.contains(path.text()))
            return nullptr;
        return std::make_unique<File>(*this, localFiles, path.text(), false);
    }
    bool removeLocalFile(const LocalPath &path) override
    {
        log << QStringLiteral("remove %1").arg(path.text());
        return localFiles.remove(path.text()) > 0;
    }
    std::unique_ptr<PlatformFile> create(const SharePath &path) override
    {
        log << QStringLiteral("create %1").arg(path.text());
        if (faults.uncreatable.contains(path.text()))
            return nullptr;
        shareFiles[path.text()].clear();
        return std::make_unique<File>(*this, shareFiles, path.text(), true);
    }
    std::unique_ptr<PlatformFile> openShareFile(const SharePath &path, int *error) override
    {
        log << QStringLiteral("read %1").arg(path.text());
        *error = shareFiles.contains(path.text()) ? 0 : 2; // ENOENT
        if (*error != 0)
            return nullptr;
        return std::make_unique<File>(*this, shareFiles, path.text(), false);
    }
    bool rename(const SharePath &from, const SharePath &to) override
    {
        log << QStringLiteral("rename %1 %2").arg(from.text(), to.text());
        if (faults.renameFails || !shareFiles.contains(from.text()))
            return false;
        shareFiles[to.text()] = shareFiles.take(from.text());
        return true;
    }
    bool removeShareFile(const SharePath &path) override
    {
        log << QStringLiteral("remove %1").arg(path.text());
        return shareFiles.remove(path.text()) > 0;
    }

private:
    class File : public PlatformFile
    {
    public:
        File(FakePlatform &platform, QMap<QString, QByteArray> &files, QString path, bool writing)
            : m_platform(platform), m_files(files), m_path(std::move(path)), m_writing(writing)
        {}
        qint64 read(char *buffer, qint64 size) override
        {
            const Faults &faults = m_platform.faults;
            if (faults.readErrorAt >= 0 && m_position >= faults.readErrorAt)
                return -1;
            const QByteArray data = m_files.value(m_path).mid(m_position, size);
            std::copy(data.begin(), data.end(), buffer);
            m_position += data.size();
            return data.size();
        }
        qint64 write(const char *data, qint64 size) override
        {
            const Faults &faults = m_platform.faults;
            m_platform.writeSizes << size;
            QByteArray &file = m_files[m_path];
            if (faults.writeErrorAt >= 0 && file.size() >= faults.writeErrorAt)
                return -1;
            if (faults.shortWriteAt >= 0 && file.size() + size > faults.shortWriteAt)
                size = faults.shortWriteAt - file.size();
            file.append(data, size);
            return size;
        }
        bool close() override
        {
            m_platform.log << QStringLiteral("close %1").arg(m_path);
            return !(m_writing && m_platform.faults.closeFails);
        }
        QString errorString() const override { return QStringLiteral("device fault"); }

    private:
        FakePlatform &m_platform;
        QMap<QString, QByteArray> &m_files;
        QString m_path;
        bool m_writing;
        qint64 m_position = 0;
    };
};
