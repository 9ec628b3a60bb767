#pragma once

#include "db/RowCursor.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <utility>

// A SQLite result read on a session of its own by a thread of its own, a few
// thousand rows ahead of the caller: SQLite finds and orders the rows on one core
// while the caller does its work with them on the other. It reads beside the
// caller's session only where that session sees what the caller's does
// (ReadBeside).
class ReadAheadCursor : public RowCursor
{
public:
    using Bindings = QList<std::pair<QString, QVariant>>; // ":NAME" and its value

    // The cursor reading the statement beside the caller's session db of the alias,
    // or none when it cannot (see above) or the statement fails before its first row:
    // the caller then reads it on its own session.
    static std::unique_ptr<ReadAheadCursor> start(const QSqlDatabase &db, const QString &alias,
                                                  const QString &statement,
                                                  const Bindings &bindings);
    ~ReadAheadCursor() override;
    ReadAheadCursor(const ReadAheadCursor &) = delete;
    ReadAheadCursor &operator=(const ReadAheadCursor &) = delete;

    bool step() override;
    const QSqlRecord &record() const override { return m_record; }
    bool isNull(int column) const override;
    QVariant value(int column) const override;

    struct Reader;

private:
    explicit ReadAheadCursor(std::unique_ptr<Reader> reader, QSqlRecord record);

    std::unique_ptr<Reader> m_reader;
    QSqlRecord m_record;
    QList<QVariant> m_batch; // the rows handed over last, a row's columns after another
    qsizetype m_row = -1;    // the row of m_batch the cursor stands on
};
