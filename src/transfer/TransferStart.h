#pragma once

#include "base/Activity.h"

#include <QString>

struct DeliverySettings;

// What the main window remembers of its exports for the whole session: a directory
// and a path that name the file in the window's caption. The file a run writes
// does not depend on them.
struct RememberedExport
{
    QString directory;
    QString path;
};

// The start of a transfer run: the output file's name from the run's delivery
// settings and the activity, and the session values the run sets on its way.
namespace TransferStart {

// Remembers the activity's default export path while no directory is remembered,
// and returns the caption's file name: the path's file-name part in lower case.
QString rememberExport(RememberedExport &remembered, const QString &outputDirectory,
                       Activity activity);

// Works out the run's output file name from the settings' file name. Sets
// TargetFileName, ActivitySuffix and OutputDirectory ("C:\", what the settings file
// then keeps) in the session.
QString outputFileName(Activity activity, const DeliverySettings &settings);

// The same name for a trial, which leaves OutputDirectory as it is: the settings
// file keeps no trace of it.
QString trialFileName(Activity activity, const DeliverySettings &settings);

// What the working label says while a run is under way: "Prenos v izvajanju ...".
QString runningStatus();

} // namespace TransferStart
