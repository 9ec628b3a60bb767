#include "db/Query.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/OuterJoinRewrite.h"
#include "db/ReadAheadCursor.h"
#include "db/SqlTokenizer.h"
#include "db/SqliteCursor.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQueryModel>

#include <algorithm>
#include <iterator>
#include <optional>

namespace {

// The statement without the ORDER BY that ends it: counting its rows needs no
// sorting. An order that decides which rows there are (LIMIT, OFFSET, FETCH after
// it) stays, and so does everything in parentheses.
QString withoutFinalOrderBy(const QString &sql, const QSqlDatabase &database)
{
    const std::vector<SqlToken> tokens = tokenizeSql(sql, sqlBackend(database));
    qsizetype depth = 0;
    qsizetype orderAt = -1; // character position of the top-level ORDER BY
    qsizetype position = 0;
    for (size_t i = 0; i < tokens.size(); position += tokens[i].text.size(), ++i) {
        const SqlToken &token = tokens[i];
        if (token.kind == SqlToken::Open)
            ++depth;
        else if (token.kind == SqlToken::Close)
            --depth;
        if (depth != 0)
            continue;
        if (token.isKeyword("LIMIT") || token.isKeyword("OFFSET") || token.isKeyword("FETCH"))
            return sql;
        if (token.isKeyword("ORDER"))
            orderAt = position;
    }
    return orderAt < 0 ? sql : sql.left(orderAt);
}

// "YYYY-MM-DD" read digit by digit (a selection brings three dates a row); an
// invalid date for anything else.
QDate isoDate(QStringView text)
{
    if (text.size() != 10 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-'))
        return QDate();
    int parts[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8};
    const int lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p)
        for (int i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return QDate();
            parts[p] = parts[p] * 10 + (c - u'0');
        }
    return QDate(parts[0], parts[1], parts[2]);
}

// A value as a whole number: an integer as it is, a decimal cut to its whole part;
// nothing when it is neither.
std::optional<qint64> wholeNumber(const QVariant &v)
{
    bool ok = false;
    const qint64 whole = v.toLongLong(&ok);
    if (ok)
        return whole;
    const double real = v.toDouble(&ok);
    if (ok)
        return qint64(real);
    return std::nullopt;
}

// Day zero of the date arithmetic: what a missing date reads as.
QDateTime nullDateTime()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

} // namespace

Query::Query(QString name) : m_name(std::move(name)) {}

Query::~Query() = default;

void Query::close()
{
    m_cursor.reset();
    m_query.finish();
    if (m_query.isForwardOnly()) {
        // Dropped now, while its connection is idle: a prepared statement released
        // later would be released in the middle of the next large result read on it.
        m_query = QSqlQuery();
        m_preparedSql.clear();
    }
    m_open = false;
    m_eof = true;
    m_moved = false;
    m_record = QSqlRecord();
    m_fieldIndexes.clear();
}

void Query::setDatabaseName(const QString &alias)
{
    if (alias.compare(m_alias, Qt::CaseInsensitive) != 0) {
        close();
        m_query = QSqlQuery();
        m_preparedSql.clear();
        m_rewritten.clear();
    }
    m_alias = alias;
}

void Query::clearSql()
{
    close();
    m_sql.clear();
    m_params.clear();
}

void Query::addSql(const QString &text)
{
    close();
    if (!m_sql.isEmpty())
        m_sql += QLatin1Char('\n');
    m_sql += text;
}

void Query::setStatement(const QString &alias, const QString &statement)
{
    setDatabaseName(alias);
    setForwardOnly(false);
    clearSql();
    addSql(statement);
}

void Query::setDate(const QString &name, const QDate &date)
{
    m_params.insert(name.toUpper(), date);
}

void Query::setValue(const QString &name, const QVariant &value)
{
    m_params.insert(name.toUpper(), value);
}

QString Query::executedSql() const
{
    if (Connection::dialect(m_alias) == Dialect::Oracle)
        return m_sql;
    // Rewritten once per statement text: a look-up runs its statement for every row.
    if (m_rewrittenFrom != m_sql || m_rewritten.isNull()) {
        m_rewritten = rewriteOuterJoins(m_sql, sqlBackend(Connection::database(m_alias)));
        m_rewrittenFrom = m_sql;
    }
    return m_rewritten;
}

void Query::fail(const QSqlError &error) const
{
    QString text = error.text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("Stavek ni uspel.");
    throw DbError(text, m_sql);
}

