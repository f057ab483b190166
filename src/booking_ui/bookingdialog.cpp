/*
 * Creates a booking or edits a stored one in a tabbed dialog. The dialog works on its own copy,
 * booking, while the input widgets hold pending values and mainGuest holds the chosen contact;
 * formBooking() merges them without changing the copy. Both save paths call runSaveChecks(), which
 * fills a StayChoice, and then storeBooking(), which writes through the booking service and reads
 * the record back. acceptBooking() closes the window afterwards, storeForDocument() keeps it open.
 * Unsaved edits are found by comparing formBooking() with leaveBaseline, so code that presets or
 * stores values has to renew that baseline.
 */
#include "booking_ui/bookingdialog.h"
#include "booking_ui/bookingcorrespondencelistmodel.h"
#include "booking_ui/bookingguestlistmodel.h"
#include "booking_ui/bookingpaymentlistmodel.h"
#include "booking_ui/bookingservicelistmodel.h"
#include "booking_ui/stayform.h"
#include "booking_ui/unsavedbooking.h"
#include "ui/editaccess.h"
#include "ui/lazypage.h"
#include "ui/tabpage.h"

#include "ui/messageprompt.h"
#include "model/recordtextlimits.h"
#include "model/bookingpermissions.h"
#include "model/datastore.h"
#include "model/bookingservice.h"
#include "model/guestrepository.h"
#include "model/guestservice.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

// Gives 0 for a missing combo, for one without a current entry and for data that is not a number,
// so callers need no test of their own.
int itemId(const QComboBox *combo)
{
    return combo ? combo->currentData().toInt() : 0;
}

} // namespace

// A null existing selects create mode. Otherwise the record is copied, so later edits do not touch
// the caller's object.
BookingDialog::BookingDialog(DataStore *store, const Booking *existing, QWidget *parent,
                             BookingWindowServices services)
    : QDialog(parent)
    , dataStore(store)
    , windowServices(std::move(services))
    , editMode(existing != nullptr)
{
    if (existing)
        booking = *existing;
    if (!editMode)
        setWindowTitle(tr("Neue Buchung"));
    setMinimumSize(1000, 800);
    // Needs editMode to be set already, since createGeneralTab() picks its layout by it. It also
    // has to come before the baseline below, which is read from the widgets.
    setupUi();
    if (editMode)
        loadBooking();
    else
        leaveBaseline = formBooking();
}

BookingDialog::~BookingDialog() = default;

// extrasModel doubles as the marker that all four models exist, so repeated calls change nothing.
// In create mode the call returns early and can be repeated once storeBooking() has switched
// editMode on.
void BookingDialog::followRecords()
{
    // Made once the booking is stored; the pages built after follow them.
    if (extrasModel || !editMode)
        return;
    // Services, payments, letters and further guests recorded anywhere show
    // at once.
    const auto follow = [this](auto *model) {
        // The booking first: the store then reads the records once, not
        // also those of booking 0.
        model->setBooking(booking.id);
        model->setDataStore(dataStore);
        return model;
    };
    extrasModel = follow(new BookingServiceListModel(BookingServiceListModel::Amounts::Plain, this));
    // Cell edits arrive with the id of the service, not its row, and are passed to
    // editExtraCell().
    extrasModel->setCellEdit(
        [this](int serviceId, int column, const QString &text) { return editExtraCell(serviceId, column, text); });
    paymentsModel = follow(new BookingPaymentListModel(tr("Notiz"), this));
    correspondenceModel = follow(new BookingCorrespondenceListModel(this));
    guestsModel = follow(new BookingGuestListModel(this));
}

void BookingDialog::setupUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    tabWidget = new QTabWidget(this);
    // The general page is built at once and added first, which makes it index 0. tabWidget must
    // exist by now because the pages take it as parent.
    createGeneralTab();
    // The further pages are made when the user turns to them.
    servicesTab = lazyPage(&BookingDialog::createServicesTab);
    guestsTab = lazyPage(&BookingDialog::createGuestsTab);
    correspondenceTab = lazyPage(&BookingDialog::createCorrespondenceTab);
    overviewTab = lazyPage(&BookingDialog::createOverviewTab);
    tabWidget->addTab(servicesTab, tr("Leistungen"));
    tabWidget->addTab(guestsTab, tr("Gäste / Gruppe"));
    tabWidget->addTab(correspondenceTab, tr("Schriftverkehr"));
    tabWidget->addTab(overviewTab, tr("Überblick"));
    layout->addWidget(tabWidget);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    // Save leads to acceptBooking() and not straight to accept(), so the window closes only after
    // the booking was stored.
    connect(buttons, &QDialogButtonBox::accepted, this, &BookingDialog::acceptBooking);
    // reject() is virtual, so this connection ends in BookingDialog::reject() with its question
    // about unsaved edits.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    tabWidget->setCurrentIndex(0);
}

