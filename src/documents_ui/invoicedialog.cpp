/*
 * Turns the open items of a booking into an invoice, a down-payment invoice or a changed version
 * of a saved one. The tables are the working state: rows move between the open and the selected
 * side, and composeLines reads the positions back from the selected one. buildRecord adds dates,
 * texts and paid state from the form. Saving, preview, print, PDF and the check for unsaved
 * changes go through these two, so they agree on the content. A saved invoice has to be loaded
 * before it is watched, because the watch compares against the loaded form.
 */
#include "documents_ui/invoicedialog.h"
#include "documents_ui/documenteditorframe.h"
#include "ui/forminput.h"
#include "ui/widgethelpers.h"
#include "ui/bankdetailscheck.h"
#include "ui/editaccess.h"
#include "ui/recordwatch.h"

#include "documents/currencyformat.h"
#include "documents/documentprinter.h"
#include "documents/invoicelinebuilder.h"
#include "documents_ui/documentprintdialogs.h"
#include "documents_ui/invoiceviewerdialog.h"
#include "documents_ui/mailprogram.h"
#include "documents_ui/mailsending.h"
#include "foundation/numbertext.h"
#include "model/bookingaccount.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/documentrecords.h"
#include "model/guest.h"
#include "model/guestgreeting.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/invoicevat.h"
#include "model/paymentterms.h"
#include "model/referencedata.h"
#include "model/referencerecords.h"
#include "model/room.h"
#include "model/templates.h"
#include "ui/messageprompt.h"
#include "ui/paymentform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// The table row's stored line, when the window edits a saved invoice.
constexpr int kPositionIndexRole = Qt::UserRole + 2;
// The label "Anzahlung (30 %)" in composeLines spells this number out and has to change together
// with it.
constexpr double kDownPaymentPercent = 30.0;

QString euroText(const DataStore *store, double euros)
{
    return CurrencyFormat::fromDataStore(store).format(euros);
}

// Column 0 is the narrow column for the check boxes. Switching off the edit triggers stops typing
// into cells, but the boxes can still be clicked, because checking does not open an editor.
QTableWidget *itemTable(const QStringList &headings, bool alternate)
{
    auto *table = new QTableWidget(0, headings.size());
    table->setHorizontalHeaderLabels(headings);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    table->setColumnWidth(0, 30);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAlternatingRowColors(alternate);
    return table;
}

// The flags leave out editing and allow checking. The caller's table takes ownership of the cell
// in setItem.
QTableWidgetItem *checkCell(bool checked)
{
    auto *cell = new QTableWidgetItem;
    cell->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    cell->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return cell;
}

QDateEdit *dateEdit()
{
    auto *edit = new QDateEdit(QDate::currentDate());
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(FormInput::dayFormat());
    return edit;
}

// The records hold date and time while the form knows days only. Using midnight throughout makes
// two records of the same day compare equal.
QDateTime dayStart(const QDate &date)
{
    return QDateTime(date, QTime(0, 0));
}

void checkAll(QTableWidget *table, Qt::CheckState state)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        if (QTableWidgetItem *cell = table->item(row, 0))
            cell->setCheckState(state);
    }
}

// Moves the checked rows over in the order they stand, so the invoice
// lists its items as the stay does.
void moveCheckedRows(QTableWidget *from, QTableWidget *to)
{
    // The rows are collected first and removed last, because removing one during the copy would
    // shift the rows behind it.
    QList<int> checked;
    for (int row = 0; row < from->rowCount(); ++row) {
        const QTableWidgetItem *check = from->item(row, 0);
        if (check && check->checkState() == Qt::Checked)
            checked.append(row);
    }
    for (int row : checked) {
        const int target = to->rowCount();
        to->insertRow(target);
        // The tables may differ in width, so copying stops at the narrower one.
        for (int column = 0; column < from->columnCount() && column < to->columnCount(); ++column) {
            // Rows made by loadInvoice have no cells in columns 1 and 3, so a missing cell is
            // normal. The clone carries the check state and the data roles along: a moved row
            // stays checked and keeps its amount, dates and stored index.
            if (const QTableWidgetItem *cell = from->item(row, column))
                to->setItem(target, column, cell->clone());
        }
    }
    // Removal runs from the bottom up. With rows 1 and 3 checked, taking 3 first leaves 1 in
    // place; taking 1 first would turn row 3 into row 2, and the wrong row would go.
    for (auto it = checked.crbegin(); it != checked.crend(); ++it)
        from->removeRow(*it);
}

} // namespace

QUrl InvoiceDialog::mailtoUrl(const QString &address, const QString &subject, const QString &body)
{
    return MailProgram::url(address, subject, body);
}

