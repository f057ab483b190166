#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// What the settings window has put into the model's settings groups since
// the data file last took its values, and what those keys held before.
// Cancel puts back exactly these keys, so changes made elsewhere in the
// meantime (other windows, the REST API) stay, and the data file is never
// read again for it. Groups are plain numbers here; the window passes the
// model's group index.
class SettingsSnapshot
{
public:
    // Call before `keys` of `group` are overwritten, with the group as it
    // is now. The first value seen for a key is kept until written().
    void keep(int group, const QVariantMap &current, const QStringList &keys);
    // The data file holds the window's values now: nothing to put back.
    void written();
    bool isEmpty() const { return m_before.isEmpty(); }

    struct Restore {
        QVariantMap values;   // keys to set back to these values
        QStringList removed;  // keys the group did not have before
    };
    // Per group index, what puts the kept keys back.
    QMap<int, Restore> restores() const;

private:
    struct Before {
        bool present = false;
        QVariant value;
    };
    QMap<int, QMap<QString, Before>> m_before;
};
