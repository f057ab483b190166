#pragma once

#include "persistence/asyncdatasaver.h"
#include "persistence/loadedstoreresult.h"
#include "session/datafilelock.h"

#include <QFileInfoList>
#include <QFutureWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class HouseSession;
class CloudBackupService;
class DataStore;
class QTimer;
class SecretCodec;

// The open data file as a unit: where it lives, the model it holds (through
// its session), loading it, saving and auto-saving it with its
// backup copies, importing a backup into it, replacing its model and the
// booking history that belongs to it. It shows nothing: what needs a
// question or a message is reported through return values and signals, and
// the window asks and tells.
//
// Split by concern: housefile.cpp (file, model, loading, project, import),
// housefile_saving.cpp (saves, auto-save), housefile_backups.cpp (backup
// copies, the cloud backup, the older-format re-sync).
class HouseFile : public QObject
{
    Q_OBJECT

public:
    HouseFile(HouseSession &session, const QString &dataDir, const QString &filePath, QObject *parent = nullptr);
    // The last save is on disk, and a load still running is not leaked.
    ~HouseFile() override;

    HouseSession &session() const { return m_session; }
    DataStore *model() const;
    QString dataDir() const { return m_dataDir; }
    QString filePath() const { return m_filePath; }
    // The data file is this program's: its lock is held (or it has no
    // file). False when another program held it at start; nothing is then
    // read, saved or moved, and the program ends.
    bool holdsFile() const { return m_filePath.isEmpty() || m_lock.holds(m_filePath); }
    // Who held the file the last start, open() or saveAs() was refused;
    // empty when the last one was not refused for that.
    const std::optional<DataFileLock::Holder> &refusedBy() const { return m_refusedBy; }
    // A file exists at the path and is not empty.
    bool hasContentOnDisk() const;
    qint64 fileSize() const;
    // The model holds rooms or bookings.
    bool hasRecords() const;

    // False until the data file found at start was taken over (or the user
    // decided what replaces it): nothing is saved and no outside change is
    // accepted before.
    bool isReady() const { return m_ready; }
    void setReady(bool ready);
    // The file on disk could not be read and could not be moved aside:
    // saving the model would overwrite the only copy.
    bool isSaveBlocked() const { return m_saveBlocked; }
    bool isLoading() const { return m_loading; }
    // A read begun by readAhead() whose model waits for startLoad().
    bool isReadingAhead() const { return m_loading && m_handOverHeld; }

    // The one way to exchange the model. Unblocks saving and follows the
    // new model's auto-save interval; null is refused.
    void setModel(std::shared_ptr<DataStore> model);
    // setModel, then modelRefilled: the project commands end here, as the
    // import and the restore (which fill the model in place) do.
    void replaceModel(std::unique_ptr<DataStore> model);
    void ensureModel();
    // Moves a data file that was never taken over out of the way before
    // anything replaces it; false when it could not be moved (saving is
    // then blocked). Reports the new name through fileSetAside.
    bool setUnloadedFileAside();

    // The booking history is emptied once at start and once before the
    // first preparation of the data, whichever comes.
    enum class UndoMoment { Start, Prepare };
    void clearUndoOnce(UndoMoment moment);

    // Loading. startLoad reads the file on a pool thread; loadFinished
    // follows. Loaded: the model was taken over. Empty: the file holds no
    // rooms or bookings. Failed: it could not be read (error says why).
    // After readAhead(), startLoad() takes over what that read, once read.
    enum class LoadResult { Loaded, Empty, Failed };
    Q_ENUM(LoadResult)
    bool startLoad();
    // The same read begun while nobody may see the data yet (the sign-in
    // is open); nothing is taken over or reported before startLoad().
    bool readAhead();
    static LoadedStoreResult loadFile(const QString &path, std::shared_ptr<const SecretCodec> codec);
    // Reads the file into the current model now; ready on success.
    bool reloadFromFile();
    // The current model with a default property where it has none.
    void startEmpty();
    // The demo data replace the model; the company details entered before
    // survive.
    void loadDemo();

    // Project commands. The previous file is set aside when it was never
    // taken over; the new project has no file until one is picked. Each
    // takes the lock of the new file and gives up the old one; a file
    // another program holds is refused (false, refusedBy() says who).
    void newProject();
    bool open(const QString &path);
    // Writes the model to the path (".json" added where missing) and makes
    // it the file; false when the write failed (the file is unchanged).
    bool saveAs(const QString &path);

