/*
 * Drives the quick-start wizard from a test by finding its child widgets by object name, setting
 * their values and clicking its buttons. All input comes from one struct whose defaults make a
 * complete run, so a test changes only the fields it is about. The order matters: room types go in
 * before rooms, because a room picks its type from a combo box, and the booking fields are filled
 * only after the steps before them. Nothing here checks a result; that is left to the calling
 * test.
 */
#pragma once

#include "onboarding_ui/quickstartwizard.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>

// Fills the quick-start wizard through its widgets, the way a person
// would, and presses "Fertigstellen".
struct WizardInput
{
    QString name = QStringLiteral("Hotel Seeblick");
    // The blanks at both ends go into the field as they stand, so a test can see what the wizard
    // makes of them.
    QString street = QStringLiteral(" Uferweg 3 ");
    QString zip = QStringLiteral("82211");
    QString city = QStringLiteral("Herrsching");
    int timezoneIndex = 1; // Europe/Vienna
    // name, base capacity, maximum capacity, price in euros
    QList<QStringList> roomTypes{{"Einzelzimmer", "1", "1", "89"}, {"Doppelzimmer", "2", "2", "99"}};
    // name, room type, floor
    QList<QStringList> rooms{{"101", "Einzelzimmer", "1"}, {"102", "Doppelzimmer", ""}, {"201", "Doppelzimmer", "2"}};
    // Index into the bookingRoom combo box, counted from 0.
    int bookingRoomRow = 1;
    QString firstName = QStringLiteral("Erika");
    QString lastName = QStringLiteral("Muster");
    // Relative to the day of the run: arrival tomorrow, departure three nights later.
    QDate arrival = QDate::currentDate().addDays(1);
    QDate departure = QDate::currentDate().addDays(4);
};

namespace WizardFill {

// Searches the whole widget tree and gives null when no child has both this name and type. The
// helpers below use the result unchecked, so names here must match the wizard's object names.
template<typename T>
T *child(QWidget *wizard, const char *name)
{
    return wizard->findChild<T *>(QLatin1String(name));
}

inline QPushButton *button(QWidget *wizard, const char *name)
{
    return child<QPushButton>(wizard, name);
}

// A disabled button ignores click(), so the wizard then stays on its step.
inline void next(QWidget *wizard)
{
    button(wizard, "nextButton")->click();
}

inline void addRoomType(QWidget *wizard, const QStringList &row)
{
    child<QLineEdit>(wizard, "roomTypeName")->setText(row.at(0));
    child<QSpinBox>(wizard, "baseCapacity")->setValue(row.at(1).toInt());
    child<QSpinBox>(wizard, "maxCapacity")->setValue(row.at(2).toInt());
    child<QDoubleSpinBox>(wizard, "basePrice")->setValue(row.at(3).toDouble());
    button(wizard, "addRoomType")->click();
}

inline void addRoom(QWidget *wizard, const QStringList &row)
{
    child<QLineEdit>(wizard, "roomName")->setText(row.at(0));
    auto *types = child<QComboBox>(wizard, "roomTypeChoice");
    // An unknown type name makes findText() return -1, which clears the choice instead of keeping
    // the previous one.
    types->setCurrentIndex(types->findText(row.at(1)));
    child<QLineEdit>(wizard, "roomFloor")->setText(row.at(2));
    button(wizard, "addRoom")->click();
}

// Steps 1 to 3, leaving the wizard on step 4.
inline void fillToBooking(QWidget *wizard, const WizardInput &in)
{
    child<QLineEdit>(wizard, "propertyName")->setText(in.name);
    child<QLineEdit>(wizard, "propertyStreet")->setText(in.street);
    child<QLineEdit>(wizard, "propertyZip")->setText(in.zip);
    child<QLineEdit>(wizard, "propertyCity")->setText(in.city);
    child<QComboBox>(wizard, "propertyTimezone")->setCurrentIndex(in.timezoneIndex);
    next(wizard);
    for (const QStringList &row : in.roomTypes)
        addRoomType(wizard, row);
    next(wizard);
    for (const QStringList &row : in.rooms)
        addRoom(wizard, row);
    next(wizard);
}

// Does not press the button, so a test can still change or inspect the booking step before
// finishing.
inline void fillBooking(QWidget *wizard, const WizardInput &in)
{
    child<QComboBox>(wizard, "bookingRoom")->setCurrentIndex(in.bookingRoomRow);
    child<QDateEdit>(wizard, "arrival")->setDate(in.arrival);
    child<QDateEdit>(wizard, "departure")->setDate(in.departure);
    child<QLineEdit>(wizard, "guestFirstName")->setText(in.firstName);
    child<QLineEdit>(wizard, "guestLastName")->setText(in.lastName);
}

inline void fillAndFinish(QWidget *wizard, const WizardInput &in = WizardInput())
{
    fillToBooking(wizard, in);
    fillBooking(wizard, in);
    // The same button as on the earlier steps. click() returns only after directly connected slots
    // have run, so a modal dialog opened in one of them holds this call until it closes.
    next(wizard); // "Fertigstellen"
}

} // namespace WizardFill
