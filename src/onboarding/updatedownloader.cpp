/*
 * Downloads an update package, checks it, and leaves it unpacked in the updates folder with a
 * backup of the current program. startDownload() opens a work folder and the request;
 * onReadyRead() writes and hashes the chunks; onDownloadFinished() compares size and hash and then
 * calls install(). The outcomes of a run meet in finish(), which reports once and removes the work
 * folder. m_cancelled and m_finished tell apart the reasons for which a reply can end.
 */
#include "onboarding/updatedownloader.h"

#include "onboarding/firststartflags.h"
#include "onboarding/programbackup.h"
#include "onboarding/updateunpacker.h"
#include "foundation/privatefiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace {

// Megabytes as the progress label shows them: whole kilobytes first.
QString megabytes(qint64 bytes)
{
    // The first division is in integers: 1600000 bytes become 1562 KB, then 1.525 MB, shown as
    // "1.5".
    return QString::number((bytes / 1024) / 1024.0, 'f', 1);
}

} // namespace

UpdateDownloader::UpdateDownloader(QObject *parent)
    : UpdateServerClient(DefaultTimeoutMs, parent)
    , m_programDir(QCoreApplication::applicationDirPath())
    , m_backupRoot(ProgramBackup::defaultBackupRoot())
    , m_updatesRoot(defaultUpdatesRoot())
{
}

UpdateDownloader::~UpdateDownloader()
{
    // A running request ends without a result; the temporary folder goes
    // with the object.
    if (m_reply) {
        // Set before abort(), which can emit finished() at once: onDownloadFinished() then returns
        // early and no signal leaves a half-destroyed object.
        m_finished = true;
        m_reply->abort();
    }
    m_file.close();
}

QString UpdateDownloader::defaultUpdatesRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/updates");
}

QString UpdateDownloader::progressLabel(qint64 received, qint64 total)
{
    // Qt reports a total of -1 when the server names no length, so just the received amount is
    // shown.
    if (total <= 0)
        return tr("Update wird heruntergeladen...\n%1 MB heruntergeladen").arg(megabytes(received));
    return tr("Update wird heruntergeladen...\n%1 / %2 MB").arg(megabytes(received), megabytes(total));
}

void UpdateDownloader::startDownload(const QString &downloadUrl, const QString &version,
                                     const QByteArray &expectedSha256, qint64 expectedSize)
{
    m_url = downloadUrl;
    m_version = version;
    m_expectedSha256 = expectedSha256;
    m_expectedSize = expectedSize;
    // Flags, byte count and hash start afresh, since the same object may run another download
    // after a failed or cancelled one.
    m_cancelled = false;
    m_finished = false;
    m_written = 0;
    m_hash.reset();
    emit progressChanged(tr("Update wird heruntergeladen..."), 0);

    const QUrl url(downloadUrl);
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        // Early failures are reported from the event loop, so downloadFinished() does not arrive
        // while the caller is still inside startDownload().
        QTimer::singleShot(0, this, [this] { finish(false, tr("Die Download-Adresse muss https verwenden.")); });
        return;
    }
    // A private folder of its own (random name, owner only), never fixed
    // names in the shared temporary folder. It lies under the updates
    // folder so that the unpacked update can be kept by a rename.
    PrivateFiles::makeFolder(m_updatesRoot);
    m_work = std::make_unique<QTemporaryDir>(m_updatesRoot + QStringLiteral("/.download-XXXXXX"));
    if (!m_work->isValid()) {
        QTimer::singleShot(0, this, [this] { finish(false, tr("Temporäres Verzeichnis konnte nicht erstellt werden.")); });
        return;
    }
    m_file.setFileName(m_work->filePath(QStringLiteral("update.zip")));
    // NewOnly makes open() fail if the file already exists, instead of writing into it.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        QTimer::singleShot(0, this, [this] { finish(false, tr("Download-Datei konnte nicht erstellt werden.")); });
        return;
    }

    m_reply = get(url, version, "UpdateDownloader", "application/octet-stream");
    connect(m_reply, &QNetworkReply::downloadProgress, this, &UpdateDownloader::onDownloadProgress);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateDownloader::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateDownloader::onDownloadFinished);
}

void UpdateDownloader::cancel()
{
    // Set before abort(), because the finished handler may run inside that call and reads the flag
    // to report a cancellation.
    m_cancelled = true;
    if (m_reply)
        m_reply->abort();
}

void UpdateDownloader::onDownloadProgress(qint64 received, qint64 total)
{
    // Multiplied before dividing to keep the integer result: 3 of 8 bytes gives 300 / 8 = 37. An
    // unknown total shows 0.
    const int percent = total > 0 ? int(received * 100 / total) : 0;
    emit progressChanged(progressLabel(received, total), percent);
    emit downloadProgress(received, total);
}

