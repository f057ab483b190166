/*
 * Keeps the audit trail in memory and on disk in two places: each new entry is appended to a
 * journal at once, and the whole trail is rewritten ("folded") into the main file later, after
 * which the journal is trimmed. Loading reads the file and replays the journal lines it does not
 * hold yet. m_mutex guards the trail and its counters, m_journalMutex the queue and journal state;
 * where both are needed, m_mutex is taken first. One thread writes and trims the journal, another
 * syncs it to the medium, and a caller waiting for its entry may write the queue itself.
 */
#include "users/auditlogger.h"

#include "foundation/atomicfile.h"
#include "foundation/filereplace.h"
#include "foundation/money.h"
#include "foundation/privatefiles.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <limits>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// The amount with its sign, as every list shows money: "1.234,50 €".
QString amountText(double amount)
{
    return Money::displayText(amount);
}

// A count in the catalogue's plural form; %n takes no sign, so a negative
// count is written with its minus before the text.
QString counted(const char *text, int n, bool plusSign = false)
{
    const QString count = QCoreApplication::translate("AuditLogger", text, nullptr, std::abs(n));
    if (n < 0)
        return QLatin1Char('-') + count;
    return plusSign && n > 0 ? QLatin1Char('+') + count : count;
}

QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

// Ids count up by one per entry; far below the end of int, so a forged or
// damaged id can never make the counter wrap into negative ids that every
// later start would replay again.
constexpr int MaxAuditId = std::numeric_limits<int>::max() / 2;

// An entry read without a usable id has 0 and is refused here. With a 32-bit int the upper limit
// is 1073741823.
bool plausibleId(int id)
{
    return id >= 1 && id <= MaxAuditId;
}

} // namespace

// load() runs while the static is being initialised, so nothing it calls directly may call
// instance() again: that would re-enter the unfinished initialisation.
AuditLogger &AuditLogger::instance()
{
    // Created and loaded exactly once, even when threads race; kept until
    // the process ends, with its threads, so the exit can still flush.
    static AuditLogger *const logger = [] {
        auto *created = new AuditLogger;
        created->load();
        // Runs when the application object goes, and again from atexit for a process that ends
        // without destroying one. A second flush finds nothing dirty and requests no further
        // rewrite.
        qAddPostRoutine(&AuditLogger::flushAtExit);
        std::atexit(&AuditLogger::flushAtExit);
        return created;
    }();
    return *logger;
}

// Both threads start in the initialiser list and wait on m_journalMutex and its conditions.
// Members are initialised in the order of their declaration, so everything the threads touch must
// be declared before them.
AuditLogger::AuditLogger()
    : m_journalThread([this] { runJournal(); })
    , m_syncThread([this] { runSync(); })
{
}

void AuditLogger::flushAtExit()
{
    instance().flush();
}

// Takes the first eight hexadecimal digits of a random UUID, the part before its first dash.
QString AuditLogger::generateSessionId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().left(8);
}

// The session id is made only when there is none, so changing the user without clearCurrentUser in
// between keeps both users in one session.
void AuditLogger::setCurrentUser(const QString &username, int userId)
{
    QMutexLocker locker(&m_mutex);
    m_currentUsername = username;
    m_currentUserId = userId;
    if (m_sessionId.isEmpty())
        m_sessionId = generateSessionId();
}

void AuditLogger::clearCurrentUser()
{
    QMutexLocker locker(&m_mutex);
    m_currentUsername.clear();
    m_currentUserId = 0;
    m_sessionId.clear();
}

// Makes the folder on each call, so the path can be opened for writing right away.
QString AuditLogger::logFilePath() const
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    PrivateFiles::makeFolder(dir);
    return dir + QStringLiteral("/audit_log.json");
}

QString AuditLogger::journalFilePath() const
{
    return logFilePath() + QStringLiteral(".journal");
}

// Reads the trail from disk again and replaces the one in memory. The order counts: queued entries
// reach the journal first, then a waiting rewrite is dropped, then running journal work ends, and
// only then are the files read. Returns false when the main file was unreadable, even though
// journal entries may have been recovered.
bool AuditLogger::load()
{
    // The entries on their way reach the journal; a rewrite of the file not
    // yet begun is dropped (the journal holds what it would have added), so
    // the files are read as they lie.
    waitForJournal(ticket(), 30000);
    QString path;
    {
        QMutexLocker locker(&m_mutex);
        // Without this reset, a later delayed request would count as already made, although its
        // rewrite was discarded.
        m_foldRequested = false;
        path = m_path;
    }
    // Not under the lock: a running rewrite takes it for its content.
    if (!path.isEmpty())
        m_fileWriter.discard(path);
    waitJournalIdle();
    QMutexLocker locker(&m_mutex);
    const bool loaded = loadLocked();
    // Released before the signal, so a directly connected slot can query the logger without
    // finding m_mutex held.
    locker.unlock();
    emit m_notifier.entriesChanged();
    return loaded;
}

