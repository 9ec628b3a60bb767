#pragma once

#include "db/DataSource.h"
#include "db/Query.h"

// The data module: what the main window's grid shows and the query that lists it.
// Each listing replaces the statement and result the previous one left. Every
// other statement of the program runs on a query of the module that owns it.
//
// The program creates one at start and keeps it to the end.
class TDM
{
public:
    TDM() = default;
    TDM(const TDM &) = delete;
    TDM &operator=(const TDM &) = delete;

    Query Q1{QStringLiteral("Q1")}; // the listings of the grid
    DataSource DataSource1;         // feeds the grid; disabled at start

    // Closes the grid's query and empties the grid, then closes the connection.
    void closeConnection(const QString &alias);
};
