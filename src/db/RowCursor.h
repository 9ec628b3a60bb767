#pragma once

#include <QSqlRecord>
#include <QVariant>

// A result read forward, row by row, a value at a time (Query reads its large
// results of SQLite through one).
class RowCursor
{
public:
    virtual ~RowCursor() = default;

    // Moves to the next row; false after the last. Throws DbError.
    virtual bool step() = 0;
    virtual const QSqlRecord &record() const = 0;
    virtual bool isNull(int column) const = 0;
    virtual QVariant value(int column) const = 0;
};
