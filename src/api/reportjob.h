#pragma once

#include "model/modeldata.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <memory>

// One report or export job. The runner's table and the running generator
// share it; its state members are read and written only under the runner's
// job mutex. The model is a snapshot taken once at creation, so a job never
// touches the live model or keeps it alive.
struct ReportJob
{
    QString id;
    QString reportType;
    QString format;        // "pdf", "excel" or "csv"
    QJsonObject params;
    QString clientId;      // only this client sees the job
    std::shared_ptr<const ModelData> data;

    // Guarded by the job mutex.
    QString status = QStringLiteral("queued");
    int progress = 0;
    QString filePath;
    QString error;
    QDateTime createdAt;
    QDateTime completedAt;
    // Set when the job left the table while its generator still ran: the
    // generator then removes the file it wrote.
    bool discarded = false;
};
