/*
 * Checks the guest selection window and its entry point GuestPicker::open() against a store that
 * init() refills with two guests before each test. Two tests build the window directly to reach
 * its list and filter, the other two go through open() and take the result from the callback. The
 * opener hook is static and outlives a test, so the test that sets it also clears it.
 */
#include "booking/guestpicker.h"
#include "model/datastore.h"
#include "model/guestservice.h"

#include "promptrecorder.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

// The built-in main-contact picker.
class TestGuestPicker : public QObject
{
    Q_OBJECT

private slots:
    // Qt's test mode redirects the writable standard locations, so nothing stored by a test lands
    // among the user's own settings and data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void listsAndFiltersGuests();
    void selectReportsGuestAndCloses();
    void selectWithoutGuestWarns();
    void openerHookReplacesWindow();

private:
    std::unique_ptr<DataStore> store;
    // Id that addGuest() gave to Jonas Müller, who is added first but expected in row 1 of the
    // list.
    int muellerId = 0;
};

void TestGuestPicker::init()
{
    store = std::make_unique<DataStore>();
    Guest a;
    a.first_name = QStringLiteral("Jonas");
    a.last_name = QStringLiteral("Müller");
    a.city = QStringLiteral("Graz");
    muellerId = store->guestService().addGuest(a);
    Guest b;
    b.first_name = QStringLiteral("Anna");
    b.last_name = QStringLiteral("Berger");
    b.email = QStringLiteral("anna@example.org");
    store->guestService().addGuest(b);
}

void TestGuestPicker::listsAndFiltersGuests()
{
    QWidget editor;
    auto *window = new GuestSelectionWindow(store.get(), &editor);
    QCOMPARE(window->windowTitle(), QStringLiteral("Gast auswählen"));
    QVERIFY(window->isWindow());
    QCOMPARE(window->guestList()->count(), 2);
    // Berger was added after Müller and still comes first, so the list goes by last name. The city
    // stands in brackets for the guest who has one.
    QCOMPARE(window->guestList()->item(0)->text(), QStringLiteral("Berger, Anna"));
    QCOMPARE(window->guestList()->item(1)->text(), QStringLiteral("Müller, Jonas (Graz)"));

    // The lower-case text has to match the city "Graz". The next filter matches Anna's e-mail
    // address, which her row does not show.
    window->filterEdit()->setText(QStringLiteral("graz"));
    QCOMPARE(window->guestList()->count(), 1);
    QCOMPARE(window->guestList()->item(0)->data(Qt::UserRole).toInt(), muellerId);
    window->filterEdit()->setText(QStringLiteral("example.org"));
    QCOMPARE(window->guestList()->count(), 1);
    QCOMPARE(window->guestList()->item(0)->text(), QStringLiteral("Berger, Anna"));
}

void TestGuestPicker::selectReportsGuestAndCloses()
{
    QWidget editor;
    int chosenId = 0;
    GuestPicker::open(store.get(), &editor, [&](const Guest &guest) { chosenId = guest.id; });
    auto *window = editor.findChild<GuestSelectionWindow *>();
    QVERIFY(window);
    // The QPointer turns null when the window is destroyed, which lets the last check wait through
    // the event loop for the deletion.
    QPointer<GuestSelectionWindow> watch(window);
    window->guestList()->setCurrentRow(1);
    window->selectCurrent();
    QCOMPARE(chosenId, muellerId);
    QTRY_VERIFY(watch.isNull()); // deletes itself on close
}

void TestGuestPicker::selectWithoutGuestWarns()
{
    PromptRecorder prompts;
    QWidget editor;
    auto *window = new GuestSelectionWindow(store.get(), &editor);
    QSignalSpy selected(window, &GuestSelectionWindow::guestSelected);
    // This matches no name, city or address, so the list is empty and there is no guest to report.
    window->filterEdit()->setText(QStringLiteral("niemand"));
    window->selectCurrent();
    QCOMPARE(selected.size(), 0);
    QCOMPARE(prompts.titles(), QStringList{QStringLiteral("Fehler")});
    QCOMPARE(prompts.lastText(), QStringLiteral("Bitte wählen Sie einen Gast aus."));
}

void TestGuestPicker::openerHookReplacesWindow()
{
    QWidget editor;
    int calls = 0;
    GuestPicker::setOpener([&](DataStore *s, QWidget *w, const GuestPicker::Chosen &chosen) {
        ++calls;
        QCOMPARE(s, store.get());
        QCOMPARE(w, &editor);
        chosen(*s->guestService().guestById(muellerId));
    });
    int chosenId = 0;
    GuestPicker::open(store.get(), &editor, [&](const Guest &guest) { chosenId = guest.id; });
    // Cleared before the checks: a failing QCOMPARE returns at once and would leave a hook behind
    // that refers to locals of this test.
    GuestPicker::setOpener({});
    QCOMPARE(calls, 1);
    QCOMPARE(chosenId, muellerId);
    QVERIFY(!editor.findChild<GuestSelectionWindow *>());
}

QTEST_MAIN(TestGuestPicker)
#include "TestGuestPicker.moc"
