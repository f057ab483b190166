// The pages "Schriftverkehr" (letters and invoices of the stay, newest
// first, with the paid state of the invoices) and "Überblick".

#include "booking_ui/bookingdialog.h"
#include "booking_ui/bookingcorrespondencelistmodel.h"
#include "booking_ui/bookingdocuments.h"
#include "booking_ui/invoicepaidaction.h"
#include "booking_ui/recordview.h"
#include "booking_ui/unsavedbooking.h"
#include "ui/messageprompt.h"
#include "documents/currencyformat.h"
#include "model/bookingaccount.h"
#include "model/bookingservice.h"
#include "model/bookingrecords.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Takes euros as a double, while prices in the booking are held in cents. The format is read from
// the store at each call, so a changed currency setting shows the next time a page is built.
QString euroText(const DataStore *store, double euros)
{
    return CurrencyFormat::fromDataStore(store).format(euros);
}

// A free function that uses the dialog's tr(), so its texts stay in the translation context of
// BookingDialog. A status outside the list gives an empty text, and the overview then shows its
// row with no value.
QString statusName(BookingStatus status)
{
    switch (status) {
    case BookingStatus::Tentative: return BookingDialog::tr("Vorgemerkt");
    case BookingStatus::Confirmed: return BookingDialog::tr("Bestätigt");
    case BookingStatus::Guaranteed: return BookingDialog::tr("Garantiert");
    case BookingStatus::CheckedIn: return BookingDialog::tr("Eingecheckt");
    case BookingStatus::CheckedOut: return BookingDialog::tr("Ausgecheckt");
    case BookingStatus::Cancelled: return BookingDialog::tr("Storniert");
    default: return QString();
    }
}

} // namespace

QWidget *BookingDialog::createCorrespondenceTab(QWidget *parent)
{
    // Cleared before the early return below: where only the hint is shown, invoiceMenuActions()
    // must find null here and not the table of a page built earlier.
    correspondenceTable = nullptr;

    QVBoxLayout *layout = nullptr;
    QWidget *page = storedBookingPage(
        parent, editMode, tr("Bitte speichern Sie zuerst die Buchung, um Schriftverkehr hinzuzufügen."), &layout);
    // A null layout is the sign that storedBookingPage() has already filled the page with the
    // hint, so it is returned as it is.
    if (!layout)
        return page;
    // Must come before the table is created, because correspondenceModel starts out null and the
    // view is built on it.
    followRecords();

    correspondenceTable = RecordView::create(correspondenceModel, RecordView::Columns::FitContents, page);
    correspondenceTable->setWordWrap(true);
    // Without this policy Qt does not emit customContextMenuRequested, and the paid-state menu
    // could not be reached.
    correspondenceTable->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(correspondenceTable, &QWidget::customContextMenuRequested, this,
            &BookingDialog::showCorrespondenceMenu);
    layout->addWidget(correspondenceTable);

    auto *buttons = new QHBoxLayout;
    auto *addButton = new QPushButton(tr("Eintrag hinzufügen"), page);
    auto *invoiceButton = new QPushButton(tr("Rechnung erstellen"), page);
    connect(addButton, &QPushButton::clicked, this, &BookingDialog::addCorrespondence);
    connect(invoiceButton, &QPushButton::clicked, this, &BookingDialog::createInvoice);
    buttons->addWidget(addButton);
    buttons->addWidget(invoiceButton);
    buttons->addStretch();
    layout->addLayout(buttons);
    return page;
}

