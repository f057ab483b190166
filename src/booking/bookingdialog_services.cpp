// The services page of an existing booking. So far it holds the price row
// of the stay ("Unterkunft"), which reads the room type's base price.

#include "booking/bookingdialog.h"

#include "model/datastore.h"
#include "model/referencedata.h"
#include "ui/amountspinbox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// In edit mode this builds the price row; otherwise the page holds just a hint. Nothing is
// calculated here: the price changes when the button is clicked.
QWidget *BookingDialog::createServicesTab()
{
    // Cleared first because the early return below creates none of these; the pointers then read
    // as null instead of leading to widgets of an earlier page.
    servicesTabs = nullptr;
    updatePriceButton = nullptr;
    priceBaseCombo = nullptr;
    discountModeCombo = nullptr;
    discountPercentSpinBox = nullptr;

    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(10, 10, 10, 10);
    if (!editMode) {
        layout->addWidget(new QLabel(tr("Bitte speichern Sie zuerst die Buchung, um Leistungen hinzuzufügen."), page));
        return page;
    }

    servicesTabs = new QTabWidget(page);
    auto *accommodation = new QWidget;
    auto *columns = new QHBoxLayout(accommodation);
    auto *left = new QVBoxLayout;
    auto *priceRow = new QHBoxLayout;
    updatePriceButton = new QPushButton(tr("Preis aktualisieren"), accommodation);
    priceBaseCombo = new QComboBox(accommodation);
    priceBaseCombo->addItem(tr("Standardpreis"));
    discountModeCombo = new QComboBox(accommodation);
    discountModeCombo->addItem(tr("abzüglich"));
    discountPercentSpinBox = new AmountSpinBox(accommodation);
    // The upper limit keeps the factor in updatePriceFromRoomType between 1 and 0, so a discount
    // cannot turn a positive price negative.
    discountPercentSpinBox->setRange(0, 100);
    discountPercentSpinBox->setDecimals(1);
    discountPercentSpinBox->setSuffix(tr(" % Rabatt"));
    priceRow->addWidget(updatePriceButton);
    priceRow->addWidget(priceBaseCombo);
    priceRow->addWidget(discountModeCombo);
    priceRow->addWidget(discountPercentSpinBox);
    priceRow->addStretch();
    left->addLayout(priceRow);
    left->addStretch();
    columns->addLayout(left, 3);
    servicesTabs->addTab(accommodation, tr("Unterkunft"));
    layout->addWidget(servicesTabs);

    connect(updatePriceButton, &QPushButton::clicked, this, &BookingDialog::updatePriceFromRoomType);
    return page;
}

// Takes the room type's base price and subtracts the discount: a base of 80 with 10 % gives 80 *
// 0.9 = 72. Because the base is set anew on each click, a second click gives 72 again.
void BookingDialog::updatePriceFromRoomType()
{
    if (!dataStore)
        return;
    const Room *room = dataStore->reference().roomById(booking.room_id);
    // An unknown room leaves type null, and a base price of 0 counts as none; either way the price
    // already in the booking stays the starting point.
    const RoomType *type = room ? dataStore->reference().roomTypeById(room->room_type_id) : nullptr;
    if (type && type->base_price > 0)
        booking.price_per_night = type->base_price;
    // Without a base price the reduction falls on the current price again.
    const double percent = discountPercentSpinBox ? discountPercentSpinBox->value() : 0.0;
    booking.setPricePerNight(booking.pricePerNight() * (1.0 - percent / 100.0));
    if (editPricePerNightSpinBox)
        editPricePerNightSpinBox->setValue(booking.pricePerNight());
    updateSummary();
}
