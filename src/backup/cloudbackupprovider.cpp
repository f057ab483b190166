/*
 * Registers the entry types so that queued signals can carry them.
 */
#include "backup/cloudbackupprovider.h"

CloudBackupProvider::CloudBackupProvider(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<CloudBackupEntry>();
    qRegisterMetaType<QList<CloudBackupEntry>>();
}
