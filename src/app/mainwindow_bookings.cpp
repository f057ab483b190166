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

int MainWindow::selectedBookingId() const
{
    const Booking *booking = m_calendarView ? m_calendarView->selectedBooking() : nullptr;
    return booking ? booking->id : 0;
}

int MainWindow::requireSelectedBooking()
{
    const int id = selectedBookingId();
    if (id <= 0)
        MessagePrompt::information(this, tr("Info"), tr("Bitte wählen Sie zuerst eine Buchung aus."));
    return id;
}

void MainWindow::onNewBooking()
{
    // The calendar's request without room and day: the editor opens unset.
    onNewBookingRequested(0, QDate());
}

void MainWindow::onShowBookingsList()
{
    auto *dialog = new QDialog(this);
    dialog->setWindowTitle(tr("Buchungsliste"));
    dialog->setMinimumSize(800, 600);
    auto *layout = new QVBoxLayout(dialog);
    auto *table = new QTableView(dialog);
    table->setObjectName(QStringLiteral("bookingListTable"));
    auto *rows = new BookingListModel(table);
    rows->setDataStore(m_dataStore.get());
    table->setModel(rows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A row opens its booking in the editor; the list follows what was saved.
    connect(table, &QTableView::doubleClicked, dialog, [this, rows](const QModelIndex &index) {
        if (const int id = rows->bookingIdAt(index.row()); id > 0)
            onBookingDoubleClicked(id);
    });
    table->resizeColumnsToContents();
    layout->addWidget(table);
    auto *close = new QPushButton(tr("Schließen"), dialog);
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addWidget(close);
    dialog->exec();
    dialog->deleteLater();
}

void MainWindow::onCheckInSelected()
{
    if (!m_dataStore || !m_calendarView) {
        MessagePrompt::warning(this, tr("Fehler"), tr("Daten nicht initialisiert."));
        return;
    }
    const int id = requireSelectedBooking();
    if (id <= 0)
        return;
    if (StayCommands::checkIn(m_dataStore.get(), id, this) != StayCommands::Outcome::Done)
        return;
    afterStayChanged(id, tr("Gast %1 wurde erfolgreich eingecheckt."));
}

void MainWindow::onCheckOutSelected()
{
    if (!m_dataStore || !m_calendarView) {
        MessagePrompt::warning(this, tr("Fehler"), tr("Daten nicht initialisiert."));
        return;
    }
    const int id = requireSelectedBooking();
    if (id <= 0)
        return;
    if (StayCommands::checkOut(m_dataStore.get(), id, this) != StayCommands::Outcome::Done)
        return;
    if (CheckOutInvoice::wanted(*m_dataStore, id))
        runInvoiceForm(id);
    afterStayChanged(id, tr("Gast %1 wurde erfolgreich ausgecheckt."));
}

void MainWindow::afterStayChanged(int bookingId, const QString &successText)
{
    // Saved at once like every other booking change: a stay's status is
    // not to be lost to a crash. The views followed the change signal.
    afterBookingsChanged();
    const Booking *booking = m_dataStore ? m_dataStore->bookingService().bookingById(bookingId) : nullptr;
    const Guest *guest = booking ? m_dataStore->guestService().guestById(booking->guest_id) : nullptr;
    // Named as the user knows the guest, not by the record's number.
    MessagePrompt::information(this, tr("Erfolg"), successText.arg(guest ? guestDisplayName(*guest) : tr("Unbekannt")));
}

void MainWindow::onSplitSelectedBooking()
{
    if (const int id = requireSelectedBooking(); id > 0)
        onSplitBookingRequested(id);
}

void MainWindow::onAddPaymentToBooking()
{
    if (const int id = requireSelectedBooking(); id > 0)
        onPaymentRequested(id);
}

void MainWindow::onCreateInvoiceForBooking()
{
    if (const int id = requireSelectedBooking(); id > 0)
        onInvoiceRequested(id);
}
