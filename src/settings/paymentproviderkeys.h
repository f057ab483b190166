#pragma once

// The payment providers' preferences live in their own settings scope.
// The secret keys are stored protected by the installation's secret key;
// a value stored in the clear is still read.
namespace PaymentProviderKeys {

inline const char *organisation = "Quelmont";
inline const char *application = "HotelManagement";

inline const char *stripeSecretKey = "stripe_secret_key";
inline const char *stripeWebhookSecret = "stripe_webhook_secret";
inline const char *stripeBaseUrl = "stripe_api_base_url";
inline const char *defaultStripeBaseUrl = "https://api.stripe.com";

inline const char *paypalClientId = "paypal_client_id";
inline const char *paypalClientSecret = "paypal_client_secret";
inline const char *paypalWebhookId = "paypal_webhook_id";
inline const char *paypalEnvironment = "paypal_environment";
inline const char *paypalBaseUrl = "paypal_api_base_url";
inline const char *paypalLiveBaseUrl = "https://api-m.paypal.com";
inline const char *paypalSandboxBaseUrl = "https://api-m.sandbox.paypal.com";

} // namespace PaymentProviderKeys
