/*
 * Keeps the table of report jobs and runs their generators on a small thread pool. create() enters
 * a job, answers with its state and starts a runnable; the generator reports back through
 * update(), while statusOf() and fileOf() read under the same mutex. Jobs too old are swept hourly
 * and at each create(). The mutex is not recursive, so it is released before sweep() is called or
 * a runnable is started.
 */
#include "api/reportjobrunner.h"

#include "api/reportgeneratorrunnable.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

namespace {

// Converts to UTC and cuts the milliseconds: 14:05:09.870 at UTC+2 becomes 12:05:09Z.
QString isoSeconds(const QDateTime &value)
{
    return value.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
}

} // namespace

ReportJobRunner::ReportJobRunner(QObject *parent)
    : QObject(parent)
{
    // A folder of our own with a name nobody can guess; QTemporaryDir
    // makes it 0700.
    m_dir = std::make_unique<QTemporaryDir>(QStandardPaths::writableLocation(QStandardPaths::TempLocation)
                                            + QStringLiteral("/Quelmont_reports_XXXXXX"));
    if (m_dir->isValid())
        QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                 | QFileDevice::ExeOwner);
    else
        qWarning("Report job folder not created: %s", qPrintable(m_dir->errorString()));
    // Further jobs wait in the pool's queue with the status "queued".
    m_pool.setMaxThreadCount(MaxRunning);
    // Background work: the window and the request threads come first.
    m_pool.setThreadPriority(QThread::LowPriority);
    m_sweepTimer.setInterval(60 * 60 * 1000);
    // The lambda calls sweep() without an argument, so the default time is taken anew at each
    // tick.
    connect(&m_sweepTimer, &QTimer::timeout, this, [this] { sweep(); });
    m_sweepTimer.start();
}

ReportJobRunner::~ReportJobRunner()
{
    m_sweepTimer.stop();
    {
        QMutexLocker locker(&m_mutex);
        // These were never given to the pool, so nobody else would delete them.
        qDeleteAll(m_heldBack);
        m_heldBack.clear();
    }
    // Queued jobs never start; running ones finish into the folder, which
    // goes with every file in it.
    m_pool.clear();
    // Running generators still call update() on this object, so they must end before its members
    // go. The mutex must be free during the wait, or a generator needing it would block for good.
    m_pool.waitForDone();
    QMutexLocker locker(&m_mutex);
    for (const auto &job : std::as_const(m_jobs))
        if (!job->filePath.isEmpty())
            QFile::remove(job->filePath);
    m_jobs.clear();
    locker.unlock();
    if (m_dir->isValid())
        m_dir->remove();
}

QString ReportJobRunner::directory() const
{
    return m_dir->isValid() ? m_dir->path() : QString();
}

int ReportJobRunner::jobCount() const
{
    QMutexLocker locker(&m_mutex);
    return int(m_jobs.size());
}

bool ReportJobRunner::waitForIdle(int timeoutMs)
{
    // Held-back jobs are not in the pool yet and are not waited for.
    return m_pool.waitForDone(timeoutMs);
}

// The change runs with the mutex held, so it must be short and must not call a runner method that
// locks again.
void ReportJobRunner::update(ReportJob &job, const std::function<void(ReportJob &)> &change)
{
    QMutexLocker locker(&m_mutex);
    change(job);
}

// Takes no lock itself; create() and statusOf() call it with the mutex held. Values not known yet
// are written as null, so the keys are always there.
QJsonObject ReportJobRunner::toJson(const ReportJob &job, quint16 port)
{
    QJsonObject object;
    object.insert(QStringLiteral("job_id"), job.id);
    object.insert(QStringLiteral("report_type"), job.reportType);
    object.insert(QStringLiteral("format"), job.format);
    object.insert(QStringLiteral("status"), job.status);
    object.insert(QStringLiteral("progress"), job.progress);
    object.insert(QStringLiteral("created_at"), isoSeconds(job.createdAt));
    object.insert(QStringLiteral("completed_at"),
                  job.completedAt.isValid() ? QJsonValue(isoSeconds(job.completedAt)) : QJsonValue());
    object.insert(QStringLiteral("download_url"),
                  job.filePath.isEmpty()
                      ? QJsonValue()
                      : QJsonValue(QStringLiteral("http://127.0.0.1:%1/api/v2/reports/download/%2")
                                       .arg(port)
                                       .arg(job.id)));
    object.insert(QStringLiteral("error"), job.error.isEmpty() ? QJsonValue() : QJsonValue(job.error));
    return object;
}

