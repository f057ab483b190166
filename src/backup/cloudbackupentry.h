#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

// One backup as a provider lists it.
struct CloudBackupEntry {
    QString id; // what download and delete take as the remote name
    QString name;
    qint64 size = 0;
    QDateTime created;
    QString providerId;
};

Q_DECLARE_METATYPE(CloudBackupEntry)
