// The services page of an existing booking: the stay's own price row, the
// extra services, the payments, the child discount, the VAT rate and the
// city tax. Services and payments are written to the model at once; what
// belongs to the booking itself changes the working copy until the save.

#include "booking_ui/bookingdialog.h"
#include "booking_ui/stayform.h"
#include "ui/editaccess.h"

#include "booking_ui/bookingpaymentlistmodel.h"
#include "booking_ui/bookingservicelistmodel.h"
#include "booking_ui/celltext.h"
#include "booking_ui/extraservicesview.h"
#include "booking_ui/pricetable.h"
#include "booking_ui/recordview.h"
#include "ui/forminput.h"
#include "ui/lazypage.h"
#include "ui/messageprompt.h"
#include "booking_ui/paymentdialog.h"
#include "documents/currencyformat.h"
#include "foundation/money.h"
#include "model/bookingrecords.h"
#include "model/datastore.h"
#include "model/referencedata.h"
#include "ui/amountspinbox.h"
#include "ui/tablestylehelpers.h"
#include "ui/tabpage.h"
#include "ui/widgethelpers.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <utility>

using namespace PriceTable;

namespace {

// The page is refilled while its cells are being handled, so existing
// items are written over instead of replaced.
QTableWidgetItem *setCell(QTableWidget *table, int row, int column, const QString &text)
{
    // Writing to an item makes the table emit cellChanged, also when the program does it. Callers
    // therefore fill cells while updatingServices is set, which makes the cell slots return at
    // once.
    QTableWidgetItem *item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        // From here on the table owns the item.
        table->setItem(row, column, item);
    }
    item->setText(text);
    return item;
}

