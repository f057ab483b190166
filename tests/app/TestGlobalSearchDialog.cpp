// The global search dialog on a model of its own: when it searches, what
// its tabs show, and what opening a hit emits.

#include "app/globalsearchdialog.h"
#include "fixtures/stays.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "support/testmain.h"
#include "ui/languagemanager.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

// Each test starts from the same small data set that init() builds, types into the search field or
// calls performSearch(), and then reads the label, the tab titles and the four result tables. The
// names overlap on purpose: "ann" is in all three guests, "anna" in two of them, and "weber" in
// one guest, the booking and the invoice.
class TestGlobalSearchDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void searchesAfterTheTypingPauses();
    void returnSearchesAtOnceAndBlanksClear();
    void withoutAModelNothingHappens();
    void openingAHitEmitsItsId_data();
    void openingAHitEmitsItsId();
    void sortedRowsOpenTheRecordTheyShow();
    void escapeAndEnter();
    void hiddenTabsFitTheirColumnsWhenShown();
    void followsChangesOfTheModel();

private:
    // findChild() returns the first label it meets, so this holds only while the summary is the
    // first QLabel below the dialog.
    QString summary() const { return m_dialog->findChild<QLabel *>()->text(); }
    QStringList tabTitles() const
    {
        QStringList titles;
        auto *tabs = m_dialog->findChild<QTabWidget *>();
        for (int i = 0; i < tabs->count(); ++i)
            titles << tabs->tabText(i);
        return titles;
    }
    QLineEdit *field() const { return m_dialog->findChild<QLineEdit *>(); }

    // Declared before the dialog, so that it is destroyed after it: the dialog is given a plain
    // pointer to this store.
    std::unique_ptr<DataStore> m_store;
    std::unique_ptr<GlobalSearchDialog> m_dialog;
    // Ids by a short key: guests under their first name, the others under "room", "booking" and
    // "invoice". The data rows name records by these keys because the ids exist only once init()
    // has run.
    QMap<QString, int> m_ids;
};

void TestGlobalSearchDialog::initTestCase()
{
    // The German catalogue as the program loads it: it holds the plural forms.
    QStandardPaths::setTestModeEnabled(true);
    // Stored before initialize() runs, because the tests compare with the German texts, singular
    // and plural included.
    QSettings().setValue(QStringLiteral("ui/language"), QStringLiteral("de"));
    LanguageManager::instance()->initialize(qApp);
}

// Records are added in the order they depend on each other: the booking needs the ids of the room
// and of Anna, so both come first. The dialog is made last, on a filled store.
void TestGlobalSearchDialog::init()
{
    m_store = std::make_unique<DataStore>();
    m_ids.clear();
    for (const auto &[first, last] : QList<QPair<QString, QString>>{{"Anna", "Weber"}, {"Hanna", "Adler"},
                                                                    {"Zoe", "Anner"}}) {
        Guest guest = Fixtures::namedGuest(first, last);
        m_ids.insert(first, m_store->guestService().addGuest(guest));
    }
    Room room;
    room.name = QStringLiteral("Annex");
    m_ids.insert(QStringLiteral("room"), m_store->reference().addRoom(room));
    Booking booking = Fixtures::stay(m_ids.value(QStringLiteral("room")), QDate(2026, 7, 1), 2);
    booking.guest_id = m_ids.value(QStringLiteral("Anna"));
    m_ids.insert(QStringLiteral("booking"), m_store->bookingService().addBooking(booking));
    Invoice invoice;
    invoice.invoice_number = QStringLiteral("RE-1");
    invoice.recipient_name = QStringLiteral("Anna Weber");
    m_ids.insert(QStringLiteral("invoice"), m_store->invoicing().addInvoice(invoice));
    m_dialog = std::make_unique<GlobalSearchDialog>(m_store.get());
    m_dialog->show();
    // The tests send clicks and keys and read column widths, which need a window that is really on
    // screen and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
}

void TestGlobalSearchDialog::cleanup()
{
    // The dialog goes first, since it still points at the store.
    m_dialog.reset();
    m_store.reset();
}

