// The booking detail window: a tool window of its own for each opening,
// saved through the main window. Every window that shows a booking opens
// it here.

#include "app/mainwindow.h"

#include "app/modelbounddialog.h"

#include "app/appcontext.h"

#include "booking_ui/bookingdetailwindow.h"
#include "model/bookingservice.h"
#include "model/datastore.h"

