// The tab "Schriftverkehr": one tree of the booking's offers,
// confirmations, invoices, corrections and letters, the buttons that make
// new documents, the viewers and the paid state of invoices.

#include "booking_ui/bookingdetailwindow.h"
#include "booking_ui/celltext.h"
#include "ui/editaccess.h"

#include "booking_ui/bookingdocuments.h"
#include "booking_ui/invoicepaidstate.h"
#include "ui/messageprompt.h"
#include "documents/currencyformat.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/invoiceservice.h"
#include "ui/iconfont.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kIdRole = Qt::UserRole;
constexpr int kKindRole = Qt::UserRole + 1;

QString dayText(const QDateTime &when)
{
    return when.date().toString(CellText::DateFormat);
}

QTreeWidgetItem *groupItem(QTreeWidget *tree, const QString &text)
{
    auto *item = new QTreeWidgetItem(tree, {text});
    item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
    QFont font = item->font(0);
    font.setBold(true);
    font.setPointSize(10);
    item->setFont(0, font);
    item->setForeground(0, QColor(100, 181, 246));
    item->setExpanded(true);
    return item;
}

QTreeWidgetItem *entryItem(QTreeWidgetItem *group, const QString &text, int id, const QString &kind,
                           const QColor &color = QColor())
{
    auto *item = new QTreeWidgetItem(group, {text});
    // The text opens with an icon glyph.
    item->setFont(0, IconFont::withIcons(group->treeWidget()->font()));
    item->setData(0, kIdRole, id);
    item->setData(0, kKindRole, kind);
    if (color.isValid())
        item->setForeground(0, color);
    return item;
}

} // namespace

QWidget *BookingDetailWindow::createCorrespondenceTab()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_correspondenceTree = new QTreeWidget(page);
    m_correspondenceTree->setObjectName(QStringLiteral("correspondenceTree"));
    m_correspondenceTree->setHeaderHidden(true);
    m_correspondenceTree->setRootIsDecorated(true);
    m_correspondenceTree->setAlternatingRowColors(false);
    m_correspondenceTree->setIndentation(20);
    m_correspondenceTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_correspondenceTree, &QWidget::customContextMenuRequested, this,
            &BookingDetailWindow::showCorrespondenceMenu);
    connect(m_correspondenceTree, &QTreeWidget::itemDoubleClicked, this,
            &BookingDetailWindow::openCorrespondenceEntry);
    layout->addWidget(m_correspondenceTree);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    bar->setSpacing(8);
    const struct {
        QString text;
        const char *name;
        void (BookingDetailWindow::*run)();
    } buttons[] = {
        {tr("➕  Angebot"), "createOfferButton", &BookingDetailWindow::createOffer},
        {tr("➕  Bestätigung"), "createConfirmationButton", &BookingDetailWindow::createConfirmation},
        {tr("➕  Rechnung"), "createInvoiceButton", &BookingDetailWindow::createInvoice},
        {tr("➕  Brief / E-Mail"), "createLetterButton", &BookingDetailWindow::createLetter},
    };
    for (const auto &entry : buttons) {
        auto *button = new QPushButton(page);
        button->setText(IconFont::drawable(entry.text, button->font()));
        button->setObjectName(QLatin1String(entry.name));
        button->setMinimumHeight(34);
        if (entry.run == &BookingDetailWindow::createInvoice)
            button->setProperty("variant", QStringLiteral("primary"));
        connect(button, &QPushButton::clicked, this, entry.run);
        bar->addWidget(button);
    }
    bar->addStretch();
    layout->addLayout(bar);

    refreshCorrespondenceTable();
    return page;
}