// The invoice pointer decides the mode: null composes a new invoice, anything else edits that one.
// The object stays the caller's and has to outlive the dialog, since it is read when composing and
// overwritten when the stored record is reloaded.
InvoiceDialog::InvoiceDialog(DataStore *store, const Booking &booking, QWidget *parent, Invoice *invoice,
                             bool downPayment)
    : QDialog(parent)
    , m_store(store)
    , m_booking(booking)
    , m_invoice(invoice)
    , m_editing(invoice != nullptr)
    , m_downPayment(downPayment)
{
    QString title = downPayment ? QStringLiteral("Anzahlungsrechnung") : QStringLiteral("Rechnung");
    if (m_editing)
        title += tr(" / TSE Status - TSE nicht verfügbar");
    setWindowTitle(title);
    setMinimumSize(1100, 800);
    setupUi();
    if (m_editing) {
        loadInvoice();
    } else {
        loadOpenItems();
        // A new invoice falls due after the house's payment term.
        if (m_store) {
            const int days = PaymentTerms::dueDays(*m_store);
            // With a term of 14 days, an issue date of 1 March gives a due date of 15 March. A
            // term of 0 checks the box instead, and buildRecord then uses the issue date.
            m_zeroDays->setChecked(days == 0);
            m_dueDate->setDate(m_issueDate->date().addDays(days));
        }
    }
    // This comes after loadInvoice, because the filled form is taken as the state without changes.
    if (m_editing)
        followStoredInvoice();
}

// The record that saving would write at this moment. It serves to compare the form with its loaded
// state, so the flag for a booking already invoiced is dropped.
Invoice InvoiceDialog::formRecord() const
{
    bool alreadyInvoiced = false;
    return buildRecord(composeLines(&alreadyInvoiced));
}

void InvoiceDialog::followStoredInvoice()
{
    // An invoice without a positive id is not in the store yet, so there is nothing to follow.
    // m_watch then stays unset, which saveInvoice has to allow for.
    if (!m_store || !m_invoice || m_invoice->id <= 0)
        return;
    m_stateNote = new QLabel(this);
    m_stateNote->setObjectName(QStringLiteral("stateNoteLabel"));
    m_stateNote->setWordWrap(true);
    m_stateNote->setStyleSheet(QStringLiteral("color: #d32f2f;"));
    m_stateNote->hide();
    // The note goes above the tabs and stays hidden until the watch has something to say.
    if (auto *box = qobject_cast<QBoxLayout *>(layout()))
        box->insertWidget(0, m_stateNote);
    // The base is read back from the form and not taken from the stored invoice. What the form
    // itself alters on the way, such as trimmed texts, does not count as a change by the user.
    m_formBase = formRecord();
    const int id = m_invoice->id;
    DataStore *const store = m_store;
    // The three functions tell whether the form differs from its base, load the stored record into
    // the form, and show or hide the note.
    m_watch = new RecordWatch(
        m_store, ModelChange::Invoice, {tr("Die Rechnung"), tr("die Rechnung"), tr("Rechnung")},
        {[this] { return !(formRecord() == m_formBase); },
         [this, store, id] {
             // The invoice may have been deleted meanwhile; then the form and its base stay as
             // they are.
             if (const Invoice *stored = store->invoicing().invoiceById(id)) {
                 *m_invoice = *stored;
                 loadInvoice();
                 // The new base has to be taken after loadInvoice, or the freshly loaded form
                 // would at once look edited.
                 m_formBase = formRecord();
                 m_watch->loaded();
             }
         },
         [this](const QString &text) {
             m_stateNote->setText(text);
             m_stateNote->setVisible(!text.isEmpty());
         }},
        this);
    // The record is looked up by its id at each call, so no pointer into the store has to stay
    // valid.
    m_watch->follow<Invoice>(id, [store, id] { return store->invoicing().invoiceById(id); });
}

InvoiceDialog::~InvoiceDialog() = default;

void InvoiceDialog::setupUi()
{
    QVBoxLayout *layout =
        DocumentEditorFrame::tabbedLayout(this, {createServicesTab(), createTextsTab(), createOptionsTab()});

    layout->addLayout(DocumentEditorFrame::buttonRow(this, {QStringLiteral("Aktion ▼")}, createActionMenu(),
                                                     [this] { previewInvoice(); }, &m_actionButton));
}

QMenu *InvoiceDialog::createActionMenu()
{
    // The functions fill the fields of Actions by position: print, PDF, e-mail, e-mail with PDF,
    // save. They have the same type, so a swapped pair would compile and run the wrong action.
    return DocumentEditorFrame::actionMenu(
        this, {[this] { printInvoice(); }, [this] { createPdf(); }, [this] { createEmail(); },
               [this] { createEmailWithPdf(); }, [this] { saveInvoice(); }});
}

