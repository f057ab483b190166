#pragma once

#include <QDate>
#include <QList>
#include <QString>

class DataStore;

// What the quick-start wizard collected, as the user left it: the two
// tables as their cell texts (a cell may have been edited in place), the
// other fields as typed. Nothing here touches the model; applyQuickStart
// turns it into records.
struct QuickStartPlan
{
    struct RoomTypeRow {
        QString name;
        QString baseCapacity; // "Grundkap."
        QString maxCapacity;  // "Max. Kap."
        QString price;        // "Grundpreis", e.g. "99.00 €"
    };
    struct RoomRow {
        QString name;
        QString roomType; // the name of a room type of this plan
        QString floor;    // "-" for none
    };

    QString propertyName;
    QString street;
    QString zip;
    QString city;
    QString timezone = QStringLiteral("Europe/Berlin");
    // What an invoice must name of the house: its tax number or VAT id.
    QString taxNumber;
    QString vatId;
    // The account the invoices name, as typed; all three may be empty.
    QString bankName;
    QString iban;
    QString bic;

    QList<RoomTypeRow> roomTypes;
    QList<RoomRow> rooms;

    // The first booking: the room is a row of `rooms` (-1 for none), since
    // the rooms get their ids only when the plan is applied.
    int bookingRoomRow = -1;
    QDate arrival;
    QDate departure;
    int adults = 2;
    int children = 0;

    // "new": the guest below is made (when it has a name); "existing":
    // existingGuestId is used; anything else: no guest, no booking.
    QString guestMode = QStringLiteral("new");
    QString firstName;
    QString lastName;
    QString email;
    QString phone;
    QString guestCity;
    QString country;
    bool isCompany = false;
    QString companyName;
    int existingGuestId = 0;
};

// The ids applyQuickStart handed out; 0 where nothing was made.
struct QuickStartResult
{
    int propertyId = 0;
    QList<int> roomTypeIds; // by row
    QList<int> roomIds;     // by row
    int guestId = 0;
    int bookingId = 0;
};

namespace QuickStartRules {

// The texts the room-type table shows for its number columns.
QString capacityCell(int capacity);

// Cell readings; a cell that is not a number reads as 0.
int capacityFromCell(const QString &cell);
double priceFromCell(const QString &cell); // "1.234,50 €" as the table shows it, or "99.00"
QString floorFromCell(const QString &cell); // "-" -> empty

// A stay must end after it starts: a departure on or before the arrival
// (or a missing date) is refused.
bool stayDatesValid(const QDate &arrival, const QDate &departure);

// The invoices' bank details text of the plan: "Bank: …", "IBAN: …" in
// groups of four and "BIC: …", one a line, each only where given. Empty
// without an IBAN: a bank name alone is no account to pay to.
QString bankDetailsText(const QuickStartPlan &plan);

// True when applying the plan would make a first booking, that is when it
// names a guest: a new one with a first or last name, or an existing id.
bool wantsBooking(const QuickStartPlan &plan);

// Adds, in this order: the property (a house in Germany whose model has
// no VAT rates gets the German ones; its name and address also become the
// sender of the documents, with the tax number and VAT id, where the
// sender settings have no value yet; its account becomes the invoices'
// bank details, shown, where none are entered yet), the room types and rooms in row
// order, the guest and the booking. Records the model already holds are
// never changed. A booking whose dates are not valid is not made.
QuickStartResult apply(DataStore &store, const QuickStartPlan &plan);

} // namespace QuickStartRules
