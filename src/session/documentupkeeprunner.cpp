#include "session/documentupkeeprunner.h"

#include "model/datastore.h"

#include <QtConcurrent>

DocumentUpkeepRunner::DocumentUpkeepRunner(QObject *parent)
    : QObject(parent)
    , m_watcher(new QFutureWatcher<DocumentUpkeep>(this))
{
    connect(m_watcher, &QFutureWatcher<DocumentUpkeep>::finished, this, &DocumentUpkeepRunner::onFound);
}

// The pool thread holds only its snapshot: it may finish after this.
DocumentUpkeepRunner::~DocumentUpkeepRunner() = default;

void DocumentUpkeepRunner::start(const std::shared_ptr<DataStore> &model)
{
    if (!model || isRunning())
        return;
    m_model = model;
    m_watcher->setFuture(
        QtConcurrent::run(QThreadPool::globalInstance(), &InvoiceService::findDocumentUpkeep, model->snapshot()));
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
