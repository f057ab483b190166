#pragma once

#include "model/modeldata.h"

#include <QDate>
#include <QString>

#include <functional>

// The HTML documents of report jobs in PDF form. Texts are fixed German;
// every value from the model is HTML-escaped.
namespace ReportDocuments {

struct Document
{
    QString title;
    QString body;
};

// Told the job's progress while a document is built (the occupancy
// document after each room).
using Progress = std::function<void(int)>;

// The document of a report type; unknown types get the generic page.
Document build(const QString &reportType, const ModelData &data, const QDate &today,
               const Progress &progress = {});
// The whole page around a document.
QString page(const Document &document);

// The 31 days from 30 days before today up to today: how many of them are
// a night of an occupying stay of the room (arrival <= day < departure).
int occupiedDays(const QList<const Booking *> &roomStays, const QDate &today);

} // namespace ReportDocuments
