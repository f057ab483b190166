#pragma once

#include <QDate>
#include <QDialog>

#include "booking/bookingwindowservices.h"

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
    // The booking windows it opens get bookingWindows.
    explicit OpenInvoicesDialog(DataStore *store, QWidget *parent = nullptr,
                                BookingWindowServices bookingWindows = {});

    // Answers this dialog's paid-date question (date null: cancelled)
    // instead of the dialog; an empty asker brings the dialog back.
    struct PaidDateAndMethod {
        QDate date;
        int paymentMethodId = 0;
    };
    using PaidDateAsker = std::function<PaidDateAndMethod(QWidget *parent, DataStore *store, const QDate &initial)>;
    void setPaidDateAsker(PaidDateAsker asker) { m_paidDateAsker = std::move(asker); }

public slots:
    void refreshTable();
    void onTableDoubleClicked(int row, int column);
    void onTableContextMenu(const QPoint &pos);
    void viewSelectedInvoice();
    void openSelectedBooking();
    void exportSelectedPdf();

private:
    friend class TestOpenInvoicesDialog;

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
    BookingWindowServices m_bookingWindows;
    PaidDateAsker m_paidDateAsker;
    QComboBox *m_yearCombo = nullptr;
    QComboBox *m_monthCombo = nullptr;
    QLabel *m_summaryLabel = nullptr;
    QTableView *m_table = nullptr;
    OpenInvoiceListModel *m_model = nullptr;
    QPushButton *m_viewButton = nullptr;
    QPushButton *m_bookingButton = nullptr;
};
