#pragma once

#include "review/ExportedDataReport.h"

class DataSource;
class QWidget;

// The report form: its one report is of the listing the grid shows.
class TForm4
{
public:
    explicit TForm4(DataSource &grid) : m_grid(grid) {}

    // The report of the grid's listing, printed now: its rows are read again from
    // the database as it is painted.
    ExportedDataReport report() const;

    // The print preview of the report, from which the user prints; returns when it
    // is closed. Throws DbError when the rows cannot be read.
    void preview(QWidget *parent) const;

private:
    DataSource &m_grid;
};
