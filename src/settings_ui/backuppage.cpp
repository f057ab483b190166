#include "settings_ui/backuppage.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

BackupPage::BackupPage(DataStore *store, QWidget *parent)
    : SettingsPage(store, ModelData::BackupSettings, SettingsCatalogue::backupKeys(), parent)
{
    auto *form = addFormBox(tr("Backup-Einstellungen"));
    form->addRow(bindCheck(new QCheckBox(tr("Automatisches Backup aktivieren")), QStringLiteral("auto_backup")));
    auto *interval = new QSpinBox;
    interval->setRange(1, 60);
    interval->setSuffix(tr(" Min."));
    form->addRow(tr("Intervall:"), bindSpin(interval, QStringLiteral("backup_interval")));
    form->addRow(tr("Backup-Pfad:"), bindLine(new QLineEdit, QStringLiteral("backup_path")));
}
