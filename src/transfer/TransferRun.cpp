#include "transfer/TransferRun.h"

#include "base/AppError.h"
#include "base/Clock.h"
#include "base/PrivateFile.h"
#include "base/StopToken.h"
#include "base/UserInterface.h"
#include "db/Connection.h"
#include "db/DataModule.h"
#include "delivery/DeliverySettings.h"
#include "transfer/BookingMarking.h"
#include "transfer/BookingStamping.h"
#include "transfer/ErrorList.h"
#include "transfer/KeptTransfer.h"
#include "transfer/LedgerFile.h"
#include "transfer/OutputFiles.h"
#include "transfer/RecordMapper.h"
#include "transfer/RunLock.h"
#include "transfer/SelectionStatements.h"
#include "transfer/TransferArchive.h"
#include "transfer/TransferDelivery.h"
#include "transfer/TransferJournal.h"
#include "transfer/TransferRegistry.h"
#include "transfer/TransferStart.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

using End = TransferOutcome::End;

// Everything the run reads to decide what it writes and stamps sees one state of
// the database; the snapshot ends when the file is complete, or on any way out,
// once the run's selection is closed.
class ReadSnapshot
{
public:
    explicit ReadSnapshot(const QString &alias) : m_alias(alias)
    {
        Connection::beginReadSnapshot(m_alias);
    }
    ~ReadSnapshot()
    {
        try {
            end();
        } catch (const AppError &) {
            // A connection lost on the way: the server ends the transaction with it.
        }
    }
    ReadSnapshot(const ReadSnapshot &) = delete;
    ReadSnapshot &operator=(const ReadSnapshot &) = delete;

    void end()
    {
        if (m_ended)
            return;
        m_ended = true;
        if (Connection::isOpen(m_alias))
            Connection::endReadSnapshot(m_alias);
    }

private:
    const QString m_alias;
    bool m_ended = false;
};

// The grid does not follow the run through the selection. However the run ends,
// early or by an error, the grid gets back what it showed.
class DetachedGrid
{
public:
    explicit DetachedGrid(DataSource &source) : m_source(source), m_wasEnabled(source.enabled())
    {
        m_source.setEnabled(false);
    }
    ~DetachedGrid()
    {
        if (!m_attached)
            m_source.setEnabled(m_wasEnabled);
    }
    DetachedGrid(const DetachedGrid &) = delete;
    DetachedGrid &operator=(const DetachedGrid &) = delete;

    // The run's own listing follows.
    void attach()
    {
        m_attached = true;
        m_source.setEnabled(true);
    }

private:
    DataSource &m_source;
    const bool m_wasEnabled;
    bool m_attached = false;
};

struct TableCheck
{
    QString query;
    QString statement;
    QString message;
};

// Opens each code table the export reads; the first that cannot be opened is named.
const TableCheck *failingTableCheck(const QString &alias)
{
    static const TableCheck checks[] = {
        {QStringLiteral("Q2"),
         QStringLiteral("SELECT IDDOG,IDPOG, SFDJV FROM DOG ") + QStringLiteral(" WHERE IDDOG=0 "),
         QStringLiteral("Ne morem odpreti tabele :LB:dog")},
        {QStringLiteral("Q3"),
         QStringLiteral("SELECT SFVLT,ST FROM VLT ") + QStringLiteral(" WHERE SFVLT=' ' "),
         QStringLiteral("Ne morem odpreti tabele :LB:vlt")},
        {QStringLiteral("Q4"),
         QStringLiteral("SELECT CTRL, OZNAKA, SALDAKONTEN FROM SIFKONT ") +
             QStringLiteral(" WHERE CTRL=0 "),
         QStringLiteral("Ne morem odpreti tabele :LB:sifkont")},
    };
    for (const TableCheck &check : checks) {
        try {
            Query q(check.query);
            q.setStatement(alias, check.statement);
            q.open();
        } catch (const AppError &) {
            return &check;
        }
    }
    return nullptr;
}

// What a run starts from, before it has done anything.
TransferOutcome startingOutcome(const TransferScope &scope, const OutputFiles::RunFiles &files,
                                bool trial)
{
    TransferOutcome outcome;
    outcome.trial = trial;
    outcome.repeatNumber = scope.repeatNumber;
    outcome.file = QFileInfo(files.output).absoluteFilePath();
    return outcome;
}

