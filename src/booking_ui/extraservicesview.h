#pragma once

#include <QTableView>

class BookingServiceListModel;

// The extra services of a booking as a price table: each row's unit is a
// combo that stores its choice at once, made for every row as it comes.
class ExtraServicesView : public QTableView
{
    Q_OBJECT

public:
    ExtraServicesView(BookingServiceListModel *model, QWidget *parent);

private:
    void openUnitCombos(int first, int last);
};
