#pragma once

#include "backup/cloudbackupentry.h"

#include <QDialog>
#include <QPointer>

class CloudBackupService;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

// "Cloud-Sicherung": a view of the cloud backup service. Every setting takes
// effect in the service at once, every action is the service's, and the
// dialog shows what the service reports.
class CloudBackupDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CloudBackupDialog(CloudBackupService *service, QWidget *parent = nullptr);

    // The file "Jetzt sichern" backs up: the data file in use. A restore is
    // never written over it.
    void setSourceFile(const QString &path) { m_sourceFile = path; updateButtons(); }
    QString sourceFile() const { return m_sourceFile; }

private slots:
    void onProviderChanged(int index);
    void onAuthenticate();
    void onBackupNow();
    void onRestoreSelected();
    void onDeleteSelected();
    void onRefreshList();
    void onBackupFinished(bool success, const QString &message);
    void onListFinished(bool success, const QList<CloudBackupEntry> &entries, const QString &message);
    void onDeleteFinished(bool success, const QString &message);
    void onProgress(qint64 done, qint64 total);
    void onEnabledToggled(bool enabled);
    void onFrequencyChanged(int index);
    void onBackupOnCloseToggled(bool enabled);
    void onKeepCountChanged(int value);
    void onBrowseLocalFolder();
    void onLocalFolderPathChanged(const QString &text);

private:
    void setupUi();
    void loadFromService();
    void updateProviderState();
    void updateButtons();
    void onRestoreFinished(bool success, const QString &message);
    QString selectedId() const;

    QPointer<CloudBackupService> m_service;
    QString m_sourceFile;
    QComboBox *m_providerCombo = nullptr;
    QPushButton *m_authButton = nullptr;
    QLabel *m_providerStatus = nullptr;
    QCheckBox *m_enabledCheck = nullptr;
    QComboBox *m_frequencyCombo = nullptr;
    QCheckBox *m_backupOnCloseCheck = nullptr;
    QSpinBox *m_keepCountSpin = nullptr;
    QLineEdit *m_folderEdit = nullptr;
    QPushButton *m_browseButton = nullptr;
    QPushButton *m_backupNowButton = nullptr;
    QPushButton *m_refreshButton = nullptr;
    QTableWidget *m_backupTable = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QLabel *m_statusLabel = nullptr;
    QPushButton *m_restoreButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    bool m_backupRunning = false;
    bool m_restoreRunning = false;
};