QWidget *InvoiceDialog::createServicesTab()
{
    auto *tab = new QWidget;
    QVBoxLayout *layout = DocumentEditorFrame::pageLayout(tab);

    const Guest *guest = m_store ? m_store->guestService().guestById(m_booking.guest_id) : nullptr;
    auto *recipientRow = new QHBoxLayout;
    recipientRow->addWidget(new QLabel(tr("Re.-Empfänger:")));
    m_recipientCombo = new QComboBox;
    // An unknown guest, or a dialog without a store, leaves the recipient box empty.
    if (guest)
        m_recipientCombo->addItem(QStringLiteral("%1, %2").arg(guest->last_name, guest->first_name), guest->id);
    recipientRow->addWidget(m_recipientCombo);
    recipientRow->addWidget(new QLabel(QStringLiteral("Debitorenkonto:")));
    m_debtorEdit = new QLineEdit(QStringLiteral("Debitoren-Sammelkonto (10000)"));
    recipientRow->addWidget(m_debtorEdit);
    recipientRow->addStretch();
    layout->addLayout(recipientRow);

    const QStringList itemHeadings{QString(), tr("Raum"), tr("Leistung"), tr("Empfänger")};
    const QStringList downPaymentHeadings{QString(), tr("Raum"), tr("Leistung")};
    // Both halves of the page have the same build, so this makes one from its tables, its total
    // field and the method that its "select all" box calls. The widgets passed in get their parent
    // through the layout here.
    const auto pane = [&](const QString &title, const QString &checkText, QTableWidget *items,
                          QTableWidget *downPayments, QLineEdit *total, void (InvoiceDialog::*toggle)(Qt::CheckState)) {
        auto *widget = new QWidget;
        auto *column = new QVBoxLayout(widget);
        column->setContentsMargins(5, 5, 5, 5);
        auto *heading = new QLabel(title);
        heading->setProperty("variant", QStringLiteral("subtitle"));
        column->addWidget(heading);
        auto *all = new QCheckBox(checkText);
        // The signal hands over the state as a plain number, which is turned back into a check
        // state for the member function.
        connect(all, &QCheckBox::stateChanged, this,
                [this, toggle](int state) { (this->*toggle)(Qt::CheckState(state)); });
        column->addWidget(all);
        column->addWidget(new QLabel(QStringLiteral("Unterkunft / Extraposten:")));
        column->addWidget(items);
        column->addWidget(new QLabel(QStringLiteral("Anzahlungen:")));
        column->addWidget(downPayments);
        auto *sumRow = new QHBoxLayout;
        sumRow->addWidget(new QLabel(QStringLiteral("Summe:")));
        total->setReadOnly(true);
        total->setText(euroText(m_store, 0.0));
        sumRow->addWidget(total);
        column->addLayout(sumRow);
        return widget;
    };

    m_openItems = itemTable(itemHeadings, false);
    m_openDownPayments = itemTable(downPaymentHeadings, true);
    m_selectedItems = itemTable(itemHeadings, true);
    m_selectedDownPayments = itemTable(downPaymentHeadings, true);
    m_openTotal = new QLineEdit;
    m_selectedTotal = new QLineEdit;
    m_openItems->setObjectName(QStringLiteral("openItems"));
    m_selectedItems->setObjectName(QStringLiteral("selectedItems"));
    m_selectedTotal->setObjectName(QStringLiteral("selectedTotal"));

    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(pane(QStringLiteral("Offene Posten"), QStringLiteral("✔ Alle Posten markieren"), m_openItems,
                             m_openDownPayments, m_openTotal, &InvoiceDialog::toggleAllOpenItems));
    auto *middle = new QWidget;
    auto *arrows = new QVBoxLayout(middle);
    arrows->setSpacing(10);
    arrows->addStretch();
    for (const auto &[text, slot] : {std::pair{QStringLiteral(">>"), &InvoiceDialog::moveItemsToSelected},
                                     std::pair{QStringLiteral("<<"), &InvoiceDialog::moveItemsFromSelected}}) {
        auto *button = new QPushButton(text);
        button->setMinimumSize(50, 40);
        button->setProperty("variant", QStringLiteral("primary"));
        connect(button, &QPushButton::clicked, this, slot);
        arrows->addWidget(button);
    }
    arrows->addStretch();
    splitter->addWidget(middle);
    splitter->addWidget(pane(QStringLiteral("Abzurechnende Posten"), QStringLiteral("Alle Posten markieren"),
                             m_selectedItems, m_selectedDownPayments, m_selectedTotal,
                             &InvoiceDialog::toggleAllSelectedItems));
    // Index 1 is the column with the arrow buttons. It gets no stretch, so the two tables share
    // the extra width.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(2, 1);
    layout->addWidget(splitter);

    auto *payment = new QGroupBox(QStringLiteral("Zahlungsinformationen"));
    auto *form = new QFormLayout(payment);
    m_paymentMethod = new PaymentMethodBox(m_store);
    form->addRow(QStringLiteral("Zahlungsart:"), m_paymentMethod);
    m_issueDate = dateEdit();
    form->addRow(QStringLiteral("Re.-Datum:"), m_issueDate);
    auto *dueRow = new QHBoxLayout;
    dueRow->addWidget(new QLabel(QStringLiteral("Zahlungsziel:")));
    m_zeroDays = new QRadioButton(QStringLiteral("0 Tage"));
    m_zeroDays->setAutoExclusive(false); // the only one: a click checks and unchecks it
    // This start value holds for a new invoice without a store. Otherwise the payment term or the
    // loaded due date sets the box again.
    m_zeroDays->setChecked(true);
    dueRow->addWidget(m_zeroDays);
    m_dueDate = dateEdit();
    dueRow->addWidget(m_dueDate);
    dueRow->addStretch();
    form->addRow(dueRow);
    auto *paidRow = new QHBoxLayout;
    m_paid = new QCheckBox;
    m_paid->setObjectName(QStringLiteral("paid"));
    paidRow->addWidget(m_paid);
    paidRow->addWidget(new QLabel(QStringLiteral("Bezahlt am:")));
    m_paidDate = dateEdit();
    paidRow->addWidget(m_paidDate);
    form->addRow(paidRow);
    layout->addWidget(payment);
    return tab;
}

