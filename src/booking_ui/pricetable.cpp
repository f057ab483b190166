/*
 * Builds the pieces of the price table: its columns and edit triggers, the VAT choice for an
 * extra, and a quantity that follows the chosen unit. create makes a ready table widget, while
 * setUp serves views that bring their own model.
 */
#include "booking_ui/pricetable.h"

#include "model/bookingitems.h"
#include "model/datastore.h"
#include "model/referencedata.h"
#include "ui/tablestylehelpers.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QSpinBox>
#include <QTableWidget>

#include <memory>

namespace PriceTable {

// The order has to match the Column enum, from From = 0 to Description = 5, and the count has to
// match the 6 columns in create.
QStringList headers()
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("PriceTable", text); };
    return {tr("Von"), tr("Bis"), tr("Betrag"), tr("abzgl. Rabatt"), tr("Preiseinheit"), tr("Beschreibung")};
}

void setUp(QTableView *table)
{
    TableStyleHelpers::setupEditableTable(table);
    // Set after the helper, so these triggers replace any it has set.
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                           | QAbstractItemView::EditKeyPressed);
}

QTableWidget *create(QWidget *parent)
{
    auto *table = new QTableWidget(0, 6, parent);
    table->setHorizontalHeaderLabels(headers());
    setUp(table);
    return table;
}

QComboBox *extraVatCombo(const DataStore &store, const Booking &booking, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("serviceVatRate"));
    TableStyleHelpers::fillVatRateCombo(combo, store.reference().vatRates());
    TableStyleHelpers::selectVatRate(combo, store.reference().defaultServiceVatRate(QStringLiteral("extra"), booking));
    return combo;
}

void proposeQuantity(QComboBox *unit, QSpinBox *quantity, const Booking &booking)
{
    // Both flags are shared between the lambdas and live as long as a connection holds them, since
    // the signals arrive after this function has returned.
    auto chosen = std::make_shared<bool>(false);
    auto proposing = std::make_shared<bool>(false);
    const auto propose = [unit, quantity, booking, chosen, proposing] {
        if (*chosen)
            return;
        *proposing = true;
        // setValue emits valueChanged at once when the value changes. Without the proposing flag,
        // the first such proposal would count as the user's choice and stop the later ones.
        quantity->setValue(Service::proposedQuantity(unit->currentText(), booking));
        *proposing = false;
    };
    // The first change that is not a proposal sets chosen for good; later unit changes then leave
    // the quantity alone.
    QObject::connect(quantity, &QSpinBox::valueChanged, quantity, [chosen, proposing] {
        if (!*proposing)
            *chosen = true;
    });
    // The proposal works on a copy of the booking taken now, so later changes to the booking do
    // not reach it.
    QObject::connect(unit, &QComboBox::currentTextChanged, quantity, propose);
    propose();
}

} // namespace PriceTable
