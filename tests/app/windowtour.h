#pragma once

// Walks the main window like a user on the first day: every entry of every
// menu, every button of the command bar and the docks, the calendar's
// context menus on a stay and on a free day, and from some windows the
// buttons that open the next one (the guest choice of the booking editor,
// the invoice viewer of the open invoices, its payments). Each window or
// dialog that opens is handed to the visitor while it is open and closed
// afterwards; modal ones are found from a timer while they run. The main
// window itself is the first stop. Message boxes of the program go to a
// PromptRecorder the test attaches to the main window.

#include "app/mainwindow.h"
#include "calendar_ui/calendarview.h"
#include "fixtures/stays.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "model/room.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <functional>
#include <memory>

class WindowTour
{
public:
    using Visitor = std::function<void(const QString &stop, QWidget *window)>;

    WindowTour(MainWindow &window, Visitor visitor)
        : m_window(window)
        , m_visit(std::move(visitor))
    {
    }

    // Two rooms, a guest with a stay from tomorrow that has a payment and
    // an open invoice: enough for every command to have something to show.
    DataStore *sampleModel()
    {
        auto *store = new DataStore;
        RoomType type;
        type.name = QStringLiteral("Doppelzimmer");
        type.max_capacity = 2;
        store->reference().addRoomType(type);
        QList<int> rooms;
        for (const QString &name : {QStringLiteral("101"), QStringLiteral("Ferienwohnung Seeblick")}) {
            Room room;
            room.name = name;
            room.room_type_id = type.id;
            rooms << store->reference().addRoom(room);
        }
        Guest guest = Fixtures::namedGuest(QStringLiteral("Anna"), QStringLiteral("Schmidt"));
        guest.email = QStringLiteral("anna.schmidt@example.org");
        const int guestId = store->guestService().addGuest(guest);
        Booking stay = Fixtures::stay(rooms.at(0), QDate::currentDate().addDays(1), 3);
        stay.guest_id = guestId;
        stay.adults = 2;
        const int bookingId = store->bookingService().addBooking(stay);
        m_stayId = bookingId;
        Invoice invoice;
        invoice.invoice_number = QStringLiteral("RE-2026-001");
        // Not tied to the stay, so "Rechnung erstellen" asks no question first.
        invoice.recipient_name = QStringLiteral("Anna Schmidt");
        invoice.issue_date = QDateTime::currentDateTime();
        invoice.setTotalAmount(240.0);
        store->invoicing().addInvoice(invoice);
        return store;
    }

    // The stay of the sample model, selected in the calendar.
    void selectStay()
    {
        auto *calendar = m_window.findChild<CalendarView *>();
        Booking *stay = m_window.dataStore()->bookingService().bookingById(m_stayId);
        if (calendar && stay)
            calendar->selectBooking(stay);
    }

    // Menu entries that end the session, leave the program or only toggle
    // a view are no stops.
    void setSkipped(const QStringList &entries) { m_skipped = entries; }

    void run()
    {
        m_visit(QStringLiteral("Hauptfenster"), &m_window);
        selectStay();
        menus();
        commandBar();
        docks();
        contextMenus();
    }

    void menus()
    {
        for (QAction *menuAction : m_window.menuBar()->actions()) {
            if (menuAction->menu())
                entries(menuAction->menu(), menuAction->text());
        }
    }

    void commandBar()
    {
        auto *bar = m_window.findChild<QToolBar *>(QStringLiteral("commandBar"));
        if (!bar)
            return;
        for (QPushButton *button : bar->findChildren<QPushButton *>())
            press(QStringLiteral("Befehlsleiste › ") + plain(button->text().isEmpty() ? button->toolTip() : button->text()), button);
    }

    void docks()
    {
        for (QDockWidget *dock : m_window.findChildren<QDockWidget *>()) {
            for (QPushButton *button : dock->findChildren<QPushButton *>())
                press(dock->windowTitle() + QStringLiteral(" › ") + plain(button->text()), button);
            // A double click on the first row opens what the row stands for.
            for (QAbstractItemView *view : dock->findChildren<QAbstractItemView *>()) {
                const QModelIndex first = view->model() ? view->model()->index(0, 0) : QModelIndex();
                if (first.isValid())
                    stop(dock->windowTitle() + QStringLiteral(" › Doppelklick"), [view, first] { emit view->doubleClicked(first); });
            }
        }
    }

    void contextMenus()
    {
        auto *calendar = m_window.findChild<CalendarView *>();
        const Booking *stay = m_window.dataStore()->bookingService().bookingById(m_stayId);
        if (!calendar || !stay)
            return;
        selectStay();
        const QRect bar = calendar->bookingRect(*stay);
        if (bar.isValid()) {
            std::unique_ptr<QMenu> menu(calendar->buildContextMenu(bar.center(), calendar));
            if (menu)
                entries(menu.get(), QStringLiteral("Kontextmenü Buchung"));
        }
        // A free day in the row below the stay.
        const QPoint free(bar.center().x(), bar.center().y() + calendar->rowHeight(0));
        std::unique_ptr<QMenu> menu(calendar->buildContextMenu(free, calendar));
        if (menu)
            entries(menu.get(), QStringLiteral("Kontextmenü Tag"));
    }

