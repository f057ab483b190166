/*
 * Turns SecretProtector's results, which report success through pointers, into the codec's form: a
 * bool for success, with value and error filled in by reference.
 */
#include "app/settingssecretcodec.h"

ProtectorSettingsCodec::ProtectorSettingsCodec(const QString &keyFilePath)
    : m_protector(keyFilePath)
{
}

bool ProtectorSettingsCodec::isProtected(const QString &text) const
{
    return SecretProtector::isProtected(text);
}

bool ProtectorSettingsCodec::protect(const QString &value, QString &stored, QString &error) const
{
    // Starts false, so only a flag the protector sets counts as success.
    bool ok = false;
    stored = m_protector.protect(value, &ok, &error);
    return ok;
}

bool ProtectorSettingsCodec::unprotect(const QString &stored, QString &value, QString &error) const
{
    bool ok = false;
    value = m_protector.unprotect(stored, &ok, &error);
    return ok;
}
