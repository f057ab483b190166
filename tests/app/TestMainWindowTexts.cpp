// What the main window says and in which language: dates and names from
// the chosen language, Qt's own buttons in it, one form of address, every
// text translatable; and that it fits a small screen and opens on today.

#include "app/mainwindow.h"
#include "onboarding/firststartflags.h"
#include "support/testmain.h"

#include "booking_ui/paymentdialog.h"
#include "booking_ui/simpleinvoicedialog.h"
#include "booking_ui/splitbookingdialog.h"
#include "calendar_ui/calendarview.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "ui/kpicard.h"
#include "ui/languagemanager.h"
#include "support/testappdata.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <QTreeView>
#include <QTest>

namespace {

const QString kMark = QStringLiteral("\u2039");

// Hands out every text it is asked for with a mark in front, so a text
// that reaches the screen without the mark never asked for translation.
class MarkingTranslator : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *, const char *source, const char *, int) const override
    {
        return kMark + QString::fromUtf8(source);
    }
};

// Names written out here rather than asked of QLocale, which is what the
// window is meant to use.
QString germanLongDate(const QDate &date)
{
    static const QStringList days{"Montag", "Dienstag", "Mittwoch", "Donnerstag",
                                  "Freitag", "Samstag", "Sonntag"};
    static const QStringList months{"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli",
                                    "August", "September", "Oktober", "November", "Dezember"};
    return QStringLiteral("%1, %2. %3 %4")
        .arg(days.at(date.dayOfWeek() - 1))
        .arg(date.day())
        .arg(months.at(date.month() - 1))
        .arg(date.year());
}

bool hasLetters(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); });
}

// Every text of the window a user reads, with where it stands.
QStringList visibleTexts(MainWindow &window)
{
    QStringList texts;
    auto add = [&texts](const char *where, const QString &text) {
        if (hasLetters(text))
            texts << QStringLiteral("%1: %2").arg(QLatin1String(where), text);
    };
    add("title", window.windowTitle());
    for (QAction *menu : window.menuBar()->actions()) {
        add("menu", menu->text());
        for (QAction *entry : menu->menu()->actions())
            add("entry", entry->text());
    }
    for (QToolBar *bar : window.findChildren<QToolBar *>()) {
        add("toolbar", bar->windowTitle());
        for (QAction *action : bar->actions()) {
            add("toolbar action", action->text());
            add("toolbar tip", action->toolTip());
        }
    }
    for (QDockWidget *dock : window.findChildren<QDockWidget *>())
        add("dock", dock->windowTitle());
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        add("button", button->text());
        add("button tip", button->toolTip());
    }
    QSet<QLabel *> figures;
    for (KpiCard *card : window.findChildren<KpiCard *>())
        figures << card->valueLabel();
    for (QLabel *label : window.findChildren<QLabel *>()) {
        if (!figures.contains(label))
            add("label", label->text());
    }
    for (QLineEdit *edit : window.findChildren<QLineEdit *>())
        add("placeholder", edit->placeholderText());
    // Each language is named in itself, never translated.
    QStringList languageNames;
    for (const LanguageInfo &language : LanguageManager::instance()->availableLanguages())
        languageNames << language.name;
    for (QComboBox *combo : window.findChildren<QComboBox *>()) {
        for (int i = 0; i < combo->count(); ++i) {
            if (!languageNames.contains(combo->itemText(i)))
                add("choice", combo->itemText(i));
        }
    }
    for (QTreeView *tree : window.findChildren<QTreeView *>()) {
        if (tree->isHeaderHidden() || !tree->model())
            continue;
        for (int column = 0; column < tree->model()->columnCount(); ++column)
            add("column", tree->model()->headerData(column, Qt::Horizontal).toString());
    }
    add("status", window.statusBar()->currentMessage());
    return texts;
}

// Answers the next message box with its first button and keeps its text
// and the texts of its buttons.
struct SeenBox {
    QString text;
    QStringList buttons;
};

void answerBoxes(QObject *owner, QList<SeenBox> *seen)
{
    auto *timer = new QTimer(owner);
    QObject::connect(timer, &QTimer::timeout, owner, [seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        SeenBox entry{box->text(), {}};
        for (QAbstractButton *button : box->buttons())
            entry.buttons << button->text();
        seen->append(entry);
        box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes)->click() : box->accept();
    });
    timer->start(20);
}

} // namespace

class TestMainWindowTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void dashboardDateInTheLanguage();
    void recordDialogDatesAreNumeric();
    void firstStartAsksPolitelyWithGermanButtons();
    void everyVisibleTextIsTranslatable();
    void fitsASmallScreen();
    void calendarOpensOnToday();
};

