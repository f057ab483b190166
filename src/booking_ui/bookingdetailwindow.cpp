/*
 * Builds the tabbed dialog for a booking and keeps its form, title, buttons and figures in step
 * with the store. The constructor makes the row models, then the widgets, then the watch, and ends
 * in loadBooking, which refreshes m_booking from the store, fills the boxes and keeps m_formBase
 * as the state that edits are measured against. After that, edits to the stay, changes in the
 * store and activation of the window each lead back to updateSummary. Changing tabs or closing can
 * save by itself when the matching setting is on, and reject deals with edits before the window
 * goes.
 */
#include "booking_ui/bookingdetailwindow.h"
#include "booking_ui/bookingpaymentlistmodel.h"
#include "booking_ui/bookingcorrespondencetreemodel.h"
#include "booking_ui/guesthistorylistmodel.h"
#include "booking_ui/bookingservicelistmodel.h"
#include "booking_ui/stayform.h"
#include "booking_ui/unsavedbooking.h"
#include "ui/recordwatch.h"

#include "documents/currencyformat.h"
#include "foundation/numbertext.h"
#include "model/bookingaccount.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "ui/iconfont.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

// Shared by every detail window: the first tab change after start never saves.
int previousTabIndex = -1;

} // namespace

BookingDetailWindow::BookingDetailWindow(DataStore *store, const Booking &booking, QWidget *parent,
                                         BookingWindowServices services)
    : QDialog(parent), m_store(store), m_services(std::move(services)), m_booking(booking)
{
    updateWindowTitle();
    setMinimumSize(800, 600);
    // The tables of payments and services and the correspondence tree
    // follow the model row by row.
    const auto follow = [this](auto *model) {
        // The booking first: the store then reads the records once, not
        // also those of booking 0.
        model->setBooking(m_booking.id);
        model->setDataStore(m_store);
        return model;
    };
    // These models have to exist before setupUi builds the pages. They are children of the window
    // and go with it.
    m_paymentsModel = follow(new BookingPaymentListModel(tr("Notizen"), this));
    m_downPaymentsModel = follow(new BookingPaymentListModel(tr("Notiz"), this));
    m_extrasModel = follow(new BookingServiceListModel(BookingServiceListModel::Amounts::WithCurrency, this));
    // The model hands a typed cell back to the window and takes the returned bool as the outcome.
    // Capturing this is sound because the model is a child of the window and cannot outlive it.
    m_extrasModel->setCellEdit(
        [this](int serviceId, int column, const QString &text) { return editExtraCell(serviceId, column, text); });
    m_correspondenceModel = follow(new BookingCorrespondenceTreeModel(this));
    m_historyModel = new GuestHistoryListModel(this);
    m_historyModel->setDataStore(m_store);
    setupUi();
    if (m_store && m_booking.id > 0) {
        // A booking without an id has no stored record to follow, so m_watch stays null for it and
        // each later use tests the pointer first. The three callbacks are how the watch asks for
        // edits, reloads the form and shows a note.
        m_watch = new RecordWatch(m_store, ModelChange::Booking,
                                  {tr("Die Buchung"), tr("die Buchung"), tr("Buchung")},
                                  {[this] { return hasEdits(); }, [this] { loadBooking(); },
                                   [this](const QString &text) { showStateNote(text); }},
                                  this);
        // The lookup captures the id and the store by value and fetches the record anew on each
        // call, so no pointer into the store is kept between changes.
        const int id = m_booking.id;
        m_watch->follow<Booking>(id, [store = m_store, id] { return store->bookingService().bookingById(id); });
    }
    // Must come after setupUi, whose boxes it fills, and after the watch is made, because its last
    // step tells the watch that the form is loaded.
    loadBooking();
    // A payment, an invoice or a service recorded anywhere counts in the
    // figures at once; services count in what is open.
    if (m_store) {
        // Not filtered by booking: in a group, the services of the other members count in the
        // figures too. Changes to the booking itself are not handled here but go through m_watch.
        connect(m_store, &DataStore::changed, this, [this](const ModelChange &change) {
            if (change.touches(ModelChange::Payment) || change.touches(ModelChange::Invoice)
                || change.touches(ModelChange::Service)) {
                updatePaymentFigures();
                updateSummary();
            }
        });
    }
}