void setAmountCell(QTableWidget *table, int row, int column, double euros)
{
    setCell(table, row, column, CellText::amountText(euros))->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// The price-unit combo of the stay's row; made once and kept.
QComboBox *unitCombo(QTableWidget *table, int row, const QString &unit, bool *created)
{
    // The cast gives null when the cell has no widget yet. The caller learns through created
    // whether the combo is new and connects its signal only then; connecting on each refresh would
    // pile up connections.
    auto *combo = qobject_cast<QComboBox *>(table->cellWidget(row, Unit));
    *created = combo == nullptr;
    if (!combo) {
        combo = new QComboBox;
        combo->addItems(Booking::priceUnits());
        table->setCellWidget(row, Unit, combo);
    }
    // Showing the stored unit must not come back as a change made by the user.
    const QSignalBlocker blocker(combo);
    const int index = combo->findText(unit, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A unit that is not in the list shows the first entry. Since signals are blocked, the
    // booking's own text is not altered by that.
    combo->setCurrentIndex(index >= 0 ? index : 0);
    TableStyleHelpers::setupCompactCombo(combo, 10);
    return combo;
}

// A page of a table with an add and a remove button below it.
std::pair<QPushButton *, QPushButton *> fillListPage(QWidget *page, QTableView *table, const QString &addText,
                                                     const QString &removeText)
{
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(table);
    auto *buttons = new QHBoxLayout;
    auto *add = new QPushButton(addText, page);
    auto *remove = new QPushButton(removeText, page);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    layout->addLayout(buttons);
    // The buttons are returned unconnected; each page ties them to its own slots.
    return {add, remove};
}

// The service as it is stored now; a row's copy may be older.
std::optional<Service> storedService(const DataStore *store, int id)
{
    // Returns a copy, so changes to it reach the store only through updateService(). The store
    // must not be null, which the callers check first.
    for (const Service &service : store->serviceList())
        if (service.id == id)
            return service;
    return std::nullopt;
}

QDateTime withDay(const QDateTime &stamp, const QDate &day)
{
    // Replaces the day and keeps the time: 10 May 15:00 moved to 12 May becomes 12 May 15:00. An
    // invalid stamp has no time to keep and starts at 00:00.
    return QDateTime(day, stamp.isValid() ? stamp.time() : QTime(0, 0));
}

} // namespace

// Only clears the pointers and deletes nothing, as the widgets belong to their page. The null
// values matter: refreshServicesTable(), fillCityTax() and others test them to see whether a
// widget exists.
void BookingDialog::forgetServicesPage()
{
    servicesTabs = nullptr;
    updatePriceButton = nullptr;
    priceBaseCombo = nullptr;
    discountModeCombo = nullptr;
    discountPercentSpinBox = nullptr;
    accommodationTable = nullptr;
    extrasPage = nullptr;
    paymentsPage = nullptr;
    cityTaxPage = nullptr;
    extrasTable = nullptr;
    downPaymentsTable = nullptr;
    ageDiscountTable = nullptr;
    vatCombo = nullptr;
    cityTaxPerNightSpinBox = nullptr;
    cityTaxTotalLabel = nullptr;
}

QWidget *BookingDialog::createServicesTab(QWidget *parent)
{
    // Comes first, so that the early return below cannot leave members pointing into an earlier
    // page.
    forgetServicesPage();

    QVBoxLayout *layout = nullptr;
    QWidget *page = storedBookingPage(
        parent, editMode, tr("Bitte speichern Sie zuerst die Buchung, um Leistungen hinzuzufügen."), &layout);
    // With no layout handed back there is nothing to fill, and the page is returned as it is.
    if (!layout)
        return page;
    followRecords();

    servicesTabs = new QTabWidget(page);

    // "Unterkunft": the stay's row with the price update, VAT and the
    // child discount beside it.
    QWidget *accommodation = TabPage::create(servicesTabs);
    auto *columns = new QHBoxLayout(accommodation);
    auto *left = new QVBoxLayout;
    accommodationTable = PriceTable::create(accommodation);
    left->addWidget(accommodationTable);
    auto *priceRow = new QHBoxLayout;
    updatePriceButton = new QPushButton(tr("Preis aktualisieren"), accommodation);
    priceBaseCombo = new QComboBox(accommodation);
    priceBaseCombo->addItem(tr("Standardpreis"));
    discountModeCombo = new QComboBox(accommodation);
    discountModeCombo->addItem(tr("abzüglich"));
    discountPercentSpinBox = new AmountSpinBox(accommodation);
    // The limits keep the factor in updatePriceFromRoomType() between 1 and 0, so a discount can
    // never make the price negative.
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

    auto *right = new QVBoxLayout;
    auto *vatBox = new QGroupBox(tr("Mwst."), accommodation);
    auto *vatLayout = new QVBoxLayout(vatBox);
    vatCombo = new QComboBox(vatBox);
    vatLayout->addWidget(vatCombo);
    right->addWidget(vatBox);
    auto *ageBox = new QGroupBox(tr("Rabatt nach Alter"), accommodation);
    auto *ageLayout = new QVBoxLayout(ageBox);
    // The single row holds the age, the discount rate and the number of children;
    // onAgeDiscountCellChanged() tells them apart by the column numbers 0, 1 and 2.
    ageDiscountTable = new QTableWidget(1, 3, ageBox);
    ageDiscountTable->setHorizontalHeaderLabels({tr("Kinder bis ein Alter"), tr("Rabatt"), tr("Anzahl")});
    ageDiscountTable->horizontalHeader()->setStretchLastSection(true);
    // One row in a narrow column: its number would only take the room.
    ageDiscountTable->verticalHeader()->hide();
    ageLayout->addWidget(ageDiscountTable);
    right->addWidget(ageBox);
    right->addStretch();
    columns->addLayout(right, 1);
    servicesTabs->addTab(accommodation, tr("Unterkunft"));

    // The other pages are made when turned to, or when something asks for
    // their widgets.
    extrasPage = LazyPage::create(servicesTabs, [this](QWidget *inside) { return createExtrasPage(inside); });
    servicesTabs->addTab(extrasPage, QStringLiteral("Extraposten/Pakete"));
    paymentsPage = LazyPage::create(servicesTabs, [this](QWidget *inside) { return createPaymentsPage(inside); });
    servicesTabs->addTab(paymentsPage, tr("Anzahlungen"));
    cityTaxPage = LazyPage::create(servicesTabs, [this](QWidget *inside) { return createCityTaxPage(inside); });
    servicesTabs->addTab(cityTaxPage, tr("Übernachtungssteuer"));
    layout->addWidget(servicesTabs);

    connect(updatePriceButton, &QPushButton::clicked, this, &BookingDialog::updatePriceFromRoomType);
    connect(vatCombo, &QComboBox::currentIndexChanged, this, &BookingDialog::onVatRateChanged);
    // The slots are connected before the first fill. They stay quiet during it because
    // refreshServicesTable() sets updatingServices.
    connect(accommodationTable, &QTableWidget::cellChanged, this, &BookingDialog::onAccommodationCellChanged);
    connect(ageDiscountTable, &QTableWidget::cellChanged, this, &BookingDialog::onAgeDiscountCellChanged);

    refreshServicesTable();
    return page;
}

// The view reads its rows from extrasModel, so no filling step is needed here, and
// refreshServicesTable() does not touch this table.
QWidget *BookingDialog::createExtrasPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    extrasTable = new ExtraServicesView(extrasModel, page);
    const auto [add, remove] = fillListPage(page, extrasTable, tr("Leistung hinzufügen"), tr("Leistung löschen"));
    connect(add, &QPushButton::clicked, this, &BookingDialog::addService);
    connect(remove, &QPushButton::clicked, this, &BookingDialog::removeSelectedService);
    return page;
}

