#pragma once

#include "model/modelchange.h"

#include <QObject>

class DataStore;

// Tells the booking window which kinds of its records a change of the model
// touched (payments, services, letters and documents), once the change
// notice is over and however many changes came meanwhile, so that its
// correspondence tree and its figures show a record made in another window
// at once. The record tables follow the model on their own.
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
