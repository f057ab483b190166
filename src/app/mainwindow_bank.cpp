// Receivables: the bank statement import and the open invoices list.

#include "app/mainwindow.h"

#include "app/modelbounddialog.h"

#include "app/appcontext.h"
#include "booking_ui/bookingdetailwindow.h"

#include "model/datastore.h"
#include "model/invoiceservice.h"
#include "receivables_ui/bankimportdialog.h"
#include "receivables_ui/openinvoicesdialog.h"
#include "ui/messageprompt.h"

void MainWindow::onImportBankStatement()
{
    if (!m_dataStore) {
        MessagePrompt::warning(this, tr("Fehler"), tr("Keine Daten verfügbar."));
        return;
    }
    {
        // The inner block destroys the dialog before the model is looked at again below.
        BankStatementImportDialog dialog(m_dataStore.get(), this);
        bindDialogToModel(&dialog, *m_context);
        dialog.exec();
    }
    // exec() ran an event loop in which the model may have been replaced, so the member is read
    // again instead of relying on the check at the top.
    if (!m_dataStore)
        return;
    // Runs however the dialog was closed, as its result is not looked at. The payment states come
    // before the refresh so that the views draw the new ones.
    m_dataStore->invoicing().updateInvoicePaymentStates();
    refreshAllViews();
}

void MainWindow::onShowOpenInvoices()
{
    if (!m_dataStore) {
        MessagePrompt::warning(this, tr("Fehler"), tr("Keine Daten verfügbar."));
        return;
    }
    OpenInvoicesDialog dialog(m_dataStore.get(), this);
    bindDialogToModel(&dialog, *m_context);
    // Over the modal list, so the booking window is a child of it.
    connect(&dialog, &OpenInvoicesDialog::bookingRequested, this, [this, &dialog](int bookingId) {
        // No window may come back, and then there is nothing to connect.
        if (BookingDetailWindow *window = openBookingDetailWindow(bookingId, &dialog))
            connect(window, &BookingDetailWindow::bookingUpdated, &dialog, &OpenInvoicesDialog::refreshTable);
    });
    dialog.exec();
}
