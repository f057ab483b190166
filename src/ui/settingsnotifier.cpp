/*
 * Relays a settings category and its values to connected receivers as a signal, through a shared
 * object that instance() creates on first use.
 */
#include "ui/settingsnotifier.h"

SettingsNotifier *SettingsNotifier::instance()
{
    static SettingsNotifier *notifier = new SettingsNotifier;
    return notifier;
}

SettingsNotifier::SettingsNotifier(QObject *parent)
    : QObject(parent)
{
}

void SettingsNotifier::notifySettingsChanged(const QString &category,
                                             const QMap<QString, QVariant> &settings)
{
    emit settingsChanged(category, settings);
}