// A statement is prepared once and reused while its text and connection stay the
// same: a look-up run for every row of a transfer is then only bound and run again.
void Query::prepare()
{
    const QString text = executedSql();
    if (text == m_preparedSql && m_generation == Connection::generation() &&
        m_query.isForwardOnly() == m_forwardOnly)
        return;
    m_preparedSql.clear();
    m_query = QSqlQuery(m_forwardOnly ? Connection::streamDatabase(m_alias)
                                      : Connection::database(m_alias));
    m_query.setForwardOnly(m_forwardOnly);
    if (!m_query.prepare(text))
        fail(m_query.lastError());
    m_preparedSql = text;
    m_generation = Connection::generation();
}

// Calls bind(":NAME", value) for each parameter that the statement names; a value
// set for a name the statement does not use is left out.
template <typename Bind> void Query::bindParameters(Bind bind) const
{
    const QStringList &names = placeholders();
    for (auto it = m_params.cbegin(); it != m_params.cend(); ++it)
        if (names.contains(it.key()))
            bind(QLatin1Char(':') + it.key(), it.value());
}

// Binds the parameters and runs the prepared statement.
void Query::run(QSqlQuery &query) const
{
    bindParameters(
        [&](const QString &name, const QVariant &value) { query.bindValue(name, value); });
    if (!query.exec())
        fail(query.lastError());
}

