#pragma once

#include <QString>

class QPagedPaintDevice;
struct ReportLayout;

// Draws a laid-out report on any paged device: the preview's printer, a real
// printer, a PDF file.
namespace ReportPainter {

// A4 portrait with 10 mm margins, as the report is laid out.
void setUpPage(QPagedPaintDevice &device);

// One page of the device per page of the layout. False when the device cannot be
// painted on.
bool paint(const ReportLayout &layout, QPagedPaintDevice &device);

// Writes the report to a PDF file; the file appears only when it is complete. On
// failure returns false with the reason in *error.
bool writePdf(const ReportLayout &layout, const QString &path, QString *error);

} // namespace ReportPainter
