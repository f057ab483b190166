#pragma once

#include "documents/currencyformat.h"
#include "model/modelchange.h"

#include <QObject>

#include <memory>

class AuditLogger;
class DataStore;
class ExchangeRateService;
class HouseFile;
class SecretCodec;
class UserManager;

// What belongs to the installation rather than to one data file: the user
// store and who is logged in, the audit trail and the exchange rates; and
// the open data file (its HouseFile) with the current model. Replacing the
// model emits modelReplaced, so every holder lets go of the old one by
// itself; the old model lives on as long as somebody still holds it. It
// shows nothing, so it runs in a test without a window.
class HouseSession : public QObject
{
    Q_OBJECT

public:
    explicit HouseSession(QObject *parent = nullptr);
    ~HouseSession() override;

    UserManager &users() { return *m_users; }
    AuditLogger &auditTrail();
    ExchangeRateService &exchangeRates() { return *m_exchangeRates; }

    // What protects the service passwords in the files of every model the
    // session holds (handed to each one as it becomes the current model);
    // null, as in a test that hands none in: they are never written.
    const std::shared_ptr<const SecretCodec> &secretCodec() const { return m_secretCodec; }
    void setSecretCodec(std::shared_ptr<const SecretCodec> codec);

    // The house's money text, read from the current model's currency
    // settings each time, so a change of them shows at the next amount.
    CurrencyFormat currency() const;

    const std::shared_ptr<DataStore> &model() const { return m_model; }
    // Installs the audit bridge, the edit rights and the exchange rates of
    // the new model, then emits modelReplaced. A null model is refused.
    void setModel(std::shared_ptr<DataStore> model);

    // The open data file; null until it is opened. Opening again replaces
    // the previous one (after its last save).
    HouseFile *houseFile() const { return m_houseFile.get(); }
    HouseFile &openHouseFile(const QString &dataDir, const QString &filePath);

signals:
    void modelReplaced(const std::shared_ptr<DataStore> &model);

private:
    void onModelChanged(const ModelChange &change);

    std::unique_ptr<UserManager> m_users;
    std::unique_ptr<ExchangeRateService> m_exchangeRates;
    std::shared_ptr<DataStore> m_model;
    std::shared_ptr<const SecretCodec> m_secretCodec;
    std::unique_ptr<HouseFile> m_houseFile;
};