// One transfer run, step by step. Each step that can end the run early says so by
// returning false, after it has set the outcome and told the user why. A trial
// goes through the same steps into its own files, and skips those that take,
// stamp, record, rotate or deliver.
class Export
{
public:
    Export(TDM &dm, UserInterface &ui, const TransferRun::Listing &listing,
           const TransferRequest &request, const OutputFiles::RunFiles &files)
        : m_dm(dm), m_ui(ui), m_listing(listing), m_alias(request.context.alias),
          m_user(request.context.user), m_delivery(request.delivery), m_stop(*request.stop),
          m_scope(request.scope), m_fileName(files.output), m_files(files),
          m_newTransfer(request.scope.repeatNumber == 0), m_trial(request.trial()),
          m_started(Clock::now()), m_outcome(startingOutcome(request.scope, files, request.trial()))
    {}

    // The steps, and the journal row of a run that took the lock and recorded no
    // transfer: also when an error ends it.
    TransferOutcome run()
    {
        try {
            runSteps();
        } catch (const AppError &error) {
            m_outcome.end = End::Failed;
            journalUncommitted(error.text());
            throw;
        }
        journalUncommitted(m_reason);
        return outcome();
    }

    // What the run has done so far.
    TransferOutcome outcome() const
    {
        TransferOutcome outcome = m_outcome;
        if (m_errors)
            outcome.errors = m_errors->counts();
        if (m_journalId != 0)
            outcome.journalRow = m_journalId;
        return outcome;
    }

private:
    void runSteps()
    {
        if (!checkTrialDirectory())
            return;
        // A trial takes no number and so needs no lock: it only reads.
        if (!m_trial) {
            if (!takeRunLock())
                return;
            tellUndelivered();
        }
        // Begun under the lock: the run sees every transfer committed before it.
        m_snapshot.emplace(m_alias);
        if (!selectBookings())
            return;
        takeTransferNumber();
        if (!openErrorList())
            return;
        startStamping();
        m_selection->open();
        if (!prepareFiles() || !checkCodeTables() || !writeLines() || !completeFile())
            return;
        if (!m_trial && (!keepFile() || !stampAndRecord()))
            return;
        deliver();
        finish();
    }

    bool stop(End end, const QString &message)
    {
        m_ui.hideProgress();
        if (!message.isEmpty())
            m_ui.showMessage(message);
        m_outcome.end = end;
        m_reason = message;
        return false;
    }

    // What ended a run that recorded no transfer, as IZID says it.
    QString uncommittedOutcome() const
    {
        switch (m_outcome.end) {
        case End::NoData:
            return QStringLiteral("BREZ PODATKOV");
        case End::FileNotWritable:
            return QStringLiteral("DATOTEKA");
        case End::CheckTable:
            return QStringLiteral("TABELA");
        case End::Cancelled:
            return QStringLiteral("PREKINJEN");
        case End::Completed:
            return QStringLiteral("NI OZNACEN"); // the stamps were rolled back
        case End::OtherRun:
        case End::Failed:
            break;
        }
        return QStringLiteral("NAPAKA");
    }

    // A run that took the lock and ended without a committed journal row writes its
    // own, once its stamps are rolled back and its snapshot has ended, so that the
    // row stands on its own; it waits for the journal within the lock wait. A
    // journal that cannot be written then changes nothing of what the run tells.
    void journalUncommitted(const QString &reason)
    {
        if (!m_lock || m_journalId != 0)
            return;
        m_stamping.reset();
        endSnapshot();
        TransferJournal::Entry entry = journalEntry();
        entry.ended = Clock::now();
        entry.outcome = uncommittedOutcome();
        entry.reason = !reason.isEmpty() ? reason
                       : m_outcome.end == End::NoData
                           ? QStringLiteral("Ni podatkov za prenos.")
                           : QStringLiteral("Prenos je bil prekinjen (Konec ali signal za konec).");
        TransferJournal::writeBounded(
            m_alias, [&](Query &q) { m_outcome.journalRow = TransferJournal::record(q, entry); },
            m_ui);
    }

    // Before anything is read or any file touched: one run at a time per database,
    // so that a number is taken once and a booking goes into one file.
    bool takeRunLock()
    {
        QString refusal;
        m_lock = RunLock::take(m_alias, m_user, &refusal);
        if (!m_lock)
            return stop(End::OtherRun, refusal);
        TransferJournal::ensureTable(m_alias);
        return true;
    }