QWidget *InvoiceDialog::createTextsTab()
{
    QWidget *tab = nullptr;
    QFormLayout *form = formTab(&tab);
    m_templateCombo = new QComboBox;
    if (m_store) {
        for (const InvoiceTemplate &invoiceTemplate : m_store->documents().invoiceTemplates())
            m_templateCombo->addItem(invoiceTemplate.name, invoiceTemplate.id);
        // The hint entry carries no id, so its data reads as 0 and buildRecord does not take it
        // for a template.
        if (m_templateCombo->count() == 0)
            m_templateCombo->addItem(QStringLiteral("Es sind noch keine Vorlagen erstellt worden"));
    } else {
        m_templateCombo->addItem(QStringLiteral("Standard"));
    }
    form->addRow(QStringLiteral("Vorlage:"), m_templateCombo);
    const Guest *guest = m_store ? m_store->guestService().guestById(m_booking.guest_id) : nullptr;
    // A proposal for a new invoice; loadInvoice replaces it with the invoice's own salutation,
    // even an empty one.
    m_salutation = new QLineEdit(guest ? GuestGreeting::formal(guest) : QString());
    m_salutation->setObjectName(QStringLiteral("salutation"));
    form->addRow(QStringLiteral("Anrede:"), m_salutation);
    m_introText = new QTextEdit;
    m_introText->setObjectName(QStringLiteral("introText"));
    m_introText->setMaximumHeight(80);
    m_introText->setPlainText(tr("für Ihren Aufenthalt erlauben wir uns Ihnen nachfolgende Positionen zu berechnen:"));
    form->addRow(QStringLiteral("Einleitungstext:"), m_introText);
    m_closingText = new QTextEdit;
    m_closingText->setObjectName(QStringLiteral("closingText"));
    m_closingText->setMaximumHeight(100);
    m_closingText->setPlainText(tr("Wir danken Ihnen für Ihren Besuch und würden uns freuen, wenn Sie uns auch "
                                   "demnächst wieder einmal besuchen würden.")
                                + QStringLiteral("\n\nMit freundlichen Grüßen"));
    form->addRow(QStringLiteral("Schlusstext:"), m_closingText);
    return tab;
}

QWidget *InvoiceDialog::createOptionsTab()
{
    QWidget *tab = nullptr;
    QFormLayout *form = formTab(&tab);
    auto *currency = new QComboBox;
    currency->addItems({QStringLiteral("EUR (€)"), QStringLiteral("USD ($)"), QStringLiteral("CHF (Fr)")});
    form->addRow(tr("Währung:"), currency);
    auto *design = new QComboBox;
    design->addItems({QStringLiteral("Standard"), QStringLiteral("ZidezuRuzid_01"), QStringLiteral("Modern")});
    form->addRow(QStringLiteral("Design:"), design);
    auto *extras = new QCheckBox(QStringLiteral("Extras mit ausdrucken"));
    extras->setChecked(true);
    form->addRow(QStringLiteral("Druckoptionen:"), extras);
    auto *flat = new QCheckBox(QStringLiteral("Pauschale Extras drucken"));
    flat->setChecked(true);
    form->addRow(flat);
    auto *sorting = new QComboBox;
    sorting->addItems({QStringLiteral("Sortierung: Bezeichnung der Mieteinheit > Buchungsdatum"),
                       QStringLiteral("Sortierung: Datum")});
    form->addRow(QStringLiteral("Sortierung:"), sorting);
    return tab;
}

