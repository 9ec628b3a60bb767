#include "gui/TForm4.h"

#include "base/Clock.h"
#include "db/DataSource.h"
#include "review/ReportPainter.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>

#include <exception>

ExportedDataReport TForm4::report() const
{
    return ExportedDataReport(m_grid.listing(), Clock::now());
}

void TForm4::preview(QWidget *parent) const
{
    // Printed at one moment: the preview and the pages printed from it show the same.
    const ExportedDataReport pages = report();
    QPrinter printer(QPrinter::HighResolution);
    ReportPainter::setUpPage(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    std::exception_ptr failure;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter *target) {
        // An error must not cross the dialog's event loop: it closes the dialog and
        // is passed on once the dialog has returned.
        try {
            pages.paint(*target);
        } catch (...) {
            failure = std::current_exception();
            QTimer::singleShot(0, &dialog, &QDialog::reject);
        }
    });
    dialog.exec();
    if (failure)
        std::rethrow_exception(failure);
}
