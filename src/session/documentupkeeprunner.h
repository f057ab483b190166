#pragma once

#include "model/invoiceservice.h"

#include <QFutureWatcher>
#include <QObject>

#include <memory>

class DataStore;

// Runs the upkeep of the documents after a start without holding the event
// loop: looked for on a snapshot on a pool thread, the few changes it finds
// applied on this thread after, and only to the model it was started on
// while that one is still alive.
class DocumentUpkeepRunner : public QObject
{
    Q_OBJECT

public:
    explicit DocumentUpkeepRunner(QObject *parent = nullptr);
    ~DocumentUpkeepRunner() override;

    void start(const std::shared_ptr<DataStore> &model);
    bool isRunning() const;

signals:
    // After the changes were applied (or the model went meanwhile).
    void finished();

private:
    void onFound();

    QFutureWatcher<DocumentUpkeep> *m_watcher = nullptr;
    std::weak_ptr<DataStore> m_model;
};