// Fills the open side for a new invoice. Rows start unchecked, and nothing is on the selected side
// until the user moves it there.
void InvoiceDialog::loadOpenItems()
{
    if (!m_store)
        return;
    const QHash<QString, QVariant> data = m_store->invoicing().invoiceDataForBooking(m_booking.id);
    const Guest *guest = m_store->guestService().guestById(m_booking.guest_id);
    const QString guestText =
        guest ? QStringLiteral("%1, %2").arg(guest->last_name, guest->first_name) : QStringLiteral("Unbekannt");
    double openTotal = 0.0;
    // Accommodation comes before services, and moving rows keeps that order, so the stay stands
    // above its extras on the invoice too.
    for (const QString &key : {QStringLiteral("accommodation"), QStringLiteral("services")}) {
        for (const QVariant &value : data.value(key).toList()) {
            const QHash<QString, QVariant> entry = value.toHash();
            const int row = m_openItems->rowCount();
            m_openItems->insertRow(row);
            m_openItems->setItem(row, 0, checkCell(false));
            m_openItems->setItem(row, 1, new QTableWidgetItem(entry.value(QStringLiteral("room")).toString()));
            auto *item = new QTableWidgetItem(entry.value(QStringLiteral("description")).toString());
            const double amount = entry.value(QStringLiteral("amount")).toDouble();
            // The cell in column 2 carries the figures of the row. updateSelectedTotal adds up the
            // amount from this role, which spares it from parsing shown text; the other roles
            // travel with the cell for the line builder.
            item->setData(Qt::UserRole, amount);
            item->setData(Qt::UserRole + 1, entry.value(QStringLiteral("vat_rate"), 0.0).toDouble());
            item->setData(InvoiceLineBuilder::QuantityRole, entry.value(QStringLiteral("quantity")));
            item->setData(InvoiceLineBuilder::PeopleRole, entry.value(QStringLiteral("people")));
            item->setData(InvoiceLineBuilder::DateFromRole, entry.value(QStringLiteral("date_from")));
            item->setData(InvoiceLineBuilder::DateToRole, entry.value(QStringLiteral("date_to")));
            m_openItems->setItem(row, 2, item);
            // The test is for the key, not for its content: an entry with an empty guest stays
            // empty, and the booking's guest stands in only where the entry names none.
            m_openItems->setItem(row, 3,
                                 new QTableWidgetItem(entry.contains(QStringLiteral("guest"))
                                                          ? entry.value(QStringLiteral("guest")).toString()
                                                          : guestText));
            openTotal += amount;
        }
    }
    m_openTotal->setText(euroText(m_store, openTotal));
    for (const QVariant &value : data.value(QStringLiteral("down_payments")).toList()) {
        const QHash<QString, QVariant> entry = value.toHash();
        const int row = m_openDownPayments->rowCount();
        m_openDownPayments->insertRow(row);
        m_openDownPayments->setItem(row, 0, checkCell(false));
        m_openDownPayments->setItem(row, 1, new QTableWidgetItem(entry.value(QStringLiteral("room")).toString()));
        m_openDownPayments->setItem(row, 2,
                                    new QTableWidgetItem(entry.value(QStringLiteral("description")).toString()));
    }
}

// Copies the saved invoice into the form. It runs at the start and again whenever the watch
// reloads the record, so it has to replace what an earlier run left behind. m_invoice must not be
// null here.
void InvoiceDialog::loadInvoice()
{
    const Invoice &invoice = *m_invoice;
    if (invoice.template_id > 0) {
        const int index = m_templateCombo->findData(invoice.template_id);
        // A template that no longer exists is not found, and the box keeps its selection.
        if (index >= 0)
            m_templateCombo->setCurrentIndex(index);
    }
    // The texts the invoice has of its own; empty ones print the template's.
    m_salutation->setText(invoice.salutation);
    m_closingText->setPlainText(invoice.closing_text);
    // The notes replace the introduction only when the invoice has positions as well; otherwise
    // the field keeps the text it had.
    if (!invoice.positions.isEmpty() && !invoice.notes.isEmpty())
        m_introText->setPlainText(invoice.notes);
    if (invoice.payment_method_id > 0) {
        const int index = m_paymentMethod->findData(invoice.payment_method_id);
        if (index >= 0)
            m_paymentMethod->setCurrentIndex(index);
    }
    // The box shows the account: paid also when the booking's payments
    // settle it; a cancelled invoice is not offered as paid.
    const InvoiceAccount account = m_store ? m_store->invoicing().account(invoice) : InvoiceAccount(invoice);
    m_paid->setChecked(account.isPaid());
    if (account.paidDate().isValid())
        m_paidDate->setDate(account.paidDate());
    // buildRecord checks whether the box is enabled, so disabling it also keeps the stored paid
    // state of a cancelled invoice from being changed.
    m_paid->setEnabled(!account.isCancelled());
    m_paidDate->setEnabled(!account.isCancelled());
    // What the boxes show after loading is remembered, because it may differ from the record: an
    // invoice settled by payments of the booking shows as paid without being marked so.
    // buildRecord compares with these values to detect a change made by the user.
    m_shownPaid = m_paid->isChecked();
    m_shownPaidDate = m_paidDate->date();
    m_zeroDays->setChecked(!invoice.due_date.isValid());
    if (invoice.due_date.isValid())
        m_dueDate->setDate(invoice.due_date.date());
    if (invoice.issue_date.isValid())
        m_issueDate->setDate(invoice.issue_date.date());
    // A reload would otherwise add the positions a second time.
    m_selectedItems->setRowCount(0);
    for (const InvoicePosition &position : invoice.positions) {
        const int row = m_selectedItems->rowCount();
        m_selectedItems->insertRow(row);
        // Rows start checked because composeLines skips unchecked ones when it collects the stored
        // lines.
        m_selectedItems->setItem(row, 0, checkCell(true));
        auto *item = new QTableWidgetItem(position.label);
        item->setData(Qt::UserRole, position.totalAmount());
        item->setData(Qt::UserRole + 1, position.vat_rate);
        // The table was just emptied and is filled in the order of the positions, so the row
        // number equals the index in invoice.positions. composeLines uses it to find the stored
        // line again, wherever the row has moved since.
        item->setData(kPositionIndexRole, row);
        item->setData(InvoiceLineBuilder::QuantityRole, position.amount);
        item->setData(InvoiceLineBuilder::PeopleRole, position.people_count);
        item->setData(InvoiceLineBuilder::DateFromRole, position.date_from);
        item->setData(InvoiceLineBuilder::DateToRole, position.date_to);
        m_selectedItems->setItem(row, 2, item);
    }
    updateSelectedTotal();
}

