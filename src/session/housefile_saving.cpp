// Saving the data file: the gate, the reported and quiet saves, save as and
// the auto-save with its backup copy.

#include "session/housefile.h"

#include "session/housesession.h"
#include "model/datastore.h"
#include "model/editgate.h"
#include "persistence/backuprotation.h"

#include <QTimer>

namespace {

QString withSuffix(const QString &path, const QString &suffix)
{
    return path.endsWith(suffix, Qt::CaseInsensitive) ? path : path + suffix;
}

} // namespace

HouseFile::SaveGate HouseFile::saveGate() const
{
    if (!m_ready || m_loading || !holdsFile())
        return SaveGate::NotReady; // the data file found at start is not ours yet
    if (m_saveBlocked)
        return SaveGate::Blocked;
    if (!EditGate::refusalForEveryWrite(model()).isEmpty())
        return SaveGate::ReadOnly;
    if (m_filePath.isEmpty())
        return SaveGate::NoFile; // a new project has no file yet
    return SaveGate::Open;
}

quint64 HouseFile::requestSave(bool autoSave)
{
    AsyncDataSaver::Request request;
    request.targetPath = m_filePath;
    if (autoSave) {
        const QVariantMap backup = model()->settings(ModelData::BackupSettings);
        request.withBackup = true;
        request.backupFolder = BackupRotation::backupFolder(m_dataDir, backup);
        request.backupLimit = BackupRotation::keepCount(backup);
    }
    return queueSave(request);
}

quint64 HouseFile::queueSave(const AsyncDataSaver::Request &request)
{
    // The saver holds the model until its snapshot is taken, which may be
    // after a replacement. The snapshot holds at least the changes made so
    // far; one made before it is taken keeps the file marked changed.
    const quint64 id = m_saver->save(m_session.model(), request);
    m_savedChanges.insert(id, m_changeCount);
    return id;
}

void HouseFile::save()
{
    if (!model() || saveGate() != SaveGate::Open)
        return;
    m_userSaveIds.insert(requestSave(false));
}

void HouseFile::waitForSaves()
{
    if (m_saver)
        m_saver->waitForIdle();
}

bool HouseFile::saveQuietlyAndWait(AsyncDataSaver::Outcome *outcome)
{
    if (!model() || saveGate() != SaveGate::Open)
        return false;
    waitForSaves();
    AsyncDataSaver::Request request;
    request.targetPath = m_filePath;
    bool finished = false;
    const quint64 id = queueSave(request);
    m_quietSaveIds.insert(id);
    QMetaObject::Connection watch = connect(
        m_saver, &AsyncDataSaver::saveFinished, this, [&](const AsyncDataSaver::Outcome &done) {
            if (done.id == id || done.covered.contains(id)) {
                *outcome = done;
                finished = true;
            }
        });
    m_saver->waitForIdle();
    disconnect(watch);
    m_quietSaveIds.remove(id);
    return finished;
}

bool HouseFile::saveAs(const QString &chosenPath)
{
    if (!model() || m_loading || saveGate() == SaveGate::ReadOnly)
        return false;
    const QString path = withSuffix(chosenPath, QStringLiteral(".json"));
    // Another program's file is never written over.
    DataFileLock claimed;
    if (!claim(path, claimed))
        return false;
    // Through the saver, so this write is serialised with every other one.
    waitForSaves();
    AsyncDataSaver::Request request;
    request.targetPath = path;
    bool ok = false;
    QMetaObject::Connection watch = connect(
        m_saver, &AsyncDataSaver::saveFinished, this, [&ok, path](const AsyncDataSaver::Outcome &outcome) {
            if (outcome.targetPath == path)
                ok = outcome.ok;
        });
    queueSave(request);
    m_saver->waitForIdle();
    disconnect(watch);
    if (!ok)
        return false;
    if (!claimed.dataFilePath().isEmpty())
        m_lock = std::move(claimed);
    m_filePath = path;
    // The file the user chose holds this model now.
    setReady(true);
    m_saveBlocked = false;
    return true;
}

void HouseFile::onSaverFinished(const AsyncDataSaver::Outcome &outcome)
{
    // A save of a model replaced since says nothing about the current one.
    const auto written = m_savedChanges.constFind(outcome.id);
    if (written != m_savedChanges.constEnd()) {
        if (outcome.ok && *written == m_changeCount)
            setModified(false);
        m_savedChanges.erase(written);
    }
    for (quint64 id : outcome.covered)
        m_savedChanges.remove(id);
    if (m_quietSaveIds.remove(outcome.id))
        return;
    bool shown = m_userSaveIds.remove(outcome.id);
    for (quint64 id : outcome.covered)
        shown = m_userSaveIds.remove(id) || shown;
    if (shown)
        m_lastSaveOk = outcome.ok;
    emit saveFinished(outcome, shown);
}

void HouseFile::autoSave()
{
    // An unchanged model would only rewrite the file and add a backup copy.
    if (!model() || !m_modified || saveGate() != SaveGate::Open)
        return;
    requestSave(true);
}

void HouseFile::configureAutoSave()
{
    m_autoSaveTimer->stop();
    if (!model()) {
        m_autoSaveTimer->start(300000);
        return;
    }
    const int intervalMs = BackupRotation::autoSaveIntervalMs(model()->settings(ModelData::BackupSettings));
    if (intervalMs > 0)
        m_autoSaveTimer->start(intervalMs);
}