// Needs m_mutex held. The main file is read inside a lambda so that each of its outcomes, missing,
// unreadable or good, still leads to the journal replay below.
bool AuditLogger::loadLocked()
{
    m_loaded = true;
    m_path = logFilePath();
    {
        std::lock_guard<std::mutex> lock(m_journalMutex);
        m_journalPath = m_path + QStringLiteral(".journal");
        // The replay fills this list again from the journal; keeping old lines would list them
        // twice.
        m_unfolded.clear();
        m_trimBelow = 0;
        m_trimWanted = false;
    }
    m_pending.storeRelaxed(0);
    m_dirty = false;
    const bool loaded = [this] {
        QFile file(m_path);
        if (!file.exists()) {
            m_entries.clear();
            m_nextId = 1;
            m_writeBlocked = false;
            return true;
        }

        // Stays null when the file cannot be opened, and is no object when the JSON is broken or
        // holds something else at the top.
        QJsonDocument doc;
        const bool opened = file.open(QIODevice::ReadOnly);
        if (opened) {
            doc = QJsonDocument::fromJson(file.readAll());
            file.close();
        } else {
            qWarning() << "Cannot open audit log:" << m_path;
        }
        if (!opened || !doc.isObject()) {
            // Keep the unreadable trail under another name; the next write
            // would otherwise replace it with the entries made from now on.
            const QString aside = AtomicFile::moveAside(m_path);
            // While this is set, requestFoldLocked refuses to write the main file, so the
            // unreadable one is not replaced. New entries still go to the journal.
            m_writeBlocked = aside.isEmpty();
            if (m_writeBlocked)
                qWarning() << "Cannot move unreadable audit log aside, not writing:" << m_path;
            else
                qWarning() << "Unreadable audit log kept as" << aside;
            m_entries.clear();
            m_nextId = 1;
            return false;
        }

        m_writeBlocked = false;
        const QJsonObject root = doc.object();
        m_nextId = root.value(QStringLiteral("nextId")).toInt(1);
        // The counter is the next id, so the one before it must be a possible id: 43 is fine
        // because 42 is. A counter of 1 is the exception, as no entry has been made yet, while 0
        // or a negative one starts again at 1.
        if (!plausibleId(m_nextId - 1) && m_nextId != 1) {
            qWarning() << "Audit log with an impossible counter, starting again at 1:" << m_nextId << m_path;
            m_nextId = 1;
        }
        m_entries.clear();
        const QJsonArray entries = root.value(QStringLiteral("entries")).toArray();
        m_entries.reserve(entries.size());
        // An element that is no object becomes an entry with default values. The list is not cut
        // to MaxEntries here.
        for (const QJsonValue &value : entries)
            m_entries.append(std::make_shared<const AuditLogEntry>(AuditLogEntry::fromJson(value.toObject())));
        return true;
    }();
    replayJournalLocked();
    return loaded;
}

// Needs m_mutex held, and the counter already read from the main file, since it decides which
// lines are new. With a counter of 41 and the ids 39 to 42 in the journal, 39 and 40 are skipped,
// 41 and 42 are added and the counter becomes 43. A line with a repeated id falls out the same
// way.
void AuditLogger::replayJournalLocked()
{
    std::lock_guard<std::mutex> lock(m_journalMutex);
    QFile file(m_journalPath);
    // Opened for writing as well, because a torn last line is cut off below.
    if (!file.exists() || !file.open(QIODevice::ReadWrite))
        return;
    const QByteArray data = file.readAll();
    qsizetype complete = 0; // up to the end of the last whole line
    int added = 0;
    for (qsizetype start = 0; start < data.size();) {
        const qsizetype end = data.indexOf('\n', start);
        if (end < 0)
            break; // cut off while it was written
        const QByteArray line = data.mid(start, end - start);
        start = complete = end + 1;
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (!doc.isObject()) {
            qWarning() << "Unreadable line in the audit journal skipped:" << m_journalPath;
            continue;
        }
        const AuditLogEntry entry = AuditLogEntry::fromJson(doc.object());
        if (!plausibleId(entry.id)) {
            qWarning() << "Audit journal line with an impossible id skipped:" << entry.id << m_journalPath;
            continue;
        }
        // Below the file's counter: the file holds it, or held it once.
        if (entry.id < m_nextId)
            continue;
        m_entries.append(std::make_shared<const AuditLogEntry>(entry));
        if (m_entries.size() > MaxEntries)
            m_entries.removeFirst();
        // Follows the id in the line instead of counting up, so gaps left by skipped lines do no
        // harm.
        m_nextId = entry.id + 1;
        // Keeps the line byte for byte, so a trim can write it back without converting it again.
        m_unfolded.append({entry.id, line + '\n'});
        ++added;
    }
    // The next line must not be appended to a torn one.
    if (complete < data.size())
        file.resize(complete);
    if (added > 0) {
        // The replayed entries count as unsaved but ask for no rewrite here; the next entry or
        // flush does.
        m_pending.storeRelaxed(added);
        m_dirty = true;
    }
}

// Marks the trail as changed first, so flush asks for a rewrite even when nothing is new.
bool AuditLogger::save()
{
    {
        QMutexLocker locker(&m_mutex);
        m_dirty = true;
    }
    return flush();
}

