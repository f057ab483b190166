/*
 * Provides the input fields of a payment and turns them into a Payment record. PaymentMethodBox
 * lists the store's active methods with their ids as item data and preselects the one
 * defaultMethodId() finds. PaymentForm puts that box below a date and, with Fields::All, adds an
 * amount and a note; the methods that use these two test their pointers first. bookingPayment()
 * checks nothing itself, so mayStore() has to be asked before it.
 */
#include "ui/paymentform.h"

#include "foundation/money.h"
#include "model/datastore.h"
#include "ui/amountspinbox.h"
#include "ui/forminput.h"
#include "ui/messageprompt.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace {

constexpr double kAmountLimit = 999999.99;

} // namespace

PaymentMethodBox::PaymentMethodBox(const DataStore *store, QWidget *parent)
    : QComboBox(parent)
{
    setObjectName(QStringLiteral("paymentMethod"));
    // Without a store the box stays empty, and methodId() then gives 0.
    if (!store)
        return;
    for (const PaymentMethod &method : store->paymentMethods()) {
        if (method.is_active)
            addItem(method.name, method.id);
    }
    // findData() gives -1 for an id that is not listed, which becomes the first item; in an empty
    // box the current index stays -1.
    setCurrentIndex(std::max(0, findData(defaultMethodId(*store))));
}

int PaymentMethodBox::methodId() const
{
    return currentIndex() >= 0 ? currentData().toInt() : 0;
}

QString PaymentMethodBox::methodName() const
{
    return currentIndex() >= 0 ? currentText() : QString();
}

int PaymentMethodBox::defaultMethodId(const DataStore &store)
{
    const QString named =
        store.settings(ModelData::PaymentSettings).value(QStringLiteral("default_method")).toString().trimmed();
    const PaymentMethod *marked = nullptr;
    const PaymentMethod *first = nullptr;
    // This local list must outlive the loop, because marked and first point into it.
    const QList<PaymentMethod> methods = store.paymentMethods();
    for (const PaymentMethod &method : methods) {
        if (!method.is_active)
            continue;
        // The name in the settings wins over the is_default mark, and the mark over the list
        // order. With active methods A, B (marked) and C (named), C is chosen; were C inactive, it
        // would be B. Outer spaces are ignored, upper and lower case are not.
        if (!named.isEmpty() && method.name.trimmed() == named)
            return method.id;
        if (!first)
            first = &method;
        if (!marked && method.is_default)
            marked = &method;
    }
    if (marked)
        return marked->id;
    // 0 when no method is active.
    return first ? first->id : 0;
}

PaymentForm::PaymentForm(const DataStore *store, QWidget *parent, Fields fields)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("paymentForm"));
    m_layout = new QFormLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);

    m_date = new QDateEdit(QDate::currentDate(), this);
    m_date->setObjectName(QStringLiteral("paymentDate"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(FormInput::dayFormat());
    m_layout->addRow(tr("Datum:"), m_date);

    if (fields == Fields::All) {
        m_amount = new AmountSpinBox(this);
        m_amount->setObjectName(QStringLiteral("paymentAmount"));
        // From 0, so a form with nothing open shows 0,00 € rather than a
        // minimum it was pushed up to.
        m_amount->setRange(0.0, kAmountLimit);
        m_amount->setSuffix(QStringLiteral(" €"));
        m_layout->addRow(tr("Betrag:"), m_amount);
    }

    // Made in every mode, so methodId() and methodName() need no null check. With DateOnly it is
    // hidden and gets no row, but still answers with its preselected method if there is a store.
    m_method = new PaymentMethodBox(store, this);
    if (fields == Fields::DateOnly)
        m_method->hide();
    else
        m_layout->addRow(tr("Zahlungsart:"), m_method);

    if (fields == Fields::All) {
        m_note = new QLineEdit(this);
        m_note->setObjectName(QStringLiteral("paymentNotes"));
        m_note->setPlaceholderText(tr("Optional: Notizen"));
        m_layout->addRow(tr("Notizen:"), m_note);
    }
}

void PaymentForm::setOpenAmount(double euros)
{
    // A negative amount becomes 0: -12.50 is shown as 0.
    if (m_amount)
        m_amount->setValue(std::max(0.0, euros));
}

void PaymentForm::setDate(const QDate &date)
{
    // QDateEdit ignores an invalid date and would keep the old one, so today is set instead.
    m_date->setDate(date.isValid() ? date : QDate::currentDate());
}

void PaymentForm::setDateLabel(const QString &label)
{
    // addRow() made this label from the text, so it is fetched from the layout.
    if (auto *shown = qobject_cast<QLabel *>(m_layout->labelForField(m_date)))
        shown->setText(label);
}

QDate PaymentForm::date() const
{
    return m_date->date();
}

double PaymentForm::amount() const
{
    return m_amount ? m_amount->value() : 0.0;
}

int PaymentForm::methodId() const
{
    return m_method->methodId();
}

QString PaymentForm::methodName() const
{
    return m_method->methodName();
}

QString PaymentForm::note() const
{
    return m_note ? m_note->text() : QString();
}

void PaymentForm::clearNote()
{
    if (m_note)
        m_note->clear();
}

bool PaymentForm::mayStore(qint64 negligibleCents)
{
    // The amount must exceed the limit, and a negative limit counts as 0: with 5 cents negligible,
    // 0.05 € is refused and 0.06 € passes. A form without an amount field has nothing to check.
    if (!m_amount || Money::fromEuros(m_amount->value()) > std::max<qint64>(0, negligibleCents))
        return true;
    MessagePrompt::warning(this, tr("Ungültiger Betrag"), tr("Bitte einen Betrag größer 0 eingeben."));
    // Puts the user back into the field to be corrected.
    m_amount->setFocus();
    return false;
}

Payment PaymentForm::bookingPayment(int bookingId) const
{
    Payment payment;
    payment.booking_id = bookingId;
    // The form asks only for a day, so the time is set to midnight.
    payment.payment_date = QDateTime(date(), QTime(0, 0));
    payment.setAmount(amount());
    // The record carries the method's name here, not its id; with no method selected it is empty.
    payment.method = methodName();
    payment.notes = note();
    return payment;
}
