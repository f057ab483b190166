// List fillers, the small slots of the new-booking form and the choice of
// the main contact.

#include "booking_ui/bookingdialog.h"

#include "booking_ui/bookinggroupdialog.h"
#include "booking_ui/stayform.h"
#include "booking_ui/guestchooser.h"
#include "booking_ui/packagedialog.h"
#include "model/datastore.h"
#include "model/bookingrecords.h"
#include "model/guestservice.h"
#include "model/referencedata.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>
#include <utility>

namespace {

// Refills a list of named records behind its placeholder, sorted by name,
// and keeps the previous choice while its record still exists.
template <typename Record>
void refillNamedList(QComboBox *combo, const QString &placeholder, QList<Record> records)
{
    // Signals are blocked because clear() and the first addItem() both move the current index, and
    // slots such as onGroupChanged() would take that for a user's choice.
    const QSignalBlocker blocker(combo);
    // Read before clear(), which drops the item data. The placeholder carries no data, so when it
    // was selected this is invalid and the placeholder stays selected after the refill.
    const QVariant previous = combo->currentData();
    combo->clear();
    combo->addItem(placeholder);
    std::sort(records.begin(), records.end(),
              [](const Record &a, const Record &b) { return a.name < b.name; });
    for (const Record &record : std::as_const(records))
        combo->addItem(record.name, record.id);
    if (previous.isValid()) {
        const int index = combo->findData(previous);
        // A record that is gone gives -1, and the combo then stays on the placeholder at index 0.
        if (index >= 0)
            combo->setCurrentIndex(index);
    }
}

} // namespace

void BookingDialog::populateGroups()
{
    if (groupCombo && dataStore)
        refillNamedList(groupCombo, tr("Keine Gruppe"), dataStore->bookingGroups());
}

void BookingDialog::populatePackages()
{
    if (packageCombo && dataStore)
        refillNamedList(packageCombo, tr("Kein Paket"), dataStore->records().packages(true));
}

// Saves the new group first and rebuilds the list afterwards, so that the group is already an
// entry when it is looked up by its id. A cancelled dialog changes nothing.
void BookingDialog::createNewGroup()
{
    BookingGroupDialog form(dataStore, nullptr, this);
    if (form.exec() != QDialog::Accepted)
        return;
    BookingGroup group = form.group();
    if (dataStore)
        dataStore->records().saveBookingGroup(group);
    populateGroups();
    // Unlike the refill, this selection runs with signals on, so a connected onGroupChanged()
    // hears of it.
    if (group.id > 0 && groupCombo)
        groupCombo->setCurrentIndex(groupCombo->findData(group.id));
}

void BookingDialog::createNewPackage()
{
    PackageDialog form(dataStore, nullptr, this);
    if (form.exec() != QDialog::Accepted)
        return;
    Package package = form.package();
    if (dataStore)
        dataStore->records().addPackage(package);
    populatePackages();
    // Selecting the package also triggers a connected onPackageChanged(), which may fill in the
    // price per night.
    if (package.id > 0 && packageCombo)
        packageCombo->setCurrentIndex(packageCombo->findData(package.id));
}

void BookingDialog::populateAgents()
{
    // One entry is the placeholder; more than one means the agents were loaded before, and a
    // second run would list them twice.
    if (!agentCombo || !dataStore || agentCombo->count() > 1)
        return;
    for (const Agent &agent : dataStore->agents()) {
        QString text = agent.name;
        if (!agent.company.isEmpty())
            text += QStringLiteral(" (") + agent.company + QStringLiteral(")");
        agentCombo->addItem(text, agent.id);
    }
}

void BookingDialog::onAgentChanged()
{
    if (agentCombo && commissionRateSpinBox && dataStore) {
        // The placeholder has no data, so toInt() gives 0 and the commission rate is left as it
        // is.
        const int id = agentCombo->currentData().toInt();
        if (id > 0) {
            if (const Agent *agent = std::as_const(*dataStore).reference().agentById(id))
                commissionRateSpinBox->setValue(agent->commission_rate);
        }
    }
    onDataChanged();
}

void BookingDialog::onPackageChanged()
{
    if (packageCombo && stayForm && dataStore) {
        const int id = packageCombo->currentData().toInt();
        StayValues values = stayForm->values();
        // The package only fills an empty price: with 0.0 in the form a base price of 80.0 is
        // taken over, while a price of 95.0 already entered stays. All stay values are read and
        // written back together, so the other fields keep theirs.
        if (id > 0 && values.pricePerNight == 0.0) {
            if (const Package *package = std::as_const(*dataStore).records().packageById(id)) {
                values.pricePerNight = package->basePrice();
                stayForm->setValues(values);
                updateSummary();
            }
        }
    }
    onDataChanged();
}

void BookingDialog::onGroupChanged()
{
    onDataChanged();
}

void BookingDialog::addNewGuest()
{
    GuestChooser::Request request;
    request.store = dataStore;
    request.editor = this;
    request.bookingId = booking.id;
    if (booking.id <= 0) {
        request.bookingLabel = tr("Neue Buchung");
    } else {
        request.bookingLabel = GuestChooser::bookingLabel(dataStore, booking);
    }
    // The choice may arrive after this dialog is gone. The QPointer turns null then, where a
    // captured plain pointer would dangle.
    QPointer<BookingDialog> self(this);
    windowServices.chooseGuest(request, [self](const Guest &guest) {
        if (self)
            self->onGuestChosen(guest);
    });
}

void BookingDialog::onGuestChosen(const Guest &guest)
{
    if (guest.id <= 0 || !dataStore)
        return;
    // Works from the stored record with this id, not from the copy handed in; a guest the store
    // does not know is ignored.
    const Guest *stored = std::as_const(*dataStore).guestService().guestById(guest.id);
    if (!stored)
        return;
    if (mainContactEdit)
        mainContactEdit->setText(stored->first_name + QLatin1Char(' ') + stored->last_name);
    mainGuest = *stored;
    // Only an existing booking shows the guest's details and a title of its own; for a new one the
    // contact field is enough.
    if (editMode) {
        fillGuestInfo(stored);
        const QString title = editTitle();
        if (headerLabel)
            headerLabel->setText(title);
        setWindowTitle(title);
    }
    onDataChanged();
}