    // Earlier new transfers that never reached the general ledger: whoever runs
    // next hears of them, until they are delivered.
    void tellUndelivered() { KeptTransfer::tellUndelivered(m_ui, m_alias, m_delivery); }

    // A trial writes into a directory the user names, makes none and replaces no
    // file of a run there.
    bool checkTrialDirectory()
    {
        if (m_files.refusal.isEmpty())
            return true;
        return stop(End::FileNotWritable, m_files.refusal);
    }

    // The selection, and its row count. A new transfer reads its bookings once
    // before the selection: the keys it stamps, the selection's row count, what it
    // cannot carry, and whether an amount stops it; a repeat asks for that last one
    // by a pass of its own.
    bool selectBookings()
    {
        m_selection.emplace(m_ui, m_alias, m_scope, m_files.statementCopy);
        if (m_newTransfer)
            m_selection->read([this] {
                m_selected = BookingMarking::selectedBookings(m_alias, m_scope);
            });
        if (!m_newTransfer || m_selected.unusableAmount)
            m_selection->checkAmounts();
        m_outcome.rows = m_newTransfer ? m_selected.rows : m_selection->count();
        if (m_outcome.rows > 0)
            return true;
        BookingSelection::reportNoData(m_ui, m_scope.activity);
        return false;
    }

    // Taken under the run lock, so that no other run takes it meanwhile, and before
    // any file is touched: a registry that cannot be read refuses the run. A trial
    // only reads it: the number a run would take now.
    void takeTransferNumber()
    {
        m_outcome.transferNumber = TransferRegistry::StevilkaPrenosNov(m_alias);
    }

    // The error list first: without it the run could not tell what it left out.
    bool openErrorList()
    {
        m_errorFile.setFileName(m_files.errorList);
        m_errorFile.remove();
        if (const QString reason = PrivateFile::create(m_errorFile); !reason.isEmpty())
            return stop(End::FileNotWritable, QStringLiteral("Ne morem ustvariti seznama napak ") +
                                                  m_errorFile.fileName() + QStringLiteral(": ") +
                                                  reason);
        m_errors.emplace(m_errorFile);
        m_outcome.errorList = QFileInfo(m_errorFile).absoluteFilePath();
        for (const auto &[key, account] : m_selected.withoutAccount)
            m_errors->bookingWithoutAccount(key, account);
        return true;
    }

    // From here on the stamps are written beside the file; every way out of the run
    // before the file is complete rolls them back.
    void startStamping()
    {
        if (m_newTransfer && !m_trial)
            m_stamping.emplace(m_alias, m_scope, m_outcome.transferNumber,
                               std::move(m_selected.keys), m_stop);
    }

    // The previous file becomes the backup (a trial's file replaces the one in its
    // directory); the output file is created empty and the lines go to a temporary
    // file first, a new one: whatever a previous run or anyone else left at its name
    // is removed, never written through.
    bool prepareFiles()
    {
        if (!m_trial) {
            const QString backup = OutputFiles::backupName(m_fileName);
            QFile::remove(backup);
            // A link or anything else planted at the name stays, and is refused below.
            PrivateFile::moveAside(m_fileName, backup);
        }
        QFile output(m_fileName);
        if (const QString reason = PrivateFile::create(output); !reason.isEmpty())
            return stop(End::FileNotWritable, QStringLiteral("Ne morem pisati v datoteko .. ") +
                                                  m_fileName + QStringLiteral(": ") + reason);
        output.close();
        m_temporary.setFileName(OutputFiles::temporaryName(m_fileName));
        m_temporary.remove();
        if (!PrivateFile::create(m_temporary, PrivateFile::Creation::New).isEmpty())
            return stop(End::FileNotWritable,
                        QStringLiteral("Ne morem pisati v datoteko ") + m_temporary.fileName());
        return true;
    }

    bool checkCodeTables()
    {
        if (const TableCheck *failed = failingTableCheck(m_alias))
            return stop(End::CheckTable, failed->message);
        return true;
    }

