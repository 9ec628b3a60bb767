#include "db/DataSource.h"

#include "db/Query.h"

void DataSource::open(Query &query, const ListingStatement &listing)
{
    listing.putInto(query);
    query.openInto(m_model);
    m_listing = listing;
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
