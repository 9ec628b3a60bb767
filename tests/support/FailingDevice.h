#pragma once

#include <QIODevice>

// A device that gives (or takes) a number of bytes and then fails, as a disk or a
// network share can in the middle of a file.
class FailingDevice : public QIODevice
{
public:
    // Reading gives these bytes and then fails; writing fails at once. The error
    // is told in the words of the failure it stands for.
    explicit FailingDevice(QByteArray readable,
                           const QString &error = QStringLiteral("Input/output error"))
        : m_readable(std::move(readable)), m_error(error)
    {
        setErrorString(m_error);
    }

    // Opening clears a device's error text; this one keeps telling its failure.
    bool open(OpenMode mode) override
    {
        const bool opened = QIODevice::open(mode);
        setErrorString(m_error);
        return opened;
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = std::min<qint64>(maxSize, m_readable.size() - m_position);
        if (count <= 0)
            return -1;
        memcpy(data, m_readable.constData() + m_position, size_t(count));
        m_position += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_readable;
    QString m_error;
    qint64 m_position = 0;
};
