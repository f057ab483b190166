/*
 * Reads the data file off the calling thread where one can be had, and merges what was read into
 * an invoice list back on the importer's own thread. startImport launches the task, the watcher
 * leads to onFutureFinished, which emits finished, and after that applyResults may be called.
 * m_running means that an end is still owed to listeners: cancel or onFutureFinished clears it,
 * whichever comes first, so a started import reports its end once. m_cancelled is the flag both
 * sides use while the task runs.
 */
#include "exchange/parallelzqdbimporter.h"

#include "foundation/workthreads.h"
#include "model/invoiceservice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

ParallelZqdbImporter::ParallelZqdbImporter(QObject *parent)
    : QObject(parent)
    , m_watcher(new QFutureWatcher<bool>(this))
{
    qRegisterMetaType<ParallelZqdbImporter::Progress>();
    connect(m_watcher, &QFutureWatcher<bool>::finished, this, &ParallelZqdbImporter::onFutureFinished);
}

ParallelZqdbImporter::~ParallelZqdbImporter()
{
    cancel();
    // The task writes into this object; it must be over before we are.
    m_future.waitForFinished();
    delete m_watcher;
}

void ParallelZqdbImporter::startImport(const QString &path)
{
    // A cancelled read may still be winding down; it owns the outcome.
    if (m_running || m_future.isRunning())
        return;
    m_path = path;
    m_running = true;
    // Flag and outcome may be reset here only because the guard above rules out a task that still
    // polls the one and writes the other.
    m_cancelled = false;
    m_outcome = ZqdbImporter::Result();
    m_progress = Progress();
    m_progress.totalSteps = 3;
    m_progress.currentStep = 0;
    m_progress.message = tr("ZQDB wird geladen...");
    emit progressChanged(m_progress);

    const QString file = m_path;
    // Without a thread to be had, read here; the end is still reported
    // from the event loop.
    m_future = WorkThreads::run([this, file]() {
        ZqdbImporter importer;
        // The read fills a local, and m_outcome is assigned before the future ends, so
        // onFutureFinished can use it without a lock.
        ZqdbImporter::Result read = importer.run(file, &m_cancelled);
        m_outcome = std::move(read);
        return m_outcome.success;
    });
    m_watcher->setFuture(m_future);
}

void ParallelZqdbImporter::onFutureFinished()
{
    if (!m_running)
        return; // cancelled: already reported
    // Cleared before finished is emitted, so a slot connected to it already sees isRunning() as
    // false.
    m_running = false;
    const bool ok = m_future.result();
    if (!ok && m_outcome.errorMessage.isEmpty())
        m_outcome.errorMessage = tr("Unbekannter Fehler beim ZQDB-Import.");
    // No progressChanged goes out here, and currentStep stays at 0 until applyResults reports
    // steps 2 and 3.
    m_progress.success = ok;
    m_progress.finished = true;
    if (!ok)
        m_progress.errorMessage = m_outcome.errorMessage;
    emit finished(ok, m_outcome.errorMessage);
}

void ParallelZqdbImporter::reportStep(int step, const QString &message)
{
    m_progress.currentStep = step;
    m_progress.message = message;
    if (step == 3) {
        m_progress.finished = true;
        m_progress.success = true;
    }
    emit progressChanged(m_progress);
}

bool ParallelZqdbImporter::applyResults(QList<Invoice> &invoices)
{
    if (!hasInvoices())
        return false;
    reportStep(2, tr("Rechnungen werden abgeglichen..."));
    const bool changed = ZqdbImporter::mergeInvoices(m_outcome, invoices);
    reportStep(3, tr("Fertig."));
    return changed;
}

bool ParallelZqdbImporter::applyResults(InvoiceService &invoicing)
{
    if (!hasInvoices())
        return false;
    reportStep(2, tr("Rechnungen werden abgeglichen..."));
    const bool changed = invoicing.reconcileInvoices(
        [this](RecordList<Invoice> &invoices) { return ZqdbImporter::mergeInvoices(m_outcome, invoices); });
    reportStep(3, tr("Fertig."));
    return changed;
}

void ParallelZqdbImporter::cancel()
{
    if (!m_running)
        return;
    // The end is reported at once, while the task may still be reading. onFutureFinished later
    // finds m_running false and stays silent.
    m_running = false;
    m_cancelled = true;
    m_progress.finished = true;
    m_progress.success = false;
    m_progress.errorMessage = QStringLiteral("Import abgebrochen.");
    emit finished(false, m_progress.errorMessage);
}

void waitForZqdbImport(ParallelZqdbImporter &importer, const std::function<bool()> &cancelRequested)
{
    if (cancelRequested && cancelRequested())
        importer.cancel();
    // A cancel just above has emitted finished before the loop is connected to it, so the end is
    // checked here instead of awaited.
    if (!importer.isRunning())
        return;
    // A local loop instead of polling: it wakes for events and for the end
    // of the read, and looks at the cancel request every 50 ms.
    QEventLoop loop;
    QObject::connect(&importer, &ParallelZqdbImporter::finished, &loop, &QEventLoop::quit);
    QTimer tick;
    tick.setInterval(50);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (!importer.isRunning())
            loop.quit();
        else if (cancelRequested && cancelRequested())
            importer.cancel();
    });
    tick.start();
    loop.exec(cancelRequested ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

bool runZqdbImportBlocking(const QString &path, QList<Invoice> &invoices,
                           const std::function<void(const ParallelZqdbImporter::Progress &)> &progress)
{
    ParallelZqdbImporter importer;
    // Connected before the start, because startImport emits step 0 before it returns.
    if (progress)
        QObject::connect(&importer, &ParallelZqdbImporter::progressChanged, &importer, progress);
    importer.startImport(path);
    waitForZqdbImport(importer);
    if (!importer.progress().success)
        return false;
    return importer.applyResults(invoices);
}
