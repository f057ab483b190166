// Booking commands of the menus and the command bar: new booking, undo and
// redo, the booking list, and the commands on the booking selected on the
// calendar (check-in, check-out, split, payment, invoice).

#include "app/mainwindow.h"

#include "app/appcontext.h"
#include "app/bookinglistmodel.h"
#include "ui/editaccess.h"

#include "ui/messageprompt.h"
#include "booking_ui/staycommands.h"
#include "calendar_ui/calendarview.h"
#include "documents/currencyformat.h"
#include "model/checkoutinvoice.h"
#include "model/datastore.h"
#include "model/guestrepository.h"
#include "model/bookingservice.h"
#include "model/guestservice.h"
#include "foundation/money.h"

#include <QDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

