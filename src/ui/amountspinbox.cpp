/*
 * Replaces the spin box's own reading and writing of numbers with NumberText. Validation, reading
 * and repair first strip prefix and suffix, because they may be handed the whole text of the
 * field. While typing, validate decides what may stand; fixup then turns an unfinished entry into
 * a valid one.
 */
#include "ui/amountspinbox.h"

#include "foundation/numbertext.h"

#include <QLineEdit>
#include <QToolTip>

AmountSpinBox::AmountSpinBox(QWidget *parent)
    : QDoubleSpinBox(parent)
{
    setDecimals(2);
    // The field's own arrows step by whole units; typing is the usual road.
    setSingleStep(1.0);
}

QString AmountSpinBox::refusedHint()
{
    return tr("Bitte geben Sie eine Zahl ein, zum Beispiel 12,50 oder 1.234,50.");
}

QString AmountSpinBox::withoutAffixes(const QString &text) const
{
    QString t = text;
    if (!prefix().isEmpty() && t.startsWith(prefix()))
        t.remove(0, prefix().size());
    if (!suffix().isEmpty() && t.endsWith(suffix()))
        t.chop(suffix().size());
    return t.trimmed();
}

QValidator::State AmountSpinBox::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos)
    const QString number = withoutAffixes(input);
    if (const auto value = NumberText::parse(number)) {
        // Out of range is still unfinished, not refused: with a minimum of 10, the "1" on the way
        // to "12" must be allowed.
        if (*value < minimum() || *value > maximum())
            return QValidator::Intermediate;
        return QValidator::Acceptable;
    }
    if (NumberText::isIncomplete(number))
        return QValidator::Intermediate;
    // Refused keystroke: say why rather than stay silent.
    if (lineEdit())
        QToolTip::showText(mapToGlobal(rect().bottomLeft()), refusedHint(), const_cast<AmountSpinBox *>(this));
    return QValidator::Invalid;
}

double AmountSpinBox::valueFromText(const QString &text) const
{
    return NumberText::parse(withoutAffixes(text)).value_or(value());
}

QString AmountSpinBox::textFromValue(double value) const
{
    return NumberText::format(value, decimals());
}

void AmountSpinBox::fixup(QString &input) const
{
    // An unfinished or out-of-range entry falls back to the nearest value.
    const auto value = NumberText::parse(withoutAffixes(input));
    // With a maximum of 100, "250" becomes 100; text that gives no number brings back the current
    // value.
    const double bounded = value ? std::clamp(*value, minimum(), maximum()) : this->value();
    input = prefix() + textFromValue(bounded) + suffix();
}