// Turns a position into an invoice and the invoice's account into menu entries. A position below
// the last row, a row without an invoice and an id the store does not know all end in an empty
// list, which the caller takes as "no menu".
QList<QPair<QString, QString>> BookingDialog::invoiceMenuActions(const QPoint &position) const
{
    QList<QPair<QString, QString>> actions;
    if (!correspondenceTable || !dataStore || !editMode)
        return actions;
    // rowAt() expects a y within the viewport, which is what a scroll area hands out with its
    // context-menu signal; it gives -1 below the last row.
    const int invoiceId = correspondenceModel->invoiceIdAt(correspondenceTable->rowAt(position.y()));
    const Invoice *invoice = invoiceId > 0 ? std::as_const(*dataStore).invoicing().invoiceById(invoiceId) : nullptr;
    if (!invoice)
        return actions;
    // The account of the invoice decides what is offered. The text is for display only, and the
    // action code beside it goes unchanged to InvoicePaidAction::run(): "paid" becomes the pair
    // ("Als bezahlt markieren…", "paid"). A code other than "paid" and "unpaid" gets the text for
    // changing the payment date, so a new code needs its own branch here.
    for (const QString &action : InvoicePaidAction::offered(dataStore->invoicing().account(*invoice))) {
        if (action == QLatin1String("paid"))
            actions.append({tr("Als bezahlt markieren…"), action});
        else if (action == QLatin1String("unpaid"))
            actions.append({tr("Als offen markieren"), action});
        else
            actions.append({tr("Bezahlt am ändern…"), action});
    }
    return actions;
}

void BookingDialog::showCorrespondenceMenu(const QPoint &position)
{
    const QList<QPair<QString, QString>> actions = invoiceMenuActions(position);
    if (actions.isEmpty())
        return;
    // Read before the menu opens and captured by value. exec() runs an event loop in which the
    // list may change, and the chosen action must still reach the invoice that was clicked.
    const int invoiceId = correspondenceModel->invoiceIdAt(correspondenceTable->rowAt(position.y()));
    QMenu menu(this);
    for (const auto &entry : actions) {
        const QString action = entry.second;
        menu.addAction(entry.first, this, [this, invoiceId, action] { setInvoicePaidState(invoiceId, action); });
    }
    // Mapped through the viewport, since the position is relative to it; mapping through the table
    // would shift the menu by the size of the headers.
    menu.exec(correspondenceTable->viewport()->mapToGlobal(position));
}

// The summary is recomputed only when run() reports true.
void BookingDialog::setInvoicePaidState(int invoiceId, const QString &action)
{
    if (dataStore && InvoicePaidAction::run(this, *dataStore, invoiceId, action))
        updateSummary();
}

void BookingDialog::addCorrespondence()
{
    if (editMode)
        openDocument(BookingDocuments::Kind::Letter, QString());
}

// Shared by the document commands. It tests for a stored booking first and for an editor second,
// so the user reads the reason that applies first. The editor gets the working copy as it stands;
// storing it beforehand is the caller's task, as createInvoice() does. Callers refresh only on
// true.
bool BookingDialog::openDocument(BookingDocuments::Kind kind, const QString &unsavedText)
{
    if (!editMode || !dataStore) {
        MessagePrompt::information(this, tr("Info"), unsavedText);
        return false;
    }
    if (!windowServices.canOpenDocuments()) {
        MessagePrompt::information(this, tr("Info"),
                                   tr("Der Dokumenteditor ist nicht verfügbar. Das Dokument kann nicht erstellt werden."));
        return false;
    }
    return windowServices.openDocument(kind, dataStore, booking, this);
}

// The pages are built anew here, so a widget pointer taken from one of them must not be used after
// this call.
void BookingDialog::refreshAfterDocument()
{
    updateSummary();
    refreshAllTabs();
}

void BookingDialog::createOffer()
{
    if (openDocument(BookingDocuments::Kind::Offer, tr("Bitte speichern Sie zuerst die Buchung.")))
        refreshAfterDocument();
}

void BookingDialog::createConfirmation()
{
    if (openDocument(BookingDocuments::Kind::Confirmation, tr("Bitte speichern Sie zuerst die Buchung.")))
        refreshAfterDocument();
}

void BookingDialog::createDownPaymentInvoice()
{
    if (openDocument(BookingDocuments::Kind::DownPaymentInvoice, tr("Bitte speichern Sie zuerst die Buchung.")))
        refreshAfterDocument();
}

// Unlike the other document commands this one updates the summary only and leaves the pages
// standing.
void BookingDialog::createCorrespondenceFromButton()
{
    if (openDocument(BookingDocuments::Kind::Letter,
                     tr("Bitte speichern Sie zuerst die Buchung, um Schriftverkehr hinzuzufügen.")))
        updateSummary();
}