const QStringList &ReportJobRunner::reportTypes()
{
    static const QStringList types{QStringLiteral("occupancy"),       QStringLiteral("revenue"),
                                   QStringLiteral("guest_origin"),    QStringLiteral("vat"),
                                   QStringLiteral("payment_methods"), QStringLiteral("city_tax"),
                                   QStringLiteral("open_invoices"),   QStringLiteral("booking_list")};
    return types;
}

QJsonObject ReportJobRunner::create(const QString &reportType, const QString &format, const QJsonObject &params,
                                    const QString &clientId, std::shared_ptr<const ModelData> data, quint16 port)
{
    auto job = std::make_shared<ReportJob>();
    job->id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    job->reportType = reportType.toLower();
    // Only an empty format becomes "pdf" here. Any other text is kept, and the generator treats
    // what is neither "excel" nor "csv" as PDF.
    job->format = format.toLower().isEmpty() ? QStringLiteral("pdf") : format.toLower();
    job->params = params;
    job->clientId = clientId;
    job->data = std::move(data);
    job->createdAt = QDateTime::currentDateTimeUtc();

    QJsonObject answer;
    {
        QMutexLocker locker(&m_mutex);
        m_jobs.insert(job->id, job);
        // Taken before the job can start, so the answer shows it as "queued" with progress 0.
        answer = toJson(*job, port);
    }
    sweep();
    // The pool deletes the runnable after its run, the default for a QRunnable. While held back it
    // belongs to m_heldBack.
    auto *runnable = new ReportGeneratorRunnable(job, *this, directory());
    {
        QMutexLocker locker(&m_mutex);
        // Testing and appending under one lock means that setHeld(false) cannot slip in between
        // and leave the runnable behind in the list.
        if (m_held) {
            m_heldBack.append(runnable);
            return answer;
        }
    }
    m_pool.start(runnable);
    return answer;
}

std::optional<QJsonObject> ReportJobRunner::statusOf(const QString &id, const QString &clientId, quint16 port) const
{
    QMutexLocker locker(&m_mutex);
    const auto job = m_jobs.value(id);
    // Another client's job gets the same answer as an unknown id, so a caller cannot tell that it
    // exists.
    if (!job || job->clientId != clientId)
        return std::nullopt;
    return toJson(*job, port);
}

std::optional<ReportJobRunner::FileInfo> ReportJobRunner::fileOf(const QString &id, const QString &clientId) const
{
    QMutexLocker locker(&m_mutex);
    const auto job = m_jobs.value(id);
    if (!job || job->clientId != clientId)
        return std::nullopt;
    return FileInfo{job->status, job->format, job->reportType, job->filePath};
}

void ReportJobRunner::sweep(const QDateTime &nowUtc)
{
    QStringList files;
    {
        QMutexLocker locker(&m_mutex);
        for (auto it = m_jobs.begin(); it != m_jobs.end();) {
            // Whole hours, rounded down: 23 h 59 min gives 23 and the job stays, 24 h gives 24 and
            // it goes.
            const qint64 hours = it.value()->createdAt.secsTo(nowUtc) / 3600;
            if (hours < MaxAgeHours) {
                ++it;
                continue;
            }
            // A generator still at work sees the mark and removes its own
            // file; the job itself lives on with it until it is done.
            it.value()->discarded = true;
            // Only a completed job has a path here.
            if (!it.value()->filePath.isEmpty())
                files.append(it.value()->filePath);
            it = m_jobs.erase(it);
        }
    }
    // Deleting happens after the lock is released, so slow disk work holds up neither status
    // queries nor generators.
    for (const QString &file : std::as_const(files))
        QFile::remove(file);
}

void ReportJobRunner::setCreatedAt(const QString &id, const QDateTime &createdAt)
{
    QMutexLocker locker(&m_mutex);
    if (const auto job = m_jobs.value(id))
        job->createdAt = createdAt;
}

void ReportJobRunner::setHeld(bool held)
{
    QList<QRunnable *> start;
    {
        QMutexLocker locker(&m_mutex);
        m_held = held;
        // The list is emptied under the mutex and started after it, in the order the jobs were
        // created.
        if (!held)
            start.swap(m_heldBack);
    }
    for (QRunnable *runnable : std::as_const(start))
        m_pool.start(runnable);
}
