#pragma once

#include "calendar_ui/viewprofile.h"

#include <QList>
#include <QObject>
#include <QString>

// The saved calendar views, mirrored in "view_profiles.json". Every change
// saves the whole list at once; no operation reports errors to the user.
//
// The file is replaced only through a temporary file, and a file that could
// not be read as a list of profiles is renamed out of the way before the
// first save, so a hand-edited or damaged file is never lost.
class ViewProfileManager : public QObject
{
    Q_OBJECT

public:
    // Uses "view_profiles.json" in the application data folder.
    explicit ViewProfileManager(QObject *parent = nullptr);
    // Uses the given file instead (tests, other folders).
    ViewProfileManager(const QString &filePath, QObject *parent);

    QList<ViewProfile> profiles() const { return m_profiles; }
    // A default profile (id 0) when no profile has the id.
    ViewProfile profile(int id) const;
    // The first marked as default, else the first, else a default profile.
    ViewProfile defaultProfile() const;

    // Returns the new id.
    int addProfile(ViewProfile profile);
    bool updateProfile(const ViewProfile &profile);
    bool deleteProfile(int id);
    bool setDefaultProfile(int id);
    bool nameExists(const QString &name) const;
    int nextId() const;

    // The calendar's state as it was left, in the settings.
    void saveLastState(int profileId, const ViewProfile &state);
    ViewProfile loadLastState() const;

    void load();
    // False when nothing was written (the file then keeps its content).
    bool save();
    QString profilesFilePath() const { return m_filePath; }
    static QString defaultFilePath();

    // Where an unreadable file was moved on the last save; empty when none.
    QString setAsidePath() const { return m_setAsidePath; }

private:
    QString m_filePath;
    QList<ViewProfile> m_profiles;
    // The file on disk is not a list of profiles: keep it before writing.
    bool m_unreadableOnDisk = false;
    QString m_setAsidePath;
};
