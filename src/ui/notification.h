/*
 * Defines the notification record and its types, and declares both as meta types so that they can
 * travel in a QVariant or a queued signal.
 */
#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

namespace Notification {

enum Type : int { Info = 0, Warning = 1, Error = 2, Success = 3 };

struct Entry
{
    // Stays 0 until NotificationCenter::add() assigns a number, counting from 1.
    int id = 0;
    QString title;
    QString message;
    Type type = Info;
    int priority = 1;      // higher is more important
    QDateTime created;
    QDateTime expires;     // invalid: never expires
    bool read = false;
    QString extra;
};

} // namespace Notification

Q_DECLARE_METATYPE(Notification::Entry)
Q_DECLARE_METATYPE(Notification::Type)