    // The header and a line for each row of the selection; the user can end the
    // program at every tenth row.
    bool writeLines()
    {
        m_detachedGrid.emplace(m_dm.DataSource1);
        LedgerFile ledger(m_temporary, *m_errors);
        ledger.writeHeader();

        RecordMapper mapper(m_alias, m_ui, *m_errors, m_scope.activity, m_outcome.transferNumber);
        mapper.preload(m_selected.persons);
        m_ui.showStatus(QStringLiteral("Poteka prepis v tekst datoteko..."));
        m_ui.processPendingMessages();
        qint64 k = 1;
        int shownPercent = -1;
        for (Query &q1 = m_selection->rows(); !q1.eof(); q1.next()) {
            // The bar and its label change a hundred times a run, not once a row.
            if (const int percent = int(k * 100 / m_outcome.rows); percent != shownPercent) {
                shownPercent = percent;
                m_ui.showProgress(percent);
            }
            if (k % 10 == 0)
                m_ui.processPendingMessages();
            if (m_stop.requested()) {
                m_stop.clear();
                return stop(End::Cancelled, QString());
            }
            const LedgerValues values = mapper.map(q1);
            if (ledger.write(values, k++))
                m_outcome.summary.addLine(values);
            else
                m_outcome.summary.addSkipped();
        }
        m_outcome.lines = ledger.lineCount();
        return true;
    }

    // The complete temporary file takes the output file's name in one step.
    bool completeFile()
    {
        if (!m_temporary.flush() || m_temporary.error() != QFileDevice::NoError)
            return stop(End::FileNotWritable, QStringLiteral("Ne morem pisati v datoteko ") +
                                                  m_temporary.fileName() + QStringLiteral(": ") +
                                                  m_temporary.errorString());
        m_temporary.close();
        // A list cut short by a full disk would hide bookings the accountant must see.
        if (!m_errorFile.flush() || m_errorFile.error() != QFileDevice::NoError)
            return stop(End::FileNotWritable, QStringLiteral("Ne morem pisati v datoteko ") +
                                                  m_errorFile.fileName() + QStringLiteral(": ") +
                                                  m_errorFile.errorString());
        m_errorFile.close();
        endSnapshot();

        QFile::remove(m_fileName);
        if (!QFile::rename(OutputFiles::temporaryName(m_fileName), m_fileName))
            return stop(End::FileNotWritable,
                        QStringLiteral("Ne morem pisati v datoteko .. ") + m_fileName);
        m_outcome.fileComplete = true;
        return true;
    }

    // The bytes of every run are kept before the delivery starts.
    bool keepFile()
    {
        try {
            m_kept = TransferArchive::keep(m_fileName, m_outcome.transferNumber, m_started,
                                           !m_newTransfer);
        } catch (const AppError &error) {
            return stop(End::FileNotWritable, error.text());
        }
        m_outcome.keptFile = m_kept.path;
        return true;
    }

    // Stamped and recorded before the file leaves: a file delivered while its
    // bookings stay unstamped would see them transferred again by the next run. A
    // new transfer's journal row goes with its stamps; a repeat writes its own.
    bool stampAndRecord()
    {
        if (!m_newTransfer) {
            Query journal(QStringLiteral("Q2"));
            journal.setDatabaseName(m_alias);
            m_journalId = TransferJournal::record(journal, journalEntry());
            return true;
        }
        if (!m_lock->held()) {
            m_stamping.reset();
            m_reason = lostLockMessage();
            m_ui.showMessage(m_reason);
            return true;
        }
        m_outcome.stamped = m_stamping->finish(m_ui, journalEntry());
        m_journalId = m_stamping->journalId();
        m_reason = m_stamping->failureMessage();
        if (!m_outcome.stamped && m_stop.requested()) {
            m_stop.clear();
            return stop(End::Cancelled, QString());
        }
        return true;
    }

    QString lostLockMessage() const
    {
        return QStringLiteral("Povezava, ki je varovala prenos pred drugimi prenosi, je bila "
                              "prekinjena. Knjižbe niso označene s številko %1, prenos ni vpisan "
                              "v PRENOSGKNOV in datoteka ni bila poslana.")
            .arg(m_outcome.transferNumber);
    }

    TransferJournal::Entry journalEntry() const
    {
        TransferJournal::Entry entry;
        entry.started = m_started;
        entry.scope = m_scope;
        entry.number = m_outcome.transferNumber;
        entry.user = m_user;
        entry.workstation = RunLock::workstation();
        entry.file = QFileInfo(m_fileName).absoluteFilePath();
        entry.kept = m_kept.path;
        entry.lines = m_outcome.lines;
        entry.sha256 = m_kept.sha256;
        return entry;
    }

