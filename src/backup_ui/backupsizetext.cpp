#include "backup_ui/backupsizetext.h"

#include <QCoreApplication>

QString backupSizeText(qint64 bytes)
{
    if (bytes > 1048576)
        return QCoreApplication::translate("CloudBackupDialog", "%1 MB")
            .arg(QString::number(double(bytes) / 1048576.0, 'f', 2));
    if (bytes > 1024)
        return QCoreApplication::translate("CloudBackupDialog", "%1 KB")
            .arg(QString::number(double(bytes) / 1024.0, 'f', 2));
    return QCoreApplication::translate("CloudBackupDialog", "%1 B").arg(bytes);
}
