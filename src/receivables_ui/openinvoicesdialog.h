#pragma once

#include "ui/paiddatequestion.h"

#include <QDate>
#include <QDialog>

#include <functional>

class DataStore;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class OpenInvoiceListModel;
class QTableView;
struct Invoice;

// The receivables: every open invoice issued in the chosen year and month,
// with what is open, its due and dunning state; from here invoices are
// marked paid or open, viewed, saved as PDF and their bookings opened.
class OpenInvoicesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit OpenInvoicesDialog(DataStore *store, QWidget *parent = nullptr);

    // Answers this dialog's paid-date question (date null: cancelled)
    // instead of PaidDateQuestion; an empty asker brings the question back.
    using PaidDateAsker =
        std::function<PaidDateQuestion::Answer(QWidget *parent, const QDate &initial, DataStore *store)>;
    void setPaidDateAsker(PaidDateAsker asker) { m_paidDateAsker = std::move(asker); }

signals:
    // "Buchung öffnen" on a row whose booking exists; whoever opens booking
    // windows answers it, with this dialog as the parent while it is modal.
    void bookingRequested(int bookingId);

public slots:
    void refreshTable();
    void onTableDoubleClicked(int row, int column);
    void onTableContextMenu(const QPoint &pos);
    void viewSelectedInvoice();
    void openSelectedBooking();
    void exportSelectedPdf();

private:
    friend class TestOpenInvoicesDialog;
    friend class TestInvoicePaths;
    friend class TestInvoiceCases;

    void setupUi();
    void updateSummary();
    int selectedInvoiceId() const;
    void setInvoicePaidState(int invoiceId, const QString &action);
    // The menu of a row, or null when the row holds no known invoice.
    QMenu *buildContextMenu(int row);
    void viewInvoice(int invoiceId);
    void showPaymentTracking(int invoiceId);
    void showReminders();
    QString invoiceHtml(int invoiceId) const;

    DataStore *m_store = nullptr;
    PaidDateAsker m_paidDateAsker;
    QComboBox *m_yearCombo = nullptr;
    QComboBox *m_monthCombo = nullptr;
    QLabel *m_summaryLabel = nullptr;
    QTableView *m_table = nullptr;
    OpenInvoiceListModel *m_model = nullptr;
    QPushButton *m_viewButton = nullptr;
    QPushButton *m_bookingButton = nullptr;
};
