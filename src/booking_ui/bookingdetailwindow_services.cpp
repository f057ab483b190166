// The tab "Leistungen": the stay's own price row, its extra items, the
// down payments and the city tax. Edits of the stay change the window's
// copy of the booking; items and payments go into the store at once.

#include "booking_ui/bookingdetailwindow.h"
#include "booking_ui/stayform.h"
#include "ui/editaccess.h"

#include "ui/messageprompt.h"
#include "documents/currencyformat.h"
#include "foundation/numbertext.h"
#include "model/bookingrecords.h"
#include "model/datastore.h"
#include "model/referencedata.h"
#include "ui/tablestylehelpers.h"
#include "booking_ui/bookingpaymentlistmodel.h"
#include "booking_ui/bookingservicelistmodel.h"
#include "booking_ui/celltext.h"
#include "booking_ui/extraservicesview.h"
#include "booking_ui/pricetable.h"
#include "booking_ui/recordview.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

using namespace PriceTable;

namespace {

QTableWidget *listTable(const QStringList &headers, QWidget *parent)
{
    auto *table = new QTableWidget(0, headers.size(), parent);
    table->setHorizontalHeaderLabels(headers);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

QTableWidgetItem *amountItem(const CurrencyFormat &money, double euros)
{
    auto *item = new QTableWidgetItem(money.format(euros));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// The unit combo of a price row, selecting the unit when it is offered.
QComboBox *unitCombo(QTableWidget *table, int row, const QString &unit)
{
    auto *combo = new QComboBox;
    combo->addItems(Booking::priceUnits());
    const int index = combo->findText(unit, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        combo->setCurrentIndex(index);
    TableStyleHelpers::setupCompactCombo(combo, 10);
    table->setCellWidget(row, Unit, combo);
    return combo;
}

// "1.234,50 €", "12,50" and "12.50" alike; nothing for a text that is no number.
std::optional<double> amountOf(const CurrencyFormat &money, QString text)
{
    return NumberText::parse(text.remove(money.symbol()));
}

// A page of a table with an add and a remove button below it, left-aligned.
std::pair<QPushButton *, QPushButton *> fillTablePage(QWidget *page, QTableView *table, const QStringList &texts,
                                                      const QStringList &names)
{
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(table);
    auto *row = new QHBoxLayout;
    QPushButton *buttons[2] = {};
    for (int i = 0; i < 2; ++i) {
        buttons[i] = new QPushButton(texts.at(i), page);
        buttons[i]->setObjectName(names.at(i));
        row->addWidget(buttons[i]);
    }
    row->addStretch();
    layout->addLayout(row);
    return {buttons[0], buttons[1]};
}

} // namespace

QWidget *BookingDetailWindow::createServicesTab()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    m_servicesTabs = new QTabWidget(page);
    layout->addWidget(m_servicesTabs);

    // "Unterkunft"
    auto *stayPage = new QWidget(page);
    auto *stayLayout = new QHBoxLayout(stayPage);
    auto *left = new QVBoxLayout;
    m_accommodationTable = PriceTable::create(stayPage);
    m_accommodationTable->setObjectName(QStringLiteral("accommodationTable"));
    left->addWidget(m_accommodationTable);
    m_updatePriceButton = new QPushButton(tr("Preis aktualisieren"), stayPage);
    m_updatePriceButton->setObjectName(QStringLiteral("updatePriceButton"));
    auto *standardPrice = new QComboBox(stayPage);
    standardPrice->addItem(tr("Standardpreis"));
    auto *minus = new QComboBox(stayPage);
    minus->addItem(tr("abzüglich"));
    m_discountSpin = new QDoubleSpinBox(stayPage);
    m_discountSpin->setObjectName(QStringLiteral("discountSpin"));
    m_discountSpin->setRange(0, 100);
    m_discountSpin->setDecimals(1);
    m_discountSpin->setSuffix(tr(" % Rabatt"));
    auto *priceRow = new QHBoxLayout;
    priceRow->addWidget(m_updatePriceButton);
    priceRow->addWidget(standardPrice);
    priceRow->addWidget(minus);
    priceRow->addWidget(m_discountSpin);
    priceRow->addStretch();
    left->addLayout(priceRow);
    stayLayout->addLayout(left, 3);

    auto *right = new QVBoxLayout;
    auto *vatGroup = new QGroupBox(tr("Mwst."), stayPage);
    auto *vatLayout = new QVBoxLayout(vatGroup);
    m_vatCombo = new QComboBox(vatGroup);
    m_vatCombo->setObjectName(QStringLiteral("vatCombo"));
    vatLayout->addWidget(m_vatCombo);
    right->addWidget(vatGroup);
    auto *ageGroup = new QGroupBox(tr("Rabatt nach Alter"), stayPage);
    auto *ageLayout = new QVBoxLayout(ageGroup);
    m_ageDiscountTable = listTable({tr("Kinder bis ein Alter"), tr("Rabatt"), tr("Anzahl")}, ageGroup);
    m_ageDiscountTable->setObjectName(QStringLiteral("ageDiscountTable"));
    ageLayout->addWidget(m_ageDiscountTable);
    right->addWidget(ageGroup);
    right->addStretch();
    stayLayout->addLayout(right, 1);
    m_servicesTabs->addTab(stayPage, tr("Unterkunft"));

    // "Extraposten/Pakete"
    auto *extrasPage = new QWidget(page);
    m_extrasTable = new ExtraServicesView(m_extrasModel, extrasPage);
    m_extrasTable->setObjectName(QStringLiteral("extrasTable"));
    const auto [addService, removeService] =
        fillTablePage(extrasPage, m_extrasTable, {tr("Leistung hinzufügen"), tr("Leistung löschen")},
                      {QStringLiteral("addServiceButton"), QStringLiteral("deleteServiceButton")});
    m_servicesTabs->addTab(extrasPage, tr("Extraposten/Pakete"));

    // "Anzahlungen"
    auto *downPage = new QWidget(page);
    m_downPaymentTable = RecordView::create(m_downPaymentsModel, RecordView::Columns::FitContents, downPage);
    m_downPaymentTable->setObjectName(QStringLiteral("downPaymentTable"));
    const auto [addDown, removeDown] =
        fillTablePage(downPage, m_downPaymentTable, {tr("Anzahlung hinzufügen"), tr("Anzahlung löschen")},
                      {QStringLiteral("addDownPaymentButton"), QStringLiteral("deleteDownPaymentButton")});
    m_servicesTabs->addTab(downPage, tr("Anzahlungen"));

    // "Übernachtungssteuer"
    auto *taxPage = new QWidget(page);
    auto *taxLayout = new QVBoxLayout(taxPage);
    auto *taxForm = new QFormLayout;
    m_cityTaxSpin = new QDoubleSpinBox(taxPage);
    m_cityTaxSpin->setObjectName(QStringLiteral("cityTaxSpin"));
    m_cityTaxSpin->setRange(0, 1000);
    m_cityTaxSpin->setDecimals(2);
    m_cityTaxSpin->setSuffix(QStringLiteral(" €"));
    m_cityTaxTotalLabel = new QLabel(QStringLiteral("0,00 €"), taxPage);
    m_cityTaxTotalLabel->setProperty("variant", QStringLiteral("subtitle"));
    taxForm->addRow(tr("Übernachtungssteuer pro Nacht:"), m_cityTaxSpin);
    taxForm->addRow(tr("Gesamtsumme:"), m_cityTaxTotalLabel);
    taxLayout->addLayout(taxForm);
    taxLayout->addStretch();
    m_servicesTabs->addTab(taxPage, tr("Übernachtungssteuer"));

    connect(m_updatePriceButton, &QPushButton::clicked, this, &BookingDetailWindow::updatePriceFromRoomType);
    connect(m_vatCombo, &QComboBox::currentIndexChanged, this, &BookingDetailWindow::onVatRateChanged);
    connect(addService, &QPushButton::clicked, this, &BookingDetailWindow::addService);
    connect(removeService, &QPushButton::clicked, this, [this] {
        if (const int id = RecordView::currentId(m_extrasTable); id > 0)
            deleteService(id);
    });
    connect(addDown, &QPushButton::clicked, this, &BookingDetailWindow::addPayment);
    connect(removeDown, &QPushButton::clicked, this, [this] {
        const int id = RecordView::currentId(m_downPaymentTable);
        if (id > 0 && m_store && EditAccess::allowed(this, m_store, EditArea::Payments))
            m_store->records().deletePayment(id);
    });
    connect(m_cityTaxSpin, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        if (m_loadingServices)
            return;
        m_booking.setCityTaxPerNight(value);
        updateSummary();
        refreshServicesTable();
    });
    connect(m_accommodationTable, &QTableWidget::cellChanged, this,
            &BookingDetailWindow::onAccommodationCellChanged);
    connect(m_ageDiscountTable, &QTableWidget::cellChanged, this, &BookingDetailWindow::onAgeDiscountCellChanged);

    refreshServicesTable();
    return page;
}

void BookingDetailWindow::refreshServicesTable()
{
    if (!m_store || !m_accommodationTable)
        return;
    m_loadingServices = true;

    // The one row of the stay itself.
    m_accommodationTable->setRowCount(0);
    m_accommodationTable->setRowCount(1);
    m_accommodationTable->setItem(0, From, new QTableWidgetItem(m_booking.start_date.date().toString(CellText::DateFormat)));
    m_accommodationTable->setItem(0, To, new QTableWidgetItem(m_booking.end_date.date().toString(CellText::DateFormat)));
    m_accommodationTable->setItem(0, Amount, amountItem(CurrencyFormat::fromDataStore(m_store), m_booking.pricePerNight()));
    m_accommodationTable->setItem(0, Discount, amountItem(CurrencyFormat::fromDataStore(m_store), 0.0));
    connect(unitCombo(m_accommodationTable, 0, m_booking.price_unit), &QComboBox::currentTextChanged, this,
            [this](const QString &unit) { m_booking.price_unit = unit; });
    const Room *room = m_store->reference().roomById(m_booking.room_id);
    m_accommodationTable->setItem(0, Description, new QTableWidgetItem(room ? room->name : tr("Unterkunft")));
    TableStyleHelpers::fitRowHeights(m_accommodationTable);

    // The extra items and the payments follow the model.

    m_ageDiscountTable->setRowCount(0);
    m_ageDiscountTable->setRowCount(1);
    m_ageDiscountTable->setItem(0, 0, new QTableWidgetItem(QStringLiteral("12")));
    m_ageDiscountTable->setItem(0, 1, new QTableWidgetItem(NumberText::percent(m_booking.child_discount_rate)));
    m_ageDiscountTable->setItem(0, 2, new QTableWidgetItem(QString::number(m_booking.children)));
    m_ageDiscountTable->resizeColumnsToContents();

    const double rate = m_store->reference().vatRateForBooking(m_booking);
    if (m_booking.vat_rate <= 0 && rate > 0)
        m_booking.vat_rate = rate;
    TableStyleHelpers::fillVatRateCombo(m_vatCombo, m_store->reference().vatRates());
    {
        const QSignalBlocker blocker(m_vatCombo);
        TableStyleHelpers::selectVatRate(m_vatCombo, rate);
    }

    m_cityTaxSpin->setValue(m_booking.cityTaxPerNight());
    const double cityTax = m_booking.cityTaxPerNight() * std::max(1, m_booking.nights())
                           * std::max(1, m_booking.adults + m_booking.children);
    m_cityTaxTotalLabel->setText(CurrencyFormat::fromDataStore(m_store).format(cityTax));

    m_loadingServices = false;
}

void BookingDetailWindow::setStayPrice(double euros)
{
    // The working copy first; the form shows it without a change signal,
    // so the price warns of nothing.
    m_booking.setPricePerNight(euros);
    m_stay->showPeriodAndPrice(m_booking);
}

void BookingDetailWindow::updatePriceFromRoomType()
{
    if (!m_store)
        return;
    const Room *room = m_store->reference().roomById(m_booking.room_id);
    const RoomType *type = room ? m_store->reference().roomTypeById(room->room_type_id) : nullptr;
    if (type && type->basePrice() > 0)
        setStayPrice(type->basePrice());
    setStayPrice(m_booking.pricePerNight() * (1.0 - m_discountSpin->value() / 100.0));
    updateSummary();
    refreshServicesTable();
}

void BookingDetailWindow::onVatRateChanged(int index)
{
    if (m_loadingServices || index < 0 || !m_vatCombo)
        return;
    m_booking.vat_rate = m_vatCombo->itemData(index).toDouble();
    updateSummary();
}

void BookingDetailWindow::onAccommodationCellChanged(int row, int column)
{
    if (m_loadingServices || row != 0 || column == Unit)
        return;
    const QTableWidgetItem *item = m_accommodationTable->item(row, column);
    const QString text = item ? item->text().trimmed() : QString();
    if (column == From || column == To) {
        const QDate day = QDate::fromString(text, CellText::DateFormat);
        if (day.isValid()) {
            QDateTime &when = column == From ? m_booking.start_date : m_booking.end_date;
            when.setDate(day);
            m_stay->showPeriodAndPrice(m_booking);
        }
    } else if (column == Amount) {
        if (const std::optional<double> amount = amountOf(CurrencyFormat::fromDataStore(m_store), text))
            setStayPrice(std::max(0.0, *amount));
    } else if (column == Discount) {
        if (const std::optional<double> off = amountOf(CurrencyFormat::fromDataStore(m_store), text))
            setStayPrice(std::max(0.0, m_booking.pricePerNight() - *off));
    }
    updateSummary();
    // Deferred: the table is still inside its own change notice.
    QMetaObject::invokeMethod(this, &BookingDetailWindow::refreshServicesTable, Qt::QueuedConnection);
}

bool BookingDetailWindow::editExtraCell(int serviceId, int column, const QString &typed)
{
    if (!m_store)
        return false;
    std::optional<Service> service;
    for (const Service &stored : m_store->records().servicesForBooking(m_booking.id)) {
        if (stored.id == serviceId)
            service = stored;
    }
    if (!service)
        return false;
    const QString text = typed.trimmed();
    switch (column) {
    case From: service->from_date = QDate::fromString(text, CellText::DateFormat); break;
    case To: service->to_date = QDate::fromString(text, CellText::DateFormat); break;
    case Amount: service->setUnitPrice(amountOf(CurrencyFormat::fromDataStore(m_store), text).value_or(0.0)); break;
    case Discount: service->setDiscountAmount(amountOf(CurrencyFormat::fromDataStore(m_store), text).value_or(0.0)); break;
    case Unit: service->price_unit = typed; break;
    case Description: service->description = text; break;
    case BookingServiceListModel::Quantity:
        // Less than one is no quantity; the cell keeps the stored one.
        if (const std::optional<int> quantity = CellText::count(text); quantity && *quantity >= 1)
            service->quantity = *quantity;
        else
            return false;
        break;
    default: return false;
    }
    m_store->records().updateService(*service);
    updateSummary();
    return true;
}

void BookingDetailWindow::onAgeDiscountCellChanged(int row, int column)
{
    if (m_loadingServices || row != 0)
        return;
    const QTableWidgetItem *item = m_ageDiscountTable->item(row, column);
    QString text = item ? item->text().trimmed() : QString();
    if (column == 1) {
        text.remove(QLatin1Char('%'));
        m_booking.child_discount_rate = NumberText::parse(text).value_or(0.0);
    } else if (column == 2) {
        bool ok = false;
        const int children = text.toInt(&ok, 10);
        if (ok) {
            m_booking.children = std::max(0, children);
            m_stay->showPeriodAndPrice(m_booking);
        }
    }
    updateSummary();
}

void BookingDetailWindow::addService()
{
    if (!m_store || !EditAccess::allowed(this, m_store, EditArea::Bookings))
        return;
    QDialog dialog(this);
    dialog.setWindowTitle(tr("Leistung hinzufügen"));
    auto *form = new QFormLayout(&dialog);
    QDateEdit *from = dayField(QDate::currentDate(), &dialog);
    QDateEdit *to = dayField(QDate::currentDate(), &dialog);
    QDoubleSpinBox *price = euroField(&dialog, QStringLiteral("servicePrice"));
    auto *unit = new QComboBox(&dialog);
    unit->addItems(Booking::priceUnits());
    unit->setCurrentText(QStringLiteral("pro Nacht"));
    auto *quantity = new QSpinBox(&dialog);
    quantity->setObjectName(QStringLiteral("serviceQuantity"));
    quantity->setRange(1, 1000);
    PriceTable::proposeQuantity(unit, quantity, m_booking);
    QDoubleSpinBox *discount = euroField(&dialog, QStringLiteral("serviceDiscount"));
    auto *description = new QLineEdit(&dialog);
    form->addRow(tr("Von:"), from);
    form->addRow(tr("Bis:"), to);
    form->addRow(tr("Preis:"), price);
    form->addRow(tr("Einheit:"), unit);
    form->addRow(tr("Menge:"), quantity);
    form->addRow(tr("Rabatt:"), discount);
    form->addRow(tr("Beschreibung:"), description);
    QComboBox *vatRate = PriceTable::extraVatCombo(*m_store, m_booking, &dialog);
    form->addRow(tr("MwSt.-Satz:"), vatRate);
    if (!runFormDialog(dialog, form, false))
        return;

    Service service;
    service.booking_id = m_booking.id;
    service.from_date = from->date();
    service.to_date = to->date();
    service.setUnitPrice(price->value());
    service.price_unit = unit->currentText();
    service.setDiscountAmount(discount->value());
    service.description = description->text();
    service.quantity = quantity->value();
    service.setOwnVatRate(vatRate->currentData().toDouble());
    service.category = QStringLiteral("extra");
    m_store->records().addService(service);
}

void BookingDetailWindow::deleteService(int serviceId)
{
    if (!m_store || !EditAccess::allowed(this, m_store, EditArea::Bookings))
        return;
    if (MessagePrompt::question(this, tr("Leistung löschen"), tr("Leistung wirklich löschen?")) != QMessageBox::Yes)
        return;
    m_store->records().deleteService(serviceId);
}