void TestMainWindowTexts::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(QStringLiteral("Quelmont"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quelmont"));
    // As at start-up on a machine whose system locale is C.
    QLocale::setDefault(QLocale::c());
    QSettings().setValue(QStringLiteral("ui/language"), QStringLiteral("de"));
    LanguageManager::instance()->initialize(qApp);
}

void TestMainWindowTexts::init()
{
    TestSupport::clearAppData();
    QSettings(QStringLiteral("QuelmontOstrel"), QStringLiteral("WindowState")).clear();
}

void TestMainWindowTexts::dashboardDateInTheLanguage()
{
    MainWindow window;
    QLabel *subtitle = nullptr;
    for (QLabel *label : window.findChildren<QLabel *>()) {
        if (label->property("variant").toString() == QLatin1String("subtitle"))
            subtitle = label;
    }
    QVERIFY(subtitle);
    QCOMPARE(subtitle->text(), QStringLiteral("Heute ") + germanLongDate(QDate::currentDate()));
}

void TestMainWindowTexts::recordDialogDatesAreNumeric()
{
    DataStore store;
    Booking booking;
    booking.room_id = 1;
    booking.start_date = QDateTime(QDate(2026, 12, 20), QTime(0, 0));
    booking.end_date = QDateTime(QDate(2026, 12, 24), QTime(0, 0));
    booking.id = store.bookingService().addBooking(booking);

    PaymentDialog payment(&store, &booking);
    SimpleInvoiceDialog invoice(&store, booking, false);
    SplitBookingDialog split(&store, &booking);
    int seen = 0;
    for (QDialog *dialog : std::initializer_list<QDialog *>{&payment, &invoice, &split}) {
        for (QDateEdit *edit : dialog->findChildren<QDateEdit *>()) {
            edit->setDate(QDate(2026, 12, 21));
            QCOMPARE(edit->text(), QStringLiteral("21.12.2026"));
            ++seen;
        }
    }
    QCOMPARE(seen, 4);
}

void TestMainWindowTexts::firstStartAsksPolitelyWithGermanButtons()
{
    // The question after a finished or skipped quick start.
    FirstStartFlags::markQuickStartDone();
    MainWindow window;
    QList<SeenBox> seen;
    answerBoxes(this, &seen);
    window.initializeData();
    QTRY_COMPARE(seen.size(), 1);
    QCOMPARE(seen.first().text, QStringLiteral("Keine Datendatei gefunden.\n\nMöchten Sie:\n"
                                               "• Ja    = Neue leere Datenbank starten\n"
                                               "• Nein  = Backup-Datei oder .zqdb importieren"));
    QStringList buttons = seen.first().buttons;
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"&Ja", "&Nein"}));
}

void TestMainWindowTexts::everyVisibleTextIsTranslatable()
{
    MarkingTranslator marking;
    QVERIFY(QCoreApplication::installTranslator(&marking));
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QStringList texts = visibleTexts(window);
    QCoreApplication::removeTranslator(&marking);

    QVERIFY(texts.size() > 100);
    QStringList untranslated;
    for (const QString &text : texts) {
        if (!text.contains(QStringLiteral(": ") + kMark))
            untranslated << text;
    }
    QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QLatin1Char('\n'))));
}

void TestMainWindowTexts::fitsASmallScreen()
{
    // A 1280x720 screen less a panel and the title bar.
    const QSize room(1280, 720 - 32 - 40);
    MainWindow window;
    QVERIFY(window.minimumWidth() <= room.width() && window.minimumHeight() <= room.height());
    // The layout needs no more than that either, so nothing is cut off.
    const QSize needed = window.minimumSizeHint();
    QVERIFY2(needed.width() <= window.minimumWidth() && needed.height() <= window.minimumHeight(),
             qPrintable(QStringLiteral("%1x%2").arg(needed.width()).arg(needed.height())));

    window.resize(window.minimumSize());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.size(), window.minimumSize());
    auto *commandBar = window.findChild<QToolBar *>(QStringLiteral("commandBar"));
    QVERIFY(commandBar->isVisible());
    QVERIFY(commandBar->geometry().right() < window.width());
    // What does not fit is behind the bar's overflow button, which shows.
    auto *more = commandBar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    QVERIFY(more && more->isVisible());
    QVERIFY(commandBar->rect().contains(more->geometry()));
    QVERIFY(QFontMetrics(more->font()).inFont(more->text().at(0)));
    for (const char *name : {"objects_dock", "guests_dock"}) {
        auto *dock = window.findChild<QDockWidget *>(QLatin1String(name));
        QVERIFY(dock->isVisible());
        QVERIFY(dock->width() >= 150);
        QVERIFY(window.rect().contains(dock->geometry()));
    }
    // The page is too low for four rooms above the booking list's rows:
    // the list keeps rows in view, the calendar its header and a room.
    auto *calendar = window.findChild<CalendarView *>();
    QVERIFY(calendar->viewport()->width() >= 400);
    QVERIFY2(calendar->viewport()->height() >= calendar->verticalHeader()->defaultSectionSize(),
             qPrintable(QString::number(calendar->viewport()->height())));
    auto *split = window.findChild<QSplitter *>(QStringLiteral("calendarSplitter"));
    QTableView *list = split->widget(1)->findChild<QTableView *>();
    QVERIFY2(list->viewport()->height() >= 2 * list->verticalHeader()->defaultSectionSize(),
             qPrintable(QString::number(list->viewport()->height())));
}

void TestMainWindowTexts::calendarOpensOnToday()
{
    MainWindow window;
    window.resize(1400, 900);
    auto *calendar = window.findChild<CalendarView *>();
    window.show();
    // Nothing has been painted yet and no timer has run: the view is on
    // today already.
    const int first = calendar->columnAtX(calendar->roomColumnPaintWidth() + 1);
    const int last = calendar->columnAtX(calendar->viewport()->width() - 1);
    QVERIFY(first >= 1 && last > first);
    const QDate today = QDate::currentDate();
    QVERIFY2(calendar->startDate().addDays(first - 1) <= today && today <= calendar->startDate().addDays(last - 1),
             qPrintable(calendar->startDate().addDays(first - 1).toString(Qt::ISODate)));
}

QUELMONT_TEST_MAIN(TestMainWindowTexts)
#include "TestMainWindowTexts.moc"
