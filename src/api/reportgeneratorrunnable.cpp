/*
 * Carries one job from "running" to "completed" or "failed" on a pool thread. run() checks the
 * snapshot and the folder, lets one generator write the file, then records the outcome in a single
 * update and deletes the file if the job failed or was swept meanwhile. The generators report
 * through their return value, leave the path in m_filePath and put a specific error text into the
 * job. Changes to the job go through the runner's update(), which holds the job mutex.
 */
#include "api/reportgeneratorrunnable.h"

#include "api/reportdocuments.h"
#include "api/reportjobrunner.h"
#include "api/reporttables.h"
#include "documents/documentprinter.h"
#include "foundation/atomicfile.h"

#include <QFile>

ReportGeneratorRunnable::ReportGeneratorRunnable(std::shared_ptr<ReportJob> job, ReportJobRunner &runner,
                                                 QString directory)
    : m_job(std::move(job))
    , m_runner(runner)
    , m_directory(std::move(directory))
{
}

QString ReportGeneratorRunnable::outputPath(const QString &directory, const QString &jobId,
                                            const QString &extension)
{
    return QStringLiteral("%1/Quelmont_report_%2.%3").arg(directory, jobId, extension);
}

void ReportGeneratorRunnable::setProgress(int progress)
{
    m_runner.update(*m_job, [progress](ReportJob &job) { job.progress = progress; });
}

void ReportGeneratorRunnable::setError(const QString &error)
{
    m_runner.update(*m_job, [error](ReportJob &job) { job.error = error; });
}

void ReportGeneratorRunnable::restrict(const QString &path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void ReportGeneratorRunnable::run()
{
    // Status and progress change in one update, so a status query never sees one without the
    // other.
    m_runner.update(*m_job, [](ReportJob &job) {
        job.status = QStringLiteral("running");
        job.progress = 10;
    });
    bool ok = false;
    // Data, format, type, id and params are set before the job is shared and not changed
    // afterwards, so they are read here without the mutex.
    if (!m_job->data) {
        setError(QStringLiteral("DataStore not available"));
    } else if (m_directory.isEmpty()) {
        // The runner hands over an empty directory when its folder could not be made.
        setError(QStringLiteral("Report generation failed"));
    } else {
        try {
            if (m_job->format == QLatin1String("excel"))
                ok = generateExcel();
            else if (m_job->format == QLatin1String("csv"))
                ok = generateCsv();
            else
                ok = generatePdf();
        } catch (...) {
            // No exception may leave run(), as the pool thread has nobody to catch it. The job
            // then ends as failed.
            ok = false;
        }
    }
    const QString written = m_filePath;
    bool discarded = false;
    // The mark is read and the path published under one lock, so exactly one side removes the file
    // of a swept job. If the sweep came first, the mark is seen here and the file is deleted
    // below. If it comes later, it finds filePath and deletes the file itself.
    m_runner.update(*m_job, [ok, written, &discarded](ReportJob &job) {
        discarded = job.discarded;
        if (ok && !job.discarded) {
            job.status = QStringLiteral("completed");
            job.progress = 100;
            job.filePath = written;
            job.completedAt = QDateTime::currentDateTimeUtc();
            return;
        }
        job.status = QStringLiteral("failed");
        job.progress = 0;
        // A text set by a generator is kept; the general one only fills the gap.
        if (job.error.isEmpty())
            job.error = QStringLiteral("Report generation failed");
    });
    // A job swept while it ran leaves no file behind.
    if ((!ok || discarded) && !written.isEmpty())
        QFile::remove(written);
}

bool ReportGeneratorRunnable::generatePdf()
{
    const ModelData &data = *m_job->data;
    const ReportDocuments::Document document =
        ReportDocuments::build(m_job->reportType, data, QDate::currentDate(),
                               [this](int progress) { setProgress(progress); });
    setProgress(60);
    DocumentPrinter printer;
    printer.loadSettings(data.group(ModelData::PrintSettings));
    const QByteArray pdf = printer.renderPdf(ReportDocuments::page(document));
    const QString path = outputPath(m_directory, m_job->id, QStringLiteral("pdf"));
    // Empty output counts as a failure, just like a failed write.
    if (pdf.isEmpty() || !AtomicFile::write(path, pdf)) {
        setError(QStringLiteral("PDF export failed"));
        return false;
    }
    restrict(path);
    m_filePath = path;
    return true;
}

bool ReportGeneratorRunnable::generateExcel()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    setProgress(20);
    const ReportTable table = ReportTables::sheetTable(m_job->reportType, *m_job->data, now);
    setProgress(70);
    const QString path = outputPath(m_directory, m_job->id, QStringLiteral("xlsx"));
    QString error;
    if (!ReportTables::writeXlsx(table, path, &error)) {
        setError(error);
        return false;
    }
    restrict(path);
    m_filePath = path;
    return true;
}

bool ReportGeneratorRunnable::generateCsv()
{
    const QString path = outputPath(m_directory, m_job->id, QStringLiteral("csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        setError(QStringLiteral("Cannot create CSV file"));
        return false;
    }
    // Done while the file is still empty, so no row is ever written under wider permissions.
    restrict(path);
    // Set before the rows, so a failed job never leaves its part behind.
    m_filePath = path;
    setProgress(20);
    const ReportTable table =
        ReportTables::csvTable(m_job->reportType, *m_job->data, QDateTime::currentDateTimeUtc(), m_job->params);
    QString error;
    bool ok = ReportTables::writeCsv(table, file, &error);
    // Closing flushes what is still buffered, so a full disk may show up only now. That is why the
    // error is checked after it, even when writeCsv() succeeded.
    file.close();
    if (ok && file.error() != QFileDevice::NoError) {
        ok = false;
        error = QStringLiteral("Cannot write CSV file");
    }
    if (!ok) {
        setError(error);
        return false;
    }
    setProgress(80);
    return true;
}
