#pragma once

#include "model/invoiceservice.h"

#include <QFutureWatcher>
#include <QObject>

#include <memory>

class DataStore;

// Runs the upkeep of the documents after a start without holding the event
// loop: looked for and worked out on a snapshot on a pool thread, put in
// place on this thread in one short step after, and only to the model it
// was started on while that one is still alive. When the documents or
// bookings changed meanwhile, it looks again on what the model holds then.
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
    void look(const std::shared_ptr<DataStore> &model);
    void onFound();

    QFutureWatcher<DocumentUpkeep> *m_watcher = nullptr;
    std::weak_ptr<DataStore> m_model;
    int m_looks = 0;
};
