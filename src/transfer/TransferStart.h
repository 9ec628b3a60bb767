#pragma once

#include "base/Activity.h"
#include "transfer/TransferRequest.h"

#include <QDate>
#include <QString>

// What the main window remembers of its exports for the whole session: a directory
// and a path that name the file in the window's caption. The file a run writes
// does not depend on them.
struct RememberedExport
{
    QString directory;
    QString path;
};

// The start of a transfer run: its request, with the output file's name from the
// run's delivery settings and the activity.
namespace TransferStart {

// Remembers the activity's default export path while no directory is remembered,
// and returns the caption's file name: the path's file-name part in lower case.
QString rememberExport(RememberedExport &remembered, const QString &outputDirectory,
                       Activity activity);

// The run's output file name: the settings' file name (the activity's default when
// blank) with the activity's number before its extension.
QString outputFileName(Activity activity, const DeliverySettings &settings);

// What the settings file keeps as the output directory once a run has started
// ("C:\"); a trial leaves no trace there.
QString outputDirectoryAfterRun();

// The request for a run or, with a trial directory, a trial: the delivery settings
// read once (deliverySettingsForRun), the output file named from them. Throws
// AppError when the settings file cannot be read.
TransferRequest request(const RunContext &context, const TransferScope &scope,
                        const QString &trialDirectory, StopToken &stop);

// What the working label says while a run is under way: "Prenos v izvajanju ...".
QString runningStatus();

// Why a run over the period from..to is refused before it starts: its start
// follows its end, so it would select nothing and say only that there is no data.
// Empty for a period that can be run.
QString periodRefusal(const QDate &from, const QDate &to);

} // namespace TransferStart
