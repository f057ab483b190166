// The document dialogs of a booking: the invoice form of the main window's
// commands and the opener through which the booking editor reaches them.

#include "app/mainwindow.h"

#include "app/modelbounddialog.h"

#include "app/appcontext.h"
#include "booking_ui/bookingdocuments.h"
#include "documents_ui/confirmationdialog.h"
#include "documents_ui/confirmationviewerdialog.h"
#include "documents_ui/invoicedialog.h"
#include "documents_ui/invoiceviewerdialog.h"
#include "documents_ui/offerdialog.h"
#include "documents_ui/offerviewerdialog.h"
#include "receivables_ui/paymenttrackingdialog.h"
#include "documents_ui/letterdialog.h"
#include "model/bookingservice.h"
#include "model/datastore.h"

void MainWindow::installBookingDocuments()
{
    // The editor has stored its booking already; it refreshes when a
    // document was saved.
    BookingWindowServices &services = m_context->bookingWindows();
    services.documentOpener = [](BookingDocuments::Kind kind, DataStore *store, const Booking &booking,
                                 QWidget *parent) {
        bool saved = false;
        if (kind == BookingDocuments::Kind::Invoice) {
            InvoiceDialog dialog(store, booking, parent);
            QObject::connect(&dialog, &InvoiceDialog::invoiceSaved, &dialog, [&saved] { saved = true; });
            dialog.exec();
        } else if (kind == BookingDocuments::Kind::DownPaymentInvoice) {
            DownPaymentInvoiceDialog dialog(store, booking, parent);
            QObject::connect(&dialog, &InvoiceDialog::invoiceSaved, &dialog, [&saved] { saved = true; });
            dialog.exec();
        } else if (kind == BookingDocuments::Kind::Letter) {
            LetterDialog dialog(store, booking, parent);
            QObject::connect(&dialog, &LetterDialog::letterSaved, &dialog, [&saved] { saved = true; });
            dialog.exec();
        } else if (kind == BookingDocuments::Kind::Confirmation) {
            ConfirmationDialog dialog(store, booking, parent);
            QObject::connect(&dialog, &ConfirmationDialog::confirmationSaved, &dialog, [&saved] { saved = true; });
            dialog.exec();
        } else if (kind == BookingDocuments::Kind::Offer) {
            OfferDialog dialog(store, booking, parent);
            QObject::connect(&dialog, &OfferDialog::offerSaved, &dialog, [&saved] { saved = true; });
            dialog.exec();
        }
        return saved;
    };
    // Stored documents of the booking detail window.
    services.documentViewer = [](BookingDocuments::Stored kind, DataStore *store, int documentId,
                                 QWidget *parent) {
        if (kind == BookingDocuments::Stored::Offer) {
            OfferViewerDialog viewer(store, documentId, parent);
            viewer.exec();
        } else if (kind == BookingDocuments::Stored::Confirmation) {
            ConfirmationViewerDialog viewer(store, documentId, parent);
            viewer.exec();
        } else {
            InvoiceViewerDialog viewer(store, documentId, parent, &PaymentTrackingDialog::openFor);
            viewer.exec();
        }
    };
}