// Makes the content of the main file when the file writer asks for it, so it includes entries made
// after the request. nextId tells the caller what the content covers: every entry made so far has
// a lower id. The flags are reset under the same lock that takes the list, so an entry made just
// afterwards sets them again and gets a rewrite of its own.
QByteArray AuditLogger::foldContent(int *nextId)
{
    QList<std::shared_ptr<const AuditLogEntry>> entries;
    {
        QMutexLocker locker(&m_mutex);
        m_foldRequested = false;
        m_dirty = false;
        m_pending.storeRelaxed(0);
        // Shared, not copied: the next entry made detaches the list once.
        entries = m_entries;
        *nextId = m_nextId;
    }
    // The slow conversion runs without the lock; the shared entries are const and cannot change
    // meanwhile.
    QJsonArray array;
    for (const auto &entry : std::as_const(entries))
        array.append(entry->toJson());
    QJsonObject root;
    root.insert(QStringLiteral("nextId"), *nextId);
    root.insert(QStringLiteral("entries"), array);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Needs m_mutex held. Hands the file writer a producer instead of finished content, and a callback
// that has the journal trimmed after a successful write. When the write fails, the journal keeps
// its lines, so the entries can still be replayed.
void AuditLogger::requestFoldLocked(int delayMs)
{
    if (m_writeBlocked) {
        qWarning() << "Cannot write audit log:" << m_path << "(unreadable file in the way)";
        return;
    }
    // One request stands for all entries until its content is made; only
    // a sooner one is passed on.
    if (m_foldRequested && delayMs > 0)
        return;
    m_foldRequested = true;
    // Shared by producer and callback. It stays -1 until content was made, so a callback without
    // content trims nothing.
    auto folded = std::make_shared<int>(-1);
    m_fileWriter.write(
        m_path, BackgroundFileWriter::Producer([this, folded] { return foldContent(folded.get()); }), delayMs,
        [this, folded](bool ok, const QString &) {
            if (!ok || *folded < 0)
                return;
            {
                std::lock_guard<std::mutex> lock(m_journalMutex);
                // The maximum keeps the limit from falling back if an older rewrite reports later.
                m_trimBelow = std::max(m_trimBelow, *folded);
                m_trimWanted = true;
            }
            m_journalWake.notify_all();
        });
}

// Needs m_mutex held. Gives the entry its id, time and session, adds it to the trail and queues it
// for the journal. As id and ticket are assigned under one lock, the queue and the journal keep
// the order of the ids. It does not wait for the disk; a caller that must know takes ticket() and
// calls waitForJournal.
void AuditLogger::appendLocked(AuditLogEntry entry)
{
    entry.id = m_nextId++;
    entry.timestamp = QDateTime::currentDateTime();
    entry.sessionId = m_sessionId;
    m_entries.append(std::make_shared<const AuditLogEntry>(entry));
    // One in, one out: a longer trail read from a file keeps its length.
    if (m_entries.size() > MaxEntries)
        m_entries.removeFirst();
    {
        std::lock_guard<std::mutex> lock(m_journalMutex);
        m_queue.emplace_back(++m_madeSeq, std::move(entry));
    }
    m_journalWake.notify_one();

    m_dirty = true;
    // fetchAndAddRelaxed returns the old value, so the 1 makes this entry count: with a batch size
    // of 50, the 50th entry asks for the rewrite at once.
    const int pending = m_pending.fetchAndAddRelaxed(1) + 1;
    // Batch mode only changes when the main file is rewritten; the journal gets each entry without
    // delay either way. In a batch with an interval of 0 and too few entries, nothing is requested
    // until endBatch or a flush.
    if (!m_batchMode)
        requestFoldLocked(FoldDelayMs);
    else if (pending >= m_batchSize)
        requestFoldLocked(0);
    else if (m_flushIntervalMs > 0)
        requestFoldLocked(m_flushIntervalMs);
}

// ---- the journal --------------------------------------------------------

AuditLogger::Ticket AuditLogger::ticket() const
{
    QMutexLocker locker(&m_mutex);
    return m_madeSeq;
}

// Returns true once the ticket's entry is in the journal, false when its write failed or the time
// ran out. In the journal means handed to the system, not yet synced to the medium. Ticket 0
// returns true at once.
bool AuditLogger::waitForJournal(Ticket ticket, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_journalMutex);
    // Fixed once before the loop, so wake-ups meant for other tickets do not extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (m_journaledSeq >= ticket)
            return true;
        // Comes before the attempt to write: a failed batch goes back into the queue, and without
        // this answer the loop would retry it over and over.
        if (m_failedSeq >= ticket)
            return false;
        // One wake-up less on the way to the answer: on a busy machine the
        // writer thread may wait long for a core.
        if (!m_journalBusy && !m_queue.empty() && m_queue.front().first <= ticket) {
            writeQueuedLocked(lock);
            continue;
        }
        if (m_journalDone.wait_until(lock, deadline) == std::cv_status::timeout)
            return m_journaledSeq >= ticket;
    }
}

// Waits without a time limit until no write or trim is running or due. The caller must not hold
// m_journalMutex, as it is taken here.
void AuditLogger::waitJournalIdle() const
{
    std::unique_lock<std::mutex> lock(m_journalMutex);
    // A journal that cannot be written is not waited for.
    m_journalDone.wait(lock, [this] {
        return !m_trimWanted && !m_trimming && !m_journalBusy && (m_queue.empty() || m_failedSeq >= m_queue.back().first);
    });
}

