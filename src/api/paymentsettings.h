#pragma once

#include <QString>

// Reads the payment providers' preferences from their settings scope. The
// secrets go through the secret protector; a value still stored in the
// clear is read as it is.
namespace PaymentSettings {

struct Stripe
{
    QString secretKey;
    QString webhookSecret;
    QString baseUrl;
};

struct PayPal
{
    QString clientId;
    QString clientSecret;
    QString webhookId;
    bool live = false;
    QString baseUrl; // empty: the environment's own
};

Stripe loadStripe();
PayPal loadPayPal();

} // namespace PaymentSettings
