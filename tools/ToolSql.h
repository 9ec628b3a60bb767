#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

// Small helpers the demo and the benchmark generator share for writing a back
// office. Every failure throws DbError (the database's text and the statement).
namespace ToolSql {

bool isPostgres(const QSqlDatabase &db);

// A UTF-8 text of a code table as a value to bind; a null pointer is NULL.
QVariant textOrNull(const char *utf8);

void exec(const QSqlDatabase &db, const QString &sql);
// The first column of the first row (invalid without a row).
QVariant scalar(const QSqlDatabase &db, const QString &sql);

// Throws AppError when any back-office table holds a row: the demo and the
// generator pick their own keys and would collide with rows already there.
void requireEmptyBackOffice(const QSqlDatabase &db);

// Runs work() in one transaction: committed when it returns, rolled back when it throws.
template <typename Work> void inTransaction(QSqlDatabase db, Work work);

void begin(QSqlDatabase &db);
void commit(QSqlDatabase &db);
void rollback(QSqlDatabase &db) noexcept;

} // namespace ToolSql

// Inserts rows into one table with one prepared statement.
class RowWriter
{
public:
    RowWriter(const QSqlDatabase &db, const QString &table, const QStringList &columns);
    // One value per column, in the order of the columns; an invalid QVariant is NULL.
    void add(const QVariantList &values);

private:
    QSqlQuery m_query;
    QString m_sql;
    qsizetype m_columnCount;
};

template <typename Work> void ToolSql::inTransaction(QSqlDatabase db, Work work)
{
    begin(db);
    try {
        work();
    } catch (...) {
        rollback(db);
        throw;
    }
    commit(db);
}