    void deliver()
    {
        if (m_trial || (!m_outcome.stamped && m_newTransfer))
            return;
        const RecordedDelivery recorded = deliverAndRecord(
            m_alias,
            {m_journalId, m_outcome.transferNumber, m_scope.repeatNumber, m_fileName, m_fileName},
            m_delivery, m_ui);
        m_outcome.delivered = recorded.delivery.delivered;
        m_outcome.deliveryRecorded = recorded.recorded;
        m_outcome.replacedTransfer = recorded.delivery.replaced;
        m_outcome.deliveryFailure = recorded.delivery.failure;
        // The file went whole to the general ledger: no copy of it stays on the
        // workstation, but the archive's.
        if (m_outcome.delivered)
            QFile::remove(m_fileName);
        if (!m_delivery.computer.trimmed().isEmpty())
            m_outcome.deliveryTarget = recorded.delivery.target;
    }

    // The grid gets the run's listing back, and the user the number of lines.
    void finish()
    {
        m_outcome.end = End::Completed;
        m_detachedGrid->attach();
        m_ui.showStatus(QStringLiteral("Poteka zbiranje nazadnje prenesenih..."));
        m_ui.processPendingMessages();
        if (m_listing && !m_stop.requested())
            m_listing(m_dm, m_scope);

        m_ui.hideProgress();
        if (m_outcome.delivered)
            m_ui.showMessage(QStringLiteral("Uspešno prepisanih podatkov=") +
                             QString::number(m_outcome.lines));
        else if (m_outcome.stamped)
            m_ui.showMessage(
                TransferJournal::undeliveredNotice(m_outcome.transferNumber, m_kept.path));
    }

    TDM &m_dm;
    UserInterface &m_ui;
    const TransferRun::Listing &m_listing;
    const QString m_alias;
    const QString m_user;
    const DeliverySettings &m_delivery;
    StopToken &m_stop;
    const TransferScope m_scope;
    const QString m_fileName;
    const OutputFiles::RunFiles m_files; // the file's name and those of the run's other files
    const bool m_newTransfer;
    const bool m_trial;
    const QDateTime m_started;
    TransferOutcome m_outcome;
    TransferArchive::Kept m_kept;
    int m_journalId = 0;
    QString m_reason; // why the run ended early, as the user was told

    // The selection's rows are read to the end of the snapshot, which ends once
    // they are closed.
    void endSnapshot()
    {
        m_selection.reset();
        if (m_snapshot)
            m_snapshot->end();
    }

    // Destroyed in the reverse order: the stamps are rolled back and the selection
    // closed before the snapshot ends, the grid comes back and the run lock is let
    // go last.
    std::unique_ptr<RunLock> m_lock;
    std::optional<DetachedGrid> m_detachedGrid;
    std::optional<ReadSnapshot> m_snapshot;
    std::optional<BookingSelection::Rows> m_selection;
    BookingMarking::SelectedBookings m_selected;
    QFile m_errorFile;
    std::optional<ErrorList> m_errors;
    std::optional<BookingStamping> m_stamping;
    QFile m_temporary;
};

} // namespace

TransferOutcome TransferRun::run(const TransferRequest &request)
{
    const QString &dataPath = request.context.dataPath;
    const OutputFiles::RunFiles files =
        request.trial()
            ? OutputFiles::trialFiles(request.fileName, dataPath, request.trialDirectory)
            : OutputFiles::runFiles(request.fileName, dataPath);
    TransferOutcome outcome = startingOutcome(request.scope, files, request.trial());
    m_ui.showStatus(TransferStart::runningStatus());
    m_ui.showProgress(0);
    m_ui.processPendingMessages();
    QString error;
    {
        std::optional<Export> exportRun;
        try {
            exportRun.emplace(m_dm, m_ui, m_listing, request, files);
            return exportRun->run();
        } catch (const AppError &thrown) {
            error = thrown.text();
            if (exportRun)
                outcome = exportRun->outcome();
        }
    } // the stamps not committed are rolled back, the snapshot ends
    m_ui.hideProgress();
    m_ui.showError(error);
    outcome.end = End::Failed;
    return outcome;
}