void InvoiceDialog::toggleAllOpenItems(Qt::CheckState state)
{
    checkAll(m_openItems, state);
}

void InvoiceDialog::toggleAllSelectedItems(Qt::CheckState state)
{
    checkAll(m_selectedItems, state);
}

void InvoiceDialog::moveItemsToSelected()
{
    // Moved rows stay checked, so the opposite arrow takes them straight back.
    moveCheckedRows(m_openItems, m_selectedItems);
    updateSelectedTotal();
}

void InvoiceDialog::moveItemsFromSelected()
{
    moveCheckedRows(m_selectedItems, m_openItems);
    updateSelectedTotal();
}

// Adds up the amounts kept in column 2 of both selected tables. A cell without an amount is passed
// over. It has to be called after each change of rows, since fallbackTotal reads the shown sum.
void InvoiceDialog::updateSelectedTotal()
{
    double total = 0.0;
    for (const QTableWidget *table : {m_selectedItems, m_selectedDownPayments}) {
        for (int row = 0; row < table->rowCount(); ++row) {
            const QTableWidgetItem *cell = table->item(row, 2);
            if (cell && cell->data(Qt::UserRole).isValid())
                total += cell->data(Qt::UserRole).toDouble();
        }
    }
    m_selectedTotal->setText(euroText(m_store, total));
}

// Finds an amount when there are no lines to add up. The shown sum is tried first, and the price
// of the booking with its extras comes after it.
double InvoiceDialog::fallbackTotal() const
{
    QString shown = m_selectedTotal->text();
    // Turns the shown text into a plain number: "120,50 €" becomes "120.50" and is read as 120.5.
    // A text that still does not parse, or a sum of zero, goes on to the booking's prices.
    shown.remove(QStringLiteral("€")).replace(QLatin1Char(','), QLatin1Char('.')).remove(QLatin1Char(' '));
    bool ok = false;
    const double fromField = shown.toDouble(&ok);
    if (ok && fromField > 0.0)
        return fromField;
    // A group is totalled over its members. Two bookings of 200 and 150 with extras of 30 and 0
    // give 380.
    if (m_store && m_booking.group_id > 0) {
        double total = 0.0;
        for (const Booking &member : m_store->bookingService().bookingsInGroup(m_booking.group_id))
            total += member.totalPrice() + m_store->invoicing().extrasTotalForBooking(member.id);
        return total;
    }
    return m_booking.totalPrice() + (m_store ? m_store->invoicing().extrasTotalForBooking(m_booking.id) : 0.0);
}

// Decides what is billed, from the most specific source to the most general. An edited invoice
// uses its remaining stored lines, a down payment its share, and a new invoice the picked rows,
// then the booking, then a single line with the total. The flag is raised only for a new, regular
// invoice whose booking is already billed in full; the list is empty then, and the caller has to
// test the flag before saving.
QList<InvoicePosition> InvoiceDialog::composeLines(bool *alreadyInvoiced) const
{
    *alreadyInvoiced = false;
    const QAbstractItemModel *picked = m_selectedItems->model();
    if (m_editing) {
        // The stored lines that are still in the table, deductions included.
        QList<InvoicePosition> lines;
        for (int row = 0; row < m_selectedItems->rowCount(); ++row) {
            const QTableWidgetItem *check = m_selectedItems->item(row, 0);
            const QTableWidgetItem *item = m_selectedItems->item(row, 2);
            // A row without a check cell counts as picked; only a box that is there and not
            // checked leaves the line out.
            if (!item || (check && check->checkState() != Qt::Checked))
                continue;
            const QVariant index = item->data(kPositionIndexRole);
            // The stored position is taken as a whole instead of being rebuilt from the table, so
            // its fields that the table does not show are kept. The bounds guard the lookup in
            // case the invoice has changed since the row was made.
            if (index.isValid() && index.toInt() >= 0 && index.toInt() < m_invoice->positions.size())
                lines.append(m_invoice->positions.at(index.toInt()));
        }
        // With no stored line left, an edited invoice goes on below and is composed like a new
        // one, except that the stop for a fully invoiced booking does not apply to it.
        if (!lines.isEmpty())
            return lines;
    }
    const Room *room = m_store ? m_store->reference().roomById(m_booking.room_id) : nullptr;
    const QString stayLabel = room ? room->name : QStringLiteral("Unterkunft");
    if (m_downPayment) {
        QList<InvoicePosition> lines =
            InvoiceLineBuilder::downPaymentLines(m_store, m_booking, picked, kDownPaymentPercent);
        if (lines.isEmpty()) {
            // Without lines to take a share of, the whole total stands in as one line, named after
            // the room, with quantity 1 and the booking's VAT rate.
            const QList<InvoicePosition> basis{
                InvoiceLineBuilder::makeLine(stayLabel, fallbackTotal(), m_booking.vat_rate, 1.0)};
            lines = InvoiceVat::downPaymentLines(basis, kDownPaymentPercent, QStringLiteral("Anzahlung (30 %)"));
        }
        return lines;
    }
    QList<InvoicePosition> lines = InvoiceLineBuilder::linesFromTableOrBooking(m_store, m_booking, picked);
    // What the user did not pick is not billed a second time.
    if (lines.isEmpty() && !m_editing && InvoiceLineBuilder::isFullyInvoiced(m_store, m_booking)) {
        *alreadyInvoiced = true;
        return lines;
    }
    // An edited invoice or a booking not yet fully billed comes here when the table gave nothing,
    // and is filled from the booking itself.
    if (lines.isEmpty())
        lines = InvoiceLineBuilder::fromBooking(m_store, m_booking);
    if (lines.isEmpty()) {
        const double total = fallbackTotal();
        // A total of zero makes no line, so the result can be empty without the flag being set.
        if (total > 0.0)
            lines = {InvoiceLineBuilder::makeLine(stayLabel, total, m_booking.vat_rate, 1.0)};
    }
    return lines;
}

