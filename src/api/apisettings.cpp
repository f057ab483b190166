/*
 * Reads and writes the REST server's preferences through a QSettings object opened afresh in each
 * call, so nothing is cached here. load() replaces unusable stored values with defaults or limits
 * instead of failing, and the API key passes through SecretProtector in both directions.
 */
#include "api/apisettings.h"

#include "settings/apiaccesskeys.h"
#include "users/secretprotector.h"

#include <QSettings>

#include <algorithm>

namespace ApiSettings {

namespace {

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

} // namespace

Values load()
{
    QSettings prefs;
    Values values;
    values.enabled = prefs.value(key(ApiAccessKeys::restEnabled), false).toBool();
    const int port = prefs.value(key(ApiAccessKeys::restPort), 0).toInt();
    // The range is checked before the cast: 70000 gives 0, where quint16 alone would wrap it to
    // 4464.
    values.port = port > 0 && port <= 65535 ? quint16(port) : 0;
    values.rateLimitTier = std::clamp(prefs.value(key(rateLimitTierKey), 0).toInt(), 0, 2);
    const QString stored = prefs.value(key(ApiAccessKeys::restApiKey)).toString();
    if (!stored.isEmpty()) {
        bool ok = false;
        QString error;
        // A key that cannot be unprotected leaves apiKey empty, and the other values still load.
        const QString plain = SecretProtector().unprotect(stored, &ok, &error);
        if (ok)
            values.apiKey = plain;
        else
            qWarning("REST API key cannot be read: %s", qPrintable(error));
    }
    // Loopback unless the user named another address himself.
    const QString address = prefs.value(key(bindAddressKey)).toString().trimmed();
    QHostAddress bind;
    if (!address.isEmpty() && bind.setAddress(address))
        values.bindAddress = bind;
    return values;
}

bool storeApiKey(const QString &apiKey, QString *error)
{
    QSettings prefs;
    if (apiKey.isEmpty()) {
        prefs.remove(key(ApiAccessKeys::restApiKey));
        return true;
    }
    bool ok = false;
    const QString stored = SecretProtector().protect(apiKey, &ok, error);
    // Returning before setValue keeps whatever key was stored earlier.
    if (!ok)
        return false;
    prefs.setValue(key(ApiAccessKeys::restApiKey), stored);
    return true;
}

void storeEnabled(bool enabled)
{
    QSettings().setValue(key(ApiAccessKeys::restEnabled), enabled);
}

void storeRateLimitTier(int tier)
{
    QSettings().setValue(key(rateLimitTierKey), std::clamp(tier, 0, 2));
}

} // namespace ApiSettings