// Laid out like the page of extra services, but over paymentsModel.
QWidget *BookingDialog::createPaymentsPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    // Payments are changed by removing and adding them, never typed into.
    downPaymentsTable = RecordView::create(paymentsModel, RecordView::Columns::FitContents, page);
    const auto [add, remove] =
        fillListPage(page, downPaymentsTable, tr("Anzahlung hinzufügen"), tr("Anzahlung löschen"));
    connect(add, &QPushButton::clicked, this, &BookingDialog::addPayment);
    connect(remove, &QPushButton::clicked, this, &BookingDialog::removeSelectedPayment);
    return page;
}

QWidget *BookingDialog::createCityTaxPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *cityTaxLayout = new QVBoxLayout(page);
    auto *cityTaxForm = new QFormLayout;
    cityTaxPerNightSpinBox = new AmountSpinBox(page);
    cityTaxPerNightSpinBox->setRange(0, 1000);
    cityTaxPerNightSpinBox->setDecimals(2);
    cityTaxPerNightSpinBox->setSuffix(QStringLiteral(" €"));
    cityTaxForm->addRow(tr("Übernachtungssteuer pro Nacht:"), cityTaxPerNightSpinBox);
    cityTaxTotalLabel = new QLabel(CurrencyFormat::fromDataStore(dataStore).format(0.0), page);
    cityTaxTotalLabel->setProperty("variant", QStringLiteral("subtitle"));
    cityTaxForm->addRow(tr("Gesamtsumme:"), cityTaxTotalLabel);
    cityTaxLayout->addLayout(cityTaxForm);
    cityTaxLayout->addStretch();
    // refreshServicesTable() skips the city tax as long as these widgets do not exist, so the page
    // has to fill itself when it is made.
    fillCityTax();
    // Connected after the fill, so that showing the stored value is not handled as input.
    connect(cityTaxPerNightSpinBox, &QDoubleSpinBox::valueChanged, this, &BookingDialog::onCityTaxChanged);
    return page;
}

// Takes a pointer to the member rather than its value. Building the services page may be what sets
// that member, so a value read by the caller beforehand could still be null. The result is null
// when there is no such page, for instance for a booking not yet saved.
QWidget *BookingDialog::builtServicePage(LazyPage *BookingDialog::*page)
{
    // The outer page comes first, since createServicesTab() creates the inner ones.
    if (auto *services = qobject_cast<LazyPage *>(servicesTab))
        services->content();
    return this->*page ? (this->*page)->content() : nullptr;
}

ExtraServicesView *BookingDialog::extrasView()
{
    // Building the page sets extrasTable, so the member is read only afterwards. It is still null
    // if the page could not be made.
    builtServicePage(&BookingDialog::extrasPage);
    return extrasTable;
}

QTableView *BookingDialog::paymentsView()
{
    builtServicePage(&BookingDialog::paymentsPage);
    return downPaymentsTable;
}

QDoubleSpinBox *BookingDialog::cityTaxInput()
{
    // The same order as in extrasView(): build first, then read the member.
    builtServicePage(&BookingDialog::cityTaxPage);
    return cityTaxPerNightSpinBox;
}

QLabel *BookingDialog::cityTaxTotal()
{
    builtServicePage(&BookingDialog::cityTaxPage);
    return cityTaxTotalLabel;
}

