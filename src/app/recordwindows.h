#pragma once

#include "app/windowhandler.h"

#include <QObject>

#include <functional>

class AppContext;
class BookingDetailWindow;
class QAction;

// The windows on the house's records that the menus and the command bar
// open: properties and rental units, prices, extras, the archive and cash
// book, open invoices and reminders, and the iCalendar and bank statement
// imports. Each opens modally on the current model and closes when it is
// replaced; their edits reach the file through the window's save.
class RecordWindows : public WindowHandler
{
    Q_OBJECT

public:
    // What the windows hand back to the main window.
    struct Hooks {
        // The booking window for a booking over `parent` (the one opener
        // the main window has); a booking that is gone opens nothing.
        std::function<BookingDetailWindow *(int bookingId, QWidget *parent)> openBooking;
        // The booking editor, as a double click on the calendar opens it.
        std::function<void(int bookingId)> editBooking;
        // After the bank statement import, which may have changed payments
        // the views did not see change.
        std::function<void()> refreshAll;
        // After the iCalendar import: the calendar drawn again.
        std::function<void()> repaintCalendar;
    };

    RecordWindows(AppContext &context, WindowHooks window, Hooks hooks);

    // "Objektverwaltung", "Alle Zimmer", "Offene Rechnungen" (Ctrl+Shift+R),
    // "Zahlungserinnerungen" (Ctrl+Shift+M), "iCal-Import...",
    // "Kontoauszug importieren...".
    QAction *propertiesAction() const { return m_properties; }
    QAction *allRoomsAction() const { return m_allRooms; }
    QAction *openInvoicesAction() const { return m_openInvoices; }
    QAction *remindersAction() const { return m_reminders; }
    QAction *icalImportAction() const { return m_icalImport; }
    QAction *bankImportAction() const { return m_bankImport; }

    // The properties window on tab 0 (properties) or 1 (rental units); its
    // edits are saved once they pause and when it closes.
    void showProperties(int tab);
    void showPrices();
    void showArchive();
    void showCashBook();
    void showExtras();
    void showOpenInvoices();
    void showReminders();
    void importICal();
    void importBankStatement();

private:
    template <typename Dialog>
    bool runOnModel(const QString &missing, const std::function<void(Dialog &)> &prepare = {});

    Hooks m_back;
    QAction *m_properties = nullptr;
    QAction *m_allRooms = nullptr;
    QAction *m_openInvoices = nullptr;
    QAction *m_reminders = nullptr;
    QAction *m_icalImport = nullptr;
    QAction *m_bankImport = nullptr;
};
