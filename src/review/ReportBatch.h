#pragma once

#include <QString>

class TDM;
class UserInterface;

// The exported data report of one transfer, written to a PDF file without a window:
// the transfer is listed as picking it in the history lists it (its registry
// period, its activity found the same way), then printed to the file.
namespace ReportBatch {

enum Status
{
    Done = 0,
    Stopped = 1, // with one of the program's messages (no such transfer, file not written)
    Failed = 2,  // any other error, its text shown
};

// Needs the connection open; messages go through the user interface.
int run(TDM &dm, int transferNumber, const QString &pdfPath, UserInterface &ui);

} // namespace ReportBatch
