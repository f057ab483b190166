/*
 * Brings a backup back in two halves: restore() reserves a hidden file beside the target and
 * starts the provider's download into it, finishRestore() checks that file and swaps it in.
 * Between the two, m_restoreTemp and m_restoreTarget carry the paths, and m_busy and
 * m_transferProvider mark the transfer. Each way out, refusals included, reports through
 * restoreFinished, and the target stays as it was until the replacement.
 */
#include "backup/cloudbackupservice.h"

#include "backup/cloudbackupprovider.h"
#include "backup/datafilecheck.h"
#include "foundation/fileerrortext.h"
#include "foundation/filereplace.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

void CloudBackupService::restore(const QString &remoteName, const QString &localPath)
{
    const QString refusal = transferRefusal(tr("Wiederherstellung läuft bereits."));
    if (!refusal.isEmpty()) {
        emit restoreFinished(false, refusal);
        return;
    }
    // The copy lands beside the target first, so that the target is
    // replaced in one step and only by a copy that reads as a data file.
    const QFileInfo target(localPath);
    QTemporaryFile reserved(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                            + QStringLiteral(".restore-XXXXXX"));
    // The file has to outlive this function, because finishRestore() still needs it; from here on
    // it is removed or moved by hand.
    reserved.setAutoRemove(false);
    if (!reserved.open()) {
        emit restoreFinished(false, tr("Zieldatei kann nicht geschrieben werden: %1 (%2)")
                                        .arg(localPath, FileErrorText::of(reserved)));
        return;
    }
    reserved.close();
    m_restoreTemp = reserved.fileName();
    m_restoreTarget = localPath;

    // Flag, paths and connections must stand before download(): a provider may answer inside the
    // call, as the local folder does.
    m_busy = true;
    m_transferProvider = m_activeProvider;
    connect(m_transferProvider, &CloudBackupProvider::downloadProgress, this, &CloudBackupService::backupProgress);
    connect(m_transferProvider, &CloudBackupProvider::downloadFinished, this, &CloudBackupService::finishRestore);
    m_transferProvider->download(remoteName, m_restoreTemp);
}

void CloudBackupService::finishRestore(bool success, const QString &message)
{
    m_busy = false;
    releaseProvider();
    // Both paths are cleared before a signal goes out, so a slot that starts the next restore does
    // not have its own paths wiped.
    const QString temp = std::exchange(m_restoreTemp, QString());
    const QString target = std::exchange(m_restoreTarget, QString());
    const auto fail = [&](const QString &text) {
        QFile::remove(temp);
        emit restoreFinished(false, text);
    };
    if (!success) {
        // The provider names the file it wrote; the user chose the target.
        fail(QString(message).replace(temp, target));
        return;
    }
    QString reason;
    if (!DataFileCheck::isDataFile(temp)) {
        fail(tr("Fehler beim Wiederherstellen: %1 (%2)")
                 .arg(target, tr("Die Sicherung ist keine lesbare Datendatei")));
        return;
    }
    if (!replaceFileAtomically(temp, target, &reason)) {
        fail(tr("Fehler beim Wiederherstellen: %1").arg(target) + QStringLiteral(" (%1)").arg(reason));
        return;
    }
    emit restoreFinished(true, tr("Wiederherstellung erfolgreich: %1").arg(target));
}
