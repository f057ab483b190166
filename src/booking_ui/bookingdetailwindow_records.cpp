#include "booking_ui/bookingdetailwindow.h"
#include "booking_ui/guesthistorylistmodel.h"
#include "booking_ui/recordview.h"
#include "ui/editaccess.h"

#include "ui/forminput.h"
#include "ui/messageprompt.h"
#include "documents/currencyformat.h"
#include "model/bookingaccount.h"
#include "model/bookingrecords.h"
#include "model/datastore.h"
#include "model/invoiceservice.h"
#include "model/bookingservice.h"
#include "model/guestservice.h"
#include "model/referencedata.h"
#include "ui/paymentform.h"
#include "ui/widgethelpers.h"

#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Whole rows, one at a time.
void selectRows(QAbstractItemView *table)
{
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
}

QPushButton *namedButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

// OK closes only once the form takes its amount.
class PaymentEntryDialog : public QDialog
{
public:
    using QDialog::QDialog;
    PaymentForm *form = nullptr;

    void accept() override
    {
        if (form->mayStore())
            QDialog::accept();
    }
};

} // namespace

QWidget *BookingDetailWindow::createPaymentsTab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    m_paymentsTable = RecordView::create(m_paymentsModel, RecordView::Columns::AsSet, page);
    selectRows(m_paymentsTable);
    layout->addWidget(m_paymentsTable);
    auto *figures = new QHBoxLayout;
    m_paymentsPaidLabel = new QLabel(page);
    m_paymentsOpenLabel = new QLabel(page);
    figures->addWidget(m_paymentsPaidLabel);
    figures->addWidget(m_paymentsOpenLabel);
    figures->addStretch();
    layout->addLayout(figures);
    auto *buttons = new QHBoxLayout;
    QPushButton *add = namedButton(tr("Zahlung hinzufügen"), QStringLiteral("addPaymentButton"), page);
    QPushButton *remove = namedButton(tr("Zahlung löschen"), QStringLiteral("deletePaymentButton"), page);
    QPushButton *pdf = namedButton(tr("PDF Export"), QStringLiteral("pdfExportButton"), page);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addWidget(pdf);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &BookingDetailWindow::addPayment);
    connect(remove, &QPushButton::clicked, this, &BookingDetailWindow::deletePayment);
    connect(pdf, &QPushButton::clicked, this, &BookingDetailWindow::exportPdf);
    return page;
}

void BookingDetailWindow::updatePaymentFigures()
{
    if (!m_store || !m_paymentsPaidLabel)
        return;
    const CurrencyFormat money = CurrencyFormat::fromDataStore(m_store);
    const BookingAmounts amounts = BookingAccount::amounts(*m_store, m_booking);
    m_paymentsPaidLabel->setText(tr("Bezahlt: %1").arg(money.format(amounts.paid)));
    // Paid over shows as nothing open here; the overview shows the credit.
    m_paymentsOpenLabel->setText(tr("Offen: %1").arg(money.format(std::max(0.0, amounts.open()))));
}

QDoubleSpinBox *BookingDetailWindow::euroField(QWidget *parent, const QString &name)
{
    auto *field = new QDoubleSpinBox(parent);
    field->setObjectName(name);
    field->setRange(0, 100000);
    field->setDecimals(2);
    field->setSuffix(QStringLiteral(" €"));
    return field;
}

QDateEdit *BookingDetailWindow::dayField(const QDate &day, QWidget *parent)
{
    auto *field = new QDateEdit(day, parent);
    field->setCalendarPopup(true);
    field->setDisplayFormat(FormInput::dayFormat());
    return field;
}

bool BookingDetailWindow::runFormDialog(QDialog &dialog, QFormLayout *form, bool pdfExport)
{
    QDialogButtonBox *buttons = okCancelButtons(&dialog);
    if (pdfExport) {
        // The booking's summary; the dialog stays open.
        QPushButton *pdf = buttons->addButton(tr("PDF Export"), QDialogButtonBox::ActionRole);
        connect(pdf, &QPushButton::clicked, this, &BookingDetailWindow::exportPdf);
    }
    form->addRow(buttons);
    return dialog.exec() == QDialog::Accepted;
}

void BookingDetailWindow::addPayment()
{
    if (!m_store || !EditAccess::allowed(this, m_store, EditArea::Payments))
        return;
    PaymentEntryDialog dialog(this);
    dialog.setObjectName(QStringLiteral("addPaymentDialog"));
    dialog.setWindowTitle(tr("Zahlung hinzufügen"));
    auto *form = new QFormLayout(&dialog);
    dialog.form = new PaymentForm(m_store, &dialog);
    dialog.form->setOpenAmount(BookingAccount::amounts(*m_store, m_booking).open());
    form->addRow(dialog.form);
    if (!runFormDialog(dialog, form, true))
        return;
    m_store->records().addPayment(dialog.form->bookingPayment(m_booking.id));
}

void BookingDetailWindow::deletePayment()
{
    const int id = RecordView::currentId(m_paymentsTable);
    if (!m_store || id == 0 || !EditAccess::allowed(this, m_store, EditArea::Payments))
        return;
    if (MessagePrompt::question(this, tr("Zahlung löschen"), tr("Diese Zahlung wirklich löschen?")) != QMessageBox::Yes)
        return;
    m_store->records().deletePayment(id);
}

QWidget *BookingDetailWindow::createGuestHistoryTab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *caption = new QLabel(tr("Vorherige Aufenthalte dieses Gasts:"), page);
    caption->setStyleSheet(QStringLiteral("font-weight: bold; margin-bottom: 5px;"));
    layout->addWidget(caption);
    m_historyTable = RecordView::create(m_historyModel, RecordView::Columns::FitContents, page);
    selectRows(m_historyTable);
    layout->addWidget(m_historyTable);
    return page;
}
