#pragma once

#include "model/modeldata.h"

// Data-file content built from the shared full records.
namespace SampleContent {

// Room types to correspondence and three settings groups. The lists of
// rooms, guests, bookings, payments, services and correspondence also hold
// a record with all defaults; the global service is the booking's service
// under an id of its own.
ModelData records();

// Documents, reference records, layouts and designs, agents, guest-side
// lists, templates, payment plans and seasons.
ModelData documents();

// Both in one.
ModelData everything();

} // namespace SampleContent
