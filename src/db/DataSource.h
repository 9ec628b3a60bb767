#pragma once

#include "db/ListingModel.h"
#include "db/ListingStatement.h"

#include <QObject>

// What the main window's grid shows: the rows of the last listing opened into it.
// While it is disabled the grid is detached and shows nothing, so that a long
// operation can move through the data without the grid following it.
class DataSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    ListingModel &model() { return m_model; }

    // Opens a listing into the model through the query, and remembers it as the
    // listing shown. One that cannot be opened throws DbError and leaves both as
    // they were. On SQLite, where an open result would keep every other session's
    // writes waiting, the model shows a copy of the listing (see ListingModel).
    void open(Query &query, const ListingStatement &listing);
    // The listing last opened; none once the connection is closed.
    const ListingStatement &listing() const { return m_listing; }
    // Empties the model and forgets its listing.
    void clear();

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    // The row the grid stands on (-1 for none); a listing may leave it on its last row.
    int currentRow() const { return m_currentRow; }
    void setCurrentRow(int row);

signals:
    void enabledChanged(bool enabled);
    void currentRowChanged(int row);

private:
    void openCopy(Query &query, const ListingStatement &listing);

    ListingModel m_model;
    int m_copies = 0;
    ListingStatement m_listing;
    bool m_enabled = false;
    int m_currentRow = -1;
};