void BookingDialog::fillCityTax()
{
    // Returning early is normal here: the city tax page may not have been opened yet.
    if (!editMode || !dataStore || !cityTaxPerNightSpinBox || !cityTaxTotalLabel)
        return;
    {
        // Without the blocker setValue() would call onCityTaxChanged(), which writes to the
        // booking and starts another refresh.
        const QSignalBlocker blocker(cityTaxPerNightSpinBox);
        cityTaxPerNightSpinBox->setValue(booking.cityTaxPerNight());
    }
    // Counts at least one person and one night, so an incomplete booking still shows a sum. The
    // cast widens adults before the addition, which then cannot overflow an int. Example: 2.50
    // euros, 3 nights, 2 adults and 1 child give 250 x 3 = 750 cents, times 3 = 2250 cents, or
    // 22.50 euros.
    const qint64 persons = std::max<qint64>(1, qint64(booking.adults) + booking.children);
    const qint64 cityTax = Money::multiplyCents(
        Money::multiplyCents(booking.city_tax_per_night, std::max(1, booking.nights())), persons);
    cityTaxTotalLabel->setText(CurrencyFormat::fromDataStore(dataStore).format(Money::toEuros(cityTax)));
}

// Writes the working copy of the booking into the widgets. The slots of this page change the
// booking first and then call this, so the cells show what was really accepted, in its normal
// format.
void BookingDialog::refreshServicesTable()
{
    if (!editMode || !dataStore || !accommodationTable || !ageDiscountTable || !vatCombo || updatingServices)
        return;
    // Marks all signals until the end as the program's own and also stops a nested refresh. A
    // return added between here and the reset would leave the flag set, and the page would ignore
    // further edits.
    updatingServices = true;

    // 1. The stay itself.
    accommodationTable->setRowCount(1);
    setCell(accommodationTable, 0, From, CellText::dateText(booking.start_date.date()));
    setCell(accommodationTable, 0, To, CellText::dateText(booking.end_date.date()));
    setAmountCell(accommodationTable, 0, Amount, booking.pricePerNight());
    // The column goes back to 0 each time, because a discount typed here is taken off the price at
    // once and not kept by itself.
    setAmountCell(accommodationTable, 0, Discount, 0.0);
    bool created = false;
    QComboBox *stayUnit = unitCombo(accommodationTable, 0, booking.price_unit, &created);
    // Connected only for a new combo. The unit goes straight into the working copy, with no
    // refresh needed.
    if (created)
        connect(stayUnit, &QComboBox::currentTextChanged, this, [this](const QString &unit) {
            if (!updatingServices)
                booking.price_unit = unit;
        });
    const Room *room = std::as_const(*dataStore).reference().roomById(booking.room_id);
    // A booking whose room is not found gets a general word instead of a name.
    setCell(accommodationTable, 0, Description, room ? room->name : tr("Unterkunft"));
    TableStyleHelpers::fitRowHeights(accommodationTable);

    // 2. Child discount; the extra services and the payments follow the model.
    setCell(ageDiscountTable, 0, 0, QStringLiteral("12"));
    setCell(ageDiscountTable, 0, 1, CellText::percentText(booking.child_discount_rate));
    setCell(ageDiscountTable, 0, 2, QString::number(booking.children));
    ageDiscountTable->resizeColumnsToContents();

    // 3. VAT rate: the booking's own, else the house default.
    const double rate = dataStore->reference().vatRateForBooking(booking);
    // A booking without a rate of its own takes over the one shown, so the working copy agrees
    // with the combo even if the user never touches it.
    if (booking.vat_rate <= 0 && rate > 0)
        booking.vat_rate = rate;
    // Refilling the combo moves its index; onVatRateChanged() ignores that while the flag is set.
    // The rate is selected only after the list is complete.
    TableStyleHelpers::fillVatRateCombo(vatCombo, dataStore->reference().vatRates());
    TableStyleHelpers::selectVatRate(vatCombo, rate);

    // 4. City tax of the whole stay, once its page is made.
    fillCityTax();

    updatingServices = false;
}

void BookingDialog::showRefusedCell(QTableView *table, int row, int column)
{
    // A page not yet made has no cell to point at; the refusal stands all the same.
    if (!table)
        return;
    // visualRect() is measured in the viewport, not in the whole table with its headers, so the
    // position has to be mapped through the viewport.
    const QRect cell = table->visualRect(table->model()->index(row, column));
    QToolTip::showText(table->viewport()->mapToGlobal(cell.bottomLeft()), AmountSpinBox::refusedHint(), table);
}

