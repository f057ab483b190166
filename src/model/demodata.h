#pragma once

#include "model/modelservice.h"

// The sample hotel (room types, rooms, guests, bookings around today).
// Meant for an empty model; every call adds a further set.
class DemoData : public ModelService
{
public:
    explicit DemoData(DataStore &store) : ModelService(store) {}
    void load();
};
