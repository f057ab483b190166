/*
 * Words a byte count in the largest unit it exceeds, with B as the fallback.
 */
#include "backup_ui/backupsizetext.h"
#include "foundation/numbertext.h"

#include <QCoreApplication>

QString backupSizeText(qint64 bytes)
{
    // Strictly greater: exactly 1048576 bytes still show in KB.
    if (bytes > 1048576)
        return QCoreApplication::translate("CloudBackupDialog", "%1 MB")
            .arg(NumberText::format(double(bytes) / 1048576.0, 2));
    if (bytes > 1024)
        return QCoreApplication::translate("CloudBackupDialog", "%1 KB")
            .arg(NumberText::format(double(bytes) / 1024.0, 2));
    return QCoreApplication::translate("CloudBackupDialog", "%1 B").arg(bytes);
}
