#pragma once

#include "base/Activity.h"

#include <QString>

// The names of a run's files, worked out from the delivery settings' file name.
namespace OutputFiles {

// The file name of the delivery settings, or the activity's default when it is blank.
QString targetFileName(const QString &settingsFileName, Activity activity);
// GLKNJIGA.TXT for the own portfolio, KOMISIJA.TXT for the other activities.
QString defaultFileName(Activity activity);

// "401" for the own portfolio, "400" for the other activities: the code the
// general ledger knows the activity's lines by, also in the file's name.
QString activitySuffix(Activity activity);

// The name with the suffix put before every dot of its file-name part:
// GLKNJIGA.TXT -> GLKNJIGA401.TXT, a name without a dot stays as it is. The
// directories of a path keep their names (a dot in them is not touched).
QString Vstavi400PredPiko(const QString &name, const QString &suffix);

// Where the previous output file is kept: the file-name part cut at its first dot,
// followed by ".OLD", in the same directory (GL401.TXT -> GL401.OLD).
QString backupName(const QString &outputFile);

// The temporary file the lines are written to before the output file is complete.
QString temporaryName(const QString &outputFile);

// The files a run writes besides its temporary file.
struct RunFiles
{
    QString output;        // the general-ledger file
    QString errorList;     // "NAPAKE.TXT"
    QString statementCopy; // "shranjenprenosgknov.txt", the selection's statement
    QString refusal;       // why a trial cannot write them; empty when it can
};

// A run's: the output file as named, the error list in the user's place of the
// program (dataPath, with its trailing separator), the statement copy in the
// current directory.
RunFiles runFiles(const QString &outputFile, const QString &dataPath);

// A trial's: the same names, all in the directory; of the output file only its
// file-name part. A directory that does not exist, or in which the trial would
// replace a file of a run (the last run's file may still wait to be delivered),
// is refused.
RunFiles trialFiles(const QString &outputFile, const QString &dataPath, const QString &directory);

} // namespace OutputFiles
