/*
 * Builds, for each options page, a new list pairing its settings keys with the values to show
 * while they are absent. The first four lists spell out their entries because the values differ in
 * type. The integration lists come from two helpers that fill in empty text and, for pages with a
 * switch, a leading "enabled" entry. Encoding the proxy password is separate from the lists.
 * Nothing keeps state, so the call order is free.
 */
#include "settings/optionkeys.h"

namespace OptionKeys {

QList<SettingsKey> confirmationKeys()
{
    return {
        {QStringLiteral("auto_confirmation"), false},
        {QStringLiteral("template_text"), QString()},
        // Empty leaves the combo on its first entry.
        {QStringLiteral("send_method"), QString()},
    };
}

QList<SettingsKey> downPaymentKeys()
{
    return {
        {QStringLiteral("default_rate"), 30.0},
        {QStringLiteral("due_days_before_arrival"), 14},
        {QStringLiteral("reminder_enabled"), false},
        {QStringLiteral("reminder_days_before"), 7},
    };
}

QList<SettingsKey> updateKeys()
{
    return {
        {QStringLiteral("auto_check"), true},
        {QStringLiteral("beta_channel"), false},
        {QStringLiteral("update_url"), QString()},
    };
}

QList<SettingsKey> proxyKeys()
{
    return {
        {QStringLiteral("host"), QString()},
        // The main window's port while the key is absent.
        {QStringLiteral("port"), 8080},
        {QStringLiteral("username"), QString()},
        {QStringLiteral("password"), QVariant()},
    };
}

QString proxyPasswordForModel(const QString &password)
{
    // Base64 output is plain ASCII, so reading it as Latin-1 loses nothing: "abc" becomes "YWJj",
    // and an empty password stays empty.
    return QString::fromLatin1(password.toUtf8().toBase64());
}

} // namespace OptionKeys

namespace OptionKeys {

namespace {
QList<SettingsKey> texts(std::initializer_list<const char *> keys)
{
    QList<SettingsKey> list;
    for (const char *key : keys)
        list.append({QString::fromLatin1(key), QString()});
    return list;
}
QList<SettingsKey> switched(std::initializer_list<const char *> keys)
{
    // The switch comes first and is off while absent: tseKeys() yields "enabled", "serial_number",
    // "api_url".
    return QList<SettingsKey>{{QStringLiteral("enabled"), false}} + texts(keys);
}
} // namespace

QList<SettingsKey> accountingExportKeys() { return texts({"format", "chart_of_accounts", "export_path"}); }
QList<SettingsKey> tseKeys() { return switched({"serial_number", "api_url"}); }
QList<SettingsKey> rksvKeys() { return switched({"cash_register_id", "api_url"}); }
QList<SettingsKey> lockSystemKeys() { return texts({"system_type", "interface_type", "room_mapping"}); }
QList<SettingsKey> posSystemKeys() { return texts({"system_type", "interface_type", "article_mapping"}); }
QList<SettingsKey> meldescheinKeys() { return switched({"property_id", "api_url"}); }

} // namespace OptionKeys
