#include "transfer/TransferDelivery.h"

#include "base/Clock.h"
#include "base/UserInterface.h"
#include "db/Query.h"
#include "delivery/DeliverySettings.h"
#include "delivery/FileDelivery.h"
#include "transfer/LedgerRecord.h"

#include <functional>

namespace {

// Passes everything on and keeps the last message: why a delivery failed.
class LastMessage : public UserInterface
{
public:
    explicit LastMessage(UserInterface &ui) : m_ui(ui) {}

    void showMessage(const QString &text) override
    {
        m_last = text;
        m_ui.showMessage(text);
    }
    void showError(const QString &text) override
    {
        m_last = text;
        m_ui.showError(text);
    }
    void showStatus(const QString &text) override { m_ui.showStatus(text); }
    void showProgress(int percent) override { m_ui.showProgress(percent); }
    void hideProgress() override { m_ui.hideProgress(); }
    void processPendingMessages() override { m_ui.processPendingMessages(); }
    void showAccount(const QString &title, const QStringList &lines) override
    {
        m_ui.showAccount(title, lines);
    }

    const QString &last() const { return m_last; }

private:
    UserInterface &m_ui;
    QString m_last;
};

// Passes nothing on: a look at the target that fails leaves the delivery itself
// to tell why.
class Quiet : public UserInterface
{
public:
    void showMessage(const QString &) override {}
    void showError(const QString &) override {}
    void showStatus(const QString &) override {}
    void showProgress(int) override {}
    void hideProgress() override {}
    void processPendingMessages() override {}
    void showAccount(const QString &, const QStringList &) override {}
};

std::optional<ShareFileContent> readTarget(const QString &target, bool whole)
{
    const DeliverySettings &settings = deliverySettings();
    Quiet quiet;
    return ReadTarget(target, settings.user, settings.password, settings.computer, settings.domain,
                      quiet, whole);
}

// The transfer whose file the delivery is about to replace at the target, when it
// is another one than the file's own; 0 otherwise.
int replacedTransfer(const QString &target, int ownNumber)
{
    const std::optional<ShareFileContent> content = readTarget(target, false);
    if (!content || !content->exists)
        return 0;
    const int number = LedgerRecord::transferNumberOf(content->head);
    return number == ownNumber ? 0 : number;
}

// A delivered repeat brings the bookings of the transfer it repeats to the
// general ledger: that transfer, when it was never delivered, is settled by it.
void settleRepeated(Query &q, const JournaledFile &file, const QString &target)
{
    const std::optional<TransferJournal::Entry> repeated =
        TransferJournal::newTransfer(q, file.repeatNumber);
    if (repeated && !repeated->delivered.isValid())
        TransferJournal::recordSettled(q, repeated->id, Clock::now(), target, file.journalId);
}

QString unrecordedMessage(const JournaledFile &file, const QString &target)
{
    return QStringLiteral("Prenos %1 je dostavljen na %2, dostava pa ni zapisana v dnevnik "
                          "prenosov PRENOSGKDNEVNIK (dostavljeno, ni zapisano). Ne dostavljajte "
                          "ga znova: program bo dostavo ugotovil na cilju.")
        .arg(QString::number(file.number), target);
}

QString tooLongTarget(const QString &target)
{
    return QStringLiteral("Cilj dostave ima %1 znakov, dnevnik prenosov pa jih sprejme največ "
                          "%2, zato datoteka ni bila poslana: %3")
        .arg(target.size())
        .arg(DeliverySettings::TargetLength)
        .arg(target);
}

// ValidateLogon with the loaded settings; the journal gets where the file went,
// or the last of the delivery's messages as the reason it did not.
TransferJournal::Delivery deliverWith(const DeliverySettings &settings, const QString &localPath,
                                      UserInterface &ui, const std::function<void()> &beforeCopy)
{
    LastMessage tracked(ui);
    TransferJournal::Delivery delivery;
    delivery.target = TargetPath(localPath, settings.directory, settings.computer);
    delivery.delivered =
        ValidateLogon(LocalPath(localPath), settings.user, settings.password, settings.directory,
                      settings.computer, settings.domain, tracked, beforeCopy);
    if (!delivery.delivered)
        delivery.failure = tracked.last();
    return delivery;
}

} // namespace

RecordedDelivery deliverAndRecord(const QString &alias, const JournaledFile &file,
                                  UserInterface &ui)
{
    DeliverySettings &settings = deliverySettings();
    settings.Beri();
    RecordedDelivery result;
    TransferJournal::Delivery &delivery = result.delivery;
    delivery.target = TargetPath(file.localPath, settings.directory, settings.computer);
    Query q(QStringLiteral("Q2"));
    q.setDatabaseName(alias);
    if (delivery.target.size() > DeliverySettings::TargetLength) {
        delivery.failure = tooLongTarget(delivery.target);
        ui.showMessage(delivery.failure);
        delivery.target = delivery.target.left(DeliverySettings::TargetLength);
        TransferJournal::recordDelivery(q, file.journalId, delivery);
        return result;
    }
    // Looked at and recorded once the computer answered: a delivery that never
    // reached it has certainly sent nothing.
    int replaced = 0;
    const QString target = delivery.target;
    delivery = deliverWith(settings, file.localPath, ui, [&] {
        if (file.repeatNumber == 0)
            replaced = replacedTransfer(target, file.number);
        TransferJournal::recordDeliveryStart(q, file.journalId, target);
        q.close();
        ui.showStatus(QStringLiteral("Poteka dostava datoteke na ") + target);
    });
    if (delivery.delivered)
        delivery.replaced = replaced;

    result.recorded = TransferJournal::writeBounded(
        alias,
        [&](Query &q2) {
            TransferJournal::recordDelivery(q2, file.journalId, delivery);
            if (delivery.delivered && file.repeatNumber != 0)
                settleRepeated(q2, file, delivery.target);
        },
        ui);
    if (!result.recorded)
        ui.showMessage(unrecordedMessage(file, delivery.target));
    return result;
}

bool targetHolds(const QString &target, qint64 size, const QString &sha256)
{
    deliverySettings().Beri();
    const std::optional<ShareFileContent> content = readTarget(target, true);
    return content && content->exists && content->size == size &&
           QString::fromLatin1(content->sha256) == sha256;
}