// Turns the typed text into a change of the working copy. Whether the text was taken or not, the
// refresh at the end rewrites the cell: an accepted value appears formatted, a refused one is
// replaced by the old value.
void BookingDialog::onAccommodationCellChanged(int row, int column)
{
    if (updatingServices || !accommodationTable || row != 0)
        return;
    const QTableWidgetItem *item = accommodationTable->item(row, column);
    const QString text = item ? item->text().trimmed() : QString();

    switch (column) {
    case From:
    case To:
        // An unreadable date changes nothing here, and the refresh puts the former day back.
        if (const auto day = CellText::date(text)) {
            // The stay form shows the day, the nights and the total.
            if (column == From)
                booking.start_date = withDay(booking.start_date, *day);
            else
                booking.end_date = withDay(booking.end_date, *day);
            if (stayForm)
                stayForm->showPeriodAndPrice(booking);
        }
        break;
    case Amount:
    case Discount: {
        const auto euros = CellText::amount(text);
        // Refuses text that is no amount as well as amounts beyond the limit. The break, rather
        // than a return, lets the refresh restore the cell.
        if (!euros || !Money::eurosWithinLimit(*euros)) {
            showRefusedCell(accommodationTable, row, column);
            break;
        }
        // An amount replaces the price, a discount is subtracted from it: at 80.00 a discount of
        // 5.00 gives 75.00, and one of 100.00 stops at 0.
        const double price = column == Amount ? std::max(0.0, *euros)
                                              : std::max(0.0, booking.pricePerNight() - *euros);
        booking.setPricePerNight(price);
        // Remembers the new price as the base that updatePriceFromRoomType() falls back on when no
        // rate is found for the room.
        priceBaseCents = booking.price_per_night;
        if (stayForm)
            stayForm->showPeriodAndPrice(booking);
        break;
    }
    // A change to the description breaks out to the refresh, which writes the room's name back.
    default:
        // The unit is its combo's; the description is the room's name.
        if (column == Unit)
            return;
        break;
    }
    updateSummary();
    refreshServicesTable();
}

// Applies one typed cell to a stored extra service and saves it at once. False means that no
// service was written: there is no store, the service is gone or the input was not accepted.
bool BookingDialog::editExtraCell(int serviceId, int column, const QString &typed)
{
    if (!dataStore)
        return false;
    // Handled before the lookup, because onExtraPriceUnitChanged() finds and saves the service
    // itself.
    if (column == Unit) {
        onExtraPriceUnitChanged(serviceId, typed);
        return true;
    }
    // The change is made on a fresh copy. updateService() receives the whole record, so starting
    // from an older one would also write back outdated values of the other fields.
    const std::optional<Service> stored = storedService(dataStore, serviceId);
    if (!stored)
        return false;
    Service service = *stored;
    const QString text = typed.trimmed();

    switch (column) {
    case From:
    case To:
        // The conditional picks the field to assign to, so both dates share one check.
        if (const auto day = CellText::date(text))
            (column == From ? service.from_date : service.to_date) = *day;
        else
            return false;
        break;
    case Amount:
    case Discount:
        // The presence of a value is tested first, so the limit check never reads an empty result.
        if (const auto euros = CellText::amount(text); euros && Money::eurosWithinLimit(*euros)) {
            if (column == Amount)
                service.setUnitPrice(*euros);
            else
                service.setDiscountAmount(*euros);
        } else {
            // The cell keeps the stored value.
            showRefusedCell(extrasTable, extrasModel->rowOfId(serviceId), column);
            return false;
        }
        break;
    case BookingServiceListModel::Quantity:
        // Text that is no number and counts below 1 are refused, in line with the minimum of 1 in
        // the addService() form.
        if (const auto quantity = CellText::count(text); quantity && *quantity >= 1) {
            service.quantity = *quantity;
        } else {
            showRefusedCell(extrasTable, extrasModel->rowOfId(serviceId), column);
            return false;
        }
        break;
    // Every column not named above is taken as the description, and an empty text is accepted.
    default:
        service.description = text;
        break;
    }
    // Reached only with an accepted value, since each refusal has returned before.
    dataStore->records().updateService(service);
    updateSummary();
    return true;
}

void BookingDialog::onExtraPriceUnitChanged(int serviceId, const QString &unit)
{
    // The flag check keeps a refill of the page from being saved as a choice of unit.
    if (updatingServices || !dataStore || serviceId <= 0)
        return;
    const std::optional<Service> stored = storedService(dataStore, serviceId);
    if (!stored)
        return;
    Service service = *stored;
    service.price_unit = unit;
    dataStore->records().updateService(service);
    updateSummary();
}

