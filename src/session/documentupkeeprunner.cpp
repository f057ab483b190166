#include "session/documentupkeeprunner.h"

#include "foundation/workthreads.h"
#include "model/datastore.h"


DocumentUpkeepRunner::DocumentUpkeepRunner(QObject *parent)
    : QObject(parent)
    , m_watcher(new QFutureWatcher<DocumentUpkeep>(this))
{
    connect(m_watcher, &QFutureWatcher<DocumentUpkeep>::finished, this, &DocumentUpkeepRunner::onFound);
}

// The thread holds only its snapshot: it may finish after this.
DocumentUpkeepRunner::~DocumentUpkeepRunner() = default;

void DocumentUpkeepRunner::start(const std::shared_ptr<DataStore> &model)
{
    if (!model || isRunning())
        return;
    m_model = model;
    m_looks = 0;
    look(model);
}

void DocumentUpkeepRunner::look(const std::shared_ptr<DataStore> &model)
{
    ++m_looks;
    m_watcher->setFuture(
        WorkThreads::run([content = model->snapshot()] { return InvoiceService::findDocumentUpkeep(content); }));
}

bool DocumentUpkeepRunner::isRunning() const
{
    return m_watcher->isRunning();
}

void DocumentUpkeepRunner::onFound()
{
    // A house edited without pause keeps its documents as they are until
    // the next start.
    constexpr int MaxLooks = 5;
    DocumentUpkeep upkeep;
    try {
        // Taken out, so that this is its only holder.
        upkeep = m_watcher->future().takeResult();
    } catch (...) {
        // Out of memory while working it out: the documents stay as they are.
        qWarning("[DocumentUpkeep] the documents could not be looked through");
        m_model.reset();
        emit finished();
        return;
    }
    const std::shared_ptr<DataStore> model = m_model.lock();
    const bool again = model && !model->invoicing().applyDocumentUpkeep(upkeep) && m_looks < MaxLooks;
    // What a fold replaced is freed off this thread.
    WorkThreads::run([gone = std::move(upkeep)] {});
    if (again) {
        look(model);
        return;
    }
    m_model.reset();
    emit finished();
}