void BookingDetailWindow::refreshCorrespondenceTable()
{
    if (!m_store || !m_correspondenceTree)
        return;
    m_correspondenceTree->clear();
    const int id = m_booking.id;
    const QList<Correspondence> letters = m_store->records().correspondencesForBooking(id);
    const QList<Offer> offers = m_store->invoicing().offersForBooking(id);
    const QList<Confirmation> confirmations = m_store->invoicing().confirmationsForBooking(id);
    const QList<Invoice> invoices = m_store->invoicing().invoicesForBooking(id);

    if (!offers.isEmpty()) {
        QTreeWidgetItem *group = groupItem(m_correspondenceTree, tr("Angebote"));
        for (const Offer &offer : offers) {
            const QString validUntil = offer.valid_until.date().isValid()
                                           ? tr(" | Gültig bis: %1").arg(dayText(offer.valid_until))
                                           : QString();
            const QString text = IconFont::glyph(IconFont::Icon::Document)
                                 + tr("  Nr. %1 vom %2%3").arg(offer.offer_number, dayText(offer.issue_date), validUntil)
                                 + QStringLiteral(" | %1").arg(offer.is_accepted ? tr("Angenommen") : tr("Offen"));
            entryItem(group, text, offer.id, QStringLiteral("Angebot"),
                      offer.is_accepted ? QColor(129, 199, 132) : QColor(255, 193, 7));
        }
    }
    if (!confirmations.isEmpty()) {
        QTreeWidgetItem *group = groupItem(m_correspondenceTree, tr("Bestätigungen"));
        for (const Confirmation &confirmation : confirmations)
            entryItem(group,
                      IconFont::glyph(IconFont::Icon::Check)
                          + tr("  Nr. %1 vom %2").arg(confirmation.confirmation_number, dayText(confirmation.issue_date)),
                      confirmation.id, QStringLiteral("bestätigung"), QColor(129, 199, 132));
    }
    if (!invoices.isEmpty()) {
        QTreeWidgetItem *group = groupItem(m_correspondenceTree, tr("Rechnungen"));
        QSet<int> seen;
        for (const Invoice &invoice : invoices) {
            if (seen.contains(invoice.id))
                continue;
            seen.insert(invoice.id);
            const QString glyph =
                IconFont::glyph(invoice.is_down_payment ? IconFont::Icon::Revenue : IconFont::Icon::InvoicesPaid)
                + QStringLiteral("  ");
            const QString text = tr("%1Nr. %2 vom %3").arg(glyph, invoice.invoice_number, dayText(invoice.issue_date))
                                 + QStringLiteral(" | %1").arg(InvoicePaidState::text(invoice, CurrencyFormat::fromDataStore(m_store)));
            entryItem(group, text, invoice.id,
                      invoice.is_down_payment ? QStringLiteral("Anzahlungsrechnung") : QStringLiteral("Rechnung"),
                      InvoicePaidState::color(invoice));
        }
    }
    QTreeWidgetItem *corrections = groupItem(m_correspondenceTree, tr("Korrekturrechnung"));
    for (const Invoice &invoice : invoices) {
        if (invoice.total_amount >= 0)
            continue;
        const QString number = invoice.invoice_number.isEmpty() ? tr("Rechnung") : invoice.invoice_number;
        entryItem(corrections,
                  IconFont::glyph(IconFont::Icon::ArrowBack)
                      + tr("  %1 vom %2 (Korrektur: %3)")
                            .arg(number, dayText(invoice.issue_date),
                                 CurrencyFormat::fromDataStore(m_store).format(std::abs(invoice.totalAmount()))),
                  invoice.id, QStringLiteral("Korrekturrechnung"), QColor(QStringLiteral("#ff9800")));
    }
    QTreeWidgetItem *mail = groupItem(m_correspondenceTree, tr("Briefe / E-Mails"));
    for (const Correspondence &letter : letters) {
        const bool listed = letter.type.contains(QLatin1String("Brief"), Qt::CaseInsensitive)
                            || letter.type.contains(QLatin1String("E-Mail"), Qt::CaseInsensitive)
                            || letter.type.contains(QLatin1String("Mail"), Qt::CaseInsensitive);
        if (listed)
            entryItem(mail,
                      IconFont::glyph(IconFont::Icon::Mail) + tr("  %1 vom %2").arg(letter.type, dayText(letter.date)),
                      letter.id, QStringLiteral("Brief"));
    }
    m_correspondenceTree->expandAll();
}

void BookingDetailWindow::openCorrespondenceEntry(QTreeWidgetItem *item)
{
    if (!item || !item->parent())
        return;
    const int id = item->data(0, kIdRole).toInt();
    const QString kind = item->data(0, kKindRole).toString();
    if (id <= 0)
        return;
    // A correction is an invoice too; it opens in the invoice viewer.
    QString action = QStringLiteral("edit");
    if (InvoicePaidState::isInvoiceTypeName(kind))
        action = QStringLiteral("show_invoice");
    else if (kind == QLatin1String("Angebot"))
        action = QStringLiteral("show_offer");
    else if (kind == QLatin1String("bestätigung"))
        action = QStringLiteral("show_confirmation");
    runCorrespondenceAction(id, action);
}

