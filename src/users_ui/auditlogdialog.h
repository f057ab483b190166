#pragma once

#include <QDialog>

class QComboBox;
class QDateEdit;
class QDateTime;
class QLabel;
class QLineEdit;
class QPushButton;
class AuditLogModel;
class QModelIndex;
class QTableView;

// "Audit-Log": the audit trail as a filtered table, one entry in full on a
// double click, the shown entries as CSV, and the removal of old entries.
// The list follows the trail while open; the export writes what it shows.
class AuditLogDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AuditLogDialog(QWidget *parent = nullptr);

    static QString formatTimestamp(const QDateTime &timestamp);

public slots:
    void refreshTable();
    void applyFilters();
    void clearFilters();
    void onEntryDoubleClicked(int row, int column);
    void exportToCsv();
    void clearOldEntries();

private:
    void setupUi();
    void setColumnSizing(bool toContents);
    void populateEntityCombo();
    void populateActionCombo();
    void updateCount();

    AuditLogModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    QLineEdit *m_searchEdit = nullptr;
    QDateEdit *m_fromDate = nullptr;
    QDateEdit *m_toDate = nullptr;
    QComboBox *m_entityCombo = nullptr;
    QComboBox *m_actionCombo = nullptr;
    QPushButton *m_applyButton = nullptr;
    QPushButton *m_resetButton = nullptr;
    QPushButton *m_exportButton = nullptr;
    QPushButton *m_clearOldButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QLabel *m_countLabel = nullptr;
};
