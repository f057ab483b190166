/*
 * Records the earlier state of keys about to be overwritten and turns those records into values to
 * set and keys to remove.
 */
#include "settings/settingssnapshot.h"

void SettingsSnapshot::keep(int group, const QVariantMap &current, const QStringList &keys)
{
    QMap<QString, Before> &kept = m_before[group];
    for (const QString &key : keys) {
        if (kept.contains(key))
            continue; // an earlier unwritten value is not what to go back to
        // Starts as not present, so a key the group lacked stays distinct from one holding an
        // invalid value.
        Before before;
        const auto it = current.constFind(key);
        if (it != current.cend()) {
            before.present = true;
            before.value = it.value();
        }
        kept.insert(key, before);
    }
    // The lookup above creates the group's entry even when `keys` is empty; left in place, it
    // would make isEmpty() false.
    if (kept.isEmpty())
        m_before.remove(group);
}

void SettingsSnapshot::written()
{
    m_before.clear();
}

QMap<int, SettingsSnapshot::Restore> SettingsSnapshot::restores() const
{
    QMap<int, Restore> result;
    for (auto group = m_before.cbegin(); group != m_before.cend(); ++group) {
        Restore &restore = result[group.key()];
        for (auto it = group.value().cbegin(); it != group.value().cend(); ++it) {
            if (it.value().present)
                restore.values.insert(it.key(), it.value().value);
            else
                restore.removed << it.key();
        }
    }
    return result;
}
