#pragma once

#include <QDate>
#include <QTime>
#include <QWidget>

#include <utility>

#include "model/booking.h"

class AmountSpinBox;
class DataStore;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QSpinBox;
class QTextEdit;
class QTimeEdit;

// What the stay form edits of a booking.
struct StayValues {
    int roomId = 0;
    QDate arrival;
    QDate departure;
    QTime checkIn;
    QTime checkOut;
    BookingStatus status = BookingStatus::Tentative;
    int adults = 1;
    int children = 0;
    double pricePerNight = 0.0;

    bool operator==(const StayValues &other) const;
    bool operator!=(const StayValues &other) const { return !(*this == other); }
};

// The house's arrival and departure times for a room: those of the room's
// property, else those of a new property. Every new stay starts at them.
struct HouseTimes {
    QTime checkIn;
    QTime checkOut;

    static HouseTimes forRoom(const DataStore *store, int roomId);
};

// A new stay in a room over the given days, at the house's times, without
// a guest; every other field as a new booking has it.
Booking newStay(const DataStore *store, int roomId, const QDate &arrival, const QDate &departure);

// The stay of one booking: room, dates, times, status, persons, price and
// total. The new-booking form, the existing-booking form and the detail
// window all show a booking's stay through it. Its rows are built once; a
// load or a change only sets values and texts.
class StayForm : public QWidget
{
    Q_OBJECT

public:
    explicit StayForm(DataStore *store, QWidget *parent = nullptr);

    // Shows the booking's stay. A time the booking has not of its own shows
    // the time of day of its stay, or the house's time where that is
    // midnight (a stay that was never given a time). No change signal.
    void load(const Booking &booking);
    // What the total and the status chip reckon with besides the form's
    // values (services, price unit, label); the inputs stay as they are.
    void setBaseBooking(const Booking &booking);
    const Booking &baseBooking() const { return m_base; }

    // The booking's days, children and price as other pages set them on
    // it, shown without a change signal; times, room and status stay.
    void showPeriodAndPrice(const Booking &booking);

    StayValues values() const;
    // Sets the inputs without a change signal; a price above the usual
    // maximum widens the range rather than being cut. A stay priced by the
    // room's rates is priced again for new dates or another room unless
    // the values bring another price.
    void setValues(const StayValues &values);

    // The booking with the form's values over it. A price the rates
    // proposed keeps its nights' prices (a stay over a change of season);
    // a typed one prices every night alike. Its own times are set
    // where it had them or the user changed them; an untouched unset time
    // stays unset, and the stay then runs at the time the form shows.
    Booking applied(const Booking &booking) const;

    bool checkInEdited() const { return m_checkInEdited; }
    bool checkOutEdited() const { return m_checkOutEdited; }

    QComboBox *roomCombo() const { return m_room; }
    QDateEdit *arrivalEdit() const { return m_arrival; }
    QDateEdit *departureEdit() const { return m_departure; }
    QTimeEdit *checkInEdit() const { return m_checkIn; }
    QTimeEdit *checkOutEdit() const { return m_checkOut; }
    QComboBox *statusCombo() const { return m_status; }
    QLabel *statusChip() const { return m_chip; }
    QSpinBox *adultsSpin() const { return m_adults; }
    QSpinBox *childrenSpin() const { return m_children; }
    QLabel *capacityLabel() const { return m_capacity; }
    AmountSpinBox *priceEdit() const { return m_price; }
    QLabel *nightsLabel() const { return m_nights; }
    QLabel *totalLabel() const { return m_total; }

signals:
    void valuesChanged(const StayValues &values);

private:
    void inputChanged();
    void roomChanged();
    void refreshTexts();
    void selectStatus(BookingStatus status);
    void setInputs(const StayValues &values);
    // Takes the booking's price as what the form starts from.
    void takePrice(const Booking &booking);
    // The rates' price for the stay as the inputs now stand, when the price
    // comes from them.
    void proposePrice();

    DataStore *m_store = nullptr;
    Booking m_base;
    bool m_loading = false;
    bool m_checkInEdited = false;
    bool m_checkOutEdited = false;
    // Whether the price shown is the rates' (or none yet), and the nights'
    // prices that go with it while the input shows their mean.
    bool m_priceFromRates = false;
    QString m_nightPrices;
    qint64 m_nightPricesMean = 0;

    QComboBox *m_room = nullptr;
    QDateEdit *m_arrival = nullptr;
    QTimeEdit *m_checkIn = nullptr;
    QDateEdit *m_departure = nullptr;
    QTimeEdit *m_checkOut = nullptr;
    QLabel *m_nights = nullptr;
    QLabel *m_chip = nullptr;
    QComboBox *m_status = nullptr;
    QSpinBox *m_adults = nullptr;
    QSpinBox *m_children = nullptr;
    QLabel *m_capacity = nullptr;
    AmountSpinBox *m_price = nullptr;
    QLabel *m_total = nullptr;
};

// The page the new-booking form and the detail window share: the
// main-contact card above two columns, the stay form heading the left one.
struct StayPage {
    QLineEdit *contactEdit = nullptr;
    QPushButton *contactButton = nullptr;
    StayForm *form = nullptr;
    QVBoxLayout *left = nullptr;
    QVBoxLayout *right = nullptr;

    static StayPage build(QWidget *page, DataStore *store);
    // Appends a notes editor to the left column.
    QTextEdit *addNotesEdit(const QString &placeholder, QWidget *page) const;

    // The booking's notes from the page's two editors, "Buchungsnotizen"
    // and "Weitere Notizen", and back.
    static QString joinNotes(const QString &notes, const QString &further);
    static std::pair<QString, QString> splitNotes(const QString &notes);
};