// A stored booking gets a single form, a new one gets three nested pages. Widgets belonging to the
// other mode may stay null, which is why later code tests them before use.
void BookingDialog::createGeneralTab()
{
    generalTab = TabPage::create(tabWidget);
    auto *layout = new QVBoxLayout(generalTab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (editMode) {
        layout->addWidget(createEditForm());
    } else {
        bookingTabs = new QTabWidget(generalTab);
        bookingTabs->addTab(createBookingTab(), tr("Buchung"));
        bookingTabs->addTab(createLabelingTab(bookingTabs), tr("Beschriftung"));
        bookingTabs->addTab(createInterfacesTab(bookingTabs), tr("Schnittstellen"));
        layout->addWidget(bookingTabs);
    }
    tabWidget->addTab(generalTab, tr("Allgemein"));
}

QWidget *BookingDialog::lazyPage(QWidget *(BookingDialog::*build)(QWidget *))
{
    // The lambda keeps the member function pointer by value, so the page can be built long after
    // this call has returned. The dialog must still exist then.
    return LazyPage::create(tabWidget, [this, build](QWidget *page) { return (this->*build)(page); });
}

// Tells the caller through *layout whether to fill the page: it is the column for a stored booking
// and null when the page shows just the hint. Callers must test it before adding widgets.
QWidget *BookingDialog::storedBookingPage(QWidget *parent, bool stored, const QString &unsavedHint,
                                          QVBoxLayout **layout)
{
    QWidget *page = new QWidget(parent);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(10, 10, 10, 10);
    *layout = stored ? column : nullptr;
    if (!stored)
        column->addWidget(new QLabel(unsavedHint, page));
    return page;
}

// Presets room and dates of a new booking and does nothing in edit mode. An invalid arrival
// becomes today, and a departure that is missing or not after the arrival becomes the next day: 10
// May to 10 May turns into 10 May to 11 May.
void BookingDialog::setInitialValues(int roomId, const QDate &arrival, const QDate &departure)
{
    if (editMode)
        return;
    const QDate from = arrival.isValid() ? arrival : QDate::currentDate();
    QDate to = departure.isValid() ? departure : from.addDays(1);
    if (to <= from)
        to = from.addDays(1);

    const Booking stay = newStay(dataStore, roomId, from, to);
    // The times of day come from newStay(). The result goes into the working copy as well as the
    // form, so it also holds when there is no form.
    booking.start_date = stay.start_date;
    booking.end_date = stay.end_date;
    booking.room_id = roomId;
    if (stayForm) {
        // Reading the current values first keeps the form fields that are not preset here.
        StayValues values = stayForm->values();
        values.roomId = roomId;
        values.arrival = from;
        values.departure = to;
        values.checkIn = stay.start_date.time();
        values.checkOut = stay.end_date.time();
        stayForm->setValues(values);
    }
    updateSummary();
    // The presets belong to the starting state, so leaving right afterwards does not count them as
    // edits.
    leaveBaseline = formBooking();
}

// A mouse press on the main contact field starts the guest choice. Returning true ends the event
// here, so the field itself never handles the press.
bool BookingDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (mainContactEdit && watched == mainContactEdit && event->type() == QEvent::MouseButtonPress) {
        addNewGuest();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void BookingDialog::onDataChanged()
{
}

// Swaps the four further pages for new lazy ones, whose content is built again when needed. The
// general page and its input stay as they are.
void BookingDialog::refreshAllTabs()
{
    if (!editMode || !tabWidget)
        return;

    // Pointers to the members let the loops replace pages by index. The order must match titles
    // further down.
    QWidget **pages[] = {&servicesTab, &guestsTab, &correspondenceTab, &overviewTab};
    // The user stays on the page they were on, made anew.
    const int current = tabWidget->currentIndex();
    int positions[4];
    for (int i = 0; i < 4; ++i) {
        // -1 marks a page that is null or not shown as a tab; it stays out of the tab bar after
        // the rebuild too.
        positions[i] = *pages[i] ? tabWidget->indexOf(*pages[i]) : -1;
    }
    // Take the old pages out from the back so that the noted positions of
    // the others stay right.
    for (int i = 3; i >= 0; --i) {
        if (positions[i] >= 0)
            tabWidget->removeTab(tabWidget->indexOf(*pages[i]));
    }
    // removeTab() does not delete the page, so that is done here. deleteLater() waits for the
    // event loop, which lets a page finish if the refresh was started from its own signal.
    for (QWidget **page : pages) {
        if (*page)
            (*page)->deleteLater();
    }
    // What follows the stay must not reach the old page's widgets.
    forgetServicesPage();

    servicesTab = lazyPage(&BookingDialog::createServicesTab);
    guestsTab = lazyPage(&BookingDialog::createGuestsTab);
    correspondenceTab = lazyPage(&BookingDialog::createCorrespondenceTab);
    overviewTab = lazyPage(&BookingDialog::createOverviewTab);

    const QString titles[] = {tr("Leistungen"), tr("Gäste / Gruppe"), tr("Schriftverkehr"),
                              tr("Überblick")};
    // Re-insert in ascending position order so each lands where it was.
    int order[4] = {0, 1, 2, 3};
    // With positions {1, -1, 2, 3} the order becomes 1, 0, 2, 3: the page without a tab is hidden
    // first, then the others go in at 1, 2 and 3. Inserting at 3 while only the general page is
    // there would put that page at 1 instead.
    std::sort(order, order + 4, [&](int a, int b) { return positions[a] < positions[b]; });
    for (int i : order) {
        if (positions[i] >= 0) {
            tabWidget->insertTab(positions[i], *pages[i], titles[i]);
        } else {
            (*pages[i])->setParent(this);
            (*pages[i])->hide();
        }
    }
    tabWidget->setCurrentIndex(current);
    updateSummary();
}

// Runs the checks in order and stops at the first that fails, after telling the user. choice is
// filled only when all have passed, so it must not be used after false.
bool BookingDialog::runSaveChecks(StayChoice &choice)
{
    if (!EditAccess::allowed(this, dataStore, EditArea::Bookings))
        return false;
    // 1. Period.
    const StayValues stay = stayForm ? stayForm->values() : StayValues{};
    const QDate arrival = stayForm ? stay.arrival : booking.start_date.date();
    const QDate departure = stayForm ? stay.departure : booking.end_date.date();
    // Equal dates are refused as well, so a stay covers at least one night.
    if (!arrival.isValid() || !departure.isValid() || arrival >= departure) {
        MessagePrompt::warning(this, tr("Fehler"),
                               tr("Das Abreisedatum muss nach dem Anreisedatum liegen."));
        return false;
    }

    // 2. Main contact.
    if (mainGuest.id == 0) {
        const auto answer = MessagePrompt::question(
            this, tr("Kein Gast ausgewählt"),
            tr("Bitte fügen Sie einen Hauptkontakt hinzu.\n\nMöchten Sie jetzt einen Gast hinzufügen?"),
            QMessageBox::Yes);
        if (answer != QMessageBox::Yes)
            return false;
        // If mainGuest is set by the time this returns, the checks go on; otherwise this save
        // ends.
        addNewGuest();
        // The choice is made in the guest window; Save is pressed again.
        if (mainGuest.id == 0)
            return false;
    }

    // 3. Room.
    const int roomId = stayForm ? stay.roomId : booking.room_id;
    if (roomId == 0) {
        MessagePrompt::warning(this, tr("Fehler"), tr("Bitte wählen Sie eine Mieteinheit aus."));
        return false;
    }

    // 4. Times: the stay runs at the form's times; a booking keeps no time
    // of its own unless it had one or one was set in the form.
    const Booking timed = stayForm ? stayForm->applied(booking) : booking;
    const QDateTime start = timed.start_date;
    const QDateTime end = timed.end_date;
    const QTime checkIn = timed.check_in_time;
    const QTime checkOut = timed.check_out_time;

    // Whether the stay may move at all is up to its status.
    if (editMode && dataStore) {
        // A booking the store no longer finds skips the permission check.
        if (const Booking *stored = std::as_const(*dataStore).bookingService().bookingById(booking.id)) {
            Booking moved = *stored;
            // Only room, start and end change in a copy of the stored record, so the status rule
            // judges the move alone and not other pending edits.
            moved.room_id = roomId;
            moved.start_date = start;
            moved.end_date = end;
            if (!BookingPermissions::allowsChange(*dataStore, *stored, moved)) {
                MessagePrompt::warning(this, BookingPermissions::refusalTitle(),
                                       BookingPermissions::refusalText(stored->status,
                                                                       BookingPermissions::Action::Move));
                return false;
            }
        }
    }

    // 5. Availability.
    const int blockingId =
        dataStore ? dataStore->bookingService().blockingBookingId(roomId, start, end, editMode ? booking.id : 0) : 0;
    // An overlap is a question and not a ban: the user may confirm it and save anyway. Without a
    // store the id is 0 and nothing is asked.
    if (blockingId > 0) {
        const auto answer = MessagePrompt::question(this, tr("Zimmer belegt"), collisionQuestion(blockingId),
                                                    QMessageBox::No);
        if (answer == QMessageBox::No)
            return false;
    }

    choice = {roomId, start, end, checkIn, checkOut};
    return true;
}

// A failed check, a refused store or an exception while storing leaves the window open with its
// input.
void BookingDialog::acceptBooking()
{
    StayChoice choice;
    if (!runSaveChecks(choice))
        return;

    // 6. - 8. as one guarded block.
    try {
        if (!storeBooking(choice.roomId, choice.start, choice.end, choice.checkIn, choice.checkOut))
            return;
        // booking now holds the stored record, so receivers also get the id of a newly created
        // booking.
        emit bookingSaved(booking);
        // The dialog closes here; rebuilding its tabs first only cost time.
        accept();
    } catch (const std::exception &error) {
        MessagePrompt::warning(this, tr("Fehler"),
                               tr("Fehler beim Speichern: %1").arg(QString::fromLocal8Bit(error.what())));
    } catch (...) {
        MessagePrompt::critical(this, tr("Fehler"), tr("Unerwarteter Fehler beim Speichern."));
    }
}

// Uses dataStore without a test. runSaveChecks() meets this condition, because its blocking id can
// be above 0 only when there is a store.
QString BookingDialog::collisionQuestion(int blockingId) const
{
    // The user knows the stay in the way by its guest and dates, not its id.
    const Booking *other = std::as_const(*dataStore).bookingService().bookingById(blockingId);
    if (!other)
        return tr("Das Zimmer ist in diesem Zeitraum bereits belegt. Trotzdem fortfahren?");
    const Guest *guest = std::as_const(*dataStore).guestService().guestById(other->guest_id);
    // A booking whose guest cannot be found is named by its number instead.
    const QString who = guest ? guestDisplayName(*guest) : tr("Buchung #%1").arg(other->id);
    const QString format = QStringLiteral("dd.MM.yyyy");
    return tr("Das Zimmer ist in diesem Zeitraum bereits belegt: %1, %2 bis %3. Trotzdem fortfahren?")
        .arg(who, other->start_date.date().toString(format), other->end_date.date().toString(format));
}

// Copies a value only if its widget was built; the other fields of target keep what they had.
void BookingDialog::takeNewFormValues(Booking &target) const
{
    if (childDiscountSpinBox)
        target.child_discount_rate = childDiscountSpinBox->value();
    if (cityTaxSpinBox)
        target.setCityTaxPerNight(cityTaxSpinBox->value());
    if (agentCombo)
        target.agent_id = itemId(agentCombo);
    // The field shows percent and the record keeps a fraction: 12.5 is stored as 0.125.
    if (commissionRateSpinBox)
        target.commission_rate = commissionRateSpinBox->value() / 100.0;
    if (groupCombo)
        target.group_id = itemId(groupCombo);
    if (packageCombo)
        target.package_id = itemId(packageCombo);
    if (notesEdit)
        target.notes = StayPage::joinNotes(notesEdit->toPlainText(),
                                           furtherNotesEdit ? furtherNotesEdit->toPlainText() : QString());
}

// Gives the booking as it would look if saved now. The stay form is applied first, so the chosen
// guest and the separate input fields win over it.
Booking BookingDialog::formBooking() const
{
    Booking form = booking;
    if (stayForm)
        form = stayForm->applied(form);
    // The chosen guest lives beside the working copy until Save.
    form.guest_id = mainGuest.id;
    takeNewFormValues(form);
    return form;
}

// Compares values instead of tracking changes, so an input set back to its old value is no longer
// an edit.
bool BookingDialog::hasEdits() const
{
    return !(formBooking() == leaveBaseline);
}

// Cancel and Escape both come here. The qualified call to QDialog::reject() does the actual
// closing; an unqualified one would call this method again.
void BookingDialog::reject()
{
    // Saving closes once stored; a refused save keeps the editor open.
    if (UnsavedBooking::mayLeave(this, hasEdits(), [this] { acceptBooking(); }))
        QDialog::reject();
}

// Saves without closing, for callers that need a stored booking while the editor stays open. False
// means a check or the store refused and the baselines were left alone.
bool BookingDialog::storeForDocument()
{
    StayChoice choice;
    if (!runSaveChecks(choice) || !storeBooking(choice.roomId, choice.start, choice.end, choice.checkIn, choice.checkOut))
        return false;
    // The editor stays open on what is stored now.
    formBaseline = booking;
    // Taken through formBooking(), the same way hasEdits() reads it, so a difference between the
    // record and its form in the widgets does not pass for an edit.
    leaveBaseline = formBooking();
    emit bookingSaved(booking);
    return true;
}

// On success booking holds the stored record and editMode is true. On failure both are unchanged,
// because all work is done on copies, and the user can correct the input and try again.
bool BookingDialog::storeBooking(int roomId, const QDateTime &start, const QDateTime &end,
                                 const QTime &checkIn, const QTime &checkOut)
{
    if (!dataStore)
        return false;

    // Every stay value comes from the stay form, in both modes.
    auto takeStay = [&](Booking &target) {
        if (stayForm)
            target = stayForm->applied(target);
        // Set after the form was applied, so the room and times written are those that
        // runSaveChecks() approved.
        target.room_id = roomId;
        target.guest_id = mainGuest.id;
        target.start_date = start;
        target.end_date = end;
        target.check_in_time = checkIn;
        target.check_out_time = checkOut;
        takeNewFormValues(target);
    };

    {
        // A trial run on a copy finds text that is too long before the service is asked to write
        // anything.
        Booking checked = booking;
        takeStay(checked);
        if (const QString tooLong = RecordTextLimits::firstTooLong(checked); !tooLong.isEmpty()) {
            MessagePrompt::warning(this, tr("Fehler"), tooLong);
            return false;
        }
    }
    if (editMode) {
        Booking edited = booking;
        takeStay(edited);
        if (!dataStore->bookingService().updateBooking(edited)) {
            MessagePrompt::warning(this, tr("Fehler"), tr("Die Buchung konnte nicht gespeichert werden."));
            return false;
        }
        // Reading the record back picks up whatever the store holds after the update; the edited
        // copy stands in if the lookup finds nothing.
        const Booking *stored = std::as_const(*dataStore).bookingService().bookingById(edited.id);
        booking = stored ? *stored : edited;
    } else {
        // A new record starts from a default Booking, so it holds just what takeStay() puts in.
        Booking fresh;
        fresh.id = 0;
        takeStay(fresh);

        const int id = dataStore->bookingService().addBooking(fresh);
        // An id of 0 or less and a record that cannot be read back are both reported as a failed
        // creation.
        const Booking *stored = id > 0 ? std::as_const(*dataStore).bookingService().bookingById(id) : nullptr;
        if (!stored) {
            MessagePrompt::warning(this, tr("Fehler"), tr("Die Buchung konnte nicht erstellt werden."));
            return false;
        }
        booking = *stored;
        // From here on the booking counts as stored. After storeForDocument() the window is still
        // open, and the next save must update this record instead of adding a second one.
        editMode = true;
    }
    return true;
}
