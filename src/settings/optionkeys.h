#pragma once

#include "settings/settingscatalogue.h"

// The keys of the option pages for confirmations, down payments, the
// update check and the proxy, with what each page shows while its group
// lacks the key. Nothing else reads the first two groups, so their values
// are the pages' own.
namespace OptionKeys {

QList<SettingsKey> confirmationKeys();
QList<SettingsKey> downPaymentKeys();
QList<SettingsKey> updateKeys();
// "password" has no value: an absent password leaves the field as it is.
QList<SettingsKey> proxyKeys();

// The proxy password as the model keeps it (Base64 of its UTF-8 bytes,
// the form the main window decodes); the data file protects it on save.
QString proxyPasswordForModel(const QString &password);

} // namespace OptionKeys

namespace OptionKeys {

// The integration pages. A combo key is empty while absent: the combo
// stays on its first entry.
QList<SettingsKey> accountingExportKeys();
QList<SettingsKey> tseKeys();
QList<SettingsKey> rksvKeys();
QList<SettingsKey> lockSystemKeys();
QList<SettingsKey> posSystemKeys();
QList<SettingsKey> meldescheinKeys();

} // namespace OptionKeys