void BookingDetailWindow::setupUi()
{
    auto *layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    // The overview is the tallest page; it scrolls on a small screen, so
    // the other pages and the buttons below keep the window's height.
    auto *overview = new QScrollArea(m_tabs);
    overview->setFrameShape(QFrame::NoFrame);
    overview->setWidgetResizable(true);
    // The page is created without a parent; the scroll area takes ownership of it here.
    overview->setWidget(createOverviewTab());
    m_tabs->addTab(overview, tr("Übersicht"));
    m_tabs->addTab(createPaymentsTab(), tr("Zahlungen"));
    m_tabs->addTab(createServicesTab(), tr("Leistungen"));
    m_tabs->addTab(createCorrespondenceTab(), tr("Schriftverkehr"));
    m_tabs->addTab(createGuestHistoryTab(), tr("Gast-Historie"));
    layout->addWidget(m_tabs);

    const struct {
        QString text;
        QString name;
        void (BookingDetailWindow::*run)();
    } actions[] = {
        {tr("Buchung kopieren"), QStringLiteral("copyButton"), &BookingDetailWindow::copyBooking},
        {tr("Buchung teilen"), QStringLiteral("splitButton"), &BookingDetailWindow::splitBooking},
        {tr("iCal Export"), QStringLiteral("icalExportButton"), &BookingDetailWindow::exportICal},
    };
    // One row with Save and Cancel: three rows of their own took the
    // height a small screen needs for the pages.
    auto *row = new QHBoxLayout;
    for (const auto &action : actions) {
        auto *button = new QPushButton(action.text, this);
        button->setObjectName(action.name);
        row->addWidget(button);
        // The pointer is copied because action refers to an array local to setupUi, which is gone
        // by the time the button is clicked.
        const auto run = action.run;
        connect(button, &QPushButton::clicked, this, [this, run] {
            if (m_store)
                (this->*run)();
        });
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    // Save goes to saveAndClose and not to QDialog::accept, so pressing the button does not in
    // itself close the window.
    connect(buttons, &QDialogButtonBox::accepted, this, &BookingDetailWindow::saveAndClose);
    // reject is virtual, so naming the base class here still runs the override below, with its
    // handling of edits.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    row->addStretch();
    row->addWidget(buttons);
    layout->addLayout(row);

    // Connected last on purpose: adding the first page already changes the current tab, and an
    // earlier connection would run onTabChanged while the window is still being built.
    connect(m_tabs, &QTabWidget::currentChanged, this, &BookingDetailWindow::onTabChanged);
}

QWidget *BookingDetailWindow::createOverviewTab()
{
    auto *page = new QWidget;
    // StayPage builds the stay form and the two columns; the rest of this method adds to those
    // columns from top to bottom, so the order of the calls is the order on screen.
    const StayPage parts = StayPage::build(page, m_store);
    connect(parts.contactButton, &QPushButton::clicked, this, &BookingDetailWindow::selectMainContact);
    m_mainContactEdit = parts.contactEdit;
    m_stay = parts.form;
    QVBoxLayout *left = parts.left;
    QVBoxLayout *right = parts.right;

    left->addWidget(new QLabel(tr("Buchungsnotizen:"), page));
    // The booking's notes as the new-booking form takes them.
    m_notesEdit = parts.addNotesEdit(tr("Buchungsnotizen..."), page);
    m_notesEdit->setObjectName(QStringLiteral("notesEdit"));
    left->addWidget(new QLabel(tr("Weitere Notizen:"), page));
    m_furtherNotesEdit = parts.addNotesEdit(tr("Weitere Notizen..."), page);
    m_furtherNotesEdit->setObjectName(QStringLiteral("furtherNotesEdit"));
    left->addStretch();

    auto *checkRow = new QHBoxLayout;
    const QString buttonStyle = QStringLiteral(
        "QPushButton { background-color: %1; color: white; font-weight: bold; padding: 6px 12px; "
        "border-radius: 4px; } QPushButton:hover { background-color: %2; }");
    m_checkInButton = new QPushButton(tr("✓  Einchecken"), page);
    m_checkInButton->setObjectName(QStringLiteral("checkInButton"));
    m_checkInButton->setStyleSheet(buttonStyle.arg(QStringLiteral("#2e7d32"), QStringLiteral("#1b5e20")));
    m_checkOutButton = new QPushButton(tr("✓  Auschecken"), page);
    m_checkOutButton->setObjectName(QStringLiteral("checkOutButton"));
    m_checkOutButton->setStyleSheet(buttonStyle.arg(QStringLiteral("#1565c0"), QStringLiteral("#0d47a1")));
    checkRow->addWidget(m_checkInButton);
    checkRow->addWidget(m_checkOutButton);
    checkRow->addStretch();
    right->addLayout(checkRow);
    connect(m_checkInButton, &QPushButton::clicked, this, &BookingDetailWindow::checkIn);
    connect(m_checkOutButton, &QPushButton::clicked, this, &BookingDetailWindow::checkOut);
    // Needs m_stay and both buttons, so it stands after their creation. loadBooking calls it again
    // once the real status is in the form.
    updateCheckInOutButtons();

    m_overbookingLabel = new QLabel(page);
    m_overbookingLabel->setObjectName(QStringLiteral("overbookingLabel"));
    m_overbookingLabel->setStyleSheet(QStringLiteral("color: #d32f2f; font-weight: bold;"));
    m_overbookingLabel->hide();
    right->addWidget(m_overbookingLabel);
    m_stateNoteLabel = new QLabel(page);
    m_stateNoteLabel->setObjectName(QStringLiteral("stateNoteLabel"));
    m_stateNoteLabel->setWordWrap(true);
    m_stateNoteLabel->setStyleSheet(QStringLiteral("color: #d32f2f;"));
    m_stateNoteLabel->hide();
    right->addWidget(m_stateNoteLabel);

    right->addWidget(new QLabel(tr("Währung:"), page));
    m_currencyCombo = new QComboBox(page);
    m_currencyCombo->setMinimumWidth(150);
    // The exchange-rate service belongs to the application; these are the
    // codes offered when it gives none.
    const QList<QPair<QString, QString>> currencies = {
        {QStringLiteral("EUR"), tr("Euro")},
        {QStringLiteral("USD"), tr("US-Dollar")},
        {QStringLiteral("GBP"), tr("Britisches Pfund")},
        {QStringLiteral("CHF"), tr("Schweizer Franken")},
    };
    // The bare code is kept as item data, for example "EUR" behind "EUR - Euro". loadBooking finds
    // the entry by that data, so the visible text can be translated freely.
    for (const auto &currency : currencies)
        m_currencyCombo->addItem(QStringLiteral("%1 - %2").arg(currency.first, currency.second), currency.first);
    right->addWidget(m_currencyCombo);

    auto *summary = new QFrame(page);
    auto *summaryLayout = new QVBoxLayout(summary);
    summaryLayout->setSpacing(10);
    // Adds a line to the summary and stores its new value label in the member passed by reference.
    // With a caption the stretch sits between the two and pushes the value to the right; without
    // one it follows the value and keeps it on the left. The row is returned so that a glyph can
    // be put in front.
    auto summaryRow = [&](const QString &caption, QLabel *&value) {
        auto *row = new QHBoxLayout;
        if (!caption.isEmpty())
            row->addWidget(new QLabel(caption, summary));
        value = new QLabel(summary);
        if (!caption.isEmpty())
            row->addStretch();
        row->addWidget(value);
        if (caption.isEmpty())
            row->addStretch();
        summaryLayout->addLayout(row);
        return row;
    };
    const bool hasServices = m_store && !m_store->records().servicesForBooking(m_booking.id).isEmpty();
    auto *servicesGlyph =
        new QLabel(IconFont::glyph(hasServices ? IconFont::Icon::Warning : IconFont::Icon::Check), summary);
    IconFont::apply(servicesGlyph, 11);
    servicesGlyph->setObjectName(hasServices ? QStringLiteral("warning") : QStringLiteral("success"));
    QHBoxLayout *servicesRow = summaryRow(QString(), m_servicesLabel);
    servicesRow->insertWidget(0, servicesGlyph);
    summaryRow(tr("Gesamt:"), m_totalLabel);
    m_totalLabel->setProperty("variant", QStringLiteral("title"));
    summaryRow(tr("Abgerechnet:"), m_paidLabel);
    summaryRow(tr("Noch abzurechnen:"), m_openLabel);
    QHBoxLayout *invoiceRow = summaryRow(QString(), m_invoicesLabel);
    if (m_store && !m_store->invoicing().invoicesForBooking(m_booking.id).isEmpty()) {
        auto *glyph = new QLabel(IconFont::glyph(IconFont::Icon::InvoicesPaid), summary);
        IconFont::apply(glyph, 11);
        glyph->setObjectName(QStringLiteral("accent"));
        invoiceRow->insertWidget(0, glyph);
    }
    summaryRow(tr("Angelegt am:"), m_createdLabel);
    // Without a valid creation time the label shows the present moment; m_booking itself is left
    // as it is.
    const QDateTime created = m_booking.created_at.isValid() ? m_booking.created_at : QDateTime::currentDateTime();
    m_createdLabel->setText(created.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    right->addWidget(summary);
    right->addStretch();

    // Covers the fields of the stay only. Notes and currency lie outside StayForm and do not pass
    // through here.
    connect(m_stay, &StayForm::valuesChanged, this, [this](const StayValues &values) {
        updateSummary();
        checkOverbooking();
        updateCheckInOutButtons();
        warnOnPriceChange(values.pricePerNight);
    });
    return page;
}

// Fills the form from the store, at the start and again whenever the watch calls for a reload. It
// overwrites what the boxes hold, so edits not yet saved are lost.
void BookingDetailWindow::loadBooking()
{
    if (m_store) {
        // If the store does not know the id, the copy handed to the constructor stays in use.
        if (const Booking *stored = m_store->bookingService().bookingById(m_booking.id))
            m_booking = *stored;
        // A rate of 0 or less counts as not set and is replaced in the working copy, while a rate
        // of 7 stays. This happens before the form is filled, so the replacement is already part
        // of what the form starts from.
        if (m_booking.vat_rate <= 0)
            m_booking.vat_rate = m_store->reference().vatRateForBooking(m_booking);
        const Guest *guest = m_store->guestService().guestById(m_booking.guest_id);
        if (guest)
            m_mainContactEdit->setText(QStringLiteral("%1 %2").arg(guest->first_name, guest->last_name).trimmed());
        else
            m_mainContactEdit->clear();
    }
    // The stays of the stored guest; a contact chosen in the form shows
    // once saved.
    m_historyModel->setGuest(m_booking.guest_id, m_booking.id);

    {
        // Filling the boxes must not run the checks before anyone edits.
        const QSignalBlocker currencyBlocker(m_currencyCombo);
        // The blockers last until the closing brace; the refreshes that are needed are called once
        // each after it.
        const QSignalBlocker notesBlocker(m_notesEdit);
        const QSignalBlocker furtherNotesBlocker(m_furtherNotesEdit);
        m_stay->load(m_booking);
        int currencyIndex = m_currencyCombo->findData(m_booking.currency_code);
        // A code that is not in the list is added with the code itself as its text. With the four
        // standard entries, "SEK" gives -1 here, is appended and selected at index 4. Without this
        // the box would show no currency at all.
        if (currencyIndex < 0) {
            m_currencyCombo->addItem(m_booking.currency_code, m_booking.currency_code);
            currencyIndex = m_currencyCombo->count() - 1;
        }
        m_currencyCombo->setCurrentIndex(currencyIndex);
        // Both note boxes are filled from the one notes field of the booking.
        const auto [notes, further] = StayPage::splitNotes(m_booking.notes);
        m_notesEdit->setPlainText(notes);
        m_furtherNotesEdit->setPlainText(further);
    }

    updateWindowTitle();
    updateSummary();
    updateCheckInOutButtons();
    checkOverbooking();
    updatePaymentFigures();
    refreshServicesTable();
    // Read back from the form and not copied from m_booking, so that any value a box rounds or
    // limits while being filled does not count as an edit. It therefore has to follow all the
    // filling above.
    m_formBase = formBooking();
    if (m_watch)
        m_watch->loaded();
}

// The stored group id wins over the working copy, since the booking may have joined or left a
// group after it was loaded. Group 5 and booking 12 give "Gruppenbuchung #5 - Buchung #12"; group
// 0 gives "Buchung #12 - Details".
void BookingDetailWindow::updateWindowTitle()
{
    const Booking *stored = m_store ? m_store->bookingService().bookingById(m_booking.id) : nullptr;
    const int groupId = stored ? stored->group_id : m_booking.group_id;
    if (groupId <= 0)
        setWindowTitle(tr("Buchung #%1 - Details").arg(m_booking.id));
    else
        setWindowTitle(tr("Gruppenbuchung #%1 - Buchung #%2").arg(groupId).arg(m_booking.id));
}

void BookingDetailWindow::updateSummary()
{
    if (!m_store || !m_stay)
        return;
    const Booking *stored = m_store->bookingService().bookingById(m_booking.id);
    const int groupId = stored ? stored->group_id : m_booking.group_id;

    // The group's figures where the booking is one of a group.
    BookingAmounts amounts;
    int services = 0;
    // A single booking is calculated with the form laid over it, so unsaved changes show in the
    // total at once. In a group the services of the members are added up: 2, 0 and 1 give 3.
    if (groupId < 1) {
        amounts = BookingAccount::amounts(*m_store, m_stay->applied(m_booking));
        services = m_store->records().servicesForBooking(m_booking.id).size();
    } else {
        amounts = BookingAccount::groupAmounts(*m_store, m_booking);
        for (const Booking &member : m_store->bookingService().bookingsInGroup(groupId))
            services += m_store->records().servicesForBooking(member.id).size();
    }
    const double total = amounts.total;
    const double paid = amounts.paid;
    const double open = amounts.open();
    const BookingAccount::InvoiceTally tally = BookingAccount::invoiceTally(*m_store, m_booking);

    const QString code = m_booking.currency_code.isEmpty() ? QStringLiteral("EUR") : m_booking.currency_code;
    const CurrencyFormat format = CurrencyFormat::fromDataStore(m_store);
    auto money = [&](double amount) { return format.formatWithCode(amount, code); };
    m_totalLabel->setText(money(total));
    m_paidLabel->setText(money(paid));
    m_openLabel->setText(money(open));
    // Only an amount above zero is marked as open; zero and an overpaid, negative amount both
    // count as settled.
    m_openLabel->setObjectName(open > 0 ? QStringLiteral("error") : QStringLiteral("success"));
    // Style sheet rules that select by object name are not applied anew when the name changes, so
    // the label has to be unpolished and polished to take the new colour.
    m_openLabel->style()->unpolish(m_openLabel);
    m_openLabel->style()->polish(m_openLabel);
    m_servicesLabel->setText(services == 0 ? tr("Keine offenen Leistungen")
                                           : tr("%n offene Leistungen vorhanden", nullptr, services));
    // tr puts the number of invoices in for %n and picks the plural form by it, then arg fills %1.
    // Three invoices with one paid read "1 von 3 Rechnungen bezahlt".
    m_invoicesLabel->setText(tr("%1 von %n Rechnungen bezahlt", nullptr, tally.count).arg(tally.paid));
}

// Goes by the status chosen in the form, saved or not: 1 or 2 shows check-in, 3 shows check-out,
// and any other value hides both.
void BookingDetailWindow::updateCheckInOutButtons()
{
    if (!m_stay || !m_checkInButton || !m_checkOutButton)
        return;
    const int status = static_cast<int>(m_stay->values().status);
    m_checkInButton->setVisible(status == 1 || status == 2);
    m_checkOutButton->setVisible(status == 3);
}

void BookingDetailWindow::checkIn()
{
    setStatusAndSave(BookingStatus::CheckedIn, m_stay->checkInEdit());
}

void BookingDetailWindow::checkOut()
{
    setStatusAndSave(BookingStatus::CheckedOut, m_stay->checkOutEdit());
}

// Works through the form's own boxes, so the new status and time take the same way into the store
// as typed ones. Only the time is set to now; the date is not touched here.
void BookingDetailWindow::setStatusAndSave(BookingStatus status, QTimeEdit *timeBox)
{
    QComboBox *statuses = m_stay->statusCombo();
    const int index = statuses->findData(static_cast<int>(status));
    // Leaves before anything is changed if the form does not offer the status.
    if (index < 0)
        return;
    statuses->setCurrentIndex(index);
    timeBox->setTime(QTime::currentTime());
    saveAndClose();
}

// The fallback serves both when there is no store and when the key has no value.
bool BookingDetailWindow::settingOn(const QString &key, bool fallback) const
{
    if (!m_store)
        return fallback;
    return m_store->settings(ModelData::BookingSettings).value(key, fallback).toBool();
}

void BookingDetailWindow::onTabChanged(int index)
{
    // The result is not used: a save that fails does not hold back the tab change. Starting from
    // -1, a change to tab 2 only records the 2, and the next change may save.
    if (previousTabIndex >= 0 && m_store && settingOn(QStringLiteral("auto_save_on_tab_change"), false))
        saveBooking(true);
    previousTabIndex = index;
}

bool BookingDetailWindow::event(QEvent *event)
{
    // Catches what the connection in the constructor does not react to, such as a changed group or
    // price of another member, once the user returns to this window.
    if (event->type() == QEvent::WindowActivate) {
        updateWindowTitle();
        updateSummary();
    }
    return QDialog::event(event);
}

void BookingDetailWindow::closeEvent(QCloseEvent *event)
{
    // A deleted booking has nothing left to save; the window may go.
    if (m_store && !(m_watch && m_watch->isGone()) && settingOn(QStringLiteral("auto_save_on_close"), false) && !saveBooking(true)) {
        // A form that cannot be saved keeps the window open, so the edits
        // are not lost silently.
        event->ignore();
        return;
    }
    // QDialog calls reject() for a visible window, so closing with the title bar button also
    // passes through the override below, and the window stays if that does not let it go.
    QDialog::closeEvent(event);
}

void BookingDetailWindow::reject()
{
    // A deleted booking has nothing left to save.
    const bool edited = m_store && !(m_watch && m_watch->isGone()) && hasEdits();
    // The base method is named explicitly, as a plain reject() would call this override again.
    // When mayLeave returns false, the window stays open with its form untouched by this method.
    if (UnsavedBooking::mayLeave(this, edited, [this] { saveAndClose(); }))
        QDialog::reject();
}
