#pragma once

#include "model/modelchange.h"

#include <QObject>

#include <memory>

class AuditLogger;
class DataStore;
class Document;
class ExchangeRateService;
class UserManager;

// What belongs to the installation rather than to one data file: the user
// store and who is logged in, the audit trail and the exchange rates; and
// the open data file (its Document) with the current model. Replacing the model emits modelReplaced, so every
// holder lets go of the old one by itself; the old model lives on as long
// as somebody still holds it.
class AppContext : public QObject
{
    Q_OBJECT

public:
    explicit AppContext(QObject *parent = nullptr);
    ~AppContext() override;

    UserManager &users() { return *m_users; }
    AuditLogger &auditTrail();
    ExchangeRateService &exchangeRates() { return *m_exchangeRates; }

    const std::shared_ptr<DataStore> &model() const { return m_model; }
    // Installs the audit bridge and the exchange rates of the new model,
    // then emits modelReplaced. A null model is refused.
    void setModel(std::shared_ptr<DataStore> model);

    // The open data file; null until it is opened. Opening again replaces
    // the previous document (after its last save).
    Document *document() const { return m_document.get(); }
    Document &openDocument(const QString &dataDir, const QString &filePath);

signals:
    void modelReplaced(const std::shared_ptr<DataStore> &model);

private:
    void onModelChanged(const ModelChange &change);

    std::unique_ptr<UserManager> m_users;
    std::unique_ptr<ExchangeRateService> m_exchangeRates;
    std::shared_ptr<DataStore> m_model;
    std::unique_ptr<Document> m_document;
};
