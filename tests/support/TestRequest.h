#pragma once

#include "base/StopToken.h"
#include "transfer/TransferRequest.h"

// A test's transfer run, on the test database "LB" unless the test names another
// alias: its error list in dataPath, the delivery settings read from their file as
// a run reads them, and a stop token of its own that the test may set.
struct TestRequest
{
    QString dataPath;
    QString alias = QStringLiteral("LB");
    StopToken stop;

    TransferRequest operator()(const TransferScope &scope, const QString &fileName,
                               const QString &trialDirectory = QString())
    {
        return {{alias, QString(), dataPath}, scope, trialDirectory, fileName,
                deliverySettingsForRun(),     &stop};
    }
};