QList<QPair<QString, QString>> BookingDetailWindow::correspondenceMenuEntries(const QTreeWidgetItem *item) const
{
    QList<QPair<QString, QString>> entries;
    if (!m_store || !item || !item->parent() || item->data(0, kIdRole).toInt() <= 0)
        return entries;
    const int id = item->data(0, kIdRole).toInt();
    const QString kind = item->data(0, kKindRole).toString();
    if (InvoicePaidState::isInvoiceTypeName(kind)) {
        const Invoice *invoice = m_store->invoicing().invoiceById(id);
        if (!invoice)
            return entries;
        if (InvoicePaidState::isPaid(*invoice)) {
            entries.append({tr("Als offen markieren"), QStringLiteral("unpaid")});
            entries.append({tr("Bezahlt am ändern."), QStringLiteral("change_date")});
        } else {
            entries.append({tr("Als bezahlt markieren…"), QStringLiteral("paid")});
        }
        entries.append({QString(), QString()});
        entries.append({tr("Rechnung anzeigen"), QStringLiteral("show_invoice")});
    } else if (kind == QLatin1String("Angebot")) {
        entries.append({tr("Angebot anzeigen"), QStringLiteral("show_offer")});
    } else if (kind == QLatin1String("bestätigung")) {
        entries.append({tr("Bestätigung anzeigen"), QStringLiteral("show_confirmation")});
    } else {
        entries.append({tr("Bearbeiten"), QStringLiteral("edit")});
    }
    return entries;
}

void BookingDetailWindow::runCorrespondenceAction(int id, const QString &action)
{
    if (action == QLatin1String("show_invoice"))
        showInvoice(id);
    else if (action == QLatin1String("show_offer"))
        showOffer(id);
    else if (action == QLatin1String("show_confirmation"))
        showConfirmation(id);
    else if (action == QLatin1String("edit"))
        editCorrespondence(id);
    else
        setInvoicePaidState(id, action);
}

void BookingDetailWindow::showCorrespondenceMenu(const QPoint &position)
{
    if (!m_correspondenceTree || !m_store)
        return;
    const QTreeWidgetItem *item = m_correspondenceTree->itemAt(position);
    const QList<QPair<QString, QString>> entries = correspondenceMenuEntries(item);
    if (entries.isEmpty())
        return;
    const int id = item->data(0, kIdRole).toInt();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("correspondenceMenu"));
    for (const auto &entry : entries) {
        if (entry.second.isEmpty()) {
            menu.addSeparator();
            continue;
        }
        const QString action = entry.second;
        menu.addAction(entry.first, this, [this, id, action] { runCorrespondenceAction(id, action); });
    }
    menu.exec(m_correspondenceTree->viewport()->mapToGlobal(position));
}

void BookingDetailWindow::setInvoicePaidState(int invoiceId, const QString &action)
{
    if (!m_store || invoiceId <= 0)
        return;
    const Invoice *invoice = m_store->invoicing().invoiceById(invoiceId);
    if (!invoice)
        return;
    bool done = false;
    if (action == QLatin1String("unpaid")) {
        done = m_store->invoicing().markInvoiceUnpaid(invoiceId);
    } else {
        const QDate start = invoice->paid_date.isValid() ? invoice->paid_date.date() : QDate::currentDate();
        const QDate chosen = InvoicePaidState::askPaidDate(this, start);
        if (!chosen.isValid())
            return;
        // The model books only what is still open, and on a settled
        // invoice only moves the date: a new date never pays twice.
        done = m_store->invoicing().markInvoicePaid(invoiceId, chosen, 0);
    }
    if (!done)
        return;
    refreshCorrespondenceTable();
    updateSummary();
}

void BookingDetailWindow::showInvoice(int invoiceId)
{
    if (m_store)
        m_services.viewDocument(BookingDocuments::Stored::Invoice, m_store, invoiceId, this);
}

void BookingDetailWindow::showOffer(int offerId)
{
    if (m_store)
        m_services.viewDocument(BookingDocuments::Stored::Offer, m_store, offerId, this);
}

void BookingDetailWindow::showConfirmation(int confirmationId)
{
    if (m_store)
        m_services.viewDocument(BookingDocuments::Stored::Confirmation, m_store, confirmationId, this);
}