namespace {

// Its lines are replayed into the trail at start, so nobody but the owner
// may write the journal, whatever the umask; an older, looser file is
// tightened when it is next opened.
bool openOwnerOnly(QFile &file, QIODevice::OpenMode mode)
{
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    // Unbuffered, so each write goes straight to the system instead of waiting in QFile for a
    // flush or close.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered | mode, ownerOnly))
        return false;
    if (file.permissions() != ownerOnly)
        file.setPermissions(ownerOnly);
    return true;
}

// Appends in one write: once it returns the lines outlive a crash of the
// program; the medium follows at the next sync.
bool appendToJournal(const QString &path, const QByteArray &lines, QString *reason)
{
    QFile file(path);
    if (!openOwnerOnly(file, QIODevice::Append)) {
        *reason = file.errorString();
        return false;
    }
    return AtomicFile::writeAll(file, lines, reason);
}

void syncToMedium(const QString &path)
{
#ifdef Q_OS_UNIX
    // A fresh handle will do, because fdatasync covers the file's data and not just what was
    // written through this handle. A file that cannot be opened is passed over without a warning.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && ::fdatasync(file.handle()) != 0)
        qWarning() << "Cannot sync audit journal:" << path << AtomicFile::systemErrorText(errno);
#else
    Q_UNUSED(path)
#endif
}

} // namespace

void AuditLogger::runSync()
{
    // Apart from the writer, so a slow sync never holds up the next lines
    // (nor the actions waiting for them); a power cut may cost the lines of
    // the last moment, a crash of the program none.
    std::unique_lock<std::mutex> lock(m_journalMutex);
    for (;;) {
        m_syncWake.wait(lock, [this] { return m_unsynced; });
        // Cleared before the sync, so lines appended while it runs set it again and get another
        // round. Several writes during one slow sync share the next one.
        m_unsynced = false;
        // Copied under the lock, because a load can set the path while the lock is open.
        const QString path = m_journalPath;
        lock.unlock();
        syncToMedium(path);
        lock.lock();
    }
}

// Needs the lock held, a queue that is not empty and m_journalBusy unset. It opens the lock for
// the disk work and returns with it held again, so callers must check shared state afresh.
// m_journalBusy keeps other writers and the trim away from the file in between.
bool AuditLogger::writeQueuedLocked(std::unique_lock<std::mutex> &lock)
{
    m_journalBusy = true;
    const QString path = m_journalPath;
    // Everything made meanwhile goes in one write and one sync.
    std::deque<std::pair<Ticket, AuditLogEntry>> batch;
    // Leaves an empty queue for entries made while the lock is open.
    batch.swap(m_queue);
    lock.unlock();
    QByteArray text;
    QList<JournalLine> lines;
    lines.reserve(qsizetype(batch.size()));
    for (const auto &item : batch) {
        // Compact JSON has no line breaks, and breaks inside texts are escaped, so each entry
        // takes exactly one line, as the replay expects.
        QByteArray line = QJsonDocument(item.second.toJson()).toJson(QJsonDocument::Compact);
        line += '\n';
        text += line;
        lines.append({item.second.id, std::move(line)});
    }
    QString reason;
    const bool ok = appendToJournal(path, text, &reason);
    lock.lock();
    m_journalBusy = false;
    if (ok) {
        m_journaledSeq = batch.back().first;
        m_unsynced = true;
        m_syncWake.notify_one();
        // An earlier failure is settled once its entries are written: failed up to 6 and now
        // journaled up to 8 clears the mark.
        if (m_failedSeq <= m_journaledSeq)
            m_failedSeq = 0;
        // If the path changed during the write, the lines belong to another journal and must not
        // enter this list.
        if (path == m_journalPath)
            m_unfolded += lines;
    } else {
        qWarning() << "Cannot write audit journal:" << path << reason;
        m_failedSeq = batch.back().first;
        // Tried again with the next entries, or by the next flush.
        while (!batch.empty()) {
            m_queue.push_front(std::move(batch.back()));
            batch.pop_back();
        }
    }
    // Wakes all, since the waiting callers hold different tickets and one write may answer
    // several.
    m_journalDone.notify_all();
    // The writer thread may have more to do (entries made meanwhile, a
    // trim); woken for nothing it would only take a core from the others.
    if (!m_queue.empty() || m_trimWanted)
        m_journalWake.notify_one();
    return ok;
}

// Body of the writer thread; it never returns. Queued entries go before a trim, so a trim does not
// delay callers waiting for their entries.
void AuditLogger::runJournal()
{
    std::unique_lock<std::mutex> lock(m_journalMutex);
    for (;;) {
        m_journalDone.notify_all();
        // A busy journal means a waiting caller is writing; the thread sleeps until that is done.
        m_journalWake.wait(lock, [this] { return !m_journalBusy && (!m_queue.empty() || m_trimWanted); });
        if (!m_queue.empty()) {
            if (!writeQueuedLocked(lock)) {
                // The failed entries are back in the queue, so the wait above would end at once.
                // This pause keeps a full disk from turning the loop into constant retries.
                m_journalWake.wait_for(lock, std::chrono::milliseconds(200));
                continue;
            }
            // A waiting caller may have taken the lock meanwhile and be writing.
            if (m_journalBusy)
                continue;
        }
        if (m_trimWanted)
            trimJournalLocked(lock);
        // trimJournalLocked returns with the flag still set. The notification at the top of the
        // loop then tells waiters that the journal is free.
        m_journalBusy = false;
    }
}