// The order matters: the questions and the editor test come before the booking is stored, so a
// user who declines a second invoice has changed nothing in the model.
void BookingDialog::createInvoice()
{
    if (!editMode || !dataStore) {
        MessagePrompt::information(this, tr("Info"), tr("Bitte speichern Sie zuerst die Buchung."));
        return;
    }
    if (!dataStore->invoicing().invoicesForBooking(booking.id).isEmpty()
        && MessagePrompt::question(this, tr("Rechnung existiert"),
                                   tr("Für diese Buchung existiert bereits eine Rechnung. Neue Rechnung erstellen?"))
               == QMessageBox::No)
        return;

    // Edit mode and store were tested above, so openDocument() goes straight to its message about
    // the missing editor.
    if (!windowServices.canOpenDocuments()) {
        // Nothing would open, so the working copy is not stored either.
        openDocument(BookingDocuments::Kind::Invoice, QString());
        return;
    }
    // The invoice is made from the booking as Save stores it, the chosen
    // guest and the VAT rate of the services page included.
    if (vatCombo && vatCombo->currentData().isValid())
        booking.vat_rate = vatCombo->currentData().toDouble();
    // mayInvoice() is asked only after the store succeeded, as it looks the booking up by its id.
    // A failed store has already told the user why.
    if (!storeForDocument() || !UnsavedBooking::mayInvoice(this, dataStore, booking.id))
        return;

    if (openDocument(BookingDocuments::Kind::Invoice, QString()))
        refreshAfterDocument();
}

// The values are computed once and put into plain labels, so later changes appear only when the
// page is built again. The store is part of the "stored" condition, which lets the code below use
// it without a further test.
QWidget *BookingDialog::createOverviewTab(QWidget *parent)
{
    QVBoxLayout *layout = nullptr;
    QWidget *page = storedBookingPage(parent, editMode && dataStore, tr("Bitte speichern Sie zuerst die Buchung."), &layout);
    if (!layout)
        return page;

    const Guest *guest = std::as_const(*dataStore).guestService().guestById(booking.guest_id);
    const Room *room = std::as_const(*dataStore).reference().roomById(booking.room_id);
    // Computed from the working copy, so the figures include stay changes that Save has not stored
    // yet.
    const BookingAmounts amounts = BookingAccount::amounts(*dataStore, booking);
    const double total = amounts.total;
    const double paid = amounts.paid;
    const double open = amounts.open();
    const QString format = QStringLiteral("dd.MM.yyyy");

    auto *box = new QGroupBox(tr("Buchungsübersicht"), page);
    auto *grid = new QGridLayout(box);
    auto addRow = [&](int row, const QString &label, const QString &value, const QString &objectName = {}) {
        grid->addWidget(new QLabel(label, box), row, 0);
        auto *valueLabel = new QLabel(value, box);
        if (!objectName.isEmpty())
            valueLabel->setObjectName(objectName);
        grid->addWidget(valueLabel, row, 1);
    };
    addRow(0, tr("Gast:"), guest ? guest->first_name + QLatin1Char(' ') + guest->last_name : tr("Unbekannt"));
    addRow(1, tr("Zimmer:"), room ? room->name : tr("Unbekannt"));
    addRow(2, tr("Zeitraum:"),
           booking.start_date.date().toString(format) + QStringLiteral(" - ") + booking.end_date.date().toString(format));
    addRow(3, tr("Nächte:"), QString::number(booking.nights()));
    addRow(4, tr("Status:"), statusName(booking.status));
    addRow(5, tr("Gesamtbetrag:"), euroText(dataStore, total));
    addRow(6, tr("Bereits gezahlt:"), euroText(dataStore, paid), QStringLiteral("success"));
    // Only an amount above zero is marked "error". Zero and a negative value, such as -20 after an
    // overpayment, are marked "success", so two labels can carry that object name at once.
    addRow(7, tr("Offener Betrag:"), euroText(dataStore, open),
           open > 0 ? QStringLiteral("error") : QStringLiteral("success"));
    layout->addWidget(box);
    layout->addStretch();
    return page;
}
