/*
 * Collects request log entries in memory and appends them as JSON lines to files from a thread of
 * its own. log() adds to the buffer; flushBuffer() swaps the buffer out under m_bufferMutex and
 * writes under m_writeLock, so adding an entry does not wait for the disk. A full batch, the timer
 * and stop() each cause a flush. The file is settled before a batch is written, and switching to a
 * new one trims the folder. start() has to come first, since without a folder no file is chosen.
 */
#include "api/apilogger.h"

#include "api/guarded.h"
#include "foundation/privatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTimer>

QJsonObject ApiLogEntry::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("timestamp"), timestamp.toUTC().toString(Qt::ISODate));
    object.insert(QStringLiteral("method"), method);
    object.insert(QStringLiteral("path"), path);
    object.insert(QStringLiteral("status_code"), statusCode);
    object.insert(QStringLiteral("duration_ms"), durationMs);
    object.insert(QStringLiteral("client_id"), clientId);
    object.insert(QStringLiteral("user_agent"), userAgent);
    object.insert(QStringLiteral("api_version"), apiVersion);
    if (!error.isEmpty())
        object.insert(QStringLiteral("error"), error);
    if (repeated > 0)
        object.insert(QStringLiteral("repeated"), repeated);
    return object;
}

ApiLogger::ApiLogger(QObject *parent)
    : QObject(parent)
{
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(flushIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &ApiLogger::flushBuffer);
    // The timer is a child and moves along. Qt does not move an object that has a parent, so the
    // slots run on m_thread only if parent is null.
    moveToThread(&m_thread);
    // A timer must be started from the thread it lives on, which is where started is emitted.
    connect(&m_thread, &QThread::started, m_timer, qOverload<>(&QTimer::start));
    // The event loop has ended when finished is emitted, so the stop must be a direct call.
    connect(&m_thread, &QThread::finished, m_timer, &QTimer::stop, Qt::DirectConnection);
}

ApiLogger::~ApiLogger()
{
    stop();
}

QString ApiLogger::maskedTarget(const QString &target)
{
    const int question = target.indexOf(QLatin1Char('?'));
    if (question < 0)
        return target;
    static const QStringList masked = {
        QStringLiteral("q"), QStringLiteral("api_key"), QStringLiteral("apikey"),
        QStringLiteral("key"), QStringLiteral("token"), QStringLiteral("access_token"),
        QStringLiteral("ticket")};
    QStringList pairs = target.mid(question + 1).split(QLatin1Char('&'));
    for (QString &pair : pairs) {
        const int eq = pair.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? pair : pair.left(eq);
        // Names are compared in lower case but kept as written: "/guests?Q=x&page=2" becomes
        // "/guests?Q=***&page=2".
        if (eq >= 0 && masked.contains(name.toLower()))
            pair = name + QStringLiteral("=***");
    }
    return target.left(question + 1) + pairs.join(QLatin1Char('&'));
}

void ApiLogger::setSizeLimits(qint64 fileBytes, qint64 folderBytes)
{
    QMutexLocker locker(&m_writeLock);
    m_rotateBytes = fileBytes;
    m_folderLimit = folderBytes;
}

void ApiLogger::start(const QString &folder)
{
    {
        QMutexLocker locker(&m_writeLock);
        m_folder = folder;
        PrivateFiles::makeFolder(folder);
        removeOldFiles();
        rotateIfNeeded();
    }
    if (!m_thread.isRunning())
        m_thread.start();
}

void ApiLogger::stop()
{
    // Runs on the calling thread, before the event loop that serves queued flushes is ended.
    flushBuffer();
    if (m_thread.isRunning()) {
        m_thread.quit();
        // Never destroyed while its thread still runs.
        if (!m_thread.wait(3000))
            m_thread.wait();
    }
}

void ApiLogger::log(const ApiLogEntry &entry)
{
    bool full = false;
    {
        QMutexLocker locker(&m_bufferMutex);
        m_buffer.append(entry);
        full = m_buffer.size() >= batchSize;
    }
    // Until the flush runs, each further entry queues another call; one that finds the buffer
    // empty just restarts the timer.
    if (full)
        QMetaObject::invokeMethod(this, &ApiLogger::flushBuffer, Qt::QueuedConnection);
}

QString ApiLogger::folder() const
{
    return guardedRead(m_writeLock, m_folder);
}

QString ApiLogger::currentFile() const
{
    return guardedRead(m_writeLock, m_currentFile);
}

void ApiLogger::flushBuffer()
{
    QList<ApiLogEntry> entries;
    {
        QMutexLocker locker(&m_bufferMutex);
        entries.swap(m_buffer);
    }
    if (!entries.isEmpty()) {
        QMutexLocker locker(&m_writeLock);
        // Checked before the write, so a file may pass the limit by up to one batch.
        rotateIfNeeded();
        writeEntries(entries);
    }
    // One timer: a flush moves the next timed one.
    if (QThread::currentThread() == &m_thread)
        m_timer->start();
}

// Takes no lock itself: the caller must hold m_writeLock, which is not recursive.
void ApiLogger::rotateIfNeeded()
{
    if (m_folder.isEmpty())
        return;
    if (m_currentFile.isEmpty() || m_currentSize >= m_rotateBytes) {
        m_currentFile = newLogFileName();
        // Names differ by the second, so a second rotation within it picks the same file again.
        // Its real size is read for that reason; a file not yet there counts 0.
        m_currentSize = QFileInfo(m_currentFile).size();
        trimFolder();
    }
}

QString ApiLogger::newLogFileName() const
{
    return m_folder + QStringLiteral("/api_")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss"))
        + QStringLiteral(".log");
}

void ApiLogger::writeEntries(const QList<ApiLogEntry> &entries)
{
    if (m_currentFile.isEmpty())
        return;
    QFile file(m_currentFile);
    // On failure these entries are lost, as they have already left the buffer.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text, QFile::ReadOwner | QFile::WriteOwner)) {
        qWarning("Cannot open API log file: %s", qPrintable(m_currentFile));
        return;
    }
    QByteArray batch;
    for (const ApiLogEntry &entry : entries) {
        const QByteArray line = QJsonDocument(entry.toJson()).toJson(QJsonDocument::Compact);
        batch.append(line).append('\n');
        m_currentSize += line.size() + 1;
    }
    file.write(batch);
    file.close();
}

// Goes by the time of the last change, not by the time in the name.
void ApiLogger::removeOldFiles()
{
    const QDateTime limit = QDateTime::currentDateTimeUtc().addDays(-keepDays);
    const QFileInfoList files = QDir(m_folder).entryInfoList(
        {QStringLiteral("api_*.log")}, QDir::Files);
    for (const QFileInfo &info : files)
        if (info.lastModified().toUTC() < limit)
            QFile::remove(info.absoluteFilePath());
}

void ApiLogger::trimFolder()
{
    // Names carry the time, so by name is oldest first.
    const QFileInfoList files = QDir(m_folder).entryInfoList(
        {QStringLiteral("api_*.log")}, QDir::Files, QDir::Name);
    qint64 total = m_currentSize;
    for (const QFileInfo &info : files)
        if (info.absoluteFilePath() != QFileInfo(m_currentFile).absoluteFilePath())
            total += info.size();
    for (const QFileInfo &info : files) {
        if (total <= m_folderLimit)
            break;
        // The current file stays even when it alone exceeds the limit.
        if (info.absoluteFilePath() == QFileInfo(m_currentFile).absoluteFilePath())
            continue;
        // A file that cannot be removed still counts, so the next one is tried.
        if (QFile::remove(info.absoluteFilePath()))
            total -= info.size();
    }
}