// Joins the given lines with the rest of the form. An edited record starts as a copy of the stored
// one, so its id, its number and other fields that are not set below survive. A new one starts
// empty and gets no number here: draftInvoice fills one in for display, and the store is asked for
// one on saving.
Invoice InvoiceDialog::buildRecord(const QList<InvoicePosition> &lines) const
{
    Invoice record = m_editing ? *m_invoice : Invoice();
    const QDate issued = m_issueDate->date();
    const double total = InvoiceLineBuilder::linesTotal(lines);
    // With the zero-days box checked, the due date is the issue date: issued on 5 May means due on
    // 5 May, whatever the date field beside it shows.
    record.due_date = dayStart(m_zeroDays->isChecked() ? issued : m_dueDate->date());
    record.setTotalAmount(total);
    record.positions = lines;
    record.payment_method_id = m_paymentMethod->currentData().toInt();
    // An edited invoice keeps its stored paid state (a cancelled one always)
    // unless the user changed what the box showed.
    const bool paidChanged = !m_editing
        || (m_paid->isEnabled()
            && (m_paid->isChecked() != m_shownPaid || m_paidDate->date() != m_shownPaidDate));
    if (paidChanged) {
        record.is_paid = m_paid->isChecked();
        // An invoice that is not paid must not keep an old payment date, so the date is cleared
        // together with the mark.
        record.paid_date = record.is_paid ? dayStart(m_paidDate->date()) : QDateTime();
    }
    record.notes = m_introText->toPlainText();
    record.salutation = m_salutation->text().trimmed();
    record.closing_text = m_closingText->toPlainText().trimmed();
    // Entries without an id read as 0. They leave the template of an edited invoice as it was.
    if (m_templateCombo->currentData().toInt() > 0)
        record.template_id = m_templateCombo->currentData().toInt();
    // Booking, issue date and the down-payment mark are set at creation, and an edited record
    // keeps its own. An edited invoice that is unpaid and whose boxes were not touched also keeps
    // its paid amount, which may be a part payment.
    if (!m_editing) {
        record.booking_id = m_booking.id;
        record.issue_date = dayStart(issued);
        record.is_down_payment = m_downPayment;
        record.setPaidAmount(record.is_paid ? total : 0.0);
    } else if (record.is_paid) {
        // The paid amount follows the total: if a paid invoice over 300 is edited down to 250, its
        // paid amount becomes 250 too.
        record.setPaidAmount(total);
    } else if (paidChanged) {
        // Marked open again: what its entries paid stays.
        record.paid_amount = std::max<qint64>(InvoiceAccount::entriesCents(record), 0);
    }
    // The currency is fixed when the invoice is made, so a later change of the setting does not
    // relabel old amounts.
    if (!m_editing)
        record.currency_code = CurrencyFormat::fromDataStore(m_store).code();
    return record;
}

// The invoice as preview and print show it, built from the form without writing to the store.
Invoice InvoiceDialog::draftInvoice() const
{
    bool alreadyInvoiced = false;
    Invoice record = buildRecord(composeLines(&alreadyInvoiced));
    // Before saving, the number the invoice would get.
    if (!m_editing) {
        const int year = m_issueDate->date().year();
        // Without a store there is nothing to count from, so the first number of the year is
        // shown, such as 1/2025 for an issue date in 2025.
        record.invoice_number = m_store ? m_store->invoicing().nextInvoiceNumber(year)
                                        : QStringLiteral("1/%1").arg(year);
    }
    return record;
}

