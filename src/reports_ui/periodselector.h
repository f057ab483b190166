#pragma once

#include <QComboBox>

// "Monatlich", "Quartalsweise", "Jährlich": the rows of the VAT, city-tax
// and payment reports. The item data is the reports' grouping.
class PeriodSelector : public QComboBox
{
    Q_OBJECT

public:
    enum Grouping { Monthly = 0, Quarterly = 1, Yearly = 2 };

    explicit PeriodSelector(QWidget *parent = nullptr);

    int grouping() const;
    // What one row covers, for the summaries: "Monat", "Quartal" or "Jahr".
    QString rowWord() const;
};