    // Triggers `open`, hands the window it brings up to the visitor and to
    // the way further in, and closes it. False when nothing opened.
    bool stop(const QString &name, const std::function<void()> &open)
    {
        // The commands on "the selected stay" find one at every stop.
        selectStay();
        const QSet<QWidget *> before = shownWindows();
        bool seen = false;
        QTimer poll;
        poll.setInterval(10);
        auto look = [&] {
            if (seen)
                return;
            QWidget *opened = newWindow(before);
            if (!opened)
                return;
            seen = true;
            poll.stop();
            handle(name, opened);
        };
        QObject::connect(&poll, &QTimer::timeout, &poll, look);
        poll.start();
        open();
        if (!seen)
            (void)QTest::qWaitFor([&] { look(); return seen; }, 150);
        poll.stop();
        if (!seen)
            m_nothingOpened << name;
        // Windows that delete themselves on close go before the next stop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return seen;
    }

    // The stops that brought up a window, as "stop: class \"title\"".
    QStringList visited;
    QStringList nothingOpened() const { return m_nothingOpened; }

private:
    static QString plain(QString text)
    {
        return text.remove(QLatin1Char('&'));
    }

    void entries(QMenu *menu, const QString &path)
    {
        for (QAction *action : menu->actions()) {
            if (action->isSeparator() || !action->isEnabled())
                continue;
            const QString text = plain(action->text()).section(QLatin1Char('\t'), 0, 0);
            if (action->menu()) {
                entries(action->menu(), path + QStringLiteral(" › ") + text);
                continue;
            }
            if (action->isCheckable() || m_skipped.contains(text))
                continue;
            QPointer<QAction> guard(action);
            stop(path + QStringLiteral(" › ") + text, [guard] {
                if (guard)
                    guard->trigger();
            });
        }
    }

    void press(const QString &name, QAbstractButton *button)
    {
        if (!button->isVisible() || !button->isEnabled() || button->isCheckable()
            || m_skipped.contains(plain(button->text())))
            return;
        QPointer<QAbstractButton> guard(button);
        stop(name, [guard] {
            if (guard)
                guard->click();
        });
    }

    static bool isFramed(const QWidget *widget)
    {
        const Qt::WindowType type = widget->windowType();
        return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet;
    }

    QSet<QWidget *> shownWindows() const
    {
        QSet<QWidget *> shown;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && isFramed(widget))
                shown.insert(widget);
        }
        return shown;
    }

    QWidget *newWindow(const QSet<QWidget *> &before) const
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && !before.contains(modal) && modal->isVisible())
            return modal;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && isFramed(widget) && !before.contains(widget) && widget != &m_window)
                return widget;
        }
        return nullptr;
    }

    // Turns every tab widget above `widget` to the page that holds it.
    static void showPageOf(QWidget *widget)
    {
        for (QWidget *page = widget; page && page->parentWidget(); page = page->parentWidget()) {
            auto *stack = qobject_cast<QStackedWidget *>(page->parentWidget());
            if (auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr)
                tabs->setCurrentWidget(page);
        }
    }

    // The buttons that lead further in, by the class of the window.
    void goFurther(const QString &name, QWidget *window)
    {
        const QString kind = QString::fromLatin1(window->metaObject()->className());
        static const QList<QPair<QString, QString>> further = {
            {QStringLiteral("BookingDialog"), QStringLiteral("Gast hinzufügen")},
            {QStringLiteral("OpenInvoicesDialog"), QStringLiteral("Rechnung anzeigen")},
            {QStringLiteral("InvoiceViewerDialog"), QStringLiteral("Zahlungen")},
        };
        for (const auto &[windowClass, buttonText] : further) {
            if (windowClass != kind || m_wentFurther.contains(kind + buttonText))
                continue;
            // Pages are made when turned to: look through each first.
            for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
                const int shown = tabs->currentIndex();
                for (int page = 0; page < tabs->count(); ++page)
                    tabs->setCurrentIndex(page);
                tabs->setCurrentIndex(shown);
            }
            // The first row of its lists is the one the button acts on.
            for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>()) {
                if (view->model() && view->model()->rowCount() > 0 && view->isVisible())
                    view->setCurrentIndex(view->model()->index(0, 0));
            }
            for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
                if (plain(button->text()).startsWith(buttonText) && button->isEnabled()) {
                    showPageOf(button);
                    QPointer<QAbstractButton> guard(button);
                    if (stop(name + QStringLiteral(" › ") + buttonText, [guard] {
                            if (guard)
                                guard->click();
                        }))
                        m_wentFurther.insert(kind + buttonText);
                    break;
                }
            }
        }
    }

    void handle(const QString &name, QWidget *opened)
    {
        QPointer<QWidget> window(opened);
        (void)QTest::qWaitForWindowExposed(opened, 2000);
        QApplication::processEvents();
        if (!window)
            return;
        visited << QStringLiteral("%1: %2 \"%3\"").arg(name, QString::fromLatin1(window->metaObject()->className()),
                                                      window->windowTitle());
        m_visit(name, window);
        if (window)
            goFurther(name, window);
        if (!window)
            return;
        if (auto *dialog = qobject_cast<QDialog *>(window.data()))
            dialog->done(QDialog::Rejected);
        else
            window->close();
        if (window && window->isVisible())
            window->hide();
        QApplication::processEvents();
    }

    MainWindow &m_window;
    Visitor m_visit;
    QStringList m_skipped;
    QStringList m_nothingOpened;
    QSet<QString> m_wentFurther;
    int m_stayId = 0;
};