// Called by the writer thread with the lock held and the journal not busy; opens the lock for disk
// work and returns with it held and m_journalBusy set.
void AuditLogger::trimJournalLocked(std::unique_lock<std::mutex> &lock)
{
    // The file now holds every id below m_trimBelow; the journal keeps the
    // rest. Cut short at any point, either journal is right: ids the file
    // holds are skipped at load.
    m_trimWanted = false;
    const QString path = m_journalPath;
    m_unfolded.erase(std::remove_if(m_unfolded.begin(), m_unfolded.end(),
                                    [this](const JournalLine &line) { return line.id < m_trimBelow; }),
                     m_unfolded.end());
    QString error;
    if (m_unfolded.isEmpty()) {
        // Set before the lock opens, so no line can be appended and then lost by emptying the
        // file.
        m_journalBusy = true;
        lock.unlock();
        // A journal that does not exist is already as short as it can be and gives no warning.
        if (!QFile::resize(path, 0) && QFile::exists(path))
            qWarning() << "Cannot shorten audit journal:" << path;
        lock.lock();
        return;
    }
    // The kept lines go to a copy that is written and synced while new
    // lines still go to the journal: a slow disk would otherwise hold up
    // every change waiting for its entry. Only the lines appended meanwhile
    // are added in the writer's turn, before the copy takes the place of
    // the journal.
    m_trimming = true;
    QByteArray rest;
    for (const JournalLine &line : std::as_const(m_unfolded))
        rest += line.text;
    // Marks where the copied lines end. Writers only add to the end of the list, so whatever
    // stands from here on later is missing in the copy.
    const qsizetype taken = m_unfolded.size();
    lock.unlock();
    const QString copyPath = path + QStringLiteral(".trim");
    QFile copy(copyPath);
    bool ok = openOwnerOnly(copy, QIODevice::Truncate) && AtomicFile::writeAll(copy, rest, &error);
#ifdef Q_OS_UNIX
    // The copy must be on the medium before it replaces the journal; otherwise a power cut could
    // leave the new name with lines that were never stored.
    ok = ok && ::fdatasync(copy.handle()) == 0;
#endif
    lock.lock();
    // Callers may have been writing while the copy was made; from here on the journal belongs to
    // the trim.
    m_journalDone.wait(lock, [this] { return !m_journalBusy; });
    m_journalBusy = true;
    // A different path or a shorter list means the journal state was reset meanwhile, so the copy
    // no longer matches and is dropped.
    if (ok && path == m_journalPath && m_unfolded.size() >= taken) {
        QByteArray added;
        for (qsizetype i = taken; i < m_unfolded.size(); ++i)
            added += m_unfolded.at(i).text;
        lock.unlock();
        ok = AtomicFile::writeAll(copy, added, &error);
        // Closed before the replacement, since Windows does not as a rule rename a file that is
        // still open.
        copy.close();
        ok = ok && replaceFileAtomically(copyPath, path, &error);
        lock.lock();
        if (ok && !added.isEmpty()) {
            // The lines added last were not part of the copy's sync, so the sync thread gets them.
            m_unsynced = true;
            m_syncWake.notify_one();
        }
    } else {
        ok = false;
    }
    // The journal itself has not been replaced, so it still holds all its lines; only the copy
    // goes.
    if (!ok) {
        copy.close();
        QFile::remove(copyPath);
        qWarning() << "Cannot shorten audit journal:" << path << error;
    }
    m_trimming = false;
}

namespace {

AuditLogEntry makeEntry(AuditAction action, AuditEntity entity, int entityId,
                        const QString &entityName, const QString &description,
                        const QString &oldValue, const QString &newValue)
{
    AuditLogEntry entry;
    entry.action = action;
    entry.entity = entity;
    entry.entityId = entityId;
    entry.entityName = entityName;
    entry.description = description;
    entry.oldValue = oldValue;
    entry.newValue = newValue;
    return entry;
}

} // namespace

void AuditLogger::log(AuditAction action, AuditEntity entity, int entityId,
                      const QString &entityName, const QString &description,
                      const QString &oldValue, const QString &newValue)
{
    record(makeEntry(action, entity, entityId, entityName, description, oldValue, newValue), nullptr, 0);
}

void AuditLogger::logForUser(AuditAction action, AuditEntity entity, int entityId,
                             const QString &entityName, const QString &description,
                             const QString &username, int userId,
                             const QString &oldValue, const QString &newValue)
{
    record(makeEntry(action, entity, entityId, entityName, description, oldValue, newValue), &username, userId);
}

// A null username means the current user, and userId is then ignored. A given name is stored
// together with the given id. The session id is the current one in both cases.
void AuditLogger::record(AuditLogEntry entry, const QString *username, int userId)
{
    QMutexLocker locker(&m_mutex);
    entry.username = username ? *username : m_currentUsername;
    entry.userId = username ? userId : m_currentUserId;
    appendLocked(entry);
    // Released before the signal, as in load().
    locker.unlock();
    emit m_notifier.entriesChanged();
}

// ---- typed operations ---------------------------------------------------

void AuditLogger::logFieldChange(AuditAction action, AuditEntity entity, int entityId, const QString &name,
                                 const QString &field, const QString &oldValue, const QString &newValue)
{
    // The two-argument arg() replaces both markers in one pass, so a "%2" inside a name stays as
    // it is.
    log(action, entity, entityId, name, QStringLiteral("%1: %2 geändert").arg(name, field), oldValue, newValue);
}

void AuditLogger::logBookingCreated(int bookingId, const QString &guestName, const QString &roomName,
                                    const QDate &arrival, const QDate &departure)
{
    log(AuditAction::Create, AuditEntity::Booking, bookingId, guestName,
        QStringLiteral("%1 → %2 (%3 - %4)").arg(guestName, roomName, dateText(arrival), dateText(departure)));
}

