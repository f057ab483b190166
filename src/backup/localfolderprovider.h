#pragma once

#include "backup/cloudbackupprovider.h"

// Keeps backups as files in one folder, on a local disk or a network share.
// Every file of the backup kinds in that folder counts as a backup.
class LocalFolderProvider : public CloudBackupProvider
{
    Q_OBJECT

public:
    explicit LocalFolderProvider(QObject *parent = nullptr);

    QString providerId() const override { return QStringLiteral("local_folder"); }
    QString displayName() const override { return QStringLiteral("Lokaler Ordner / Netzwerk"); }
    // The folder is tested by authenticate and by each transfer instead.
    bool isAuthenticated() const override { return true; }

    QString folderPath() const { return m_folderPath; }
    // In memory only; the dialog stores the setting itself.
    void setFolderPath(const QString &path) { m_folderPath = path; }
    // A folder is set and exists.
    bool isFolderUsable() const;

    void authenticate() override;
    void signOut() override;
    void upload(const QString &localPath, const QString &remoteName) override;
    void download(const QString &remoteName, const QString &localPath) override;
    void listBackups() override;
    void deleteBackup(const QString &remoteName) override;

private:
    QString pathInFolder(const QString &remoteName) const;
    // The path of a backup in the folder, or empty with the refusal set when
    // there is none by that name.
    QString existingBackup(const QString &remoteName, QString &refusal) const;

    QString m_folderPath;
};
