#pragma once

#include <QHash>
#include <QString>

#include <optional>

// The settings files an administrator writes by hand ("aliases.ini", "prenosgk.ini"),
// in UTF-8, read as the lines say:
//
//   [section]                 ; a comment after blanks
//   key=value                 ; the value is the text after "=", blanks around it trimmed
//   key="a, b ; c"            ; in double quotes taken as it stands, a quote in it doubled
//
// A line that starts with ";" or "#" is a comment. Sections and keys are matched
// without regard to case. A value that could be meant in more than one way is
// refused when it is asked for, with a message that names the file, the section and
// the key and says how to write it: an unquoted value holding a comma or a quote or
// beginning with "@" (other readers of INI files take these for lists, quoted text
// or typed values), a key written twice in a section, a quote left open.
class IniFile
{
public:
    // Reads the file. A file that is not there reads as empty; one that is there but
    // cannot be read, or holds a line that is neither a section, a key nor a comment,
    // throws AppError naming the file and the reason.
    static IniFile read(const QString &path);

    bool hasSection(const QString &section) const;

    // The key's value; none when the key is not there.
    std::optional<QString> value(const QString &section, const QString &key) const;
    // The same, but a key written with nothing after "=" is refused.
    std::optional<QString> nonEmptyValue(const QString &section, const QString &key) const;
    // The key's whole number from minimum to maximum; none when the key is not there.
    std::optional<qint64> number(const QString &section, const QString &key, qint64 minimum,
                                 qint64 maximum) const;

    // The message for a key the program cannot take: the file, the section and the
    // key, then what is wrong and how to write it.
    QString problem(const QString &section, const QString &key, const QString &what) const;

private:
    struct Entry
    {
        QString value;
        QString refusal; // why the line's value is refused; empty when it is taken
    };
    // The section's entries by key in lower case; sections by name in lower case.
    using Section = QHash<QString, Entry>;

    void addLine(const QString &line, int number, QString &section);
    const Entry *entry(const QString &section, const QString &key) const;

    QString m_name;
    QHash<QString, Section> m_sections;
};
