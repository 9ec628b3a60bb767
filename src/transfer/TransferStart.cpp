#include "transfer/TransferStart.h"

#include "base/ProgramDirectory.h"
#include "base/SessionValues.h"
#include "delivery/DeliverySettings.h"
#include "transfer/OutputFiles.h"

namespace TransferStart {

QString rememberExport(RememberedExport &remembered, const QString &outputDirectory,
                       Activity activity)
{
    if (remembered.directory.isEmpty()) {
        remembered.directory = outputDirectory;
        remembered.path = outputDirectory + OutputFiles::defaultFileName(activity);
    }
    return FileNamePart(remembered.path).toLower();
}

QString outputFileName(Activity activity, const DeliverySettings &settings)
{
    const QString name = trialFileName(activity, settings);
    sessionValues().OutputDirectory = QStringLiteral("C:\\");
    return name;
}

QString trialFileName(Activity activity, const DeliverySettings &settings)
{
    SessionValues &s = sessionValues();
    s.TargetFileName = OutputFiles::targetFileName(settings.fileName, activity);
    s.ActivitySuffix = OutputFiles::activitySuffix(activity);
    return OutputFiles::Vstavi400PredPiko(s.TargetFileName, s.ActivitySuffix);
}

QString runningStatus()
{
    return QStringLiteral("Prenos v izvajanju ...");
}

} // namespace TransferStart
