#pragma once

#include "review/ReportLayout.h"

#include <QString>

#include <functional>

class QPagedPaintDevice;

// A report's pages as they are laid out: the function hands each page to the sink
// it is given, in order, and may throw (a database error while its rows are read).
using ReportPageSource = std::function<void(const ReportPageSink &)>;

// Draws a laid-out report on any paged device: the preview's printer, a real
// printer, a PDF file.
namespace ReportPainter {

// A4 portrait with 10 mm margins, as the report is laid out.
void setUpPage(QPagedPaintDevice &device);

// One page of the device per page of the report, each painted as it comes. False
// when the device cannot be painted on.
bool paint(const ReportPageSource &report, QPagedPaintDevice &device);

// Writes the report to a PDF file; the file appears only when it is complete, never
// after an error of the report's source, which is passed on. On failure returns
// false with the reason in *error.
bool writePdf(const ReportPageSource &report, const QString &path, QString *error);

} // namespace ReportPainter
