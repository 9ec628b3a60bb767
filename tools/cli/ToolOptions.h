#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// What the command line of prenosgk-tools asks for.
struct ToolOptions
{
    enum class Command
    {
        Help,
        Demo,
        Generate
    };

    Command command = Command::Help;
    QString sqliteFile;
    QString postgres; // "host=... port=... dbname=... user=... password=..."
    bool force = false;
    qint64 bookings = 0;
    QDate from;
    QDate to;

    // Reads the arguments (without the program's name). Throws UsageError.
    static ToolOptions parse(const QStringList &arguments);
    static QString helpText();
};

// A command line that cannot be followed; the text says why.
class UsageError
{
public:
    explicit UsageError(QString text) : m_text(std::move(text)) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};
