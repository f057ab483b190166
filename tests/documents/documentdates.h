#pragma once

#include <QDate>
#include <QString>

namespace DocumentDates {

// Today as the documents write a date.
inline QString today()
{
    return QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace DocumentDates
