#pragma once

#include <QDateTime>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <memory>

#include <vector>

class QSqlQueryModel;
class RowCursor;

// A named query, owned by the module whose statements it runs; the name stands in
// its error messages. Each use names the connection (the alias), puts a statement
// in and opens or executes it:
//
//     Query q(QStringLiteral("Q2"));
//     q.setStatement(alias, QStringLiteral("SELECT ... WHERE K.DATUMV>=:DATUM1 ..."));
//     q.setDate(QStringLiteral("DATUM1"), from);
//     q.open();
//     for (; !q.eof(); q.next())
//         use(q.asString(QStringLiteral("KONTO")));
//
// Statements are written in the Oracle "(+)" dialect; on a back end without it
// they are rewritten just before they run, and sql() keeps the program's text.
// Field names are matched without regard to letter case. Failures throw DbError.
class Query
{
public:
    explicit Query(QString name);
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    const QString &name() const { return m_name; }

    void close();
    void setDatabaseName(const QString &alias);
    // A forward-only result is read one row at a time and never held whole: for a
    // selection that may be large. Other results are small and kept whole, so that
    // other statements may run while one is read.
    void setForwardOnly(bool forwardOnly) { m_forwardOnly = forwardOnly; }
    // A forward-only result of SQLite read ahead by a session and thread of its own,
    // where that session sees what the query's session sees (ReadAheadCursor): for
    // a large result read inside a read transaction that has already read.
    void setReadAhead(bool readAhead) { m_readAhead = readAhead; }

    void clearSql();
    void addSql(const QString &text);

    // The convention in one call: closes the query, names the connection, asks for
    // a result read whole, and puts the statement in (its parameters are set
    // afterwards). Results are never live: rows are changed with statements.
    void setStatement(const QString &alias, const QString &statement);
    // The same on the connection the query already names: for a worker thread, which
    // names its connection once and never reads the session's values.
    void setStatement(const QString &statement) { setStatement(m_alias, statement); }
    const QString &alias() const { return m_alias; }
    const QString &sql() const { return m_sql; }

    // Named parameters (":DATUM1" in the text); a name may occur several times.
    void setDate(const QString &name, const QDate &date);
    void setValue(const QString &name, const QVariant &value);

    // Runs a statement with a result and stands on its first row.
    void open();
    // Runs a statement without a result (CREATE TABLE, INSERT, UPDATE, DELETE).
    // Returns the number of rows it changed.
    int exec();
    // The same for a statement whose values stand in its text as '?', bound in
    // order; it is prepared once while its text stays the same.
    int exec(const QVariantList &values);
    // Runs the statement into a model for a grid (rows are fetched as the grid needs them).
    void openInto(QSqlQueryModel &model);

    bool isOpen() const { return m_open; }
    bool eof() const { return !m_open || m_eof; }
    void next();
    // Back to the first row (runs the statement again when the cursor has moved on).
    void first();
    // Number of rows of the statement's result, counted by the database. It may be
    // asked before the statement is opened; a forward-only result being read must
    // not be asked (on PostgreSQL the count would end its reading).
    qint64 recordCount();

    bool isNull(const QString &field) const;
    QVariant value(const QString &field) const;
    QString asString(const QString &field) const; // null gives ""
    qint64 asInteger(const QString &field) const; // null gives 0
    // The value as a whole number, 0 when it is empty or cannot be read as a number.
    qint64 asWholeNumber(const QString &field) const;
    double asFloat(const QString &field) const;       // null gives 0
    QDateTime asDateTime(const QString &field) const; // null gives 30 December 1899
    // The date of asDateTime(), without the local-time conversion a date and time
    // costs: for a large result read row by row.
    QDate asDate(const QString &field) const;
    QStringList fieldNames() const;

    // The statement as the back end runs it (rewritten for its dialect).
    QString executedSql() const;

private:
    void prepare();
    void openCursor(const QSqlDatabase &db);
    template <typename Bind> void bindParameters(Bind bind) const;
    void run(QSqlQuery &query) const;
    const QStringList &placeholders() const;
    int fieldIndex(const QString &field) const;
    [[noreturn]] void fail(const QSqlError &error) const;

    QString m_name;
    QString m_alias;
    QString m_sql;
    QString m_preparedSql;
    QHash<QString, QVariant> m_params;
    QSqlQuery m_query;
    std::unique_ptr<RowCursor> m_cursor; // a forward-only result of SQLite
    QSqlRecord m_record;
    bool m_forwardOnly = false;
    bool m_readAhead = false;
    bool m_open = false;
    bool m_eof = true;
    bool m_moved = false;
    quint64 m_generation = 0;
    mutable QString m_rewrittenFrom;
    mutable QString m_rewritten;
    mutable QString m_placeholderSql;
    mutable QStringList m_placeholders;
    // Field positions by the names asked for: a large result asks the same few
    // names for every row, mostly by the same constants. A name is found first by
    // the address of its text (the copy kept here holds that text, so no other text
    // can take its address), and only then by the text itself.
    struct KnownField
    {
        QString name;
        int index;
    };
    mutable std::vector<KnownField> m_fieldIndexes;
};

// A field's value read as a date and time, the way Query::asDateTime() reads it
// (null gives day zero); for values taken from a model rather than a query. *ok
// turns false when the value is not a date.
QDateTime dateTimeValue(const QVariant &value, bool *ok);
// The date of dateTimeValue(), the way Query::asDate() reads it: without the
// local-time conversion a date and time costs, for values read row by row.
QDate dateValue(const QVariant &value, bool *ok);