    // Backup import into the current model (".json" or ".zqdb"); refused
    // while the save gate is ReadOnly, as the restore of a backup is.
    static bool isImportable(const QString &path);
    using ImportProgress = std::function<void(int step, int total, const QString &message)>;
    bool importBackup(const QString &path, QString &error, const ImportProgress &progress = {},
                      const std::function<bool()> &cancelled = {});

    // Saving. The gate says whether a save may run at all. ReadOnly: the
    // person signed in may change nothing, so this session writes nothing
    // (no save, no backup copy).
    enum class SaveGate { Open, NotReady, Blocked, NoFile, ReadOnly };
    SaveGate saveGate() const;
    // Queues a save whose outcome is reported (saveFinished with shown);
    // the gate must be open.
    void save();
    // The result of the reported saves finished since the last reset.
    void resetLastSaveResult() { m_lastSaveOk = true; }
    bool lastSaveOk() const { return m_lastSaveOk; }
    void waitForSaves();
    // Changed since the last save that wrote the current content (a model
    // taken over or replaced starts unchanged; the model's own upkeep
    // changes nothing here, a fold of group documents does).
    bool isModified() const { return m_modified; }
    // A save whose caller reports the outcome itself; false when the saver
    // finished without writing it.
    bool saveQuietlyAndWait(AsyncDataSaver::Outcome *outcome);
    // The auto-save with a backup copy; does nothing while the gate is shut
    // or nothing was changed since the last save.
    void autoSave();
    // The interval of the current model's backup settings (5 minutes
    // without a model, none when switched off).
    void configureAutoSave();

    // Backups.
    QFileInfoList backupCopies() const;
    // The newest readable copy into the model; its path, or empty when
    // none was found.
    QString restoreNewestBackup();
    bool restoreBackup(const QString &path, QString &error);
    CloudBackupService &cloudBackup();
    // The cloud backup when the window closes, where it is due.
    void backupOnClose();

    // The invoices of the older-format file the last load linked, read in
    // the background; confirm is asked with the number of invoices that
    // differ and the file name before any is changed. The link is used once.
    using ResyncConfirm = std::function<bool(int count, const QString &fileName)>;
    void resyncLinkedInvoices(const ResyncConfirm &confirm);

signals:
    void readyChanged(bool ready);
    void fileSetAside(const QString &asidePath);
    // Before a loaded model is handed over.
    void takingOverLoadedModel();
    void loadFinished(HouseFile::LoadResult result, const QString &error);
    // Every save but the quiet ones; shown for the saves asked by save().
    void saveFinished(const AsyncDataSaver::Outcome &outcome, bool shown);
    void linkedResyncFailed(const QString &fileName, const QString &error);
    void linkedInvoicesReconciled(int count, const QString &fileName);
    // The model was replaced or refilled by a project command, an import
    // or a restore: whatever shows it draws it anew.
    void modelRefilled();
    void modifiedChanged(bool modified);

private:
    void onReadFinished();
    void onLoadFinished();
    void onSaverFinished(const AsyncDataSaver::Outcome &outcome);
    quint64 requestSave(bool autoSave);
    quint64 queueSave(const AsyncDataSaver::Request &request);
    void followModel(const std::shared_ptr<DataStore> &model);
    void setModified(bool modified);
    void refilled();
    // The lock of another file than the current one, into claimed; true
    // when the file is this program's (or already the current one).
    bool claim(const QString &path, DataFileLock &claimed);

    HouseSession &m_session;
    QString m_dataDir;
    QString m_filePath;
    bool m_ready = false;
    bool m_saveBlocked = false;
    bool m_loading = false;
    bool m_handOverHeld = false; // a read ahead waits for startLoad()
    bool m_readDone = false;     // and has finished meanwhile
    bool m_undoClearedAtStart = false;
    bool m_undoClearedAtPrepare = false;
    AsyncDataSaver *m_saver = nullptr;
    QTimer *m_autoSaveTimer = nullptr;
    QFutureWatcher<LoadedStoreResult> *m_loadWatcher = nullptr;
    QSet<quint64> m_userSaveIds;  // saves whose outcome is shown
    QSet<quint64> m_quietSaveIds; // saves whose caller reports the outcome
    bool m_lastSaveOk = true;
    bool m_modified = false;
    quint64 m_changeCount = 0;              // changes of the current model
    QHash<quint64, quint64> m_savedChanges; // save id -> changes it holds
    QVariantMap m_knownBackupSettings; // of the last file read, for the restore
    CloudBackupService *m_cloudBackup = nullptr;
    DataFileLock m_lock;
    std::optional<DataFileLock::Holder> m_refusedBy;
};
