#pragma once

#include "batch/BatchSession.h"

#include <QString>

class UserInterface;

// The exported data report of one transfer, written to a PDF file without a window:
// the transfer is listed as picking it in the history lists it (its registry
// period, its activity found the same way), then printed to the file.
namespace ReportBatch {

// Needs the connection open; messages go through the user interface. The rows go
// from the database into the file as it is painted, never held all at once. Returns a
// BatchStatus: Done, Stopped with one of the program's messages (no such transfer,
// file not written), or Failed on any other error, its text shown.
int run(int transferNumber, const QString &pdfPath, UserInterface &ui);

} // namespace ReportBatch
