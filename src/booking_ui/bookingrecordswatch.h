#pragma once

#include "model/modelchange.h"

#include <QObject>

class DataStore;

// Tells a booking window which of its record tables a change of the model
// touched (payments, services, letters and documents), once the change
// notice is over and however many changes came meanwhile, so that a record
// made in another window shows at once.
class BookingRecordsWatch : public QObject
{
    Q_OBJECT

public:
    enum Table { Payments = 1, Services = 2, Correspondence = 4 };
    Q_DECLARE_FLAGS(Tables, Table)

    BookingRecordsWatch(DataStore *store, QObject *parent);

    static Tables touchedBy(const ModelChange &change);

signals:
    void tablesChanged(BookingRecordsWatch::Tables tables);

private:
    void onModelChanged(const ModelChange &change);
    void tell();

    Tables m_pending;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(BookingRecordsWatch::Tables)
