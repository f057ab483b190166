#pragma once

#include "api/reportjob.h"

#include <QDateTime>
#include <QRunnable>
#include <QString>

#include <memory>

class DocumentPrinter;
class ReportJobRunner;

// The work of one job on a pool thread: picks the generator by format,
// writes the file into the runner's folder and records the outcome. It
// reads only the job's snapshot and touches no widget.
class ReportGeneratorRunnable : public QRunnable
{
public:
    ReportGeneratorRunnable(std::shared_ptr<ReportJob> job, ReportJobRunner &runner, QString directory);

    void run() override;

    bool generatePdf();
    bool generateExcel();
    bool generateCsv();

    // "<folder>/Quelmont_report_<id>.<ext>"
    static QString outputPath(const QString &directory, const QString &jobId, const QString &extension);

private:
    void setProgress(int progress);
    void setError(const QString &error);
    // Only the owner may read the file.
    static void restrict(const QString &path);

    std::shared_ptr<ReportJob> m_job;
    ReportJobRunner &m_runner;
    QString m_directory;
    QString m_filePath; // the written file, set by a generator that succeeded
};
