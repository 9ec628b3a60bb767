#include "db/ListingModel.h"

#include "db/DbError.h"
#include "db/Query.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <utility>

namespace {

// Rows of a listing's table read at once: a few screens of the grid.
constexpr int pageRows = 256;
// Pages kept: a grid scrolled over a whole month reads its pages again rather
// than keeping the month.
constexpr int keptPages = 64;

} // namespace

void ListingModel::setFieldDisplay(const QString &field, const FieldDisplay &display)
{
    m_displays.insert(field.toUpper(), display);
    emit headerDataChanged(Qt::Horizontal, 0, qMax(0, columnCount() - 1));
}

void ListingModel::clearFieldDisplays()
{
    m_displays.clear();
}

FieldDisplay ListingModel::fieldDisplay(const QString &field) const
{
    return m_displays.value(field.toUpper());
}

void ListingModel::openFrom(Query &query)
{
    // One reset for the grid, after the model no longer shows a table.
    beginResetModel();
    Table shown = std::exchange(m_copy, Table());
    m_pages.clear();
    try {
        query.openInto(*this);
    } catch (...) {
        m_copy = std::move(shown);
        endResetModel();
        throw;
    }
    endResetModel();
}

void ListingModel::showTable(const QSqlDatabase &db, const QString &table, int rows)
{
    QSqlQuery fields(db);
    if (!fields.exec(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE 0")))
        throw DbError(fields.lastError().text(), fields.lastQuery());
    beginResetModel();
    QSqlQueryModel::clear();
    m_copy = {db, table, fields.record(), rows};
    m_pages.clear();
    endResetModel();
}

int ListingModel::rowCount(const QModelIndex &parent) const
{
    if (m_copy.name.isEmpty())
        return QSqlQueryModel::rowCount(parent);
    return parent.isValid() ? 0 : m_copy.rows;
}

int ListingModel::columnCount(const QModelIndex &parent) const
{
    if (m_copy.name.isEmpty())
        return QSqlQueryModel::columnCount(parent);
    return parent.isValid() ? 0 : m_copy.fields.count();
}

bool ListingModel::canFetchMore(const QModelIndex &parent) const
{
    return m_copy.name.isEmpty() && QSqlQueryModel::canFetchMore(parent);
}

void ListingModel::fetchMore(const QModelIndex &parent)
{
    if (m_copy.name.isEmpty())
        QSqlQueryModel::fetchMore(parent);
}

void ListingModel::clear()
{
    beginResetModel();
    m_copy = Table();
    m_pages.clear();
    QSqlQueryModel::clear();
    endResetModel();
}

QSqlRecord ListingModel::record() const
{
    return m_copy.name.isEmpty() ? QSqlQueryModel::record() : m_copy.fields;
}

QSqlRecord ListingModel::record(int row) const
{
    if (m_copy.name.isEmpty())
        return QSqlQueryModel::record(row);
    QSqlRecord values = m_copy.fields;
    for (int column = 0; column < values.count(); ++column)
        values.setValue(column, value(index(row, column)));
    return values;
}

// A cell as the result or the table holds it.
QVariant ListingModel::value(const QModelIndex &item) const
{
    if (m_copy.name.isEmpty())
        return QSqlQueryModel::data(item, Qt::DisplayRole);
    if (!item.isValid() || item.row() >= m_copy.rows)
        return QVariant();
    const QList<QVariantList> &rows = page(item.row() / pageRows);
    const int row = item.row() % pageRows;
    if (row >= rows.size() || item.column() >= rows[row].size())
        return QVariant();
    return rows[row][item.column()];
}

// The table's rows of one page, read by a statement that is done before the grid
// paints them. A page that cannot be read shows as empty rows: a grid has nowhere
// to report it.
const QList<QVariantList> &ListingModel::page(int number) const
{
    const auto kept = m_pages.constFind(number);
    if (kept != m_pages.cend())
        return *kept;
    if (m_pages.size() >= keptPages)
        m_pages.clear();
    QList<QVariantList> rows;
    QSqlQuery read(m_copy.db);
    read.setForwardOnly(true);
    if (read.prepare(QStringLiteral("SELECT * FROM ") + m_copy.name +
                     QStringLiteral(" WHERE rowid > ? AND rowid <= ? ORDER BY rowid"))) {
        read.addBindValue(qint64(number) * pageRows);
        read.addBindValue(qint64(number + 1) * pageRows);
        if (read.exec())
            while (read.next()) {
                QVariantList row;
                row.reserve(m_copy.fields.count());
                for (int column = 0; column < m_copy.fields.count(); ++column)
                    row << read.value(column);
                rows << row;
            }
    }
    return *m_pages.insert(number, rows);
}

void ListingModel::fetchAll()
{
    // A model that was never given a result claims it can fetch more and never
    // does: stop as soon as a fetch brings nothing.
    while (canFetchMore()) {
        const int rows = rowCount();
        fetchMore();
        if (rowCount() == rows)
            break;
    }
}

namespace {

// A date the way the workstation writes one, with its time of day where it has one.
// PostgreSQL delivers dates as dates; SQLite keeps them as ISO text ("2019-01-15",
// "2019-02-03T14:30:00.000"), which is recognised by its shape.
QVariant shownDate(const QVariant &value)
{
    QDateTime moment;
    switch (value.typeId()) {
    case QMetaType::QDate:
        return QLocale().toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::QDateTime:
        moment = value.toDateTime();
        break;
    case QMetaType::QString: {
        static const QRegularExpression isoDate(
            QStringLiteral("^\\d{4}-\\d{2}-\\d{2}([T ]\\d{2}:\\d{2}(:\\d{2}(\\.\\d+)?)?)?$"));
        if (!isoDate.match(value.toString()).hasMatch())
            return value;
        bool ok = false;
        moment = dateTimeValue(value, &ok);
        if (!ok)
            return value;
        break;
    }
    default:
        return value;
    }
    if (moment.time() == QTime(0, 0))
        return QLocale().toString(moment.date(), QLocale::ShortFormat);
    return QLocale().toString(moment, QLocale::ShortFormat);
}

} // namespace

QVariant ListingModel::data(const QModelIndex &item, int role) const
{
    // A view asks for many roles of every cell it paints; only these two depend on
    // the field's display settings.
    if (role == Qt::EditRole)
        return value(item);
    if (role != Qt::DisplayRole && role != Qt::TextAlignmentRole)
        return m_copy.name.isEmpty() ? QSqlQueryModel::data(item, role) : QVariant();
    const FieldDisplay display = fieldDisplay(record().fieldName(item.column()));
    const bool amount = display.format == QLatin1String("####0.00");
    if (role == Qt::TextAlignmentRole)
        return amount ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    const QVariant shown = value(item);
    if (shown.isNull())
        return QString();
    if (amount) {
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale.toString(shown.toDouble(), 'f', 2);
    }
    return shownDate(shown);
}

QVariant ListingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        const QString name = record().fieldName(section);
        const FieldDisplay display = fieldDisplay(name);
        return display.title.isEmpty() ? name : display.title;
    }
    return QSqlQueryModel::headerData(section, orientation, role);
}
