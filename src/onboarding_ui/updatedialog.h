#pragma once

#include "onboarding/updatedownloader.h"
#include "onboarding/updatemanifest.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QProgressDialog;

// Tells the user that the feed offers a newer version, shows its changes
// and lets them skip it, postpone it, or download and unpack it.
class UpdateDialog : public QDialog
{
    Q_OBJECT
public:
    UpdateDialog(const UpdateManifest &manifest, QWidget *parent = nullptr);

    bool skipRequested() const { return m_skip; }
    QString skippedVersion() const { return m_skippedVersion; }

    // Tests see the downloader before it starts and give it its folders
    // and TLS settings.
    void setDownloaderSetup(std::function<void(UpdateDownloader *)> setup) { m_setup = std::move(setup); }
    // Opens the download page; the system browser unless a test replaces it.
    void setUrlOpener(std::function<void(const QUrl &)> opener) { m_openUrl = std::move(opener); }

    UpdateDownloader *downloader() const { return m_downloader; }

public slots:
    void onDownloadFinished(bool success, const QString &error);

private:
    void startDownload();

    UpdateManifest m_manifest;
    bool m_skip = false;
    QString m_skippedVersion;
    QPointer<UpdateDownloader> m_downloader;
    QPointer<QProgressDialog> m_progress;
    std::function<void(UpdateDownloader *)> m_setup;
    std::function<void(const QUrl &)> m_openUrl;
};