bool BookingDetailWindow::autoSaveOnCorrespondence() const
{
    return m_store && settingOn(QStringLiteral("auto_save_on_correspondence"), false);
}

void BookingDetailWindow::documentSaved(bool mayClose)
{
    refreshCorrespondenceTable();
    if (mayClose && autoSaveOnCorrespondence())
        saveAndClose();
}

void BookingDetailWindow::createOffer()
{
    if (m_store && m_services.openDocument(BookingDocuments::Kind::Offer, m_store, m_booking, this))
        documentSaved(true);
}

void BookingDetailWindow::createConfirmation()
{
    if (m_store && m_services.openDocument(BookingDocuments::Kind::Confirmation, m_store, m_booking, this))
        documentSaved(false);
}

void BookingDetailWindow::createInvoice()
{
    if (!m_store || !EditAccess::allowed(this, m_store, EditArea::Invoices))
        return;
    if (m_vatCombo && m_vatCombo->currentData().isValid())
        m_booking.vat_rate = m_vatCombo->currentData().toDouble();
    // The invoice is built from the stored booking, so its VAT rate goes
    // first; only that, so a move made elsewhere is not written back.
    if (const Booking *stored = m_store->bookingService().bookingById(m_booking.id)) {
        Booking current = *stored;
        current.vat_rate = m_booking.vat_rate;
        m_store->bookingService().updateBooking(current);
    }
    if (m_services.openDocument(BookingDocuments::Kind::Invoice, m_store, m_booking, this))
        documentSaved(true);
}

void BookingDetailWindow::createLetter()
{
    if (m_store && m_services.openDocument(BookingDocuments::Kind::Letter, m_store, m_booking, this))
        documentSaved(true);
}

void BookingDetailWindow::editCorrespondence(int correspondenceId)
{
    if (!m_store)
        return;
    std::optional<Correspondence> entry;
    for (const Correspondence &stored : m_store->records().correspondencesForBooking(m_booking.id)) {
        if (stored.id == correspondenceId)
            entry = stored;
    }
    if (!entry)
        return;

    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("correspondenceDialog"));
    dialog.setWindowTitle(tr("Schriftverkehr bearbeiten"));
    auto *form = new QFormLayout(&dialog);
    auto *type = new QComboBox(&dialog);
    type->setObjectName(QStringLiteral("typeCombo"));
    type->addItems({QStringLiteral("Angebot"), QStringLiteral("bestätigung"), QStringLiteral("Rechnung"),
                    QStringLiteral("Korrekturrechnung"), QStringLiteral("Brief"), QStringLiteral("E-Mail")});
    // A type or status outside the lists is offered as it stands, so OK
    // keeps it.
    if (type->findText(entry->type, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        type->addItem(entry->type);
    type->setCurrentIndex(type->findText(entry->type, Qt::MatchExactly | Qt::MatchCaseSensitive));
    auto *subject = new QLineEdit(entry->subject, &dialog);
    QDoubleSpinBox *amount = euroField(&dialog, QStringLiteral("amountSpin"));
    amount->setValue(entry->amount);
    auto *status = new QComboBox(&dialog);
    status->setObjectName(QStringLiteral("statusCombo"));
    status->addItems({QString(), QStringLiteral("Offen"), QStringLiteral("Bezahlt")});
    if (status->findText(entry->status, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        status->addItem(entry->status);
    status->setCurrentIndex(status->findText(entry->status, Qt::MatchExactly | Qt::MatchCaseSensitive));
    QDateEdit *date = dayField(entry->date.date(), &dialog);
    auto *content = new QTextEdit(&dialog);
    content->setPlainText(entry->content);
    form->addRow(tr("Typ:"), type);
    form->addRow(tr("Betreff:"), subject);
    form->addRow(tr("Betrag:"), amount);
    form->addRow(tr("Status:"), status);
    form->addRow(tr("Datum:"), date);
    form->addRow(tr("Inhalt:"), content);
    if (!runFormDialog(dialog, form, true))
        return;

    entry->type = type->currentText();
    entry->subject = subject->text().trimmed();
    entry->amount = amount->value();
    entry->status = status->currentText();
    if (entry->status.isEmpty() && entry->amount > 0)
        entry->status = QStringLiteral("Offen");
    entry->content = content->toPlainText();
    entry->date = QDateTime(date->date(), QTime(0, 0));
    m_store->records().updateCorrespondence(*entry);
    refreshCorrespondenceTable();
}
