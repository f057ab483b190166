#pragma once

#include "receivables/paymentreminderservice.h"

#include <QDialog>
#include <QList>

class DataStore;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class ReminderListModel;

// The dunning window: the overdue open invoices with their level, the
// reminder each would get next, recording one or every due reminder, and
// resetting a level. Recording is all that sending means: the text is for
// the user to copy from the preview.
class PaymentReminderDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PaymentReminderDialog(DataStore *store, QWidget *parent = nullptr);

public slots:
    void refreshTable();
    void onSelectionChanged();
    void onPreviewReminder();
    void onSendReminder();
    void onSendAllDue();
    void onResetDunningLevel();
    void onTableDoubleClicked(int row, int column);
    void onTableContextMenu(const QPoint &pos);

private:
    void setupUi();
    void updatePreview();
    int selectedInvoiceId() const;
    const ReminderCandidate *candidateFor(int invoiceId) const;

    DataStore *m_store = nullptr;
    QTableView *m_table = nullptr;
    ReminderListModel *m_model = nullptr;
    QLabel *m_summary = nullptr;
    QPlainTextEdit *m_preview = nullptr;
    QPushButton *m_sendButton = nullptr;
    QPushButton *m_sendAllButton = nullptr;
    QPushButton *m_resetButton = nullptr;
    QPushButton *m_previewButton = nullptr;
    void updateSummary();
};
