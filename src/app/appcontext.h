#pragma once

#include "booking_ui/bookingwindowservices.h"
#include "documents/currencyformat.h"
#include "model/modelchange.h"

#include <QObject>

#include <functional>
#include <memory>

class AuditLogger;
class DataStore;
class Document;
class ExchangeRateService;
class QWidget;
class SecretCodec;
class UserManager;

// What belongs to the installation rather than to one data file: the user
// store and who is logged in, the audit trail and the exchange rates, the
// services the windows are handed; and the open data file (its Document)
// with the current model. Replacing the model emits modelReplaced, so every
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

    // What the booking windows open (document editors and viewers, the
    // guest chooser); the main window fills it, a test may put fakes in.
    BookingWindowServices &bookingWindows() { return m_bookingWindows; }

    // Asks for a login; true when somebody is logged in after. Empty: the
    // login dialog.
    using LoginPrompt = std::function<bool(UserManager &users, QWidget *parent)>;
    const LoginPrompt &loginPrompt() const { return m_loginPrompt; }
    void setLoginPrompt(LoginPrompt prompt) { m_loginPrompt = std::move(prompt); }

    // What protects the service passwords in the files of every model the
    // context holds (handed to each one as it becomes the current model);
    // null, as in a test that hands none in: they are never written.
    const std::shared_ptr<const SecretCodec> &secretCodec() const { return m_secretCodec; }
    void setSecretCodec(std::shared_ptr<const SecretCodec> codec);

    // The house's money text, read from the current model's currency
    // settings each time, so a change of them shows at the next amount.
    CurrencyFormat currency() const;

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
    BookingWindowServices m_bookingWindows;
    LoginPrompt m_loginPrompt;
    std::shared_ptr<const SecretCodec> m_secretCodec;
    std::unique_ptr<Document> m_document;
};
