#pragma once

#include <QHostAddress>
#include <QString>

// The REST server's per-user preferences. The API key is kept protected by
// the installation's secret key; a value stored in the clear by an older
// version still reads.
namespace ApiSettings {

inline const char *bindAddressKey = "rest_api/bind_address";
inline const char *rateLimitTierKey = "rest_api/rate_limit_tier";
constexpr quint16 defaultPort = 18790;

struct Values
{
    bool enabled = false;
    quint16 port = 0;
    QString apiKey;
    int rateLimitTier = 0;
    QHostAddress bindAddress = QHostAddress(QHostAddress::LocalHost);
};

Values load();
// False (and the key stays unstored) when it cannot be protected.
bool storeApiKey(const QString &key, QString *error = nullptr);
void storeEnabled(bool enabled);
void storeRateLimitTier(int tier);

} // namespace ApiSettings
