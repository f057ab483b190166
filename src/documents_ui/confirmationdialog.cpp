/*
 * Creates or edits the confirmation of one booking. The constructor decides by the existing
 * pointer which of the two it is, and OK leads to saveConfirmation, which builds a record, stores
 * it, emits confirmationSaved and closes the dialog. The existing confirmation is read through its
 * pointer only when saving, so that object has to live until then.
 */
#include "documents_ui/confirmationdialog.h"

#include "documents/invoicelinebuilder.h"
#include "model/datastore.h"
#include "model/documentrecords.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

ConfirmationDialog::ConfirmationDialog(DataStore *store, const Booking &booking, QWidget *parent,
                                       Confirmation *existing)
    : QDialog(parent)
    , m_store(store)
    , m_booking(booking)
    , m_existing(existing)
    , m_editing(existing != nullptr)
{
    setWindowTitle(m_editing ? QStringLiteral("Bestätigung bearbeiten")
                             : QStringLiteral("Bestätigung erstellen für Buchung Nr. '%1'").arg(booking.id));
    setMinimumSize(800, 600);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Bestätigung Dialog - wird erweitert")));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // OK goes to saveConfirmation and not straight to accept, because saving has to come before
    // the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &ConfirmationDialog::saveConfirmation);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void ConfirmationDialog::saveConfirmation()
{
    Confirmation record = m_editing ? *m_existing : Confirmation();
    // An edited confirmation keeps its number unless that is empty.
    if (!m_editing || record.confirmation_number.isEmpty()) {
        // Two confirmations of one day are told apart by a running suffix.
        const QString base = QStringLiteral("BE-%1-%2")
                                 .arg(m_booking.id)
                                 .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
        record.confirmation_number = m_store ? m_store->documents().freeConfirmationNumber(base, record.id) : base;
    }
    record.booking_id = m_booking.id;
    // An edit gets a new issue date as well, and its positions and total are built again from the
    // booking.
    record.issue_date = QDateTime::currentDateTime();
    record.positions = InvoiceLineBuilder::confirmationPositionsFromBooking(m_store, m_booking);
    record.setTotalAmount(m_store ? InvoiceLineBuilder::bookingTotal(m_store, m_booking) : m_booking.totalPrice());
    // Without a store nothing is saved and no signal is sent, yet the dialog still closes as
    // accepted.
    if (m_store) {
        if (m_editing) {
            m_store->documents().updateConfirmation(record);
        } else {
            record.id = m_store->documents().addConfirmation(record);
            // The model may have given the next free suffix meanwhile.
            if (const Confirmation *stored = m_store->documents().confirmationById(record.id))
                record.confirmation_number = stored->confirmation_number;
        }
        emit confirmationSaved(record);
    }
    accept();
}
