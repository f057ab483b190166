// The pages "Schriftverkehr" (letters and invoices of the stay, newest
// first, with the paid state of the invoices) and "Überblick".

#include "booking_ui/bookingdialog.h"
#include "booking_ui/bookingdocuments.h"
#include "ui/messageprompt.h"
#include "documents/currencyformat.h"
#include "foundation/money.h"
#include "model/bookingaccount.h"
#include "model/bookingservice.h"
#include "model/bookingrecords.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kCorrespondenceKind = QStringLiteral("correspondence");
const QString kInvoiceKind = QStringLiteral("invoice");

QString euroText(const DataStore *store, double euros)
{
    return CurrencyFormat::fromDataStore(store).format(euros);
}

bool invoiceIsPaid(const Invoice &invoice)
{
    return invoice.is_paid
           || (invoice.total_amount > 0 && invoice.paid_amount >= invoice.total_amount - 1);
}

QString paymentStatusText(const DataStore *dataStore, const Invoice &invoice)
{
    if (invoiceIsPaid(invoice)) {
        QDate day = invoice.paid_date.date();
        if (!day.isValid())
            day = invoice.issue_date.date();
        if (!day.isValid())
            day = QDate::currentDate();
        return BookingDialog::tr("Bezahlt am: %1").arg(day.toString(QStringLiteral("dd.MM.yyyy")));
    }
    if (invoice.paid_amount > 1)
        return BookingDialog::tr("Teilweise bezahlt (%1)").arg(euroText(dataStore, invoice.paidAmount()));
    return BookingDialog::tr("Offen");
}

QColor paymentStatusColor(const Invoice &invoice)
{
    if (invoiceIsPaid(invoice))
        return QColor(129, 199, 132);
    if (invoice.paid_amount > 1)
        return QColor(255, 193, 7);
    return QColor(244, 67, 54);
}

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

QDate BookingDialog::askInvoicePaidDate(QWidget *parent, const QDate &initial)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(tr("Zahlungsstatus"));
    dialog.setMinimumWidth(320);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(tr("Rechnung als bezahlt markieren — Bezahldatum:"), &dialog));
    auto *form = new QFormLayout;
    auto *dateEdit = new QDateEdit(initial.isValid() ? initial : QDate::currentDate(), &dialog);
    dateEdit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    form->addRow(tr("Bezahlt am:"), dateEdit);
    layout->addLayout(form);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(box);
    return dialog.exec() == QDialog::Accepted ? dateEdit->date() : QDate();
}

QWidget *BookingDialog::createCorrespondenceTab()
{
    correspondenceTable = nullptr;

    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(10, 10, 10, 10);
    if (!editMode) {
        layout->addWidget(new QLabel(tr("Bitte speichern Sie zuerst die Buchung, um Schriftverkehr hinzuzufügen."), page));
        return page;
    }

    correspondenceTable = new QTableWidget(0, 5, page);
    correspondenceTable->setHorizontalHeaderLabels(
        {tr("Datum"), tr("Typ"), tr("Betreff/Rechnungsnummer"), tr("Inhalt/Betrag"), tr("Status")});
    correspondenceTable->horizontalHeader()->setStretchLastSection(true);
    correspondenceTable->setWordWrap(true);
    correspondenceTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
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

    refreshCorrespondenceTable();
    return page;
}

void BookingDialog::refreshCorrespondenceTable()
{
    if (!editMode || !correspondenceTable || !dataStore)
        return;

    struct Entry {
        QDateTime when;
        const Correspondence *letter = nullptr;
        const Invoice *invoice = nullptr;
    };
    const QList<Correspondence> letters = dataStore->records().correspondencesForBooking(booking.id);
    const QList<Invoice> invoices = dataStore->invoicing().invoicesForBooking(booking.id);
    QList<Entry> entries;
    for (const Correspondence &letter : letters)
        entries.append({letter.date, &letter, nullptr});
    for (const Invoice &invoice : invoices)
        entries.append({invoice.issue_date, nullptr, &invoice});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.when > b.when; });

    correspondenceTable->clearContents();
    correspondenceTable->setRowCount(int(entries.size()));
    for (int row = 0; row < entries.size(); ++row) {
        const Entry &entry = entries.at(row);
        auto *dateItem = new QTableWidgetItem(entry.when.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
        dateItem->setData(Qt::UserRole, entry.invoice ? entry.invoice->id : 0);
        dateItem->setData(Qt::UserRole + 1, entry.invoice ? kInvoiceKind : kCorrespondenceKind);
        correspondenceTable->setItem(row, 0, dateItem);
        if (entry.letter) {
            QString content = entry.letter->content;
            if (content.size() > 100)
                content = content.left(100) + QStringLiteral("...");
            correspondenceTable->setItem(row, 1, new QTableWidgetItem(entry.letter->type));
            correspondenceTable->setItem(row, 2, new QTableWidgetItem(entry.letter->subject));
            correspondenceTable->setItem(row, 3, new QTableWidgetItem(content));
            correspondenceTable->setItem(row, 4, new QTableWidgetItem(QString()));
        } else {
            correspondenceTable->setItem(row, 1, new QTableWidgetItem(tr("Rechnung")));
            correspondenceTable->setItem(row, 2, new QTableWidgetItem(entry.invoice->invoice_number));
            correspondenceTable->setItem(row, 3, new QTableWidgetItem(euroText(dataStore, entry.invoice->totalAmount())));
            auto *statusItem = new QTableWidgetItem(paymentStatusText(dataStore, *entry.invoice));
            statusItem->setForeground(paymentStatusColor(*entry.invoice));
            correspondenceTable->setItem(row, 4, statusItem);
        }
    }
    correspondenceTable->resizeColumnsToContents();
}

