/*
 * Shows the offered version with its changelog and turns the user's choice into a dialog result or
 * a running download. Skip and later both reject, while startDownload() creates a downloader and a
 * progress window, wires them together and starts the transfer. onDownloadFinished() takes both
 * down again, then accepts on success or offers the download page on failure. The two QPointer
 * members hold the state of a running download and turn null once their objects are deleted, which
 * allows another attempt.
 */
#include "onboarding_ui/updatedialog.h"

#include "onboarding/updatedownloader.h"
#include "ui/messageprompt.h"

#include <QDesktopServices>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

UpdateDialog::UpdateDialog(const UpdateManifest &manifest, QWidget *parent)
    : QDialog(parent)
    , m_manifest(manifest)
    , m_openUrl([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
    setWindowTitle(tr("Update verfügbar"));
    setMinimumSize(480, 380);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    auto *heading = new QLabel(tr("<b>Eine neue Version von Quelmont Ostrel ist verfügbar!</b>"), this);
    QFont font = heading->font();
    font.setPointSize(13);
    heading->setFont(font);
    layout->addWidget(heading);
    // The label shows rich text, so the version is escaped: a "<" in it appears as a character and
    // does not start a tag.
    layout->addWidget(new QLabel(tr("Neue Version: <b>%1</b>").arg(m_manifest.latest.toHtmlEscaped()), this));

    auto *changes = new QGroupBox(tr("Änderungen"), this);
    auto *changesLayout = new QVBoxLayout(changes);
    auto *text = new QTextEdit(changes);
    text->setReadOnly(true);
    text->setMinimumHeight(120);
    // Set as plain text, so markup in the changelog is displayed literally.
    text->setPlainText(m_manifest.changelog.isEmpty() ? tr("Keine Details verfügbar.") : m_manifest.changelog);
    changesLayout->addWidget(text);
    layout->addWidget(changes, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto *skip = new QPushButton(tr("Diese Version überspringen"), this);
    skip->setMinimumHeight(32);
    auto *later = new QPushButton(tr("Später"), this);
    later->setMinimumSize(80, 32);
    auto *download = new QPushButton(tr("Herunterladen & Installieren"), this);
    download->setMinimumSize(160, 32);
    download->setDefault(true);
    download->setStyleSheet(QStringLiteral(
        "QPushButton { background: #0078D4; color: white; border: none; border-radius: 4px; font-weight: bold; }"
        "QPushButton:hover { background: #106EBE; }QPushButton:pressed { background: #005A9E; }"));
    buttons->addWidget(skip);
    buttons->addStretch();
    buttons->addWidget(later);
    buttons->addWidget(download);
    layout->addLayout(buttons);

    // Skip and later end with the same result code; the flag and version tell them apart. They are
    // set before reject(), so code reacting to the rejection already sees them.
    connect(skip, &QPushButton::clicked, this, [this] {
        m_skip = true;
        m_skippedVersion = m_manifest.latest;
        reject();
    });
    connect(later, &QPushButton::clicked, this, &QDialog::reject);
    connect(download, &QPushButton::clicked, this, &UpdateDialog::startDownload);
}

void UpdateDialog::startDownload()
{
    if (m_manifest.downloadUrl.isEmpty()) {
        MessagePrompt::warning(this, tr("Download nicht möglich"),
                               tr("Es ist keine Download-URL verfügbar. Bitte besuchen Sie die Website manuell."));
        return;
    }
    // A further click does nothing while a downloader exists. After a failure the QPointer becomes
    // null with the deletion, and a click starts afresh.
    if (m_downloader)
        return;
    m_downloader = new UpdateDownloader(this);
    // Runs before the transfer starts, so its settings are in place for the first request.
    if (m_setup)
        m_setup(m_downloader);

    m_progress = new QProgressDialog(tr("Update wird heruntergeladen..."), tr("Abbrechen"), 0, 100, this);
    m_progress->setWindowTitle(tr("Quelmont Ostrel Update"));
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->setMinimumDuration(500);
    // At 100 percent the window would otherwise reset and hide itself; onDownloadFinished() is to
    // close it.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    m_progress->setValue(0);
    connect(m_progress, &QProgressDialog::canceled, m_downloader, &UpdateDownloader::cancel);
    // setValue() comes last: on a modal progress dialog it processes pending events, so nothing
    // after it may rely on m_progress.
    connect(m_downloader, &UpdateDownloader::progressChanged, m_progress, [this](const QString &label, int percent) {
        m_progress->setLabelText(label);
        m_progress->setValue(percent);
    });
    // Connected before the start, so that an early failure is reported too.
    connect(m_downloader, &UpdateDownloader::downloadFinished, this, &UpdateDialog::onDownloadFinished);
    m_downloader->startDownload(m_manifest.downloadUrl, m_manifest.latest, m_manifest.sha256, m_manifest.size);
}

void UpdateDialog::onDownloadFinished(bool success, const QString &error)
{
    if (m_progress) {
        // Closing a QProgressDialog emits canceled(), which would call cancel() on a downloader
        // that has already finished.
        m_progress->blockSignals(true);
        m_progress->close();
        m_progress->deleteLater();
    }
    // The null checks matter because this public slot can also be called with no download started.
    // Deletion is deferred, since the downloader may still be emitting the signal that led here.
    const QString pending = m_downloader ? m_downloader->pendingPath() : QString();
    const QString backup = m_downloader ? m_downloader->backupPath() : QString();
    if (m_downloader)
        m_downloader->deleteLater();
    if (success) {
        // Nothing applies the files yet: the box says what was done and
        // where the files are, and promises no installation.
        MessagePrompt::information(
            this, tr("Update bereit"),
            tr("Version %1 wurde heruntergeladen, geprüft und entpackt nach:\n%2\n\n"
               "Die bisherigen Programmdateien wurden gesichert nach:\n%3")
                .arg(m_manifest.latest, QDir::toNativeSeparators(pending), QDir::toNativeSeparators(backup)));
        accept();
        return;
    }
    // A failure neither accepts nor rejects: the dialog stays open for another try.
    MessagePrompt::Request request;
    request.parent = this;
    request.icon = QMessageBox::Critical;
    request.title = tr("Download fehlgeschlagen");
    request.text = tr("Das Update konnte nicht heruntergeladen werden:\n%1\n\n"
                      "Möchten Sie die Download-Seite im Browser öffnen?").arg(error);
    request.buttons = QMessageBox::Yes | QMessageBox::No;
    const QMessageBox::StandardButton answer = MessagePrompt::show(request);
    // An empty opener is skipped, as calling an empty std::function throws.
    if (answer == QMessageBox::Yes && !m_manifest.downloadUrl.isEmpty() && m_openUrl)
        m_openUrl(QUrl(m_manifest.downloadUrl));
}
