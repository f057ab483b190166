#pragma once

#include "api/invoicecharge.h"
#include "api/paypalpaymentservice.h"
#include "api/stripepaymentservice.h"

// What the payment routes need of a payment provider. The REST server holds
// one of each, or none; ProviderPaymentGateways puts the real services
// behind them, a test its own fake. Calls may come from any thread and
// return within the provider's time-out.
class StripeGateway
{
public:
    virtual ~StripeGateway() = default;
    virtual StripePaymentService::PaymentIntentResult createPaymentIntent(const InvoiceCharge &charge,
                                                                          const QString &description) = 0;
    virtual StripePaymentService::RefundResult refund(const QString &paymentIntentId, double amount) = 0;
    // signatureHeader is the whole "Stripe-Signature" value.
    virtual bool verifyWebhookSignature(const QByteArray &body, const QByteArray &signatureHeader) = 0;
    virtual StripePaymentService::WebhookResult handleWebhookEvent(const QJsonObject &event) = 0;
};

class PayPalGateway
{
public:
    virtual ~PayPalGateway() = default;
    virtual PayPalPaymentService::OrderResult createOrder(const InvoiceCharge &charge,
                                                          const QString &description) = 0;
    virtual PayPalPaymentService::CaptureResult captureOrder(const QString &orderId) = 0;
    virtual PayPalPaymentService::RefundResult refundCapture(const QString &captureId, double amount) = 0;
    virtual bool verifyWebhookSignature(const QByteArray &body,
                                        const PayPalPaymentService::WebhookHeaders &headers) = 0;
    virtual PayPalPaymentService::WebhookResult handleWebhookEvent(const QJsonObject &event) = 0;
};
