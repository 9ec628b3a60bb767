/*
 * Sets up a transfer run: it remembers the caption's export path, names the output file from the
 * delivery settings, builds the request, and gives the status text and the period check. The
 * request reads the delivery settings once, and its file name is taken from that same read.
 */
#include "transfer/TransferStart.h"

#include "base/ProgramDirectory.h"
#include "delivery/DeliverySettings.h"
#include "transfer/OutputFiles.h"

namespace TransferStart {

QString rememberExport(RememberedExport &remembered, const QString &outputDirectory,
                       Activity activity)
{
    // Only the first call, when no directory is remembered yet, sets both fields; later calls keep
    // them, even for another activity.
    if (remembered.directory.isEmpty()) {
        remembered.directory = outputDirectory;
        remembered.path = outputDirectory + OutputFiles::defaultFileName(activity);
    }
    return FileNamePart(remembered.path).toLower();
}

QString outputFileName(Activity activity, const DeliverySettings &settings)
{
    return OutputFiles::Vstavi400PredPiko(OutputFiles::targetFileName(settings.fileName, activity),
                                          OutputFiles::activitySuffix(activity));
}

QString outputDirectoryAfterRun()
{
    return QStringLiteral("C:\\");
}

TransferRequest request(const RunContext &context, const TransferScope &scope,
                        const QString &trialDirectory, StopToken &stop)
{
    // The file name starts empty and is filled from request.delivery, so it agrees with the
    // settings the request carries.
    TransferRequest request{context, scope, trialDirectory, QString(), deliverySettingsForRun(),
                            &stop};
    request.fileName = outputFileName(scope.activity, request.delivery);
    return request;
}

QString runningStatus()
{
    return QStringLiteral("Prenos v izvajanju ...");
}

QString periodRefusal(const QDate &from, const QDate &to)
{
    // Equal dates pass, so a period of one day is run.
    if (from <= to)
        return QString();
    const QString format = QStringLiteral("d.M.yyyy");
    return QStringLiteral("Začetek obdobja (%1) je za njegovim koncem (%2). Popravite datuma; "
                          "prenos se ni začel.")
        .arg(from.toString(format), to.toString(format));
}

} // namespace TransferStart