// Column 1 is the discount rate and column 2 the number of children. An edit in column 0 matches
// neither, so it only leads to the refresh, which restores the cell.
void BookingDialog::onAgeDiscountCellChanged(int row, int column)
{
    if (updatingServices || !ageDiscountTable || row != 0)
        return;
    const QTableWidgetItem *item = ageDiscountTable->item(row, column);
    const QString text = item ? item->text().trimmed() : QString();
    if (column == 1) {
        if (const auto rate = CellText::percent(text))
            booking.child_discount_rate = *rate;
        else
            showRefusedCell(ageDiscountTable, row, column);
    } else if (column == 2) {
        if (const auto children = CellText::count(text)) {
            // A negative count becomes 0. The number of children also enters the city tax, which
            // the refresh below works out again.
            booking.children = std::max(0, *children);
            if (stayForm)
                stayForm->showPeriodAndPrice(booking);
        }
    }
    updateSummary();
    // Shows what was taken, and restores what was not.
    refreshServicesTable();
}

void BookingDialog::onVatRateChanged(int index)
{
    // Index -1 means that nothing is selected, as while a combo is being emptied, and must not set
    // the rate to 0.
    if (index >= 0 && !updatingServices && vatCombo)
        booking.vat_rate = vatCombo->currentData().toDouble();
}

// The refresh recalculates the total for the stay. It writes to the spin box with signals blocked,
// so this slot is not called again.
void BookingDialog::onCityTaxChanged(double euros)
{
    booking.setCityTaxPerNight(euros);
    refreshServicesTable();
}

void BookingDialog::removeSelectedService()
{
    const int id = RecordView::currentId(extrasTable);
    // Without a selected row there is no positive id, and the button does nothing.
    if (id <= 0 || !dataStore)
        return;
    dataStore->records().deleteService(id);
    updateSummary();
}

void BookingDialog::addPayment()
{
    // Permission is asked before the dialog opens, so nobody fills in a payment that could not be
    // kept.
    if (!dataStore || !EditAccess::allowed(this, dataStore, EditArea::Payments))
        return;
    PaymentDialog dialog(dataStore, &booking, this);
    // The summary follows the dialog's own signal, so the result of exec() is not needed.
    connect(&dialog, &PaymentDialog::paymentSaved, this, &BookingDialog::updateSummary);
    dialog.exec();
}

void BookingDialog::removeSelectedPayment()
{
    const int id = RecordView::currentId(downPaymentsTable);
    // The conditions run from left to right, so permission is asked only when a payment is
    // selected and could be deleted.
    if (id <= 0 || !dataStore || !EditAccess::allowed(this, dataStore, EditArea::Payments))
        return;
    dataStore->records().deletePayment(id);
    updateSummary();
}

