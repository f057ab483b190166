#pragma once

#include <QDoubleSpinBox>

// A number field for amounts, percentages and quantities: it reads what
// people type through the one number reading (German or plain form,
// whatever the system locale), shows the German form, and refuses letters
// with a hint instead of taking them as 0.
class AmountSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit AmountSpinBox(QWidget *parent = nullptr);

    static QString refusedHint();

    QValidator::State validate(QString &input, int &pos) const override;
    double valueFromText(const QString &text) const override;
    QString textFromValue(double value) const override;
    void fixup(QString &input) const override;

private:
    QString withoutAffixes(const QString &text) const;
};
