#include "session/housesession.h"

#include "session/auditbridge.h"
#include "session/editrightsgate.h"
#include "session/housefile.h"
#include "model/datastore.h"
#include "settings/exchangerateservice.h"
#include "users/auditlogger.h"
#include "users/usermanager.h"


HouseSession::HouseSession(QObject *parent)
    : QObject(parent)
    , m_users(std::make_unique<UserManager>())
    , m_exchangeRates(std::make_unique<ExchangeRateService>())
{
    m_users->setAuditTrail(&AuditLogger::instance());
}

HouseSession::~HouseSession()
{
    // Its last save is written before the model goes.
    m_houseFile.reset();
    // A model that outlives the session (held by a closing dialog) must not
    // report to a user store that is gone.
    if (m_model) {
        m_model->setAudit(nullptr);
        EditGate::install(*m_model, nullptr);
    }
}

AuditLogger &HouseSession::auditTrail()
{
    return AuditLogger::instance();
}

void HouseSession::setModel(std::shared_ptr<DataStore> model)
{
    if (!model || model == m_model)
        return;
    // The old model lives until every receiver of modelReplaced has let go
    // of it, whatever order they run in.
    const std::shared_ptr<DataStore> old = std::move(m_model);
    if (old) {
        disconnect(old.get(), nullptr, this, nullptr);
        old->setAudit(nullptr);
        EditGate::install(*old, nullptr);
    }
    m_model = std::move(model);
    m_model->setSecretCodec(m_secretCodec);
    m_model->setAudit(std::make_shared<AuditBridge>(*m_users));
    EditGate::install(*m_model, std::make_unique<EditRightsGate>(*m_users));
    connect(m_model.get(), &DataStore::changed, this, &HouseSession::onModelChanged);
    // The rates follow the model's currency group, as when it is set.
    m_exchangeRates->loadFromSettings(m_model->settings(ModelData::CurrencySettings));
    emit modelReplaced(m_model);
}

void HouseSession::setSecretCodec(std::shared_ptr<const SecretCodec> codec)
{
    m_secretCodec = std::move(codec);
    if (m_model)
        m_model->setSecretCodec(m_secretCodec);
}

HouseFile &HouseSession::openHouseFile(const QString &dataDir, const QString &filePath)
{
    m_houseFile.reset();
    m_houseFile = std::make_unique<HouseFile>(*this, dataDir, filePath);
    return *m_houseFile;
}

CurrencyFormat HouseSession::currency() const
{
    return CurrencyFormat::fromDataStore(m_model.get());
}

void HouseSession::onModelChanged(const ModelChange &change)
{
    const bool currency = change.kind == ModelChange::All
                          || (change.kind == ModelChange::Settings
                              && change.ids.contains(int(ModelData::CurrencySettings)));
    if (currency && m_model)
        m_exchangeRates->loadFromSettings(m_model->settings(ModelData::CurrencySettings));
}