void AuditLogger::logBookingUpdated(int bookingId, const QString &guestName, const QString &field,
                                    const QString &oldValue, const QString &newValue)
{
    logFieldChange(AuditAction::Update, AuditEntity::Booking, bookingId, guestName, field, oldValue, newValue);
}

void AuditLogger::logBookingDeleted(int bookingId, const QString &guestName)
{
    log(AuditAction::Delete, AuditEntity::Booking, bookingId, guestName, QStringLiteral("Buchung gelöscht"));
}

// Rooms count as changed only when both names are given and differ. Room 101 to 102 with 3 days
// gives "101 → 102 (+3 Tage)", the same room with -2 gives "Datum um -2 Tage verschoben", and with
// neither change the general text is used.
void AuditLogger::logBookingMoved(int bookingId, const QString &guestName, const QString &oldRoom,
                                  const QString &newRoom, int shiftDays)
{
    const bool roomsDiffer = !oldRoom.isEmpty() && !newRoom.isEmpty() && oldRoom != newRoom;
    const QString shift = counted(QT_TRANSLATE_N_NOOP("AuditLogger", "%n Tage"), shiftDays, true);
    QString description;
    if (roomsDiffer && shiftDays != 0)
        description = QStringLiteral("%1 → %2 (%3)").arg(oldRoom, newRoom, shift);
    else if (roomsDiffer)
        description = QStringLiteral("%1 → %2").arg(oldRoom, newRoom);
    else if (shiftDays != 0)
        description = QStringLiteral("Datum um %1 verschoben").arg(shift);
    else
        description = QStringLiteral("Buchung verschoben");
    log(AuditAction::Move, AuditEntity::Booking, bookingId, guestName, description);
}

// Filed under the booking that was split; the new one appears only in the text.
void AuditLogger::logBookingSplit(int bookingId, int newBookingId, const QString &guestName)
{
    log(AuditAction::Split, AuditEntity::Booking, bookingId, guestName,
        QStringLiteral("Buchung #%1 aufgeteilt → #%2").arg(bookingId).arg(newBookingId));
}

// Filed under the copy, not the source, so entriesForEntity finds it by newBookingId.
void AuditLogger::logBookingCopied(int sourceBookingId, int newBookingId, const QString &guestName)
{
    log(AuditAction::Create, AuditEntity::Booking, newBookingId, guestName,
        QStringLiteral("Buchung #%1 kopiert → #%2").arg(sourceBookingId).arg(newBookingId));
}

void AuditLogger::logCheckIn(int bookingId, const QString &guestName)
{
    log(AuditAction::CheckIn, AuditEntity::Booking, bookingId, guestName, QStringLiteral("Eingecheckt"));
}

void AuditLogger::logCheckOut(int bookingId, const QString &guestName)
{
    log(AuditAction::CheckOut, AuditEntity::Booking, bookingId, guestName, QStringLiteral("Ausgecheckt"));
}

void AuditLogger::logBookingCancelled(int bookingId, const QString &guestName)
{
    log(AuditAction::Cancel, AuditEntity::Booking, bookingId, guestName, QStringLiteral("Storniert"));
}

void AuditLogger::logStatusChange(int bookingId, const QString &guestName, const QString &oldStatus,
                                  const QString &newStatus)
{
    log(AuditAction::StatusChange, AuditEntity::Booking, bookingId, guestName,
        QStringLiteral("Status: %1 → %2").arg(oldStatus, newStatus), oldStatus, newStatus);
}

// Stands for many bookings, so it has the entity id 0 and is not found under a single booking's
// id.
void AuditLogger::logBulkOperation(const QString &operation, int count, const QString &details)
{
    QString description = QStringLiteral("%1 %2").arg(operation, counted(QT_TRANSLATE_N_NOOP("AuditLogger", "%n Buchungen"), count));
    if (!details.isEmpty())
        description += QStringLiteral(" (%1)").arg(details);
    log(AuditAction::Update, AuditEntity::Booking, 0, QStringLiteral("Bulk"), description);
}

void AuditLogger::logGuestCreated(int guestId, const QString &guestName)
{
    log(AuditAction::Create, AuditEntity::Guest, guestId, guestName, QStringLiteral("Gast erstellt"));
}

void AuditLogger::logGuestUpdated(int guestId, const QString &guestName, const QString &field,
                                  const QString &oldValue, const QString &newValue)
{
    logFieldChange(AuditAction::Update, AuditEntity::Guest, guestId, guestName, field, oldValue, newValue);
}

void AuditLogger::logGuestDeleted(int guestId, const QString &guestName)
{
    log(AuditAction::Delete, AuditEntity::Guest, guestId, guestName, QStringLiteral("Gast gelöscht"));
}

// The entity is Payment but the id is the booking's, so entriesForEntity must be asked for Payment
// with a booking id. Deleted payments are filed the same way.
void AuditLogger::logPaymentReceived(int bookingId, const QString &guestName, double amount)
{
    log(AuditAction::PaymentReceived, AuditEntity::Payment, bookingId, guestName,
        QStringLiteral("%1: %2").arg(guestName, amountText(amount)));
}

void AuditLogger::logPaymentDeleted(int bookingId, const QString &guestName, double amount)
{
    log(AuditAction::PaymentDeleted, AuditEntity::Payment, bookingId, guestName,
        QStringLiteral("Zahlung %1 von %2 gelöscht").arg(amountText(amount), guestName));
}