QList<QPair<QString, QString>> BookingDialog::invoiceMenuActions(const QPoint &position) const
{
    QList<QPair<QString, QString>> actions;
    if (!correspondenceTable || !dataStore || !editMode)
        return actions;
    const int row = correspondenceTable->rowAt(position.y());
    const QTableWidgetItem *item = row >= 0 ? correspondenceTable->item(row, 0) : nullptr;
    if (!item)
        return actions;
    const int invoiceId = item->data(Qt::UserRole).toInt();
    if (invoiceId < 1 || item->data(Qt::UserRole + 1).toString() != kInvoiceKind)
        return actions;
    const Invoice *invoice = dataStore->invoicing().invoiceById(invoiceId);
    if (!invoice)
        return actions;
    if (invoiceIsPaid(*invoice)) {
        actions.append({tr("Als offen markieren"), QStringLiteral("unpaid")});
        actions.append({tr("Bezahlt am ändern…"), QStringLiteral("change_date")});
    } else {
        actions.append({tr("Als bezahlt markieren…"), QStringLiteral("paid")});
    }
    return actions;
}

void BookingDialog::showCorrespondenceMenu(const QPoint &position)
{
    const QList<QPair<QString, QString>> actions = invoiceMenuActions(position);
    if (actions.isEmpty())
        return;
    const int invoiceId = correspondenceTable->item(correspondenceTable->rowAt(position.y()), 0)->data(Qt::UserRole).toInt();
    QMenu menu(this);
    for (const auto &entry : actions) {
        const QString action = entry.second;
        menu.addAction(entry.first, this, [this, invoiceId, action] { setInvoicePaidState(invoiceId, action); });
    }
    menu.exec(correspondenceTable->viewport()->mapToGlobal(position));
}

void BookingDialog::setInvoicePaidState(int invoiceId, const QString &action)
{
    if (!dataStore || invoiceId <= 0)
        return;
    const Invoice *invoice = dataStore->invoicing().invoiceById(invoiceId);
    if (!invoice)
        return;

    bool done = false;
    if (action == QLatin1String("unpaid")) {
        done = dataStore->invoicing().markInvoiceUnpaid(invoiceId);
    } else {
        const QDate chosen = askInvoicePaidDate(
            this, invoice->paid_date.isValid() ? invoice->paid_date.date() : QDate::currentDate());
        if (!chosen.isValid())
            return;
        if (action == QLatin1String("change_date")) {
            // A new date for a paid invoice moves the entry that settled it;
            // it books nothing, and an invoice no longer paid is left alone.
            if (!invoiceIsPaid(*invoice))
                return;
            Invoice moved = *invoice;
            moved.paid_date = QDateTime(chosen, QTime(0, 0));
            if (!moved.payments.isEmpty())
                moved.payments.last().payment_date = moved.paid_date;
            done = dataStore->invoicing().updateInvoice(moved);
        } else {
            done = dataStore->invoicing().markInvoicePaid(invoiceId, chosen, 0);
        }
    }
    if (!done)
        return;
    refreshCorrespondenceTable();
    updateSummary();
}

void BookingDialog::addCorrespondence()
{
    if (!editMode)
        return;
    if (openDocument(BookingDocuments::Kind::Letter, QString()))
        refreshCorrespondenceTable();
}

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

void BookingDialog::refreshAfterDocument()
{
    updateSummary();
    refreshAllTabs();
    refreshCorrespondenceTable();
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

void BookingDialog::createCorrespondenceFromButton()
{
    if (!openDocument(BookingDocuments::Kind::Letter,
                      tr("Bitte speichern Sie zuerst die Buchung, um Schriftverkehr hinzuzufügen.")))
        return;
    refreshCorrespondenceTable();
    updateSummary();
}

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

    if (!windowServices.canOpenDocuments()) {
        // Nothing would open, so the working copy is not stored either.
        openDocument(BookingDocuments::Kind::Invoice, QString());
        return;
    }
    // The working copy reaches the model only past the checks Save makes,
    // so an invoice never stores a stay Save would refuse.
    StayChoice choice;
    if (!runSaveChecks(choice))
        return;
    if (vatCombo && vatCombo->currentData().isValid())
        booking.vat_rate = vatCombo->currentData().toDouble();
    if (!dataStore->bookingService().updateBooking(booking))
        return;

    if (openDocument(BookingDocuments::Kind::Invoice, QString()))
        refreshAfterDocument();
}

QWidget *BookingDialog::createOverviewTab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(10, 10, 10, 10);
    if (!editMode || !dataStore) {
        layout->addWidget(new QLabel(tr("Bitte speichern Sie zuerst die Buchung."), page));
        return page;
    }

    const Guest *guest = dataStore->guestService().guestById(booking.guest_id);
    const Room *room = dataStore->reference().roomById(booking.room_id);
    const BookingAmounts amounts = BookingAccount::amounts(*dataStore, booking);
    const double total = amounts.total;
    const double paid = amounts.paid;
    // In cents, so that a stay paid to the cent is not "error" by rounding.
    const double open = Money::toEuros(Money::subtractCents(Money::fromEuros(total), Money::fromEuros(paid)));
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
    addRow(7, tr("Offener Betrag:"), euroText(dataStore, open),
           open > 0 ? QStringLiteral("error") : QStringLiteral("success"));
    layout->addWidget(box);
    layout->addStretch();
    return page;
}
