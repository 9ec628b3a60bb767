#include "db/DataSource.h"

#include "db/Connection.h"
#include "db/Query.h"

void DataSource::open(Query &query, const ListingStatement &listing)
{
    if (Connection::writesBesideReads(listing.alias)) {
        listing.putInto(query);
        m_model.openFrom(query);
    } else {
        openCopy(query, listing);
    }
    m_listing = listing;
}

// The listing's rows are copied, in its order, into a temporary table of the
// connection in one statement, which ends before the grid shows a row; the grid
// then reads the copy as it scrolls. The query keeps the listing's statement; the
// copy is made on a query of its own. The copy of the listing shown before goes
// once the new one is shown.
void DataSource::openCopy(Query &query, const ListingStatement &listing)
{
    listing.putInto(query);
    const QString shown = m_model.table();
    const QString table = QStringLiteral("temp.PRENOSGK_LISTING%1").arg(++m_copies);
    Query copy(QStringLiteral("Qcopy"));
    ListingStatement{listing.alias,
                     QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" AS ") +
                         query.executedSql(),
                     listing.from, listing.to}
        .putInto(copy);
    copy.exec();
    copy.setStatement(listing.alias, QStringLiteral("SELECT COUNT(*) N FROM ") + table);
    copy.open();
    const int rows = int(copy.asInteger(QStringLiteral("N")));
    copy.close();
    m_model.showTable(Connection::database(listing.alias), table, rows);
    if (!shown.isEmpty()) {
        copy.setStatement(listing.alias, QStringLiteral("DROP TABLE IF EXISTS ") + shown);
        copy.exec();
    }
}

void DataSource::clear()
{
    m_model.clear();
    m_listing = ListingStatement();
}

void DataSource::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged(enabled);
}

void DataSource::setCurrentRow(int row)
{
    if (row == m_currentRow)
        return;
    m_currentRow = row;
    emit currentRowChanged(row);
}