// The parameter names of the statement, upper case.
const QStringList &Query::placeholders() const
{
    if (m_placeholderSql != m_sql) {
        static const QRegularExpression placeholder(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
        m_placeholders.clear();
        for (auto it = placeholder.globalMatch(m_sql); it.hasNext();)
            m_placeholders << it.next().captured(1).toUpper();
        m_placeholderSql = m_sql;
    }
    return m_placeholders;
}

void Query::open()
{
    close();
    if (m_forwardOnly) {
        const QSqlDatabase db = Connection::streamDatabase(m_alias);
        if (SqliteCursor::handles(db)) {
            openCursor(db);
            return;
        }
    }
    prepare();
    run(m_query);
    m_record = m_query.record();
    m_open = true;
    m_eof = !m_query.next();
}

// A large result of SQLite, read straight from it.
void Query::openCursor(const QSqlDatabase &db)
{
    if (m_readAhead) {
        ReadAheadCursor::Bindings bindings;
        bindParameters(
            [&](const QString &name, const QVariant &value) { bindings.append({name, value}); });
        m_cursor = ReadAheadCursor::start(db, m_alias, executedSql(), bindings);
    }
    if (!m_cursor) {
        auto cursor = std::make_unique<SqliteCursor>(db, executedSql());
        bindParameters(
            [&](const QString &name, const QVariant &value) { cursor->bind(name, value); });
        m_cursor = std::move(cursor);
    }
    m_record = m_cursor->record();
    m_open = true;
    m_eof = !m_cursor->step();
}

int Query::exec()
{
    close();
    if (placeholders().isEmpty()) {
        // PostgreSQL cannot prepare a statement such as CREATE TABLE; one without
        // parameters needs no preparing and runs as it is.
        m_preparedSql.clear();
        m_query = QSqlQuery(Connection::database(m_alias));
        if (!m_query.exec(executedSql()))
            fail(m_query.lastError());
    } else {
        prepare();
        run(m_query);
    }
    const int changed = m_query.numRowsAffected();
    m_query.finish();
    return changed;
}

int Query::exec(const QVariantList &values)
{
    close();
    prepare();
    for (int i = 0; i < values.size(); ++i)
        m_query.bindValue(i, values.at(i));
    if (!m_query.exec())
        fail(m_query.lastError());
    const int changed = m_query.numRowsAffected();
    m_query.finish();
    return changed;
}

void Query::openInto(QSqlQueryModel &model)
{
    close();
    QSqlQuery query(Connection::database(m_alias));
    if (!query.prepare(executedSql()))
        fail(query.lastError());
    run(query);
    model.setQuery(std::move(query));
    if (model.lastError().isValid())
        fail(model.lastError());
}

void Query::next()
{
    if (eof())
        return;
    m_moved = true;
    if (m_cursor) {
        m_eof = !m_cursor->step();
        return;
    }
    m_eof = !m_query.next();
    if (m_eof && m_query.lastError().isValid())
        fail(m_query.lastError());
}

void Query::first()
{
    if (m_open && m_moved)
        open();
}

qint64 Query::recordCount()
{
    if (m_open && m_query.size() >= 0)
        return m_query.size();

    const QSqlDatabase database =
        m_forwardOnly ? Connection::streamDatabase(m_alias) : Connection::database(m_alias);
    QSqlQuery count(database);
    if (!count.prepare(QStringLiteral("SELECT COUNT(*) FROM (") +
                       withoutFinalOrderBy(executedSql(), database) +
                       QStringLiteral(") prenosgk_rows")))
        fail(count.lastError());
    run(count);
    if (!count.next())
        fail(count.lastError());
    return count.value(0).toLongLong();
}

int Query::fieldIndex(const QString &field) const
{
    const auto sameAddress = [&field](const KnownField &f) {
        return f.name.constData() == field.constData() && f.name.size() == field.size();
    };
    const auto sameText = [&field](const KnownField &f) { return f.name == field; };
    auto known = std::find_if(m_fieldIndexes.cbegin(), m_fieldIndexes.cend(), sameAddress);
    if (known == m_fieldIndexes.cend())
        known = std::find_if(m_fieldIndexes.cbegin(), m_fieldIndexes.cend(), sameText);
    if (known == m_fieldIndexes.cend()) {
        m_fieldIndexes.push_back({field, m_record.indexOf(field)});
        known = std::prev(m_fieldIndexes.cend());
    }
    const int index = known->index;
    if (index < 0 || !m_open)
        throw DbError(QStringLiteral("%1: polja '%2' ni").arg(m_name, field), m_sql);
    return index;
}

QStringList Query::fieldNames() const
{
    QStringList names;
    for (int i = 0; i < m_record.count(); ++i)
        names << m_record.fieldName(i);
    return names;
}

bool Query::isNull(const QString &field) const
{
    const int index = fieldIndex(field);
    return eof() || (m_cursor ? m_cursor->isNull(index) : m_query.isNull(index));
}

QVariant Query::value(const QString &field) const
{
    const int index = fieldIndex(field);
    if (eof())
        return {};
    return m_cursor ? m_cursor->value(index) : m_query.value(index);
}

QString Query::asString(const QString &field) const
{
    const QVariant v = value(field);
    return v.isNull() ? QString() : v.toString();
}

qint64 Query::asInteger(const QString &field) const
{
    const QVariant v = value(field);
    if (v.isNull())
        return 0;
    if (const std::optional<qint64> whole = wholeNumber(v))
        return *whole;
    throw DbError(QStringLiteral("'%1' ni veljavno celo število").arg(v.toString()), m_sql);
}

qint64 Query::asWholeNumber(const QString &field) const
{
    return wholeNumber(value(field)).value_or(0);
}

double Query::asFloat(const QString &field) const
{
    const QVariant v = value(field);
    if (v.isNull())
        return 0.0;
    bool ok = false;
    const double real = v.toDouble(&ok);
    if (!ok)
        throw DbError(QStringLiteral("'%1' ni veljavno število").arg(v.toString()), m_sql);
    return real;
}

QDateTime Query::asDateTime(const QString &field) const
{
    const QVariant v = value(field);
    bool ok = false;
    const QDateTime moment = dateTimeValue(v, &ok);
    if (!ok)
        throw DbError(QStringLiteral("'%1' ni veljaven datum").arg(v.toString().trimmed()), m_sql);
    return moment;
}

QDate Query::asDate(const QString &field) const
{
    const QVariant v = value(field);
    bool ok = false;
    const QDate date = dateValue(v, &ok);
    if (!ok)
        throw DbError(QStringLiteral("'%1' ni veljaven datum").arg(v.toString().trimmed()), m_sql);
    return date;
}

QDateTime dateTimeValue(const QVariant &value, bool *ok)
{
    *ok = true;
    if (value.isNull())
        return nullDateTime();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QDateTime:
        return value.toDateTime();
    default:
        break;
    }
    // SQLite keeps dates as text: "YYYY-MM-DD", with a time of day after a blank or "T".
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return nullDateTime();
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid())
        moment = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!moment.isValid()) {
        const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
        if (date.isValid())
            moment = QDateTime(date, QTime(0, 0));
    }
    *ok = moment.isValid();
    return moment;
}

QDate dateValue(const QVariant &value, bool *ok)
{
    // A date, or SQLite's plain "YYYY-MM-DD" text, straight to a date; everything
    // else (a missing value included) as a date and time.
    if (!value.isNull() && value.typeId() == QMetaType::QDate) {
        *ok = true;
        return value.toDate();
    }
    if (!value.isNull() && value.typeId() == QMetaType::QString) {
        const QDate date = isoDate(value.toString());
        if (date.isValid()) {
            *ok = true;
            return date;
        }
    }
    return dateTimeValue(value, ok).date();
}
