#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QSqlRecord>

class Query;

// How a field of a listing is shown: its display width in characters, its number
// format ("####0.00": no thousands separator, two decimals, the workstation's
// decimal separator) and its column title (the field name when empty).
struct FieldDisplay
{
    int width = 0;
    QString format;
    QString title;
};

// The rows of a listing as the grid shows them. Values are formatted here, so that
// neither the statements nor the grid need to know how a field is shown.
//
// The rows come from a query's result (where the driver holds it, as PostgreSQL's
// does, each row is converted when the grid first shows it), or from a table the
// listing was copied into on the connection: that table is read a page at a time
// as the grid shows its rows, each page by a statement that ends at once. SQLite
// keeps a database's read lock while a statement on it is open, and a result the
// grid had read only part of the way would make every other workstation's commit
// wait; a temporary table is the connection's own and holds no lock on the database.
class ListingModel : public QSqlQueryModel
{
    Q_OBJECT
public:
    using QSqlQueryModel::QSqlQueryModel;

    // Opens the query's statement as the model's result, in place of any table.
    // Throws DbError and leaves the model as it was when it cannot be opened.
    void openFrom(Query &query);
    // Shows the rows of a table of the connection (rowid 1 to rows, in that order).
    void showTable(const QSqlDatabase &db, const QString &table, int rows);
    // The table shown; empty when the rows come from a query's result.
    const QString &table() const { return m_copy.name; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex &parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex &parent = QModelIndex()) override;
    void clear() override;
    // The fields, and a row's values, of either kind of listing.
    QSqlRecord record() const;
    QSqlRecord record(int row) const;

    // Display settings by field name (matched without regard to letter case).
    void setFieldDisplay(const QString &field, const FieldDisplay &display);
    void clearFieldDisplays();
    FieldDisplay fieldDisplay(const QString &field) const;

    // Fetches every row of the result.
    void fetchAll();

    QVariant data(const QModelIndex &item, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QVariant value(const QModelIndex &item) const;
    const QList<QVariantList> &page(int number) const;

    // The table shown, none (an empty name) while the rows come from a result.
    struct Table
    {
        QSqlDatabase db;
        QString name;
        QSqlRecord fields;
        int rows = 0;
    };

    QHash<QString, FieldDisplay> m_displays;
    Table m_copy;
    mutable QHash<int, QList<QVariantList>> m_pages;
};