void TestGlobalSearchDialog::searchesAfterTheTypingPauses()
{
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Globale Suche"));
    QCOMPARE(tabTitles(), (QStringList{"Gäste", "Buchungen", "Zimmer", "Rechnungen"}));
    // Started before the first key, so the measured time covers the whole pause after the last one
    // and cannot come out shorter than the delay.
    QElapsedTimer typing;
    typing.start();
    QTest::keyClicks(field(), QStringLiteral("anna"));
    // Right after typing the prompt must still stand; a search on every key would already have
    // replaced it.
    QCOMPARE(summary(), QStringLiteral("Geben Sie einen Suchbegriff ein..."));
    QTRY_COMPARE(summary(), QStringLiteral("4 Ergebnisse für 'anna' gefunden"));
    QVERIFY(typing.elapsed() >= GlobalSearchDialog::DebounceMs);
    // "anna" is also inside "Hanna", which makes two guests. The booking counts through its guest
    // and the invoice through its recipient, while "Annex" lacks the last letter: 2 + 1 + 0 + 1
    // gives the 4 of the summary.
    QCOMPARE(tabTitles(), (QStringList{"Gäste (2)", "Buchungen (1)", "Zimmer (0)", "Rechnungen (1)"}));
}

void TestGlobalSearchDialog::returnSearchesAtOnceAndBlanksClear()
{
    field()->setText(QStringLiteral("Zoe"));
    QTest::keyClick(field(), Qt::Key_Return);
    // Compared without waiting, so the search must have run inside the key press and not after the
    // typing delay.
    QCOMPARE(summary(), QStringLiteral("1 Ergebnis für 'Zoe' gefunden"));
    // The dialog stays open: Return is the search field's.
    QVERIFY(m_dialog->isVisible());
    field()->setText(QStringLiteral("xyz"));
    m_dialog->findChild<QPushButton *>()->click(); // "Suchen"
    QCOMPARE(summary(), QStringLiteral("Keine Ergebnisse für 'xyz' gefunden"));
    // A term of blanks counts as none: the prompt returns, and the earlier results are emptied
    // instead of being left under it.
    field()->setText(QStringLiteral("   "));
    QTest::keyClick(field(), Qt::Key_Return);
    QCOMPARE(summary(), QStringLiteral("Geben Sie einen Suchbegriff ein..."));
    QCOMPARE(tabTitles(), (QStringList{"Gäste (0)", "Buchungen (0)", "Zimmer (0)", "Rechnungen (0)"}));
    QCOMPARE(m_dialog->table(0)->model()->rowCount(), 0);
}

void TestGlobalSearchDialog::withoutAModelNothingHappens()
{
    // A dialog without a store must survive a search with a real term and keep showing the prompt.
    GlobalSearchDialog dialog(nullptr);
    dialog.findChild<QLineEdit *>()->setText(QStringLiteral("anna"));
    dialog.performSearch();
    QCOMPARE(dialog.findChild<QLabel *>()->text(), QStringLiteral("Geben Sie einen Suchbegriff ein..."));
}

void TestGlobalSearchDialog::openingAHitEmitsItsId_data()
{
    // The tab number picks both the table and the signal expected. The clicked column differs from
    // row to row, so a hit has to open from cells other than the first as well.
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("column"); // clicked
    QTest::newRow("guest") << 0 << "Zoe" << 1;
    QTest::newRow("booking") << 1 << "booking" << 2;
    QTest::newRow("room") << 2 << "room" << 0;
    QTest::newRow("invoice") << 3 << "invoice" << 5;
}

void TestGlobalSearchDialog::openingAHitEmitsItsId()
{
    QFETCH(int, tab);
    QFETCH(QString, record);
    QFETCH(int, column);
    QSignalSpy guests(m_dialog.get(), &GlobalSearchDialog::guestSelected);
    QSignalSpy bookings(m_dialog.get(), &GlobalSearchDialog::bookingSelected);
    QSignalSpy rooms(m_dialog.get(), &GlobalSearchDialog::roomSelected);
    QSignalSpy invoices(m_dialog.get(), &GlobalSearchDialog::invoiceSelected);
    // In tab order, so that spies[tab] is the signal belonging to the tab under test.
    QSignalSpy *spies[] = {&guests, &bookings, &rooms, &invoices};
    // Each term leaves exactly one row in the tab under test: "zoe" one guest, "anne" the room
    // "Annex", and "weber" the booking or the invoice of Anna Weber.
    field()->setText(record == QLatin1String("Zoe") ? QStringLiteral("zoe") : QStringLiteral("anne"));
    if (tab == 1 || tab == 3)
        field()->setText(QStringLiteral("weber"));
    m_dialog->performSearch();
    m_dialog->findChild<QTabWidget *>()->setCurrentIndex(tab);
    QTableView *view = m_dialog->table(tab);
    QCOMPARE(view->model()->rowCount(), 1);
    const QRect cell = view->visualRect(view->model()->index(0, column));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    // A single click comes first, and both together must yield one signal, so a hit is not
    // reported twice.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    for (int i = 0; i < 4; ++i)
        QCOMPARE(spies[i]->size(), i == tab ? 1 : 0);
    QCOMPARE(spies[tab]->first().first().toInt(), m_ids.value(record));
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QVERIFY(!m_dialog->isVisible());
}

