/*
 * Derives the names of a run's files from the delivery settings: the target name, its suffixed
 * form, the backup and temporary names, and the sets of files a run or a trial writes. trialFiles
 * builds on runFiles, moving each name into the trial directory. It compares resolved paths so
 * that a trial cannot overwrite one of a run's files.
 */
#include "transfer/OutputFiles.h"

#include "base/ProgramDirectory.h"
#include "transfer/BookingSelection.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Where the file is or would be, its links resolved: two names lead to one file
// when they resolve alike. A file that is not there yet has its directory's.
QString resolvedPath(const QString &file)
{
    const QFileInfo info(file);
    if (const QString existing = info.canonicalFilePath(); !existing.isEmpty())
        return existing;
    // Falls back to the cleaned absolute path when the directory does not exist either, so the
    // comparison still works on the names.
    const QString directory = QFileInfo(info.absolutePath()).canonicalFilePath();
    return directory.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                               : QDir(directory).filePath(info.fileName());
}

} // namespace

namespace OutputFiles {

QString targetFileName(const QString &settingsFileName, Activity activity)
{
    // A name of only spaces counts as blank; a non-blank name is returned untrimmed.
    if (!settingsFileName.trimmed().isEmpty())
        return settingsFileName;
    return defaultFileName(activity);
}

QString defaultFileName(Activity activity)
{
    return activity == Activity::OwnPortfolio ? QStringLiteral("GLKNJIGA.TXT")
                                              : QStringLiteral("KOMISIJA.TXT");
}

QString activitySuffix(Activity activity)
{
    return activity == Activity::OwnPortfolio ? QStringLiteral("401") : QStringLiteral("400");
}

QString Vstavi400PredPiko(const QString &name, const QString &suffix)
{
    if (name.trimmed().isEmpty())
        return QString();
    const qsizetype cut = directoryPartLength(name);
    QString result = name.left(cut);
    // With suffix "401", "A.B.TXT" becomes "A401.B401.TXT", because every dot after the directory
    // part gets the suffix.
    for (const QChar c : QStringView(name).mid(cut)) {
        if (c == QLatin1Char('.'))
            result += suffix;
        result += c;
    }
    return result;
}

QString backupName(const QString &outputFile)
{
    const qsizetype cut = directoryPartLength(outputFile);
    // The dot is searched for only from the start of the file-name part; a name without a dot,
    // such as "GL401", simply gets ".OLD" appended.
    const qsizetype dot = outputFile.indexOf(QLatin1Char('.'), cut);
    return (dot < 0 ? outputFile : outputFile.left(dot)) + QStringLiteral(".OLD");
}

QString temporaryName(const QString &outputFile)
{
    return outputFile + QStringLiteral(".tmp");
}

RunFiles runFiles(const QString &outputFile, const QString &dataPath)
{
    // dataPath is joined without a separator, which is why it must already end in one.
    return {outputFile, dataPath + QStringLiteral("NAPAKE.TXT"),
            BookingSelection::savedStatementFile(), QString()};
}

RunFiles trialFiles(const QString &outputFile, const QString &dataPath, const QString &directory)
{
    const RunFiles run = runFiles(outputFile, dataPath);
    const QDir dir(directory);
    RunFiles trial{dir.filePath(FileNamePart(run.output)),
                   dir.filePath(FileNamePart(run.errorList)),
                   dir.filePath(FileNamePart(run.statementCopy)), QString()};
    // A missing directory still returns the trial names, only with the refusal set.
    if (!QFileInfo(directory).isDir()) {
        trial.refusal = QStringLiteral("Mapa za poskusni prenos ne obstaja: ") + directory;
        return trial;
    }
    // Each of the three run files is compared with each of the three trial files, nine comparisons
    // in all. The first match ends the search, and its resolved path is named in the refusal.
    for (const QString &runFile : {run.output, run.errorList, run.statementCopy}) {
        const QString path = resolvedPath(runFile);
        for (const QString &trialFile : {trial.output, trial.errorList, trial.statementCopy})
            if (resolvedPath(trialFile) == path) {
                trial.refusal = QStringLiteral("Poskusni prenos bi prepisal datoteko prenosa %1: "
                                               "izberite drugo mapo.")
                                    .arg(path);
                return trial;
            }
    }
    return trial;
}

} // namespace OutputFiles
