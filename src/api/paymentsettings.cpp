/*
 * Loads the PayPal and Stripe preferences from QSettings into plain structs, opening the settings
 * afresh on each load. Ordinary values pass through text(), secrets through secret(), which adds
 * the decryption step. A value that is missing or cannot be decrypted ends as an empty string, so
 * callers see an unset preference instead of an error.
 */
#include "api/paymentsettings.h"

#include "settings/paymentproviderkeys.h"
#include "users/secretprotector.h"

#include <QSettings>

namespace PaymentSettings {

namespace {

// Expands to two constructor arguments, so both loaders open the same scope.
#define PAYMENT_SCOPE QString::fromLatin1(PaymentProviderKeys::organisation), \
                      QString::fromLatin1(PaymentProviderKeys::application)

QString text(const QSettings &settings, const char *key)
{
    return settings.value(QString::fromLatin1(key)).toString();
}

QString secret(const QSettings &settings, const char *key)
{
    const QString stored = text(settings, key);
    // An unset secret returns here, so it logs no warning.
    if (stored.isEmpty())
        return QString();
    bool ok = false;
    QString error;
    const QString plain = SecretProtector().unprotect(stored, &ok, &error);
    if (!ok) {
        // The key's name only: the value stays out of the log.
        qWarning("Payment setting %s cannot be read: %s", key, qPrintable(error));
        return QString();
    }
    return plain;
}

} // namespace

Stripe loadStripe()
{
    const QSettings settings(PAYMENT_SCOPE);
    Stripe values;
    values.secretKey = secret(settings, PaymentProviderKeys::stripeSecretKey);
    values.webhookSecret = secret(settings, PaymentProviderKeys::stripeWebhookSecret);
    values.baseUrl = text(settings, PaymentProviderKeys::stripeBaseUrl).trimmed();
    // Trimming comes first, so an entry of blanks also gets the default.
    if (values.baseUrl.isEmpty())
        values.baseUrl = QString::fromLatin1(PaymentProviderKeys::defaultStripeBaseUrl);
    return values;
}

PayPal loadPayPal()
{
    const QSettings settings(PAYMENT_SCOPE);
    PayPal values;
    values.clientId = text(settings, PaymentProviderKeys::paypalClientId);
    values.clientSecret = secret(settings, PaymentProviderKeys::paypalClientSecret);
    values.webhookId = text(settings, PaymentProviderKeys::paypalWebhookId);
    // "LIVE" and "live" both select the live environment; a missing entry or any other word means
    // sandbox.
    values.live = settings.value(QString::fromLatin1(PaymentProviderKeys::paypalEnvironment),
                                 QStringLiteral("sandbox")).toString().toLower() == QLatin1String("live");
    values.baseUrl = text(settings, PaymentProviderKeys::paypalBaseUrl).trimmed();
    return values;
}

} // namespace PaymentSettings
