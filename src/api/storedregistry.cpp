/*
 * Saves registries to the program's settings in the background. writeLater() hands a copy of the
 * registry to the shared file writer, whose job runs write() and gets back an empty text on
 * success or a message. waitForWrites() flushes that writer, on request and once more as the
 * application shuts down.
 */
#include "api/storedregistry.h"

#include "foundation/backgroundfilewriter.h"

#include <QCoreApplication>
#include <QSettings>

#include <mutex>

namespace StoredRegistryWriter {

namespace {

BackgroundFileWriter &writer()
{
    // Written out while the application still exists: QSettings needs its
    // names.
    static std::once_flag registered;
    // Registered once, on the first write; Qt runs the routine when the application object is
    // destroyed.
    std::call_once(registered, [] { qAddPostRoutine([] { waitForWrites(); }); });
    return BackgroundFileWriter::shared();
}

QString write(const StoredRegistry &registry)
{
    QSettings settings;
    settings.beginGroup(registry.group);
    for (auto it = registry.values.cbegin(); it != registry.values.cend(); ++it)
        settings.setValue(it.key(), it.value());
    // The old array goes first, since a shorter one would leave entries behind: going from three
    // to one would keep the second and third.
    settings.remove(registry.arrayKey);
    settings.beginWriteArray(registry.arrayKey, int(registry.entries.size()));
    for (int i = 0; i < registry.entries.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("data"), registry.entries.at(i));
    }
    settings.endArray();
    settings.endGroup();
    // Forces the write now, so that status() below reports its outcome.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return QStringLiteral("Die Einstellungen konnten nicht geschrieben werden: %1").arg(settings.fileName());
    return QString();
}

} // namespace

void writeLater(const StoredRegistry &registry)
{
    // A short wait gathers a burst of registrations into one rewrite.
    constexpr int GatherMs = 200;
    writer().run(QStringLiteral("settings:") + registry.group, [registry] { return write(registry); }, GatherMs);
}

bool waitForWrites()
{
    return BackgroundFileWriter::shared().flush();
}

} // namespace StoredRegistryWriter