void TestGlobalSearchDialog::sortedRowsOpenTheRecordTheyShow()
{
    field()->setText(QStringLiteral("ann"));
    m_dialog->performSearch();
    QTableView *view = m_dialog->table(0);
    // The hidden column carries the record's id, which is how a row is tied to its record whatever
    // the sorting.
    QVERIFY(view->isColumnHidden(3));
    view->sortByColumn(0, Qt::AscendingOrder);
    const QStringList expected{"Adler, Hanna", "Anner, Zoe", "Weber, Anna"};
    for (int row = 0; row < 3; ++row)
        QCOMPARE(view->model()->index(row, 0).data().toString(), expected.at(row));
    QSignalSpy guests(m_dialog.get(), &GlobalSearchDialog::guestSelected);
    // After sorting, row 1 shows Zoe, although Hanna was the second guest added. Taking the row
    // number as a position in the order of adding would give the wrong id.
    m_dialog->onResultDoubleClicked(1, 0);
    QCOMPARE(guests.first().first().toInt(), m_ids.value(QStringLiteral("Zoe")));
    QCOMPARE(view->model()->index(1, 3).data().toString(), QString::number(m_ids.value(QStringLiteral("Zoe"))));
}

void TestGlobalSearchDialog::escapeAndEnter()
{
    field()->setText(QStringLiteral("anna"));
    m_dialog->performSearch();
    QSignalSpy guests(m_dialog.get(), &GlobalSearchDialog::guestSelected);
    QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(guests.size(), 0);

    // Escape only hid the dialog, so the results of the search are still there when it is shown
    // again.
    m_dialog->show();
    QTableView *view = m_dialog->table(0);
    view->setFocus();
    view->selectRow(0);
    // Read before Return is pressed: "anna" finds two guests, and the test does not presume which
    // of them is in the first row.
    const int shown = view->model()->index(0, 3).data(Qt::UserRole).toInt();
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(guests.size(), 1);
    QCOMPARE(guests.first().first().toInt(), shown);
}

void TestGlobalSearchDialog::hiddenTabsFitTheirColumnsWhenShown()
{
    field()->setText(QStringLiteral("weber"));
    m_dialog->performSearch();
    // Lets work queued by the search finish first. No events are processed after the tab change,
    // so the widths must be set during the change itself.
    QCoreApplication::processEvents();
    m_dialog->findChild<QTabWidget *>()->setCurrentIndex(1);
    // Fitted as soon as the tab is current, before it is painted.
    QTableView *view = m_dialog->table(1);
    for (int column : {3, 4, 5}) {
        // The wider of cells and header is the fitted width. The cast is needed because QTableView
        // makes sizeHintForColumn() protected, while it is public in QAbstractItemView.
        const int fitted = std::max(static_cast<QAbstractItemView *>(view)->sizeHintForColumn(column),
                                    view->horizontalHeader()->sectionSizeHint(column));
        QCOMPARE(view->columnWidth(column), fitted);
    }
    QCOMPARE(view->model()->index(0, 3).data().toString(), QStringLiteral("01.07.2026 – 03.07.2026"));
}

void TestGlobalSearchDialog::followsChangesOfTheModel()
{
    field()->setText(QStringLiteral("zoe"));
    m_dialog->performSearch();
    QCOMPARE(m_dialog->table(0)->model()->rowCount(), 1);
    Guest second = Fixtures::namedGuest(QStringLiteral("Zoe"), QStringLiteral("Neu"));
    m_store->guestService().addGuest(second);
    // The same term is searched again after the store has changed; a result kept by its text would
    // still show one row.
    m_dialog->performSearch();
    QCOMPARE(m_dialog->table(0)->model()->rowCount(), 2);
}

QUELMONT_TEST_MAIN(TestGlobalSearchDialog)
#include "TestGlobalSearchDialog.moc"