void AuditLogger::logInvoiceCreated(int invoiceId, const QString &name, double total)
{
    log(AuditAction::Create, AuditEntity::Invoice, invoiceId, name,
        QStringLiteral("%1: %2").arg(name, amountText(total)));
}

void AuditLogger::logInvoiceUpdated(int invoiceId, const QString &name, const QString &field,
                                    const QString &oldValue, const QString &newValue)
{
    logFieldChange(AuditAction::Update, AuditEntity::Invoice, invoiceId, name, field, oldValue, newValue);
}

void AuditLogger::logInvoiceDeleted(int invoiceId, const QString &name, const QString &invoiceNumber)
{
    log(AuditAction::Delete, AuditEntity::Invoice, invoiceId, name,
        QStringLiteral("Rechnung %1 gelöscht").arg(invoiceNumber));
}

void AuditLogger::logSettingsChanged(const QString &section, const QString &oldValue,
                                     const QString &newValue)
{
    log(AuditAction::SettingsChange, AuditEntity::Settings, 0, section,
        QStringLiteral("%1 geändert").arg(section), oldValue, newValue);
}

void AuditLogger::logExport(const QString &what, const QString &targetPath)
{
    log(AuditAction::Export, AuditEntity::DataStore, 0, what,
        QStringLiteral("%1 nach %2 exportiert").arg(what, targetPath));
}

void AuditLogger::logImport(const QString &what, const QString &source, int count)
{
    log(AuditAction::Import, AuditEntity::DataStore, 0, what,
        QStringLiteral("%1 aus %2 (%3) importiert")
            .arg(counted(QT_TRANSLATE_N_NOOP("AuditLogger", "%n Einträge"), count), source, what));
}

// Recorded under the name passed in, not the current user, so a failed attempt shows which name
// was tried. The user id stored is 0, so entriesForUsername is the query that finds it. The reason
// is used only on failure.
void AuditLogger::logLogin(const QString &username, bool success, const QString &reason)
{
    const QString description = success ? QStringLiteral("Login erfolgreich")
                                        : QStringLiteral("Login fehlgeschlagen: %1").arg(reason);
    logForUser(AuditAction::Login, AuditEntity::User, 0, username, description, username, 0);
}

void AuditLogger::logLogout(const QString &username)
{
    logForUser(AuditAction::Logout, AuditEntity::User, 0, username, QStringLiteral("Logout"), username, 0);
}

// The account concerned goes into the entity name, with id 0; the entry's own user is whoever is
// logged in.
void AuditLogger::logUserCreated(const QString &username, const QString &role)
{
    log(AuditAction::UserCreated, AuditEntity::User, 0, username,
        QStringLiteral("%1 (%2) erstellt").arg(username, role));
}

void AuditLogger::logUserUpdated(const QString &username, const QString &field,
                                 const QString &oldValue, const QString &newValue)
{
    logFieldChange(AuditAction::UserUpdated, AuditEntity::User, 0, username, field, oldValue, newValue);
}

void AuditLogger::logUserDeleted(const QString &username)
{
    log(AuditAction::UserDeleted, AuditEntity::User, 0, username, QStringLiteral("Benutzer gelöscht"));
}

// Records only the fact; no value of the password is passed in.
void AuditLogger::logPasswordChanged(const QString &username)
{
    log(AuditAction::PasswordChanged, AuditEntity::User, 0, username, QStringLiteral("Passwort geändert"));
}

// ---- queries ------------------------------------------------------------

QList<AuditLogEntry> AuditLogger::allEntries() const
{
    QMutexLocker locker(&m_mutex);
    QList<AuditLogEntry> all;
    all.reserve(m_entries.size());
    for (const auto &entry : std::as_const(m_entries))
        all.append(*entry);
    return all;
}

// Copies the matching entries in the order of the trail. Callers hold m_mutex for the whole scan,
// so pred must not call the logger.
template<typename Pred>
static QList<AuditLogEntry> selectEntries(const QList<std::shared_ptr<const AuditLogEntry>> &entries, Pred pred)
{
    QList<AuditLogEntry> result;
    for (const auto &entry : entries) {
        if (pred(*entry))
            result.append(*entry);
    }
    return result;
}

QList<AuditLogEntry> AuditLogger::entriesForEntity(AuditEntity entity, int entityId) const
{
    QMutexLocker locker(&m_mutex);
    return selectEntries(m_entries, [&](const AuditLogEntry &e) {
        return e.entity == entity && e.entityId == entityId;
    });
}

QList<AuditLogEntry> AuditLogger::entriesForUser(int userId) const
{
    QMutexLocker locker(&m_mutex);
    return selectEntries(m_entries, [&](const AuditLogEntry &e) { return e.userId == userId; });
}

QList<AuditLogEntry> AuditLogger::entriesForUsername(const QString &username) const
{
    // Entries made with nobody logged in have an empty name; without this check an empty search
    // would return them all.
    if (username.isEmpty())
        return {};
    QMutexLocker locker(&m_mutex);
    return selectEntries(m_entries, [&](const AuditLogEntry &e) { return e.username == username; });
}

QList<AuditLogEntry> AuditLogger::entriesForAction(AuditAction action) const
{
    QMutexLocker locker(&m_mutex);
    return selectEntries(m_entries, [&](const AuditLogEntry &e) { return e.action == action; });
}

