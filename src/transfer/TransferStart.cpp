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

QString outputFileName(Activity activity)
{
    const QString name = trialFileName(activity);
    sessionValues().OutputDirectory = QStringLiteral("C:\\");
    return name;
}

QString trialFileName(Activity activity)
{
    DeliverySettings &settings = deliverySettings();
    settings.Beri();
    SessionValues &s = sessionValues();
    s.TargetFileName = OutputFiles::targetFileName(settings.fileName, activity);
    s.ActivitySuffix = OutputFiles::activitySuffix(activity);
    return OutputFiles::Vstavi400PredPiko(s.TargetFileName, s.ActivitySuffix);
}

QString runningStatus()
{
    return QStringLiteral("Prenos v izvajanju ...");
}

QString periodRefusal(const QDate &from, const QDate &to)
{
    if (from <= to)
        return QString();
    const QString format = QStringLiteral("d.M.yyyy");
    return QStringLiteral("Začetek obdobja (%1) je za njegovim koncem (%2). Popravite datuma; "
                          "prenos se ni začel.")
        .arg(from.toString(format), to.toString(format));
}

} // namespace TransferStart
