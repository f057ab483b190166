/*
 * Builds a single form whose three fields are bound to backup keys, and leaves loading and
 * collecting them to SettingsPage.
 */
#include "settings_ui/backuppage.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

BackupPage::BackupPage(DataStore *store, QWidget *parent)
    : SettingsPage(store, ModelData::BackupSettings, SettingsCatalogue::backupKeys(), parent)
{
    auto *form = addFormBox(tr("Backup-Einstellungen"));
    form->addRow(bindCheck(new QCheckBox(tr("Automatisches Backup aktivieren")), QStringLiteral("auto_backup")));
    // The spin box accepts 1 to 60, so an interval of 90 minutes cannot be entered.
    form->addRow(tr("Intervall:"), bindSpin(QStringLiteral("backup_interval"), 1, 60, tr(" Min.")));
    form->addRow(tr("Backup-Pfad:"), bindLine(QStringLiteral("backup_path")));
}
