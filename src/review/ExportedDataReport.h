#pragma once

#include "db/ListingStatement.h"
#include "review/ReportLayout.h"

#include <QDateTime>
#include <QLocale>

class QPagedPaintDevice;

// The exported data report of a listing: its rows read from the database as the
// pages are painted, with their group sums, grand sums and balance. The preview,
// the printer and a PDF file all print it the same way.
class ExportedDataReport
{
public:
    ExportedDataReport(ListingStatement listing, QDateTime printedAt, QLocale locale = QLocale())
        : m_listing(std::move(listing)), m_printedAt(std::move(printedAt)),
          m_locale(std::move(locale))
    {}

    // Paints the report's pages as its rows arrive; false when the device cannot be
    // painted on. Throws DbError when the rows cannot be read.
    bool paint(QPagedPaintDevice &device) const;

    // Writes the report to a PDF file; false with the reason in *error when it
    // cannot. Throws DbError when the rows cannot be read; no file is left then.
    bool writePdf(const QString &path, QString *error) const;

    // Hands on the report's pages as its rows arrive. Throws DbError.
    void layOut(const ReportPageSink &sink) const;

private:
    ListingStatement m_listing;
    QDateTime m_printedAt;
    QLocale m_locale;
};
