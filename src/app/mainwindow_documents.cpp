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

namespace {

// One document form on a booking, modal; true when it saved its document.
template <typename Dialog, typename SavedSignal>
bool runDocumentDialog(DataStore *store, const Booking &booking, QWidget *parent, SavedSignal saved)
{
    bool wasSaved = false;
    Dialog dialog(store, booking, parent);
    QObject::connect(&dialog, saved, &dialog, [&wasSaved] { wasSaved = true; });
    dialog.exec();
    return wasSaved;
}

} // namespace

void MainWindow::installBookingDocuments()
{
    // The editor has stored its booking already; it refreshes when a
    // document was saved.
    BookingWindowServices &services = m_context->bookingWindows();
    services.documentOpener = [](BookingDocuments::Kind kind, DataStore *store, const Booking &booking,
                                 QWidget *parent) {
        switch (kind) {
        case BookingDocuments::Kind::Invoice:
            return runDocumentDialog<InvoiceDialog>(store, booking, parent, &InvoiceDialog::invoiceSaved);
        case BookingDocuments::Kind::DownPaymentInvoice:
            return runDocumentDialog<DownPaymentInvoiceDialog>(store, booking, parent, &InvoiceDialog::invoiceSaved);
        case BookingDocuments::Kind::Letter:
            return runDocumentDialog<LetterDialog>(store, booking, parent, &LetterDialog::letterSaved);
        case BookingDocuments::Kind::Confirmation:
            return runDocumentDialog<ConfirmationDialog>(store, booking, parent,
                                                         &ConfirmationDialog::confirmationSaved);
        case BookingDocuments::Kind::Offer:
            return runDocumentDialog<OfferDialog>(store, booking, parent, &OfferDialog::offerSaved);
        }
        return false;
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
