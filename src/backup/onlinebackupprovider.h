#pragma once

#include "backup/cloudbackupprovider.h"

#include <QDateTime>

// The common part of the three online destinations. They hold sign-in
// tokens in the backup store but have no transfer of their own yet: every
// transfer answers at once with the provider's fixed failure text.
class OnlineBackupProvider : public CloudBackupProvider
{
    Q_OBJECT

public:
    // The provider's texts, untranslated; each is translated in the
    // "CloudBackupService" context when it is reported.
    struct Texts {
        const char *authenticate;
        const char *signedOut;
        const char *upload;
        const char *download;
        const char *list;
        const char *remove;
        const char *notSignedIn;
    };

    bool isAuthenticated() const override;
    void authenticate() override;
    void signOut() override;
    void upload(const QString &localPath, const QString &remoteName) override;
    void download(const QString &remoteName, const QString &localPath) override;
    void listBackups() override;
    void deleteBackup(const QString &remoteName) override;

    // Whether an access token was found.
    bool loadTokens();
    void saveTokens();
    void clearTokens();

    QString accessToken() const { return m_accessToken; }
    QDateTime expiresAt() const { return m_expiresAt; }

protected:
    OnlineBackupProvider(const Texts &texts, QObject *parent);
    // The constructor of the derived class loads the tokens: the group is
    // its id, which the base cannot ask for while it is being built.
    QString groupName() const { return providerId(); }

private:
    QString transferMessage(const char *signedInText) const;

    Texts m_texts;
    QString m_accessToken;
    QString m_refreshToken;
    QDateTime m_expiresAt;
};

class GoogleDriveProvider : public OnlineBackupProvider
{
    Q_OBJECT
public:
    explicit GoogleDriveProvider(QObject *parent = nullptr);
    QString providerId() const override { return QStringLiteral("google_drive"); }
    QString displayName() const override { return QStringLiteral("Google Drive"); }
};

class DropboxProvider : public OnlineBackupProvider
{
    Q_OBJECT
public:
    explicit DropboxProvider(QObject *parent = nullptr);
    QString providerId() const override { return QStringLiteral("dropbox"); }
    QString displayName() const override { return QStringLiteral("Dropbox"); }
};

class OneDriveProvider : public OnlineBackupProvider
{
    Q_OBJECT
public:
    explicit OneDriveProvider(QObject *parent = nullptr);
    QString providerId() const override { return QStringLiteral("onedrive"); }
    QString displayName() const override { return QStringLiteral("OneDrive"); }
};
