#pragma once

#include <QDialog>

class DataStore;
class PaymentForm;
class QLabel;
class QProgressBar;
class QPushButton;
class InvoicePaymentListModel;
class PaymentPlanListModel;
class QTableView;
class RecordWatch;
struct Invoice;

// The payments of one invoice: its figures and state, recording and
// deleting a payment, and an instalment plan. Every action changes the
// model at once; the lists and figures follow the model's changes, made
// here or anywhere else.
class PaymentTrackingDialog : public QDialog
{
    Q_OBJECT
public:
    PaymentTrackingDialog(DataStore *store, int invoiceId, QWidget *parent = nullptr);
    // Runs the window modally: what an invoice viewer is handed to open the payments.
    static void openFor(DataStore *store, int invoiceId, QWidget *parent);

public slots:
    void refreshUi();
    void onAddPayment();
    void onDeletePayment();
    void onCreatePlan();
    void onPaymentSelectionChanged();

private:
    void setupUi();
    void onDeletePlan();
    // Looked up afresh each time: ids are kept, never pointers into the model.
    const Invoice *invoice() const;
    // The figures and the plan buttons, read from the model as it is.
    void showFigures();

    DataStore *m_store = nullptr;
    int m_invoiceId = 0;

    QLabel *m_totalLabel = nullptr;
    QLabel *m_paidLabel = nullptr;
    QLabel *m_openLabel = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_statusLabel = nullptr;
    QTableView *m_paymentsTable = nullptr;
    InvoicePaymentListModel *m_paymentsModel = nullptr;
    QLabel *m_stateNote = nullptr;
    // Follows the invoice: its payments shown are the stored ones.
    RecordWatch *m_watch = nullptr;
    bool mayWrite();
    QPushButton *m_addButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_createPlanButton = nullptr;
    QPushButton *m_deletePlanButton = nullptr;
    QTableView *m_planTable = nullptr;
    PaymentPlanListModel *m_planModel = nullptr;
    PaymentForm *m_form = nullptr;
};