// The checks run from the cheapest refusal to the questions for the user, and the store is written
// last. Each early return leaves the dialog open with its input, so the user can correct it and
// save again.
void InvoiceDialog::saveInvoice()
{
    if (!EditAccess::allowed(this, m_store, EditArea::Invoices))
        return;
    bool alreadyInvoiced = false;
    const QList<InvoicePosition> lines = composeLines(&alreadyInvoiced);
    if (alreadyInvoiced) {
        MessagePrompt::information(this, QStringLiteral("Rechnung"),
                                   QStringLiteral("Diese Buchung ist bereits vollständig abgerechnet."));
        return;
    }
    // The store's rule for a new invoice, said before anything else is asked.
    if (const QString why = m_store && !m_editing ? m_store->invoicing().refusal(buildRecord(lines)) : QString();
        !why.isEmpty()) {
        MessagePrompt::warning(this, QStringLiteral("Rechnung"), why);
        return;
    }
    // The question about missing bank details is put for new invoices; saving an edited one does
    // not ask it.
    if (!m_editing && !BankDetailsCheck::confirmMissing(this, m_store))
        return;
    // The watch exists only while a stored invoice is edited. It has the last word before the
    // write, because the record may have changed elsewhere while this form was open.
    if (m_watch && !m_watch->mayWrite(this, false))
        return;
    Invoice record = buildRecord(lines);
    if (m_store) {
        bool stored = false;
        if (m_editing) {
            stored = m_store->invoicing().updateInvoice(record);
        } else {
            // Number and record in one step, so no other invoice gets it.
            stored = m_store->invoicing().addNumberedInvoice(record) > 0;
        }
        if (!stored) {
            MessagePrompt::warning(this, QStringLiteral("Fehler"), QStringLiteral("Fehler beim Speichern."));
            return;
        }
        // Sent after the store has accepted the record, so a receiver can rely on it being saved.
        emit invoiceSaved(record);
    }
    // The one box of a save, on every path to this form; it names the number.
    MessagePrompt::information(this, QStringLiteral("Erfolg"),
                               record.invoice_number.isEmpty()
                                   ? QStringLiteral("Rechnung wurde gespeichert.")
                                   : QStringLiteral("Rechnung %1 wurde gespeichert.").arg(record.invoice_number));
    accept();
}

// The form's current state as records for the page, shared by preview, print and PDF so that they
// show the same document. The draft mark is set as long as the invoice is new.
InvoiceDocumentHtml::Records InvoiceDialog::documentRecords() const
{
    InvoiceDocumentHtml::Records records = InvoiceDocumentHtml::forInvoice(m_store, draftInvoice());
    records.draft = !m_editing;
    return records;
}

void InvoiceDialog::previewInvoice()
{
    if (!m_store)
        return;
    // open returns at once, so the viewer has to live on the heap and deletes itself when closed.
    // It gets records of its own and does not follow later changes in the form.
    auto *viewer = new InvoiceViewerDialog(m_store, documentRecords(), this);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->open();
}

QString InvoiceDialog::documentHtml() const
{
    // Paper is light whatever the screen's theme.
    InvoiceDocumentHtml::Records records = documentRecords();
    records.dark = false;
    return InvoiceDocumentHtml::generate(records);
}

// Prints the form as it stands. It does not save, so a new invoice goes out with the draft mark
// and the number it would get.
void InvoiceDialog::printInvoice()
{
    if (!m_store)
        return;
    const DocumentPrinter printer(m_store);
    DocumentPrintDialogs::print(printer, documentHtml(), this);
}

void InvoiceDialog::createPdf()
{
    if (!m_store)
        return;
    const DocumentPrinter printer(m_store);
    DocumentPrintDialogs::saveAsPdf(printer, documentHtml(), this,
                                    QStringLiteral("Rechnung_%1.pdf").arg(m_booking.id));
}

// Opens the user's mail program with the introduction as the message. No file is written or
// attached on this path.
void InvoiceDialog::createEmail()
{
    if (!m_store)
        return;
    if (!BankDetailsCheck::confirmMissing(this, m_store))
        return;
    MailProgram::openToGuest(this, m_store, m_booking.guest_id, tr("Rechnung für Buchung #%1").arg(m_booking.id),
                             m_introText->toPlainText(), m_mailOpener);
}

// Writes the PDF to a file the user picks and sends it by SMTP. The file comes before the address
// check, so it stays on disk when there is no usable address or the sending fails.
void InvoiceDialog::createEmailWithPdf()
{
    if (!m_store)
        return;
    if (!BankDetailsCheck::confirmMissing(this, m_store))
        return;
    const QString path = DocumentPrintDialogs::askPdfPath(this, QStringLiteral("rechnung_%1.pdf").arg(m_booking.id));
    if (path.isEmpty())
        return;
    // The page set-up of the print and the PDF: the same pages in the mail.
    const DocumentPrinter printer(m_store);
    QString error;
    // A file that could not be written ends the action here, before a mail goes out without its
    // invoice.
    if (!printer.writePdf(documentHtml(), path, &error)) {
        MessagePrompt::warning(this, QStringLiteral("PDF"), error);
        return;
    }
    const QString address = MailProgram::checkedGuestAddress(this, m_store, m_booking.guest_id);
    // An empty address means that no mail can be sent, so nothing more happens.
    if (address.isEmpty())
        return;
    const QString subject = tr("Rechnung für Buchung #%1").arg(m_booking.id);
    const QString body = MailSending::guestMailBody(m_store->guestService().guestById(m_booking.guest_id),
                                                    m_store->settings(ModelData::SenderSettings),
                                                    tr("anbei finden Sie die Rechnung für Ihre Buchung #%1.").arg(m_booking.id));
    if (MailSending::send(m_store->settings(ModelData::EmailSettings), address, subject, body, path))
        MessagePrompt::information(this, tr("E-Mail"), tr("Rechnung per E-Mail gesendet."));
    else
        MessagePrompt::warning(this, tr("E-Mail"), tr("SMTP-Versand fehlgeschlagen. Bitte die E-Mail-Einstellungen prüfen."));
}
