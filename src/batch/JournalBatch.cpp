#include "batch/JournalBatch.h"

#include "base/SessionValues.h"
#include "batch/BatchSession.h"
#include "db/DataModule.h"
#include "delivery/DeliverySettings.h"
#include "transfer/KeptTransfer.h"
#include "transfer/TransferJournal.h"
#include "transfer/TransferRequest.h"

#include <QIODevice>

namespace JournalBatch {

int deliver(TDM &dm, UserInterface &ui, int number)
{
    const SessionValues &session = sessionValues();
    switch (KeptTransfer::deliver(dm, ui,
                                  {session.DatabaseAlias, session.DatabaseUser, session.DataPath},
                                  number, deliverySettingsForRun())) {
    case KeptTransfer::Outcome::Delivered:
        return BatchStatus::Done;
    case KeptTransfer::Outcome::NotDelivered:
        return BatchStatus::NotDelivered;
    case KeptTransfer::Outcome::NothingToDeliver:
    case KeptTransfer::Outcome::Overtaken:
    case KeptTransfer::Outcome::OtherRun:
        break;
    }
    return BatchStatus::Stopped;
}

int print(TDM &dm, QIODevice &output)
{
    dm.Q2.setDatabaseName(sessionValues().DatabaseAlias);
    for (const QString &line : TransferJournal::lines(dm.Q2))
        output.write((line + QLatin1Char('\n')).toUtf8());
    return BatchStatus::Done;
}

} // namespace JournalBatch
