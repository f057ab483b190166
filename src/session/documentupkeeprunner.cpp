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
    m_watcher->setFuture(
        WorkThreads::run([content = model->snapshot()] { return InvoiceService::findDocumentUpkeep(content); }));
}

bool DocumentUpkeepRunner::isRunning() const
{
    return m_watcher->isRunning();
}

void DocumentUpkeepRunner::onFound()
{
    if (const std::shared_ptr<DataStore> model = m_model.lock())
        model->invoicing().applyDocumentUpkeep(m_watcher->result());
    m_model.reset();
    emit finished();
}
