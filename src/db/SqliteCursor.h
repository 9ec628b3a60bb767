#pragma once

#include "db/RowCursor.h"

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

// A SQLite result read forward, straight from SQLite: a value is converted only
// when it is asked for. Qt's driver converts every column of every row to a
// QVariant (and every text to UTF-16 inside SQLite) before anyone asks, which for
// the selection of a month costs more than the reading itself. Values come back as
// Qt's driver gives them: integers as qint64, reals as double, texts as QString.
class SqliteCursor : public RowCursor
{
public:
    // Prepares the statement on the connection; throws DbError with SQLite's text.
    SqliteCursor(const QSqlDatabase &db, const QString &statement);
    ~SqliteCursor() override;
    SqliteCursor(const SqliteCursor &) = delete;
    SqliteCursor &operator=(const SqliteCursor &) = delete;

    // Binds a named parameter (":NAME"; every place it stands in). Dates go as
    // "YYYY-MM-DD", date-times as ISO text, as Qt's driver stores them.
    void bind(const QString &name, const QVariant &value);

    // Moves to the next row; false after the last. Throws DbError.
    bool step() override;

    const QSqlRecord &record() const override { return m_record; }
    bool isNull(int column) const override;
    QVariant value(int column) const override;

    // Whether the connection is one this cursor can read.
    static bool handles(const QSqlDatabase &db);
    // SQLite's own handle of a connection of Qt's SQLite driver; null for any other.
    static sqlite3 *handleOf(const QSqlDatabase &db);

private:
    [[noreturn]] void fail() const;

    sqlite3_stmt *m_statement = nullptr;
    QString m_sql;
    QSqlRecord m_record;
};
