#pragma once

// Every record type of the data model in one include.
#include "model/booking.h"
#include "model/bookingitems.h"
#include "model/bookingstatus.h"
#include "model/documentdesign.h"
#include "model/documents.h"
#include "model/guest.h"
#include "model/guestside.h"
#include "foundation/money.h"
#include "model/paymentplan.h"
#include "model/referencerecords.h"
#include "model/room.h"
#include "model/seasonalprice.h"
#include "model/templates.h"