// Asks for the service in a modal form and writes it to the store only after OK and with a name.
// The form's widgets live as long as the local dialog, so their values are still readable after
// exec().
void BookingDialog::addService()
{
    // The service is tied to its booking by booking.id, so the booking has to be stored first. The
    // store is also dereferenced below for the VAT list.
    if (!editMode || !dataStore)
        return;
    QDialog dialog(this);
    dialog.setWindowTitle(tr("Leistung hinzufügen"));
    auto *form = new QFormLayout;
    auto *nameEdit = new QLineEdit(&dialog);
    nameEdit->setObjectName(QStringLiteral("serviceName"));
    form->addRow(tr("Leistung:"), nameEdit);
    auto *descriptionEdit = new QTextEdit(&dialog);
    descriptionEdit->setObjectName(QStringLiteral("serviceDescription"));
    descriptionEdit->setMaximumHeight(80);
    form->addRow(tr("Beschreibung:"), descriptionEdit);
    // Price and discount share this maker and so have the same range and number of decimals.
    auto amountInput = [&dialog](const char *name) {
        auto *spin = new AmountSpinBox(&dialog);
        spin->setObjectName(QLatin1String(name));
        spin->setRange(0, 10000);
        spin->setDecimals(2);
        spin->setSuffix(QStringLiteral(" €"));
        return spin;
    };
    QDoubleSpinBox *priceSpin = amountInput("servicePrice");
    form->addRow(tr("Einzelpreis:"), priceSpin);
    QDoubleSpinBox *discountSpin = amountInput("serviceDiscount");
    form->addRow(tr("Rabatt:"), discountSpin);
    // Inside this method the local name hides the helper function unitCombo() from the top of the
    // file.
    auto *unitCombo = new QComboBox(&dialog);
    unitCombo->setObjectName(QStringLiteral("serviceUnit"));
    unitCombo->addItems(Booking::priceUnits());
    form->addRow(tr("Preiseinheit:"), unitCombo);
    auto *quantitySpin = new QSpinBox(&dialog);
    quantitySpin->setObjectName(QStringLiteral("serviceQuantity"));
    // Set before a quantity is proposed: a QSpinBox starts with a range of 0 to 99 and would cut a
    // larger number down.
    quantitySpin->setRange(1, 1000);
    PriceTable::proposeQuantity(unitCombo, quantitySpin, booking);
    form->addRow(tr("Menge:"), quantitySpin);
    auto *fromEdit = new QDateEdit(QDate::currentDate(), &dialog);
    fromEdit->setObjectName(QStringLiteral("serviceFrom"));
    fromEdit->setCalendarPopup(true);
    fromEdit->setDisplayFormat(FormInput::dayFormat());
    form->addRow(tr("Von:"), fromEdit);
    auto *toEdit = new QDateEdit(QDate::currentDate(), &dialog);
    toEdit->setObjectName(QStringLiteral("serviceTo"));
    toEdit->setCalendarPopup(true);
    toEdit->setDisplayFormat(FormInput::dayFormat());
    form->addRow(tr("Bis:"), toEdit);
    QComboBox *vatRateCombo = PriceTable::extraVatCombo(*dataStore, booking, &dialog);
    form->addRow(tr("MwSt.-Satz:"), vatRateCombo);

    auto *layout = new QVBoxLayout(&dialog);
    // The form was created without a parent; adding it here hands it and its widgets over to the
    // dialog's layout.
    layout->addLayout(form);
    layout->addWidget(okCancelButtons(&dialog));
    if (dialog.exec() != QDialog::Accepted)
        return;

    const QString name = nameEdit->text().trimmed();
    // The form has already closed at this point, so a blank name ends the action with a warning
    // and nothing is stored.
    if (name.isEmpty()) {
        MessagePrompt::warning(this, tr("Fehler"), tr("Bitte geben Sie einen Namen für die Leistung ein."));
        return;
    }
    // A service has one text: the name leads it, the description follows.
    const QString details = descriptionEdit->toPlainText().trimmed();
    Service service;
    service.booking_id = booking.id;
    service.from_date = fromEdit->date();
    service.to_date = toEdit->date();
    service.setUnitPrice(priceSpin->value());
    service.price_unit = unitCombo->currentText();
    // The name "Frühstück" with the details "vegan" becomes "Frühstück - vegan"; without details
    // the name stands alone, with no trailing dash.
    service.description = details.isEmpty() ? name : name + QStringLiteral(" - ") + details;
    service.setDiscountAmount(discountSpin->value());
    service.quantity = quantitySpin->value();
    service.setOwnVatRate(vatRateCombo->currentData().toDouble());
    service.category = QStringLiteral("extra");
    dataStore->records().addService(service);
    updateSummary();
}

// Sets the price per night from the rate for the room and period, less the chosen percentage. It
// changes only the working copy.
void BookingDialog::updatePriceFromRoomType()
{
    if (!dataStore)
        return;
    const qint64 rate =
        dataStore->reference().stayRateCents(booking.room_id, booking.start_date.date(), booking.end_date.date());
    // Without a rate above 0 the remembered base price is used, not the booking's current price.
    // Repeated clicks therefore do not add up: a base of 100.00 with 10 % gives 90.00 each time,
    // not 81.00 on the second click. For the same reason priceBaseCents is not updated here.
    const qint64 base = rate > 0 ? rate : priceBaseCents;
    const double percent = discountPercentSpinBox ? discountPercentSpinBox->value() : 0.0;
    // Calculated in cents and rounded before it becomes euros: 8999 cents less 12.5 % is 7874.125,
    // so the price is set to 78.74.
    booking.setPricePerNight(Money::toEuros(Money::roundCents(double(base) * (1.0 - percent / 100.0))));
    if (stayForm)
        stayForm->showPeriodAndPrice(booking);
    updateSummary();
    // Comes last, so the stay's row shows the reduced price.
    refreshServicesTable();
}
