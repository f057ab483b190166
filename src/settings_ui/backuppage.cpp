#include "settings_ui/backuppage.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

BackupPage::BackupPage(DataStore *store, QWidget *parent)
    : SettingsPage(store, ModelData::BackupSettings, SettingsCatalogue::backupKeys(), parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 15, 15, 15);
    auto *box = new QGroupBox(tr("Backup-Einstellungen"));
    auto *form = new QFormLayout(box);
    form->addRow(bindCheck(new QCheckBox(tr("Automatisches Backup aktivieren")), QStringLiteral("auto_backup")));
    auto *interval = new QSpinBox;
    interval->setRange(1, 60);
    interval->setSuffix(tr(" Min."));
    form->addRow(tr("Intervall:"), bindSpin(interval, QStringLiteral("backup_interval")));
    form->addRow(tr("Backup-Pfad:"), bindLine(new QLineEdit, QStringLiteral("backup_path")));
    layout->addWidget(box);
    layout->addStretch();
}
