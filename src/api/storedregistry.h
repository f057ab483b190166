#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>

// What a registry (push devices, webhook subscriptions) keeps in the
// program's settings: a few values and one array of JSON entries in its
// own group. A registration only hands the new state over; the settings
// file is rewritten on the background writer, a burst of registrations
// once.
struct StoredRegistry
{
    QString group;
    QVariantMap values;        // inside the group
    QString arrayKey;
    QList<QByteArray> entries; // each under "data"
};

namespace StoredRegistryWriter {

// Replaces the group's values and array with these, soon and off the
// calling thread.
void writeLater(const StoredRegistry &registry);
// Waits until every state handed over is in the settings file; before the
// settings are read again and when the program ends.
bool waitForWrites();

} // namespace StoredRegistryWriter
