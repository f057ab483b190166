/*
 * Builds price, night and date inputs with their limits and formats already set, each owned by the
 * parent passed in.
 */
#include "masterdata_ui/pricefields.h"

#include "ui/amountspinbox.h"
#include "ui/forminput.h"

#include <QDateEdit>
#include <QSpinBox>

namespace PriceFields {

QDoubleSpinBox *euroSpinBox(QWidget *parent, double euros)
{
    auto *spin = new AmountSpinBox(parent);
    spin->setRange(0, 9999);
    spin->setDecimals(2);
    spin->setSuffix(QStringLiteral(" €"));
    // Set after the range and decimals: under the spin box's default maximum of 99.99, a value of
    // 120 would be cut.
    spin->setValue(euros);
    return spin;
}

QSpinBox *nightsSpinBox(QWidget *parent, int nights)
{
    auto *spin = new QSpinBox(parent);
    spin->setRange(1, 365);
    spin->setValue(nights);
    return spin;
}

QDateEdit *dateEdit(QWidget *parent, const QDate &date)
{
    auto *edit = new QDateEdit(parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(FormInput::dayFormat());
    if (date.isValid())
        edit->setDate(date);
    return edit;
}

} // namespace PriceFields