// Both ends belong to the range.
QList<AuditLogEntry> AuditLogger::entriesInRange(const QDateTime &from, const QDateTime &to) const
{
    QMutexLocker locker(&m_mutex);
    return selectEntries(m_entries, [&](const AuditLogEntry &e) {
        return e.timestamp >= from && e.timestamp <= to;
    });
}

// All conditions must hold; an empty optional or search text does not restrict. The text is looked
// for regardless of case in the user, the entity name, the description and both values.
QList<AuditLogEntry> AuditLogger::filteredEntries(const QString &searchText, const QDateTime &from,
                                                  const QDateTime &to,
                                                  std::optional<AuditEntity> entity,
                                                  std::optional<AuditAction> action) const
{
    QMutexLocker locker(&m_mutex);
    return selectEntries(m_entries, [&](const AuditLogEntry &e) {
        if (e.timestamp < from || e.timestamp > to)
            return false;
        if (entity && *entity != e.entity)
            return false;
        if (action && *action != e.action)
            return false;
        if (searchText.isEmpty())
            return true;
        for (const QString *field : { &e.username, &e.entityName, &e.description, &e.oldValue, &e.newValue }) {
            if (field->contains(searchText, Qt::CaseInsensitive))
                return true;
        }
        return false;
    });
}

int AuditLogger::entryCount() const
{
    QMutexLocker locker(&m_mutex);
    return static_cast<int>(m_entries.size());
}

int AuditLogger::countByAction(AuditAction action) const
{
    QMutexLocker locker(&m_mutex);
    return static_cast<int>(std::count_if(m_entries.cbegin(), m_entries.cend(),
                                          [&](const auto &e) { return e->action == action; }));
}

int AuditLogger::countByEntity(AuditEntity entity) const
{
    QMutexLocker locker(&m_mutex);
    return static_cast<int>(std::count_if(m_entries.cbegin(), m_entries.cend(),
                                          [&](const auto &e) { return e->entity == entity; }));
}

// Looks at every entry instead of the first and last, so it does not rely on the trail being in
// order of time. Entries without a valid time are left out; if none is left, both results are
// invalid.
QPair<QDateTime, QDateTime> AuditLogger::timeRange() const
{
    QMutexLocker locker(&m_mutex);
    QDateTime earliest;
    QDateTime latest;
    for (const auto &entry : m_entries) {
        const AuditLogEntry &e = *entry;
        if (!e.timestamp.isValid())
            continue;
        if (!earliest.isValid() || e.timestamp < earliest)
            earliest = e.timestamp;
        if (!latest.isValid() || e.timestamp > latest)
            latest = e.timestamp;
    }
    return qMakePair(earliest, latest);
}

// ---- maintenance and batches --------------------------------------------

bool AuditLogger::deleteOlderThan(int days)
{
    {
        QMutexLocker locker(&m_mutex);
        const QDateTime cutoff = QDateTime::currentDateTime().addDays(-days);
        QList<std::shared_ptr<const AuditLogEntry>> kept;
        for (const auto &e : std::as_const(m_entries)) {
            if (e->timestamp.isValid() && e->timestamp >= cutoff)
                kept.append(e);
        }
        m_entries = kept;
        m_dirty = true;
    }
    // Removed entries must not come back from the journal.
    const bool saved = flush();
    emit m_notifier.entriesChanged();
    return saved;
}

// A value of 0 or less keeps the setting made before, and endBatch does not reset either of them.
void AuditLogger::beginBatch(int intervalMs, int batchSize)
{
    QMutexLocker locker(&m_mutex);
    m_batchMode = true;
    if (intervalMs > 0)
        m_flushIntervalMs = intervalMs;
    if (batchSize > 0)
        m_batchSize = batchSize;
}

// Only asks for the rewrite and returns; flush also waits for it.
void AuditLogger::flushPending()
{
    QMutexLocker locker(&m_mutex);
    if (m_dirty)
        requestFoldLocked(0);
}

// Waits until journal and main file are written, in that order, so the entries are stored even if
// the rewrite fails. True requires all of it: entries journaled, file written and no unreadable
// file in the way.
bool AuditLogger::flush()
{
    const bool journaled = waitForJournal(ticket(), 30000);
    QString journal;
    {
        std::lock_guard<std::mutex> lock(m_journalMutex);
        journal = m_journalPath;
    }
    if (journaled && !journal.isEmpty())
        syncToMedium(journal);
    {
        QMutexLocker locker(&m_mutex);
        if (m_dirty)
            requestFoldLocked(0);
    }
    const bool written = m_fileWriter.flush();
    // Lets a trim requested by the rewrite finish before returning.
    waitJournalIdle();
    QMutexLocker locker(&m_mutex);
    return journaled && written && !m_writeBlocked;
}

// The rewrite is requested without delay and replaces a timed one still waiting; the call does not
// wait for it.
void AuditLogger::endBatch()
{
    QMutexLocker locker(&m_mutex);
    m_batchMode = false;
    if (m_dirty)
        requestFoldLocked(0);
}

// A negative value becomes 0, which turns timed rewrites in a batch off. Applies to the next
// request; one already made keeps its delay.
void AuditLogger::setFlushInterval(int intervalMs)
{
    QMutexLocker locker(&m_mutex);
    m_flushIntervalMs = qMax(0, intervalMs);
}

bool AuditLogger::isBatchMode() const
{
    QMutexLocker locker(&m_mutex);
    return m_batchMode;
}