void UpdateDownloader::onReadyRead()
{
    if (!m_reply || !m_file.isOpen() || !m_reply->isOpen() || m_reply->error() != QNetworkReply::NoError)
        return;
    // An error page is no package; the reply's error reports it.
    if (m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 300)
        return;
    const QByteArray chunk = m_reply->readAll();
    // More than the manifest announced is not the signed package.
    if (m_written + chunk.size() > m_expectedSize) {
        m_reply->abort();
        return;
    }
    // A short write, for example on a full disk, ends the download too.
    if (m_file.write(chunk) != chunk.size()) {
        m_reply->abort();
        return;
    }
    // Hash and count advance after a complete write, so both describe what is in the file.
    m_hash.addData(chunk);
    m_written += chunk.size();
}

void UpdateDownloader::onDownloadFinished()
{
    // The destructor's abort() and a run already reported end here.
    if (!m_reply || m_finished)
        return;
    QNetworkReply *reply = m_reply;
    reply->deleteLater();
    // Must come before the error tests: a user's cancel also shows up as OperationCanceledError,
    // which is otherwise reported as a package that does not match.
    if (m_cancelled) {
        finish(false, tr("Download wurde abgebrochen."));
        return;
    }
    if (reply->error() != QNetworkReply::NoError && reply->error() != QNetworkReply::OperationCanceledError) {
        finish(false, reply->errorString());
        return;
    }
    // Picks up bytes that arrived after the last readyRead(); without them the size and hash would
    // fall short. The file is then closed so that its content is complete on disk for the
    // unpacker.
    onReadyRead();
    m_file.close();
    if (reply->error() == QNetworkReply::OperationCanceledError || m_written != m_expectedSize
        || m_hash.result() != m_expectedSha256) {
        finish(false, tr("Das heruntergeladene Update stimmt nicht mit der signierten Prüfsumme überein."));
        return;
    }

    emit progressChanged(tr("Update wird entpackt..."), 100);
    QString message;
    // finish() takes the message by reference, and install() has run before its body starts, so
    // the text set by install() is the one reported.
    finish(install(&message), message);
}

bool UpdateDownloader::install(QString *message)
{
    const QString extracted = m_work->filePath(QStringLiteral("extracted"));
    QString detail;
    // Unpacking comes first, so a package that cannot be read costs no backup. The detail goes to
    // the log, while the user gets the translated message.
    if (!UpdateUnpacker().extract(m_file.fileName(), extracted, &detail)) {
        qWarning("Update package refused: %s", qPrintable(detail));
        *message = tr("ZIP-Datei konnte nicht entpackt werden.");
        return false;
    }
    if (!ProgramBackup::create(m_programDir, m_backupRoot, &m_backupPath, &detail)) {
        qWarning("Program backup failed: %s", qPrintable(detail));
        *message = tr("Backup konnte nicht erstellt werden. Update abgebrochen.");
        return false;
    }
    // The unpacked update is kept where no temporary folder removes it.
    QString kept = m_updatesRoot + QLatin1Char('/') + m_version;
    // Finds a free name: if "2.1.0" exists, "2.1.0_2" is tried, then "2.1.0_3". An update kept
    // earlier is not replaced.
    for (int n = 2; QFileInfo::exists(kept); ++n)
        kept = m_updatesRoot + QLatin1Char('/') + m_version + QStringLiteral("_%1").arg(n);
    // Source and target both lie under the updates folder, so moving is a rename and not a copy.
    if (!QDir().rename(extracted, kept)) {
        qWarning("Cannot keep the unpacked update in %s", qPrintable(kept));
        *message = tr("ZIP-Datei konnte nicht entpackt werden.");
        return false;
    }
    m_pendingPath = kept;
    // Written after the rename, so a pending version is recorded once its folder is in place.
    // updateReady() goes out before downloadFinished().
    QSettings settings(FirstStartFlags::settingsOrganization(), FirstStartFlags::settingsApplication());
    settings.setValue(QStringLiteral("update/lastBackupPath"), m_backupPath);
    settings.setValue(QStringLiteral("update/pendingVersion"), m_version);
    emit updateReady(m_pendingPath);
    return true;
}

void UpdateDownloader::finish(bool success, const QString &message)
{
    // A second call has no effect, which keeps downloadFinished() to one signal per run.
    if (m_finished)
        return;
    m_finished = true;
    // Closed before the work folder is removed, since Windows does not delete a file that is still
    // open.
    if (m_file.isOpen())
        m_file.close();
    // The download and its work folder are done with; a kept update has
    // been moved out of it.
    m_work.reset();
    emit downloadFinished(success, success ? QString() : message);
}
