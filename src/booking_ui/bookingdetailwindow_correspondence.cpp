// The tab "Schriftverkehr": one tree of the booking's offers,
// confirmations, invoices, corrections and letters, the buttons that make
// new documents, the viewers and the paid state of invoices.

#include "booking_ui/bookingdetailwindow.h"
#include "booking_ui/bookingcorrespondencetreemodel.h"
#include "ui/editaccess.h"

#include "booking_ui/bookingdocuments.h"
#include "booking_ui/invoicepaidaction.h"
#include "booking_ui/unsavedbooking.h"
#include "documents/invoicestatus.h"
#include "ui/messageprompt.h"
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
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeView>
#include <QVBoxLayout>

QWidget *BookingDetailWindow::createCorrespondenceTab()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_correspondenceTree = new QTreeView(page);
    m_correspondenceTree->setObjectName(QStringLiteral("correspondenceTree"));
    // The entries open with an icon glyph; the group rows bring their own font.
    m_correspondenceTree->setFont(IconFont::withIcons(m_correspondenceTree->font()));
    m_correspondenceTree->setHeaderHidden(true);
    m_correspondenceTree->setRootIsDecorated(true);
    m_correspondenceTree->setAlternatingRowColors(false);
    m_correspondenceTree->setIndentation(20);
    m_correspondenceTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_correspondenceTree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_correspondenceTree->setModel(m_correspondenceModel);
    // Every group stands open, also one that shows up with its first document.
    m_correspondenceTree->expandAll();
    connect(m_correspondenceModel, &QAbstractItemModel::modelReset, m_correspondenceTree, &QTreeView::expandAll);
    connect(m_correspondenceModel, &QAbstractItemModel::rowsInserted, m_correspondenceTree,
            [tree = m_correspondenceTree](const QModelIndex &parent, int first, int last) {
                if (parent.isValid())
                    return;
                for (int row = first; row <= last; ++row)
                    tree->expand(tree->model()->index(row, 0));
            });
    connect(m_correspondenceTree, &QWidget::customContextMenuRequested, this,
            &BookingDetailWindow::showCorrespondenceMenu);
    connect(m_correspondenceTree, &QAbstractItemView::doubleClicked, this,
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

    return page;
}

void BookingDetailWindow::openCorrespondenceEntry(const QModelIndex &index)
{
    if (!index.parent().isValid())
        return;
    const int id = index.data(BookingCorrespondenceTreeModel::IdRole).toInt();
    const QString kind = index.data(BookingCorrespondenceTreeModel::KindRole).toString();
    if (id <= 0)
        return;
    // A correction is an invoice too; it opens in the invoice viewer.
    QString action = QStringLiteral("edit");
    if (InvoiceStatus::isInvoiceTypeName(kind))
        action = QStringLiteral("show_invoice");
    else if (kind == QLatin1String("Angebot"))
        action = QStringLiteral("show_offer");
    else if (kind == QStringLiteral("bestätigung"))
        action = QStringLiteral("show_confirmation");
    runCorrespondenceAction(id, action);
}

QList<QPair<QString, QString>> BookingDetailWindow::correspondenceMenuEntries(const QModelIndex &index) const
{
    QList<QPair<QString, QString>> entries;
    const int id = index.data(BookingCorrespondenceTreeModel::IdRole).toInt();
    if (!m_store || !index.parent().isValid() || id <= 0)
        return entries;
    const QString kind = index.data(BookingCorrespondenceTreeModel::KindRole).toString();
    if (InvoiceStatus::isInvoiceTypeName(kind)) {
        const Invoice *invoice = m_store->invoicing().invoiceById(id);
        if (!invoice)
            return entries;
        const QStringList offered = InvoicePaidAction::offered(m_store->invoicing().account(*invoice));
        for (const QString &action : offered) {
            if (action == QLatin1String("paid"))
                entries.append({tr("Als bezahlt markieren…"), action});
            else if (action == QLatin1String("unpaid"))
                entries.append({tr("Als offen markieren"), action});
            else
                entries.append({tr("Bezahlt am ändern."), action});
        }
        if (!offered.isEmpty())
            entries.append({QString(), QString()});
        entries.append({tr("Rechnung anzeigen"), QStringLiteral("show_invoice")});
    } else if (kind == QLatin1String("Angebot")) {
        entries.append({tr("Angebot anzeigen"), QStringLiteral("show_offer")});
    } else if (kind == QStringLiteral("bestätigung")) {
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
    const QModelIndex index = m_correspondenceTree->indexAt(position);
    const QList<QPair<QString, QString>> entries = correspondenceMenuEntries(index);
    if (entries.isEmpty())
        return;
    const int id = index.data(BookingCorrespondenceTreeModel::IdRole).toInt();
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
    // The tree and the figures follow the invoice's change.
    if (m_store)
        InvoicePaidAction::run(this, *m_store, invoiceId, action);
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
    // The invoice is built from the stored booking, so what the form holds
    // (the chosen guest) is saved first, as "Speichern" does.
    if (hasEdits() && !saveBooking())
        return;
    if (m_vatCombo && m_vatCombo->currentData().isValid())
        m_booking.vat_rate = m_vatCombo->currentData().toDouble();
    // The VAT rate goes too; only that, so a move made elsewhere is not
    // written back.
    if (const Booking *stored = m_store->bookingService().bookingById(m_booking.id)) {
        Booking current = *stored;
        current.vat_rate = m_booking.vat_rate;
        m_store->bookingService().updateBooking(current);
    }
    if (!UnsavedBooking::mayInvoice(this, m_store, m_booking.id))
        return;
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
}
