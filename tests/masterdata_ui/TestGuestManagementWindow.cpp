/*
 * Drives the guest window through its own widgets on a fresh DataStore and compares what reaches
 * the store, the prompts and the screen. A test usually puts its guests into the store, opens a
 * window, types or clicks, and then reads both sides. Questions go to a PromptRecorder, which has
 * to be attached to a window and given its answers before the action that asks. Changes are also
 * made straight in the store, as from elsewhere, and the open window has to follow them row by
 * row. The window works on the store it was given, so a store that ends earlier is first taken
 * away from it.
 */
#include "masterdata_ui/guestlistmodel.h"
#include "masterdata_ui/guestmanagementwindow.h"
#include "masterdata_ui/postalcodeservice.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/editgate.h"
#include "model/guestservice.h"
#include "model/invoicerecipient.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "support/testmain.h"
#include "ui/languagemanager.h"
#include "ui/forminput.h"
#include "ui/iconfont.h"
#include "ui/thememanager.h"

#include "../booking_ui/promptrecorder.h"
#include "../ui/painttextrecorder.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <QTreeView>
#include <QWheelEvent>

#include <functional>
#include <memory>

// Qt Test runs the private slots in the order declared, each with the rows of its _data function
// where there is one. Settings, the application's style sheet and the table of postal codes are
// shared by the whole process, so a test that changes one of them puts it back itself.
class TestGuestManagementWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void frameAfterConstruction();
    void listSearchAndBirthdays();
    void choosingAnotherGuestAsksFirst();
    void newGuestIsSavedFromTheCard();
    void refusedSaveAndAutosave();
    void duplicateBox_data();
    void duplicateBox();
    void mergeFromNewCardKeepsStoredGuest();
    void mergeFromStoredCardTakesOverDuplicate();
    void contactRowsAreStoredWithTheCard();
    void contactRowsFillTheGuestsEmailAndPhone();
    void notes();
    void historyOfBookingsInvoicesAndLetters();
    void customGroups();
    void selectionModeHandsBackOnlyOnChoice();
    void targetBooking();
    void deleteGuest();
    void closeWithUnsavedChanges();
    void postalCodeCompletion();
    void postcodeFieldShowsTheCodeUnclipped_data();
    void postcodeFieldShowsTheCodeUnclipped();
    void postcodeIsStoredAsTyped_data();
    void postcodeIsStoredAsTyped();
    void wheelLeavesClosedCombosAlone();
    void groupNamesShowWhole_data();
    void groupNamesShowWhole();
    void dateCalendarsOpenNearTheirDay_data();
    void dateCalendarsOpenNearTheirDay();
    void exportReadByPythonAndLibreOffice();
    void failedExportWriteIsReported();
    void importCommand();
    void followsModelChangesAndReplacement();
    void listFollowsOutsideChangesRowByRow();
    void editUnderASearchListsOrUnlistsTheGuest();
    void searchesInARowSeeEveryChange();
    void groupsFollowOutsideChangesRowByRow_data();
    void groupsFollowOutsideChangesRowByRow();
    void cardWithEditsIsNotWrittenOverAChangeElsewhere();
    void readOnlyUserReadsTheCardOnly();
    void openingChangesNothing_data();
    void openingChangesNothing();

private:
    // A window on the store, shown, with the prompts recorded.
    std::unique_ptr<GuestManagementWindow> openWindow();
    // Returns the id of the stored guest, by which the tests find it again.
    int addGuest(const QString &first, const QString &last, const QString &email = QString());
    // Gives -1 for a guest the list does not show, for example one that a search leaves out.
    int rowOf(GuestManagementWindow &window, int guestId) const;
    void clickRow(GuestManagementWindow &window, int guestId);
    // Runs `act` on the next modal dialog of type T as soon as it is shown.
    template<typename T>
    void answerNextDialog(std::function<void(T *)> act);
    // Answers the next file dialog with `path`.
    void chooseFile(GuestManagementWindow &window, const QString &path);
    // Exports through the window's button into `path`.
    void exportTo(GuestManagementWindow &window, const QString &path);
    static QString tool(const char *name);

    // Made anew for each test and each data row by init(), so counts of guests start at zero.
    std::unique_ptr<DataStore> store;
    std::unique_ptr<PromptRecorder> prompts;
    QList<QStringList> askedFiles; // kind, title, proposed name, filter
};

void TestGuestManagementWindow::initTestCase()
{
    // Comes first because QSettings follows the test locations of QStandardPaths on XDG platforms;
    // the language written below then stays out of the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    qunsetenv("USERNAME");
    // The German catalogue as the program loads it: it holds the plural forms.
    QSettings().setValue(QStringLiteral("ui/language"), QStringLiteral("de"));
    // Has to follow the setting above, which it is meant to pick up: the tests compare German
    // texts, with plurals such as "1 Adresse" and "0 Adressen".
    LanguageManager::instance()->initialize(qApp);
    // As at the program's start: the wheel scrolls the card, not its fields.
    FormInput::installForApplication();
}

void TestGuestManagementWindow::init()
{
    store = std::make_unique<DataStore>();
    prompts = std::make_unique<PromptRecorder>();
}

void TestGuestManagementWindow::cleanup()
{
    // Tests read askedFiles.first(), so requests left from the test before would be taken for
    // their own.
    askedFiles.clear();
    prompts.reset();
    store.reset();
}

// The recorder is attached before the window is shown, so a question asked during opening is
// recorded too. The window is made active because some tests check the keyboard focus or type into
// fields. The caller owns it, and it has to go before the store does.
std::unique_ptr<GuestManagementWindow> TestGuestManagementWindow::openWindow()
{
    auto window = std::make_unique<GuestManagementWindow>(store.get());
    prompts->attach(window.get());
    window->show();
    QApplication::setActiveWindow(window.get());
    return window;
}

int TestGuestManagementWindow::addGuest(const QString &first, const QString &last, const QString &email)
{
    Guest guest;
    guest.first_name = first;
    guest.last_name = last;
    guest.email = email;
    return store->guestService().addGuest(guest);
}

int TestGuestManagementWindow::rowOf(GuestManagementWindow &window, int guestId) const
{
    return window.guestListModel->rowOfGuest(guestId);
}

// Goes through a real mouse click and not through selectGuestById(), so the selection of the table
// moves first and the window has to react to it, or set it back when the user cancels.
void TestGuestManagementWindow::clickRow(GuestManagementWindow &window, int guestId)
{
    const int row = rowOf(window, guestId);
    QVERIFY(row >= 0);
    QTableView *table = window.guestTable;
    const QRect cell = table->visualRect(table->model()->index(row, 0));
    // Sent to the viewport because the cells lie there and visualRect() is given in its
    // coordinates.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
}

// Has to be called before the action that opens the dialog, since that action does not return
// until the dialog is closed. The timer goes on ticking inside the dialog's own event loop and
// finds it there.
template<typename T>
void TestGuestManagementWindow::answerNextDialog(std::function<void(T *)> act)
{
    auto *timer = new QTimer(this);
    timer->setInterval(10);
    connect(timer, &QTimer::timeout, this, [timer, act] {
        // A modal widget of another type is passed over and the timer keeps looking.
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // Stopped before act() runs, so that events handled while the dialog is being answered
            // cannot start the answer a second time.
            timer->stop();
            timer->deleteLater();
            act(dialog);
        }
    });
    timer->start();
}

// Replaces the window's file dialog for good, until the next call. The path is captured by copy
// because the function runs long after this one has returned, and what the window asked for is
// noted so that tests can compare title, proposed name and filter.
void TestGuestManagementWindow::chooseFile(GuestManagementWindow &window, const QString &path)
{
    window.setFileAsker(
        [this, path](QWidget *, bool forSaving, const QString &title, const QString &proposed, const QString &filter) {
            askedFiles << QStringList{forSaving ? QStringLiteral("save") : QStringLiteral("open"), title, proposed, filter};
            return path;
        });
}

void TestGuestManagementWindow::exportTo(GuestManagementWindow &window, const QString &path)
{
    chooseFile(window, path);
    QTest::mouseClick(window.exportButton, Qt::LeftButton);
}

// An empty string when the program is not installed, which the caller checks.
QString TestGuestManagementWindow::tool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// ---- Frame -------------------------------------------------------------------------

void TestGuestManagementWindow::frameAfterConstruction()
{
    addGuest(QStringLiteral("Anna"), QStringLiteral("Muster"));
    auto window = openWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("Gästeverwaltung / TSE Status - TSE nicht verfügbar"));
    QVERIFY(window->isWindow());
    // The window makes these 13 built-in groups itself, as nothing here asked the store for them.
    // Tests with groups of their own count on from here: the first one is at row 13.
    QCOMPARE(window->guestGroupTree->model()->rowCount(), 13);
    QCOMPARE(window->guestGroupTree->currentIndex().data().toString(), QStringLiteral("Alle"));
    QCOMPARE(window->guestCountBadge->text(), QStringLiteral("1 Adresse"));
    QCOMPARE(window->guestDetailTitle->text(), QStringLiteral("Kein Gast ausgewählt"));
    QCOMPARE(window->guestDetailTabs->count(), 3);
    QCOMPARE(window->guestDetailTabs->tabText(2), QStringLiteral("Historie"));
    QVERIFY(!window->saveButton->isVisible());
    QVERIFY(!window->selectButton->isVisible());
    QVERIFY(!window->addToBookingButton->isVisible());
    // A card without a guest still offers one empty contact row, of the type "Telefon".
    QCOMPARE(window->contactRows.size(), 1);
    QCOMPARE(window->contactRows.first().typeCombo->currentText(), QStringLiteral("Telefon"));
    QCOMPARE(window->countryCombo->currentText(), QStringLiteral("Deutschland"));
    // The shown text is translated while the item's data keeps the stored form; saving the shown
    // text would store a different value for each language.
    QCOMPARE(window->languageCombo->currentText(), QStringLiteral("Deutsch (Standard)"));
    QCOMPARE(window->languageCombo->currentData().toString(), QStringLiteral("Deutsch (Default)"));
    QVERIFY(!window->companyNameEdit->isEnabled());
    QVERIFY(!window->hasPendingChanges());
    for (const char *name : {"guestSidebar", "guestListPanel", "guestDetailPanel", "guestCountBadge",
                             "guestDetailTitle", "guestSearchField", "guestNotesTable", "guestHistoryTable"})
        QVERIFY2(window->findChild<QWidget *>(QString::fromLatin1(name)), name);
    // The built-in groups are made once; a second opening keeps them (and their ids).
    const int firstAll = window->guestGroupTree->model()->index(0, 0).data(Qt::UserRole).toInt();
    // Opened while the first window is still there, on the same store. Were the groups made again,
    // the id at row 0 would differ.
    GuestManagementWindow second(store.get());
    prompts->attach(&second);
    QCOMPARE(second.guestGroupTree->model()->index(0, 0).data(Qt::UserRole).toInt(), firstAll);
    QVERIFY(PostalCodeService::instance()->isLoaded());
}

void TestGuestManagementWindow::listSearchAndBirthdays()
{
    const int anna = addGuest(QStringLiteral("Anna"), QStringLiteral("Muster"), QStringLiteral("anna@hotel-see.de"));
    // A company is listed by its company name; the last name given here is only its contact.
    Guest firm;
    firm.is_company = true;
    firm.company_name = QStringLiteral("Acme GmbH");
    firm.last_name = QStringLiteral("Kontakt");
    firm.phone = QStringLiteral("+49 30 5551234");
    const int firmId = store->guestService().addGuest(firm);
    const QDate today = QDate::currentDate();
    Guest today_;
    today_.last_name = QStringLiteral("Heute");
    // Forty years ago to the day: the tooltip has to say "heute" and 40 years.
    today_.birthday = today.addYears(-40);
    store->guestService().addGuest(today_);
    Guest week;
    week.last_name = QStringLiteral("Woche");
    // Seven days is the last distance that still gets a cake. The thirtieth birthday is a week
    // ahead, so the age shown is the present one, 29.
    week.birthday = today.addDays(7).addYears(-30);
    store->guestService().addGuest(week);
    Guest later;
    later.last_name = QStringLiteral("Später");
    // One day further than the guest before, so there is no cake. The second birthday is still to
    // come, which gives 1 year and the singular "Jahr".
    later.birthday = today.addDays(8).addYears(-2); // a child of one year
    store->guestService().addGuest(later);

    auto window = openWindow();
    // Where no font has the cake, the icon font's cake stands in for it.
    const auto shownText = [&window](const QString &text) { return IconFont::drawable(text, window->font()); };
    QAbstractItemModel *model = window->guestTable->model();
    // The rows below are expected in the order in which the guests were added: the company second,
    // then the three with birthdays.
    QCOMPARE(model->rowCount(), 5);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("Acme GmbH"));
    QCOMPARE(model->index(1, 0).data(Qt::UserRole).toInt(), firmId);
    QCOMPARE(model->index(2, 0).data().toString(), shownText(QStringLiteral("🎂 Heute")));
    QCOMPARE(model->index(2, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("Geburtstag heute! (40 Jahre)"));
    QCOMPARE(model->index(3, 0).data().toString(), shownText(QStringLiteral("🎂 Woche")));
    QCOMPARE(model->index(3, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("Geburtstag in 7 Tagen (29 Jahre)"));
    QCOMPARE(model->index(4, 0).data().toString(), QStringLiteral("Später"));

    // Reads the count straight after setting the text, so the search has to take effect without a
    // delay.
    const auto search = [&](const QString &text) {
        window->guestSearchField->setText(text);
        return model->rowCount();
    };
    // Five searches, five rules: upper case finds a lower-case email, digits find a part of the
    // phone number, the company name counts, spaces around the text are dropped, and a text found
    // nowhere leaves the list empty.
    QCOMPARE(search(QStringLiteral("HOTEL-SEE")), 1);
    QCOMPARE(model->index(0, 0).data(Qt::UserRole).toInt(), anna);
    QCOMPARE(search(QStringLiteral("555")), 1);
    QCOMPARE(search(QStringLiteral("acme")), 1);
    QCOMPARE(search(QStringLiteral("  muster ")), 1);
    QCOMPARE(window->guestCountBadge->text(), QStringLiteral("1 Adresse"));
    QCOMPARE(search(QStringLiteral("nobody")), 0);

    // The card of a guest born today; the list keeps its cake.
    window->guestSearchField->clear();
    // The search is empty again, so the row numbers are those of the full list once more.
    window->selectGuestById(model->index(2, 0).data(Qt::UserRole).toInt());
    QCOMPARE(window->birthdayAgeLabel->text(), shownText(QStringLiteral("🎂 40 Jahre (heute!)")));
    window->selectGuestById(model->index(4, 0).data(Qt::UserRole).toInt());
    QCOMPARE(window->birthdayAgeLabel->text(), QStringLiteral("(1 Jahr)"));
}

void TestGuestManagementWindow::choosingAnotherGuestAsksFirst()
{
    const int anna = addGuest(QStringLiteral("Anna"), QStringLiteral("Muster"));
    const int ben = addGuest(QStringLiteral("Ben"), QStringLiteral("Berger"));
    auto window = openWindow();
    clickRow(*window, anna);
    QCOMPARE(window->currentGuest(), anna);
    QCOMPARE(window->guestDetailTitle->text(), QStringLiteral("Anna Muster"));

    // The typed name shows in the title at once, before anything is saved.
    window->firstNameEdit->setText(QStringLiteral("Anne"));
    QVERIFY(window->hasPendingChanges());
    QVERIFY(window->saveButton->isVisible());
    QCOMPARE(window->guestDetailTitle->text(), QStringLiteral("Anne Muster"));
    // The guest in the card again: nothing asked, the edit stays.
    clickRow(*window, anna);
    QVERIFY(prompts->requests.isEmpty());
    QCOMPARE(window->firstNameEdit->text(), QStringLiteral("Anne"));

    // Answers are laid ready before the click, because the question is asked and answered while
    // the click is being handled.
    prompts->answers = {QMessageBox::Cancel};
    clickRow(*window, ben);
    QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Ungespeicherte Änderungen")});
    QCOMPARE(prompts->lastText(), QStringLiteral("Möchten Sie die Änderungen speichern?"));
    QCOMPARE(window->currentGuest(), anna);
    // The list marks the guest the card still shows.
    QCOMPARE(window->guestTable->selectionModel()->selectedRows().first().row(), rowOf(*window, anna));

    // "Nein" throws the edit away: the other guest is loaded and the store still has "Anna".
    prompts->answers = {QMessageBox::No};
    clickRow(*window, ben);
    QCOMPARE(window->currentGuest(), ben);
    QCOMPARE(store->guestService().guestById(anna)->first_name, QStringLiteral("Anna"));

    // Yes with a save the card refuses: the other guest is loaded anyway.
    window->firstNameEdit->clear();
    window->lastNameEdit->clear();
    // titles() gives everything asked since the list was last cleared, and here exactly the two
    // new prompts are to be compared.
    prompts->requests.clear();
    // Without a name the save is refused, so the question is followed by the error. Ben's stored
    // name must survive the emptied fields although the card moves on.
    prompts->answers = {QMessageBox::Yes};
    clickRow(*window, anna);
    QCOMPARE(prompts->titles(), (QStringList{"Ungespeicherte Änderungen", "Fehler"}));
    QCOMPARE(window->currentGuest(), anna);
    QCOMPARE(store->guestService().guestById(ben)->first_name, QStringLiteral("Ben"));

    // A new guest saved on the way sorts in above: the list still marks
    // the guest now in the card.
    window->newGuestButton->click();
    window->firstNameEdit->setText(QStringLiteral("Aaron"));
    window->lastNameEdit->setText(QStringLiteral("Aal"));
    prompts->answers = {QMessageBox::Yes};
    clickRow(*window, ben);
    QCOMPARE(window->currentGuest(), ben);
    QCOMPARE(window->guestTable->selectionModel()->selectedRows().first().row(), rowOf(*window, ben));
    // Three guests: Aaron was really stored by the "Ja" and not just left behind.
    QCOMPARE(store->guestCount(), 3);
}

void TestGuestManagementWindow::newGuestIsSavedFromTheCard()
{
    addGuest(QStringLiteral("Anna"), QStringLiteral("Muster"));
    auto window = openWindow();
    // Listens from before the first click, so that one save of a new guest can be shown to give
    // exactly one signal.
    QSignalSpy saved(window.get(), &GuestManagementWindow::guestSaved);
    QTest::mouseClick(window->newGuestButton, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), window->firstNameEdit);
    QCOMPARE(window->guestDetailTitle->text(), QStringLiteral("Neuer Gast"));
    QVERIFY(window->saveButton->isVisible());

    // The spaces here and after the company name have to be gone in the store.
    window->firstNameEdit->setText(QStringLiteral("  Clara "));
    window->lastNameEdit->setText(QStringLiteral("Zimmer"));
    window->genderCombo->setCurrentText(QStringLiteral("Frau"));
    window->companyCheck->setChecked(true);
    QVERIFY(window->companyNameEdit->isEnabled());
    window->companyNameEdit->setText(QStringLiteral("Zimmer KG "));
    // A whole line as the suggestions have it, code and place together; the store has to get
    // "10115" alone.
    window->zipCombo->setEditText(QStringLiteral("10115 — Berlin"));
    window->cityEdit->setText(QStringLiteral("Berlin"));
    window->countryCombo->setCurrentText(QStringLiteral("Schweiz"));
    window->discountSpin->setValue(15);
    window->consentMarketingCheck->setChecked(true);
    // Chosen by its place in the list; the text stored for it is checked below.
    window->debtorAccountCombo->setCurrentIndex(1);
    QTest::mouseClick(window->saveButton, Qt::LeftButton);

    QCOMPARE(saved.size(), 1);
    const int id = window->currentGuest();
    QVERIFY(id > 0);
    QCOMPARE(saved.first().first().value<Guest>().id, id);
    // A copy, so that it still holds the first state when the store is changed further down.
    const Guest stored = *store->guestService().guestById(id);
    QCOMPARE(stored.first_name, QStringLiteral("Clara"));
    QCOMPARE(stored.gender, QStringLiteral("Frau"));
    QVERIFY(stored.is_company);
    QCOMPARE(stored.company_name, QStringLiteral("Zimmer KG"));
    QCOMPARE(stored.zip, QStringLiteral("10115"));
    QCOMPARE(stored.country, QStringLiteral("Schweiz"));
    QCOMPARE(stored.discount, 15.0);
    QVERIFY(stored.consent_marketing);
    QCOMPARE(stored.debtor_account, QStringLiteral("Sonstiges Konto"));
    QVERIFY(!stored.birthday.isValid()); // the empty field stores no date
    QCOMPARE(stored.first_contact, QDate::currentDate());
    // The number of a new guest is its id, which is known only after the save.
    QCOMPARE(window->guestNumberEdit->text(), QString::number(id));
    QVERIFY(!window->saveButton->isVisible());
    QCOMPARE(window->guestDetailSubtitle->text(), QStringLiteral("Zimmer KG"));
    // The list shows all guests with the new one selected.
    QCOMPARE(window->guestGroupTree->currentIndex().row(), 0);
    QCOMPARE(window->guestTable->selectionModel()->selectedRows().first().row(), rowOf(*window, id));

    // A stored value that is none of the items is kept by a later save.
    Guest odd = stored;
    // A language that the list of the card does not offer: it has to be shown and written back,
    // not replaced by the first item.
    odd.standard_language = QStringLiteral("Nederlands");
    // The field takes whole numbers. The 12.7 shows as 12, and the save of another field then
    // writes 12.0, so the fraction does not survive, unlike the language.
    odd.discount = 12.7;
    store->guestService().updateGuest(odd);
    window->loadGuestData(id);
    QCOMPARE(window->languageCombo->currentText(), QStringLiteral("Nederlands"));
    QCOMPARE(window->discountSpin->value(), 12);
    window->titleEdit->setText(QStringLiteral("Dr."));
    window->saveCurrentGuest();
    QCOMPARE(store->guestService().guestById(id)->standard_language, QStringLiteral("Nederlands"));
    QCOMPARE(store->guestService().guestById(id)->discount, 12.0);
}

void TestGuestManagementWindow::refusedSaveAndAutosave()
{
    const int anna = addGuest(QStringLiteral("Anna"), QStringLiteral("Muster"));
    auto window = openWindow();
    window->onAddNewGuest();
    // Enough to make the card changed but not enough to save it: a title is neither a name nor a
    // company.
    window->titleEdit->setText(QStringLiteral("Dr."));
    window->saveCurrentGuest();
    QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Fehler")});
    QCOMPARE(prompts->lastText(), QStringLiteral("Bitte geben Sie mindestens einen Namen oder Firmennamen ein."));
    QVERIFY(window->hasPendingChanges());
    QCOMPARE(store->guestCount(), 1);

    // The autosave never stores a new guest ...
    window->firstNameEdit->setText(QStringLiteral("Neu"));
    // The card has a name by now, so a missing name cannot be the reason why nothing is stored.
    window->onAutoSave();
    QCOMPARE(store->guestCount(), 1);
    // ... but stores the changes of a stored one, once the timer runs.
    prompts->answers = {QMessageBox::No};
    // Leaving the unsaved new card asks first; the "Nein" laid ready above discards it.
    window->selectGuestById(anna);
    window->streetEdit->setText(QStringLiteral("Seeweg 1"));
    QSignalSpy saved(window.get(), &GuestManagementWindow::guestSaved);
    // Waits for the timer itself and does not call onAutoSave(): it is set to 5000 ms, and the
    // limit of 6000 leaves a second to spare.
    QVERIFY(saved.wait(6000));
    QCOMPARE(store->guestService().guestById(anna)->street, QStringLiteral("Seeweg 1"));
    QVERIFY(!window->hasPendingChanges());
    QCOMPARE(window->autoSaveTimer->interval(), 5000);
}

void TestGuestManagementWindow::duplicateBox_data()
{
    QTest::addColumn<bool>("detection");
    // The index of the button in the duplicate box: 0 saves anyway, 1 merges, 2 cancels. Merging
    // has two tests of its own below.
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("boxShown");
    QTest::addColumn<int>("guestsAfter");
    QTest::newRow("save anyway") << true << 0 << true << 2;
    QTest::newRow("cancel") << true << 2 << true << 1;
    // The choice would cancel if the box came up, so two guests afterwards show that nothing was
    // asked.
    QTest::newRow("detection off") << false << 2 << false << 2;
}

void TestGuestManagementWindow::duplicateBox()
{
    QFETCH(bool, detection);
    QFETCH(int, choice);
    QFETCH(bool, boxShown);
    QFETCH(int, guestsAfter);
    const int anna = addGuest(QStringLiteral("Anna"), QStringLiteral("Muster"), QStringLiteral("a@x.de"));
    store->setSettings(ModelData::GuestSettings, {{QStringLiteral("duplicate_detection"), detection}});
    auto window = openWindow();
    window->onAddNewGuest();
    // Written in other cases than the stored name, so the match must not depend on them.
    window->firstNameEdit->setText(QStringLiteral("ANNA"));
    window->lastNameEdit->setText(QStringLiteral("muster"));
    prompts->choiceAnswers = {choice};
    window->saveCurrentGuest();
    QCOMPARE(store->guestCount(), guestsAfter);
    QCOMPARE(prompts->requests.size(), boxShown ? 1 : 0);
    if (boxShown) {
        const MessagePrompt::Request &box = prompts->requests.first();
        QCOMPARE(box.title, QStringLiteral("Mögliches Duplikat gefunden"));
        QCOMPARE(box.text, QStringLiteral("Es existieren bereits ähnliche Gäste:"));
        QCOMPARE(box.informativeText, QStringLiteral("Anna Muster (ID: %1, a@x.de)").arg(anna));
        QCOMPARE(box.choices, (QStringList{"Trotzdem speichern", "Zusammenführen", "Abbrechen"}));
        // Cancel is the default, so a hasty Enter neither stores a second guest nor merges two.
        QCOMPARE(box.defaultChoice, 2);
        QCOMPARE(box.icon, QMessageBox::NoIcon);
    }
    // One guest left means the save was cancelled, and then the typed data must still be waiting
    // in the card.
    QCOMPARE(window->hasPendingChanges(), guestsAfter == 1);
}

// The new card is merged into the guest already stored: that guest keeps its id, its notes and its
// bookings, typed values replace stored ones, and fields left alone on the card keep what the
// store has.
void TestGuestManagementWindow::mergeFromNewCardKeepsStoredGuest()
{
    Guest stored;
    stored.first_name = QStringLiteral("Anna");
    stored.last_name = QStringLiteral("Muster");
    stored.email = QStringLiteral("anna@x.de");
    stored.street = QStringLiteral("Altweg 2");
    stored.country = QStringLiteral("Österreich");
    stored.birthday = QDate(1980, 5, 6);
    // Set so that a merge which simply wrote the nearly empty card over the guest would show: the
    // count would fall back from 4 and the consent would be lost.
    stored.booking_count = 4;
    stored.consent_evaluation = true;
    const int keptId = store->guestService().addGuest(stored);
    // The note and the booking hang on the guest's id; they are found again below only if that id
    // is the one kept.
    GuestNote note;
    note.guest_id = keptId;
    note.content = QStringLiteral("Stammgast");
    store->guestService().addGuestNote(note);
    Booking booking;
    booking.guest_id = keptId;
    booking.start_date = QDateTime(QDate(2025, 1, 1), QTime(15, 0));
    booking.end_date = QDateTime(QDate(2025, 1, 3), QTime(10, 0));
    store->bookingService().addBooking(booking);

    auto window = openWindow();
    QSignalSpy saved(window.get(), &GuestManagementWindow::guestSaved);
    window->onAddNewGuest();
    // Differs from the stored "Anna" in its first letter alone: enough of a match for the box, and
    // still a way to see that the typed form wins.
    window->firstNameEdit->setText(QStringLiteral("anna"));
    window->lastNameEdit->setText(QStringLiteral("Muster"));
    window->cityEdit->setText(QStringLiteral("Graz"));
    // Becomes the one contact entry counted below; the stored guest had none.
    window->contactRows.first().valueEdit->setText(QStringLiteral("0316 123"));
    prompts->choiceAnswers = {1};
    window->saveCurrentGuest();

    QCOMPARE(store->guestCount(), 1);
    const Guest kept = *store->guestService().guestById(keptId);
    QCOMPARE(kept.first_name, QStringLiteral("anna")); // typed
    QCOMPARE(kept.city, QStringLiteral("Graz"));       // typed
    QCOMPARE(kept.email, QStringLiteral("anna@x.de"));
    QCOMPARE(kept.street, QStringLiteral("Altweg 2"));
    QCOMPARE(kept.country, QStringLiteral("Österreich")); // the card's default is no typing
    QCOMPARE(kept.birthday, QDate(1980, 5, 6));
    QCOMPARE(kept.booking_count, 4);
    QVERIFY(kept.consent_evaluation);
    QCOMPARE(store->guestService().guestNotes(keptId).size(), 1);
    QCOMPARE(store->guestService().guestBookingHistory(keptId).size(), 1);
    QCOMPARE(store->guestService().guestCommunications(keptId).size(), 1);
    // The last prompt, because the duplicate box was recorded before it.
    QCOMPARE(prompts->titles().last(), QStringLiteral("Gäste zusammengeführt"));
    QCOMPARE(window->currentGuest(), keptId);
    QCOMPARE(window->guestNumberEdit->text(), QString::number(keptId));
    QCOMPARE(window->streetEdit->text(), QStringLiteral("Altweg 2"));
    QVERIFY(!window->hasPendingChanges());
    // One signal for the whole merge, and it carries the id of the guest that was kept and not
    // that of a passing new one.
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.first().first().value<Guest>().id, keptId);
}

// The other direction: the guest in the card is stored already, so it stays and takes over the one
// it duplicates, with that guest's bookings.
void TestGuestManagementWindow::mergeFromStoredCardTakesOverDuplicate()
{
    const int keep = addGuest(QStringLiteral("Anna"), QStringLiteral("Alt"));
    const int other = addGuest(QStringLiteral("Anna"), QStringLiteral("Muster"));
    // A second match for the same name. The box names both, but the merge takes the first, so this
    // one has to be left over.
    const int third = addGuest(QStringLiteral("ANNA"), QStringLiteral("MUSTER"));
    Booking booking;
    booking.guest_id = other;
    booking.start_date = QDateTime(QDate(2025, 1, 1), QTime(15, 0));
    booking.end_date = QDateTime(QDate(2025, 1, 3), QTime(10, 0));
    store->bookingService().addBooking(booking);
    auto window = openWindow();
    window->selectGuestById(keep);
    // Only this edit makes the guest a duplicate of the two others.
    window->lastNameEdit->setText(QStringLiteral("Muster"));
    prompts->choiceAnswers = {1};
    window->saveCurrentGuest();
    QVERIFY(prompts->requests.first().informativeText.contains(QStringLiteral("ID: %1").arg(third)));
    // Only the first one listed goes.
    QVERIFY(!store->guestService().guestById(other));
    QVERIFY(store->guestService().guestById(third));
    QCOMPARE(store->guestService().guestById(keep)->last_name, QStringLiteral("Muster"));
    // The booking was made for the guest now gone; it has to be found under the one kept.
    QCOMPARE(store->guestService().guestBookingHistory(keep).size(), 1);
    QCOMPARE(rowOf(*window, other), -1);
}

void TestGuestManagementWindow::contactRowsAreStoredWithTheCard()
{
    const int anna = addGuest(QStringLiteral("Anna"), QStringLiteral("Muster"));
    // The types are given as the store holds them. "Email" is stored while the card shows
    // "E-Mail", and both directions are checked below.
    for (const auto &[type, value, primary] :
         {std::tuple{"Telefon", "030 1", true}, std::tuple{"Email", "a@x.de", false},
          std::tuple{"Homepage", "www.x.de", true}}) {
        GuestCommunication entry;
        entry.guest_id = anna;
        entry.type = QString::fromLatin1(type);
        entry.value = QString::fromLatin1(value);
        entry.is_primary = primary;
        store->guestService().addGuestCommunication(entry);
    }
    // Has no entries and serves as the guest to switch to, so that the card must drop its rows and
    // load them again.
    const int ben = addGuest(QStringLiteral("Ben"), QStringLiteral("Berger"));
    auto window = openWindow();
    window->selectGuestById(anna);
    QCOMPARE(window->contactRows.size(), 3);
    QCOMPARE(window->contactRows.at(1).typeCombo->currentText(), QStringLiteral("E-Mail"));
    QVERIFY(window->contactRows.at(2).primaryCheck->isChecked());
    QVERIFY(!window->hasPendingChanges());

    // Removing a row takes effect with the save, not before.
    const int removedId = window->contactRows.at(0).entryId;
    // Takes the id first, since the row is gone from contactRows after this click.
    QTest::mouseClick(window->contactRows.at(0).removeButton, Qt::LeftButton);
    QCOMPARE(window->contactRows.size(), 2);
    QCOMPARE(store->guestService().guestCommunications(anna).size(), 3);
    // Leaving without saving keeps the entry.
    prompts->answers = {QMessageBox::No};
    window->selectGuestById(ben);
    QCOMPARE(window->contactRows.size(), 1); // the empty row of a guest without entries
    window->selectGuestById(anna);
    QCOMPARE(window->contactRows.size(), 3);
    // Removed once more, as leaving without saving brought the row back. The mail entry is now row
    // 0.
    QTest::mouseClick(window->contactRows.at(0).removeButton, Qt::LeftButton);
    // An emptied stored row keeps its stored value.
    window->contactRows.at(0).valueEdit->clear();
    window->onAddCommunication();
    window->contactRows.last().typeCombo->setCurrentText(QStringLiteral("E-Mail"));
    window->contactRows.last().valueEdit->setText(QStringLiteral(" 089 2 "));
    window->saveCurrentGuest();
    // Saved twice on purpose: the row added above must by then belong to its stored entry, or the
    // second save would add it again and give four entries.
    window->saveCurrentGuest();
    QList<GuestCommunication> entries = store->guestService().guestCommunications(anna);
    QCOMPARE(entries.size(), 3);
    // Three is also the number before the change, so the count alone would not show that the phone
    // entry went and the new mail came.
    QVERIFY(std::none_of(entries.cbegin(), entries.cend(),
                         [removedId](const GuestCommunication &e) { return e.id == removedId; }));
    QCOMPARE(entries.at(0).value, QStringLiteral("a@x.de"));
    QCOMPARE(entries.at(2).type, QStringLiteral("Email"));
    QCOMPARE(entries.at(2).value, QStringLiteral("089 2"));
}

// On saving, the guest's own email and phone fields are filled from the contact rows. The first
// row of a kind decides: of the two mail rows here the second leaves the email field alone.
void TestGuestManagementWindow::contactRowsFillTheGuestsEmailAndPhone()
{
    // A guest made on the card: invoices and letters read its own fields.
    auto window = openWindow();
    window->onAddNewGuest();
    window->firstNameEdit->setText(QStringLiteral("Clara"));
    window->lastNameEdit->setText(QStringLiteral("Sommer"));
    window->contactRows.first().valueEdit->setText(QStringLiteral("0351 44"));
    window->onAddCommunication();
    window->contactRows.last().typeCombo->setCurrentText(QStringLiteral("E-Mail"));
    window->contactRows.last().valueEdit->setText(QStringLiteral(" clara@sommer.de "));
    window->onAddCommunication();
    window->contactRows.last().typeCombo->setCurrentText(QStringLiteral("E-Mail"));
    window->contactRows.last().valueEdit->setText(QStringLiteral("zweite@sommer.de"));
    window->saveCurrentGuest();
    QCOMPARE(store->guestCount(), 1);
    // The store held no guest before, so the first one is the one just made.
    const int clara = store->guestList().first().id;
    QCOMPARE(store->guestService().guestById(clara)->email, QStringLiteral("clara@sommer.de"));
    QCOMPARE(store->guestService().guestById(clara)->phone, QStringLiteral("0351 44"));

    // A changed row follows; the fields follow the first row of each kind.
    window->contactRows.at(1).valueEdit->setText(QStringLiteral("c.sommer@web.de"));
    window->saveCurrentGuest();
    QCOMPARE(store->guestService().guestById(clara)->email, QStringLiteral("c.sommer@web.de"));

    // Without rows of that kind the stored fields stay as they are.
    const int ben = addGuest(QStringLiteral("Ben"), QStringLiteral("Berger"), QStringLiteral("ben@x.de"));
    window->selectGuestById(ben);
    window->cityEdit->setText(QStringLiteral("Leipzig"));
    window->saveCurrentGuest();
    QCOMPARE(store->guestService().guestById(ben)->city, QStringLiteral("Leipzig"));
    QCOMPARE(store->guestService().guestById(ben)->email, QStringLiteral("ben@x.de"));
}

void TestGuestManagementWindow::notes()
{
    const int anna = addGuest(QStringLiteral("Anna"), QStringLiteral("Muster"));
    GuestNote older;
    older.guest_id = anna;
    older.content = QStringLiteral("Früher");
    // A minute back, so that its place below the note typed later is certain.
    older.date = QDateTime::currentDateTime().addSecs(-60);
    store->guestService().addGuestNote(older);
    auto window = openWindow();
    window->selectGuestById(anna);
    QAbstractItemModel *notes = window->guestNotesTable->model();
    QCOMPARE(notes->rowCount(), 1);

    // Spaces count as an open edit but are refused as a note, so nothing may be added by the
    // click.
    window->noteEdit->setPlainText(QStringLiteral("   "));
    QVERIFY(window->hasPendingChanges());
    QVERIFY(window->saveButton->isVisible());
    QTest::mouseClick(window->addNoteButton, Qt::LeftButton);
    QCOMPARE(prompts->lastText(), QStringLiteral("Bitte geben Sie eine Notiz ein."));
    QCOMPARE(store->guestService().guestNotes(anna).size(), 1);

    window->noteEdit->setPlainText(QStringLiteral(" Allergie: Nüsse "));
    QTest::mouseClick(window->addNoteButton, Qt::LeftButton);
    QCOMPARE(notes->rowCount(), 2);
    // The newest note is on top, with the spaces around its text removed.
    QCOMPARE(notes->index(0, 2).data().toString(), QStringLiteral("Allergie: Nüsse"));
    QCOMPARE(notes->index(0, 1).data().toString(), QStringLiteral("System"));
    QCOMPARE(notes->index(1, 2).data().toString(), QStringLiteral("Früher"));
    QVERIFY(window->noteEdit->toPlainText().isEmpty());

    // A note added or removed elsewhere (the REST API, undo) shows in the
    // open card; the notes around keep their rows and the list its state.
    const QPersistentModelIndex earlier(notes->index(1, 0));
    QSignalSpy resets(notes, &QAbstractItemModel::modelReset);
    GuestNote latest;
    latest.guest_id = anna;
    latest.content = QStringLiteral("Spät");
    // A minute ahead, which puts it above the note just typed: the index held above moves from row
    // 1 to row 2.
    latest.date = QDateTime::currentDateTime().addSecs(60);
    store->guestService().addGuestNote(latest);
    GuestNote foreign;
    // A note of another guest, which the open card must leave out; hence three rows below and not
    // four.
    foreign.guest_id = addGuest(QStringLiteral("Ben"), QStringLiteral("Berger"));
    foreign.content = QStringLiteral("Fremd");
    store->guestService().addGuestNote(foreign);
    QCOMPARE(notes->rowCount(), 3);
    QCOMPARE(notes->index(0, 2).data().toString(), QStringLiteral("Spät"));
    QCOMPARE(earlier.row(), 2);
    // Relies on addGuestNote() having put the new id into the object passed to it.
    QVERIFY(store->guestService().deleteGuestNote(latest.id));
    QCOMPARE(notes->rowCount(), 2);
    QCOMPARE(earlier.data().toString(), notes->index(1, 0).data().toString());
    QVERIFY(resets.isEmpty());
}

void TestGuestManagementWindow::historyOfBookingsInvoicesAndLetters()
{
    const int anna = addGuest(QStringLiteral("Anna"), QStringLiteral("Muster"));
    Room room;
    room.name = QStringLiteral("Zimmer 7");
    const int roomId = store->reference().addRoom(room);
    // Two nights at 50 give the 100,00 € expected in the table.
    const auto addBooking = [&](const QDate &arrival, int room) {
        Booking booking;
        booking.guest_id = anna;
        booking.room_id = room;
        booking.start_date = QDateTime(arrival, QTime(15, 0));
        booking.end_date = QDateTime(arrival.addDays(2), QTime(10, 0));
        booking.setPricePerNight(50.0);
        return store->bookingService().addBooking(booking);
    };
    const int early = addBooking(QDate(2025, 3, 25), roomId);
    // No room has the id 999, so the line has to show "?" in place of a name.
    addBooking(QDate(2026, 1, 10), 999);
    Invoice invoice;
    invoice.booking_id = early;
    invoice.invoice_number = QStringLiteral("RE-7");
    invoice.issue_date = QDateTime(QDate(2025, 12, 1), QTime(9, 0));
    // Counted in cents: 12345 is shown as 123,45 €.
    invoice.total_amount = 12345;
    const int invoiceId = store->invoicing().addInvoice(invoice);
    Correspondence letter;
    letter.booking_id = early;
    letter.subject = QStringLiteral("Anfrage");
    letter.date = QDateTime(QDate(2024, 6, 1), QTime(9, 0));
    store->records().addCorrespondence(letter);

    auto window = openWindow();
    window->selectGuestById(anna);
    QAbstractItemModel *table = window->guestHistoryTable->model();
    // Newest first, whatever the kind: the booking of January 2026, the invoice of December 2025,
    // the booking of March 2025 and the letter of June 2024.
    QCOMPARE(table->rowCount(), 4);
    const auto cell = [table](int row, int column) { return table->index(row, column).data().toString(); };
    QCOMPARE(cell(0, 0), QStringLiteral("10.01.2026"));
    QCOMPARE(cell(0, 2), QStringLiteral("Zimmer: ?, 2 Nächte"));
    QCOMPARE(cell(1, 1), QStringLiteral("Rechnung"));
    QCOMPARE(cell(1, 2), QStringLiteral("Rechnung RE-7"));
    QCOMPARE(cell(1, 3), QStringLiteral("123,45 €"));
    QCOMPARE(cell(2, 2), QStringLiteral("Zimmer: Zimmer 7, 2 Nächte"));
    QCOMPARE(cell(2, 3), QStringLiteral("100,00 €"));
    // The letter was given no type and has no amount, so it falls under "Sonstiges" and shows a
    // dash.
    QCOMPARE(cell(3, 1), QStringLiteral("Sonstiges"));
    QCOMPARE(cell(3, 3), QStringLiteral("—"));

    // Changed elsewhere: the invoice's line is told, the lines around stay.
    const QPersistentModelIndex letterRow(table->index(3, 0));
    QSignalSpy resets(table, &QAbstractItemModel::modelReset);
    QSignalSpy changed(table, &QAbstractItemModel::dataChanged);
    // Worked on as a copy and handed back through updateInvoice(), so that the store can tell the
    // window of the change.
    Invoice stored = *store->invoicing().invoiceById(invoiceId);
    stored.invoice_number = QStringLiteral("RE-8");
    QVERIFY(store->invoicing().updateInvoice(stored));
    QCOMPARE(cell(1, 2), QStringLiteral("Rechnung RE-8"));
    // One signal, and it covers row 1 alone: a table that repainted everything would give a wider
    // range.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
    QCOMPARE(changed.first().at(1).toModelIndex().row(), 1);
    Correspondence later;
    later.booking_id = early;
    later.subject = QStringLiteral("Dank");
    later.date = QDateTime(QDate(2026, 2, 1), QTime(9, 0));
    store->records().addCorrespondence(later);
    QCOMPARE(table->rowCount(), 5);
    QCOMPARE(cell(0, 2), QStringLiteral("Dank"));
    QCOMPARE(letterRow.row(), 4);
    // Checked before the filter is touched, so it says nothing about how the table is refilled for
    // another filter.
    QVERIFY(resets.isEmpty());

    window->historyFilterCombo->setCurrentText(QStringLiteral("Buchungen"));
    // Two bookings here, and two letters under the other filter; the invoice shows in neither.
    QCOMPARE(table->rowCount(), 2);
    window->historyFilterCombo->setCurrentText(QStringLiteral("Korrespondenz"));
    QCOMPARE(table->rowCount(), 2);
}

void TestGuestManagementWindow::customGroups()
{
    const int anna = addGuest(QStringLiteral("Anna"), QStringLiteral("Muster"));
    auto window = openWindow();
    QTreeView *tree = window->guestGroupTree;

    // Set up before the click, which does not return until the dialog has been answered.
    answerNextDialog<QInputDialog>([](QInputDialog *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Neue Gruppe"));
        dialog->setTextValue(QStringLiteral("VIP"));
        dialog->accept();
    });
    QTest::mouseClick(window->addGroupButton, Qt::LeftButton);
    QCOMPARE(tree->model()->rowCount(), 14);
    // Rows 0 to 12 are the built-in groups, so the new one comes at 13.
    const QModelIndex vip = tree->model()->index(13, 0);
    QCOMPARE(vip.data().toString(), QStringLiteral("VIP"));
    // Adding a group leads back to "Alle"; the refusals below rest on that, since a built-in group
    // is then the current one.
    QCOMPARE(tree->currentIndex().row(), 0);
    const int vipId = vip.data(Qt::UserRole).toInt();
    QVERIFY(store->guestService().addGuestToGroup(anna, vipId));

    // Built-in groups can be neither renamed nor deleted.
    QTest::mouseClick(window->editGroupButton, Qt::LeftButton);
    QCOMPARE(prompts->lastText(), QStringLiteral("Systemgruppen können nicht bearbeitet werden."));
    QTest::mouseClick(window->deleteGroupButton, Qt::LeftButton);
    QCOMPARE(prompts->lastText(), QStringLiteral("Systemgruppen können nicht gelöscht werden."));

    // Chosen by hand, and again before the deletion further down, because the window goes back to
    // the first group after each change.
    tree->setCurrentIndex(tree->model()->index(13, 0));
    QCOMPARE(window->guestTable->model()->rowCount(), 1);
    answerNextDialog<QInputDialog>([](QInputDialog *dialog) {
        QCOMPARE(dialog->textValue(), QStringLiteral("VIP"));
        dialog->setTextValue(QStringLiteral("Stammkunden"));
        dialog->accept();
    });
    QTest::mouseClick(window->editGroupButton, Qt::LeftButton);
    QCOMPARE(store->guestService().guestGroupById(vipId)->name, QStringLiteral("Stammkunden"));
    QCOMPARE(tree->currentIndex().row(), 0);

    tree->setCurrentIndex(tree->model()->index(13, 0));
    prompts->answers = {QMessageBox::Yes};
    QTest::mouseClick(window->deleteGroupButton, Qt::LeftButton);
    QCOMPARE(prompts->lastText(), QStringLiteral("Möchten Sie die Gruppe 'Stammkunden' wirklich löschen?"));
    QVERIFY(!store->guestService().guestGroupById(vipId));
    QCOMPARE(tree->model()->rowCount(), 13);
    // With the group go its memberships, but not the guests that were in it.
    QVERIFY(store->guestService().guestById(anna));
    QVERIFY(store->guestService().guestsInGroup(vipId).isEmpty());
}

void TestGuestManagementWindow::selectionModeHandsBackOnlyOnChoice()
{
    const int anna = addGuest(QStringLiteral("Anna"), QStringLiteral("Muster"));
    // A plain pointer, as the window deletes itself on closing; the unique_ptr from openWindow()
    // would delete it a second time.
    auto *window = new GuestManagementWindow(store.get());
    prompts->attach(window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<GuestManagementWindow> watch(window);
    window->setSelectionMode(true);
    window->show();
    QCOMPARE(window->windowTitle(), QStringLiteral("Gast auswählen"));
    QVERIFY(window->selectButton->isVisible());
    QSignalSpy chosen(window, &GuestManagementWindow::guestSelected);

    // Nothing is chosen yet: the window explains itself and stays open.
    QTest::mouseClick(window->selectButton, Qt::LeftButton);
    QCOMPARE(prompts->lastText(), QStringLiteral("Bitte wählen Sie einen Gast aus."));

    // A double click opens the guest but picks nothing; nor does a save.
    window->onGuestDoubleClicked(0, 0);
    QCOMPARE(window->currentGuest(), anna);
    window->cityEdit->setText(QStringLiteral("Graz"));
    window->onAutoSave();
    QCOMPARE(store->guestService().guestById(anna)->city, QStringLiteral("Graz"));
    QCOMPARE(chosen.size(), 0);

    // The stored guest goes out, then the close asks about open edits.
    window->cityEdit->setText(QStringLiteral("Wien"));
    prompts->answers = {QMessageBox::No};
    QTest::mouseClick(window->selectButton, Qt::LeftButton);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().first().value<Guest>().city, QStringLiteral("Graz"));
    QCOMPARE(prompts->lastText(), QStringLiteral("Möchten Sie die Änderungen am Gast speichern?"));
    // The window is deleted from the event loop some time after the close, so the check has to let
    // events run.
    QTRY_VERIFY(watch.isNull());

    // Switching the mode off again keeps the title.
    GuestManagementWindow other(store.get());
    prompts->attach(&other);
    other.setSelectionMode(true);
    other.setSelectionMode(false);
    QCOMPARE(other.windowTitle(), QStringLiteral("Gast auswählen"));
    // This window was never shown, so isVisible() would be false in any case; isHidden() tells
    // that the button itself was hidden again.
    QVERIFY(other.selectButton->isHidden());
}

void TestGuestManagementWindow::targetBooking()
{
    const int anna = addGuest(QStringLiteral("Anna"), QStringLiteral("Muster"));
    GuestManagementWindow none(store.get());
    prompts->attach(&none);
    // The id 0 stands for no booking, so no button is offered, whatever text comes with it.
    none.setTargetBooking(0, QStringLiteral("Neue Buchung"));
    QVERIFY(none.addToBookingButton->isHidden());

    auto *window = new GuestManagementWindow(store.get());
    prompts->attach(window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<GuestManagementWindow> watch(window);
    window->setTargetBooking(17, QStringLiteral("Zimmer 7"));
    window->show();
    QCOMPARE(window->addToBookingButton->text(), QStringLiteral("Zur Buchung 'Zimmer 7' hinzufügen"));
    QVERIFY(window->addToBookingButton->isVisible());
    QSignalSpy added(window, &GuestManagementWindow::guestSelectedForBooking);
    // No guest is in the card yet, so the click gives a hint and the window stays open.
    QTest::mouseClick(window->addToBookingButton, Qt::LeftButton);
    QCOMPARE(prompts->lastText(), QStringLiteral("Bitte wählen Sie zuerst einen Gast aus."));
    window->selectGuestById(anna);
    window->cityEdit->setText(QStringLiteral("Graz"));
    // Saves the open edit by itself before handing over the guest, unlike the choice in selection
    // mode, which gives out the stored state.
    QTest::mouseClick(window->addToBookingButton, Qt::LeftButton);
    QCOMPARE(added.size(), 1);
    QCOMPARE(added.first().at(0).toInt(), anna);
    QCOMPARE(added.first().at(1).toInt(), 17);
    QCOMPARE(store->guestService().guestById(anna)->city, QStringLiteral("Graz")); // saved first
    QTRY_VERIFY(watch.isNull());
}

void TestGuestManagementWindow::deleteGuest()
{
    Guest firm;
    firm.is_company = true;
    firm.company_name = QStringLiteral("Acme GmbH");
    const int id = store->guestService().addGuest(firm);
    auto window = openWindow();
    QSignalSpy deleted(window.get(), &GuestManagementWindow::guestDeleted);
    QTest::mouseClick(window->deleteGuestButton, Qt::LeftButton); // no guest: nothing
    QVERIFY(prompts->requests.isEmpty());
    window->selectGuestById(id);
    // Without a personal name the title falls back to the number, while the subtitle and the
    // question below use the company name.
    QCOMPARE(window->guestDetailTitle->text(), QStringLiteral("Gast #%1").arg(id));
    QCOMPARE(window->guestDetailSubtitle->text(), QStringLiteral("Acme GmbH"));
    prompts->answers = {QMessageBox::No};
    QTest::mouseClick(window->deleteGuestButton, Qt::LeftButton);
    QCOMPARE(prompts->lastText(), QStringLiteral("Möchten Sie den Gast 'Acme GmbH' wirklich löschen?"));
    QCOMPARE(store->guestCount(), 1);
    prompts->answers = {QMessageBox::Yes};
    QTest::mouseClick(window->deleteGuestButton, Qt::LeftButton);
    QCOMPARE(store->guestCount(), 0);
    QCOMPARE(deleted.size(), 1);
    QCOMPARE(deleted.first().first().toInt(), id);
    // After the deletion the card is ready for a new guest, with its save button showing, and not
    // empty as after opening.
    QCOMPARE(window->guestDetailTitle->text(), QStringLiteral("Neuer Gast"));
    QVERIFY(window->saveButton->isVisible());
    QCOMPARE(window->guestCountBadge->text(), QStringLiteral("0 Adressen"));
}

void TestGuestManagementWindow::closeWithUnsavedChanges()
{
    const int anna = addGuest(QStringLiteral("Anna"), QStringLiteral("Muster"));
    auto window = openWindow();
    window->selectGuestById(anna);
    // Emptying both names makes the card one that cannot be saved, so the three answers below lead
    // to three different ends.
    window->firstNameEdit->clear();
    window->lastNameEdit->clear();
    prompts->answers = {QMessageBox::Cancel};
    // close() gives false when the window refuses to go. "Abbrechen" keeps it open, and so does a
    // "Ja" whose save fails; only "Nein" lets it close and leaves the store as it was.
    QVERIFY(!window->close());
    prompts->answers = {QMessageBox::Yes}; // the save is refused: no name
    QVERIFY(!window->close());
    QCOMPARE(prompts->titles().last(), QStringLiteral("Fehler"));
    prompts->answers = {QMessageBox::No};
    QVERIFY(window->close());
    QCOMPARE(store->guestService().guestById(anna)->last_name, QStringLiteral("Muster"));
}

void TestGuestManagementWindow::postalCodeCompletion()
{
    auto window = openWindow();
    window->onAddNewGuest();
    QLineEdit *zip = window->zipCombo->lineEdit();
    window->zipCombo->setFocus();
    QTest::keyClicks(zip, QStringLiteral("1"));
    // One digit is too little; suggestions start with the second one.
    QCOMPARE(window->zipCombo->count(), 0);
    QTest::keyClicks(zip, QStringLiteral("0"));
    QCOMPARE(window->zipCombo->count(), 15);
    // The combo is filled while the user types, and that must not change the text in the edit
    // line.
    QCOMPARE(window->zipCombo->currentText(), QStringLiteral("10"));
    QVERIFY(window->hasPendingChanges());
    // Further typing stays as typed; no suggestion is written over it.
    QTest::keyClicks(zip, QStringLiteral("1"));
    QCOMPARE(window->zipCombo->currentText(), QStringLiteral("101"));
    QCOMPARE(window->zipCombo->count(), 5);
    const int berlin = window->zipCombo->findText(QStringLiteral("10117 — Berlin"));
    QVERIFY(berlin >= 0);
    window->zipCombo->setCurrentIndex(berlin);
    // Qt emits activated() for a choice by the user, not for setCurrentIndex(), so the test sends
    // it itself.
    emit window->zipCombo->activated(berlin);
    QCOMPARE(window->cityEdit->text(), QStringLiteral("Berlin"));
    QCOMPARE(window->federalStateCombo->currentText(), QStringLiteral("Berlin"));

    // A code without a state in the table leaves the state as it is.
    QVERIFY(PostalCodeService::instance()->parseJson(R"([{"zip": "99998", "city": "Testdorf"}])"));
    window->zipCombo->clear();
    // Put in by hand, as the table now holds this one place, without a state; "Berlin" from the
    // choice before has to stay in the state field.
    window->zipCombo->addItem(QStringLiteral("99998 — Testdorf"));
    emit window->zipCombo->activated(0);
    QCOMPARE(window->cityEdit->text(), QStringLiteral("Testdorf"));
    QCOMPARE(window->federalStateCombo->currentText(), QStringLiteral("Berlin"));
    // The service is one object for the whole process. The small table is emptied and the usual
    // one loaded, so that later tests find their codes.
    PostalCodeService::instance()->parseJson("[]");
    QVERIFY(PostalCodeService::instance()->load());
}

void TestGuestManagementWindow::postcodeFieldShowsTheCodeUnclipped_data()
{
    // Both ways in which a code gets into the field: loaded with the guest, or taken from the
    // suggestions.
    QTest::addColumn<bool>("picked");
    QTest::addColumn<QString>("zip");
    QTest::addColumn<QString>("city");
    QTest::newRow("a stored guest") << false << "80331" << "München";
    QTest::newRow("a suggestion picked") << true << "10117" << "Berlin";
}

void TestGuestManagementWindow::postcodeFieldShowsTheCodeUnclipped()
{
    QFETCH(bool, picked);
    QFETCH(QString, zip);
    QFETCH(QString, city);
    QVERIFY(PostalCodeService::instance()->load());
    Guest guest;
    guest.last_name = QStringLiteral("Huber");
    guest.zip = QStringLiteral("80331");
    guest.city = QStringLiteral("München");
    const int id = store->guestService().addGuest(guest);
    auto window = openWindow();
    // A modest size, so the card is narrow and the field gets no room it could not count on.
    window->resize(1280, 690);
    window->selectGuestById(id);
    if (picked) {
        window->zipCombo->lineEdit()->clear();
        // Typed and not set, because the suggestions come up with the keys; three digits are
        // enough to bring the line looked for.
        QTest::keyClicks(window->zipCombo->lineEdit(), QStringLiteral("101"));
        const int index = window->zipCombo->findText(zip + QStringLiteral(" — ") + city);
        QVERIFY(index >= 0);
        window->zipCombo->setCurrentIndex(index);
        emit window->zipCombo->activated(index);
    }
    // Lets events waiting after the choice run, so that the text read next is the one that stays.
    QTest::qWait(0);
    QLineEdit *field = window->zipCombo->lineEdit();
    // The code alone: after a choice the line "10117 — Berlin" must not be left in the field.
    QCOMPARE(field->text(), zip);
    QCOMPARE(window->cityEdit->text(), city);
    QVERIFY2(field->fontMetrics().horizontalAdvance(field->text()) <= field->contentsRect().width(),
             qPrintable(QStringLiteral("%1 px in %2 px").arg(field->fontMetrics().horizontalAdvance(field->text()))
                            .arg(field->contentsRect().width())));
    // A code of eight characters fits too.
    QVERIFY(field->fontMetrics().horizontalAdvance(QStringLiteral("SW1A 1AA")) <= field->contentsRect().width());
}

void TestGuestManagementWindow::postcodeIsStoredAsTyped_data()
{
    QTest::addColumn<QString>("zip");
    QTest::addColumn<QString>("city");
    // Spaces, letters and a hyphen inside the code must not be taken for the break between code
    // and place, where the long dash of a suggestion is cut.
    QTest::newRow("British") << "SW1A 1AA" << "London";
    QTest::newRow("Dutch") << "1012 AB" << "Amsterdam";
    QTest::newRow("British, other") << "EC1A 1BB" << "London";
    QTest::newRow("German") << "80331" << "München";
    QTest::newRow("Austrian with hyphen") << "A-1010" << "Wien";
}

void TestGuestManagementWindow::postcodeIsStoredAsTyped()
{
    QFETCH(QString, zip);
    QFETCH(QString, city);
    QVERIFY(PostalCodeService::instance()->load());
    // For example "SW1A 1AA London", which has to stand as a line of its own in the address that
    // goes on invoices.
    const QString placeLine = zip + QLatin1Char(' ') + city;

    // A stored code survives a save of another field from the card.
    Guest guest;
    guest.last_name = QStringLiteral("Smith");
    guest.zip = zip;
    guest.city = city;
    const int stored = store->guestService().addGuest(guest);
    auto window = openWindow();
    window->selectGuestById(stored);
    QCOMPARE(window->zipCombo->currentText(), zip);
    // Another field is edited, so the save writes the code back from the card without anyone
    // having touched it.
    window->streetEdit->setText(QStringLiteral("Baker Street 1"));
    window->saveCurrentGuest();
    const Guest *saved = store->guestService().guestById(stored);
    QCOMPARE(saved->street, QStringLiteral("Baker Street 1"));
    QCOMPARE(saved->zip, zip);
    QVERIFY2(InvoiceRecipient::addressOf(*saved).split(QLatin1Char('\n')).contains(placeLine),
             qPrintable(InvoiceRecipient::addressOf(*saved)));

    // A code typed into a new card, the completion offered as it is typed.
    window->onAddNewGuest();
    window->lastNameEdit->setText(QStringLiteral("Jones"));
    window->zipCombo->setFocus();
    // Key by key, so that the suggestions are looked up at each step and get their chance to write
    // over the text.
    QTest::keyClicks(window->zipCombo->lineEdit(), zip);
    window->cityEdit->setText(city);
    QCOMPARE(window->zipCombo->currentText(), zip);
    window->saveCurrentGuest();
    const int typed = window->currentGuest();
    QVERIFY(typed > 0 && typed != stored);
    QCOMPARE(store->guestService().guestById(typed)->zip, zip);
    QCOMPARE(store->guestService().guestById(typed)->city, city);
    // Neither an error nor a duplicate question came up in the two saves.
    QCOMPARE(prompts->requests.size(), 0);
}

void TestGuestManagementWindow::wheelLeavesClosedCombosAlone()
{
    auto window = openWindow();
    // The second item, so that there is something to scroll to in a list that goes on in both
    // directions or wraps.
    window->genderCombo->setCurrentIndex(1);
    QWheelEvent wheel(QPointF(5, 5), window->genderCombo->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Goes through the application, so the filter installed in initTestCase() sees the event as it
    // would in the program. The delta of -120 is one notch down.
    QApplication::sendEvent(window->genderCombo, &wheel);
    QCOMPARE(window->genderCombo->currentIndex(), 1);
    // Nor a date: "Erster Kontakt" keeps its day while the card scrolls.
    window->firstContactEdit->setDate(QDate(2026, 5, 4));
    QWheelEvent overDate(QPointF(5, 5), window->firstContactEdit->mapToGlobal(QPointF(5, 5)), QPoint(),
                         QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window->firstContactEdit, &overDate);
    QCOMPARE(window->firstContactEdit->date(), QDate(2026, 5, 4));
    QCOMPARE(window->firstContactEdit->displayFormat(), QStringLiteral("dd.MM.yyyy"));
}

void TestGuestManagementWindow::groupNamesShowWhole_data()
{
    QTest::addColumn<int>("zoom");
    QTest::newRow("100 %") << 100;
    QTest::newRow("130 %") << 130;
}

void TestGuestManagementWindow::groupNamesShowWhole()
{
    QFETCH(int, zoom);
    // "Zustimmung Bewertungsmanage", the longest built-in name, in the
    // program's sheet at that zoom.
    QSettings scale(QStringLiteral("Quelmont"), QStringLiteral("QuelmontOstrel"));
    // Written before the sheet is applied below, which is meant to be made at this zoom.
    scale.setValue(QStringLiteral("app/uiScalePercent"), zoom);
    ThemeManager::instance()->applyStyleSheet();
    // Takes the zoom and the sheet away again on each way out, a failed check included, so that
    // the next row and the later tests measure plain widgets.
    const auto plain = qScopeGuard([&scale] {
        scale.remove(QStringLiteral("app/uiScalePercent"));
        qApp->setStyleSheet(QString());
    });
    store->guestService().rebuildSystemGuestGroups();
    auto window = openWindow();
    window->resize(1280, 720);
    QAbstractItemView *tree = window->guestGroupTree;
    // Widths are settled only once the window is laid out and on the screen; the check after it
    // also goes on trying for a while.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_VERIFY2(tree->viewport()->width() >= tree->sizeHintForColumn(0),
                 qPrintable(QStringLiteral("%1 for %2").arg(tree->viewport()->width()).arg(tree->sizeHintForColumn(0))));
}

void TestGuestManagementWindow::dateCalendarsOpenNearTheirDay_data()
{
    QTest::addColumn<bool>("birthday");
    QTest::addColumn<QDate>("stored");
    QTest::addColumn<QDate>("shown");
    const QDate today = QDate::currentDate();
    // With no birthday stored, the calendar opens forty years back, which saves paging through
    // decades; an empty first contact opens at today.
    QTest::newRow("no birthday") << true << QDate() << today.addYears(-40);
    QTest::newRow("a birthday") << true << QDate(1961, 3, 7) << QDate(1961, 3, 7);
    QTest::newRow("no first contact") << false << QDate() << today;
    QTest::newRow("a first contact") << false << QDate(2019, 8, 1) << QDate(2019, 8, 1);
}

void TestGuestManagementWindow::dateCalendarsOpenNearTheirDay()
{
    QFETCH(bool, birthday);
    QFETCH(QDate, stored);
    QFETCH(QDate, shown);
    // The program's sheet: its list padding once cut the days to dots.
    ThemeManager::instance()->applyStyleSheet();
    const auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });

    Guest guest;
    guest.last_name = QStringLiteral("Brandt");
    (birthday ? guest.birthday : guest.first_contact) = stored;
    const int id = store->guestService().addGuest(guest);
    auto window = openWindow();
    clickRow(*window, id);
    QDateEdit *edit = birthday ? window->birthdayEdit : window->firstContactEdit;
    // Taken before the calendar opens, to show at the end that opening it did not write the day it
    // started from into the field.
    const QDate before = edit->date();

    // Six pixels from the right edge at half height, where the arrow that opens the calendar is.
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(edit->width() - 6, edit->height() / 2));
    QCalendarWidget *calendar = edit->calendarWidget();
    QTRY_VERIFY(calendar->isVisible());
    QCOMPARE(calendar->yearShown(), shown.year());
    QCOMPARE(calendar->monthShown(), shown.month());
    // Records the texts as they are drawn, since the days are shortened only in painting and the
    // model would still give whole numbers.
    const QStringList painted = PaintTextRecorder::texts(PaintTextRecorder::record(calendar));
    // Each month has a 28th, so this number has to be painted whichever month is shown.
    QVERIFY2(painted.contains(QStringLiteral("28")), qPrintable(painted.join(QLatin1Char('|'))));
    for (const QString &text : painted)
        QVERIFY2(!text.contains(QChar(0x2026)) && !text.contains(QStringLiteral("...")), qPrintable(text));
    // The calendar sits in a popup window of its own, which has to be closed before the test goes
    // on.
    calendar->window()->hide();
    // Looking changes nothing: an empty field stays empty.
    QCOMPARE(edit->date(), before);
}

// ---- CSV ---------------------------------------------------------------------------

void TestGuestManagementWindow::exportReadByPythonAndLibreOffice()
{
    // Both programs are required and not skipped over: without them the test fails with the
    // reason.
    const QString python = tool("python3");
    const QString soffice = tool("soffice");
    QVERIFY2(!python.isEmpty(), "python3 is needed to read the export");
    QVERIFY2(!soffice.isEmpty(), "LibreOffice (soffice) is needed to re-save the export");

    // Values that break a careless CSV: quotes, the separator itself, a line break, a leading zero
    // and a text that a spreadsheet would take for a formula.
    Guest odd;
    odd.first_name = QStringLiteral("Anna \"Nan\"");
    odd.last_name = QStringLiteral("Muster; Berger");
    odd.company_name = QStringLiteral("=1+1");
    odd.notes = QStringLiteral("Zeile 1\nZeile 2");
    odd.zip = QStringLiteral("01067");
    const int oddId = store->guestService().addGuest(odd);
    // Stored as a contact entry and not in the guest's own email field; the export still has to
    // fill its email column.
    GuestCommunication mail;
    mail.guest_id = oddId;
    mail.type = QStringLiteral("Email");
    mail.value = QStringLiteral("anna@x.de");
    store->guestService().addGuestCommunication(mail);
    addGuest(QStringLiteral("Ben"), QStringLiteral("Berger"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gaeste.csv"));
    auto window = openWindow();
    exportTo(*window, path);
    QCOMPARE(askedFiles.first(), (QStringList{"save", "Gäste als CSV exportieren", "gaeste.csv", "CSV-Dateien (*.csv)"}));
    QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Export erfolgreich")});
    QCOMPARE(prompts->lastText(), QStringLiteral("2 Gäste wurden nach %1 exportiert.").arg(path));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The byte order mark tells a spreadsheet that the file is UTF-8; without it umlauts may be
    // read wrongly.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF" "ID;Anrede;"));
    QVERIFY(bytes.contains("\r\n"));
    // "Notizen" is the last heading. A bare line feed after it would mean that the header does not
    // end in CR LF as the other check expects.
    QVERIFY(!bytes.contains("Notizen\n"));

    // Python's csv module sees 25 cells in every row and our values as written.
    QProcess reader;
    // The options leave line ends to the csv module and drop the byte order mark, so the break
    // inside the notes and the first heading arrive as they should.
    reader.start(python, {QStringLiteral("-c"), QStringLiteral(
        "import csv, json, sys\n"
        "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
        "    print(json.dumps(list(csv.reader(f, delimiter=';'))))\n"), path});
    QVERIFY(reader.waitForFinished(30000));
    QCOMPARE(reader.exitCode(), 0);
    const QJsonArray rows = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
    // The header and two guests: the line break in the notes must not count as a row of its own.
    QCOMPARE(rows.size(), 3);
    for (const QJsonValue &row : rows)
        QCOMPARE(row.toArray().size(), 25);
    const QJsonArray first = rows.at(1).toArray();
    QCOMPARE(first.at(3).toString(), odd.first_name);
    QCOMPARE(first.at(4).toString(), odd.last_name);
    // Written with an apostrophe in front, so that a spreadsheet shows the text and does not
    // calculate 2.
    QCOMPARE(first.at(5).toString(), QStringLiteral("'=1+1"));
    QCOMPARE(first.at(13).toString(), QStringLiteral("anna@x.de"));
    QCOMPARE(first.at(24).toString(), odd.notes);

    // A copy saved by LibreOffice imports into an empty model.
    QProcess office;
    office.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    // A profile of its own in the temporary folder keeps the user's LibreOffice settings, and one
    // that may be running, out of it. Reading and writing use the same filter options, so the copy
    // has the form of the original.
    office.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("lo")),
                           QStringLiteral("--headless"), QStringLiteral("--infilter=CSV:59,34,76,1"),
                           QStringLiteral("--convert-to"),
                           QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76,1"), QStringLiteral("--outdir"),
                           dir.filePath(QStringLiteral("office")), path});
    // Two minutes, because LibreOffice first has to set up that new profile.
    QVERIFY(office.waitForFinished(120000));
    QCOMPARE(office.exitCode(), 0);
    const QString saved = dir.filePath(QStringLiteral("office/gaeste.csv"));
    QVERIFY(QFile::exists(saved));

    // Declared before its window, so the window is destroyed first.
    DataStore fresh;
    GuestManagementWindow importer(&fresh);
    prompts->attach(&importer);
    prompts->requests.clear();
    chooseFile(importer, saved);
    QTest::mouseClick(importer.importButton, Qt::LeftButton);
    QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Import erfolgreich")});
    QCOMPARE(askedFiles.last(), (QStringList{"open", "Gäste aus CSV importieren", "", "CSV-Dateien (*.csv)"}));
    QCOMPARE(fresh.guestCount(), 2);
    const Guest back = fresh.guests().first();
    QCOMPARE(back.first_name, odd.first_name);
    QCOMPARE(back.last_name, odd.last_name);
    // Equal to the typed "=1+1": the apostrophe of the export has to be taken off again on import.
    QCOMPARE(back.company_name, odd.company_name);
    QCOMPARE(back.notes, odd.notes);
    // What was a contact entry comes back as the guest's own email, since the file has one column
    // for it.
    QCOMPARE(back.email, QStringLiteral("anna@x.de"));
    QCOMPARE(importer.guestCountBadge->text(), QStringLiteral("2 Adressen"));
}

void TestGuestManagementWindow::failedExportWriteIsReported()
{
    addGuest(QStringLiteral("Anna"), QStringLiteral("Muster"));
    QTemporaryDir dir;
    // A folder where the file should be: nothing can be written there.
    const QString path = dir.filePath(QStringLiteral("taken.csv"));
    // Fails on a folder and not on missing rights, which would not stop a test run as root.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken.csv")));
    auto window = openWindow();
    exportTo(*window, path);
    // Tried repeatedly, so the message may also come a little after the click.
    QTRY_COMPARE(prompts->titles(), QStringList{QStringLiteral("Fehler")});
    QVERIFY(prompts->lastText().startsWith(QStringLiteral("Die Datei konnte nicht geschrieben werden: %1").arg(path)));
}

void TestGuestManagementWindow::importCommand()
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("gut.csv"));
    QFile file(good);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Commas here and semicolons in the other file: the import has to find out the separator. The
    // quoted "Ben, jr." holds a comma that must not split the field.
    file.write("Vorname,Nachname\r\nAnna,Muster\r\n\"Ben, jr.\",Berger\r\n");
    file.close();
    const QString nameless = dir.filePath(QStringLiteral("leer.csv"));
    QFile other(nameless);
    QVERIFY(other.open(QIODevice::WriteOnly));
    // The one guest has an email but no name, so there is nothing to import and the whole import
    // counts as failed.
    other.write("Vorname;Email\n;a@x.de\n");
    other.close();

    auto window = openWindow();
    const auto importFile = [&](const QString &path) {
        chooseFile(*window, path);
        QTest::mouseClick(window->importButton, Qt::LeftButton);
    };
    importFile(good);
    QCOMPARE(prompts->titles().last(), QStringLiteral("Import erfolgreich"));
    QCOMPARE(prompts->lastText(), QStringLiteral("2 Gäste importiert, 0 Duplikate übersprungen, 0 leere Zeilen übersprungen."));
    QCOMPARE(window->guestTable->model()->rowCount(), 2);
    QCOMPARE(store->guests().at(1).first_name, QStringLiteral("Ben, jr."));
    importFile(nameless);
    QCOMPARE(prompts->titles().last(), QStringLiteral("Import fehlgeschlagen"));
    // No such file exists, which must end in a message as well.
    importFile(dir.filePath(QStringLiteral("fehlt.csv")));
    QCOMPARE(prompts->titles().last(), QStringLiteral("Import fehlgeschlagen"));
}

void TestGuestManagementWindow::followsModelChangesAndReplacement()
{
    const int anna = addGuest(QStringLiteral("Anna"), QStringLiteral("Muster"));
    auto window = openWindow();
    window->selectGuestById(anna);
    // Changes made elsewhere reach the list and the unchanged card.
    addGuest(QStringLiteral("Ben"), QStringLiteral("Berger"));
    Guest changed = *store->guestService().guestById(anna);
    // The card has no edits of its own, so it may simply take over the new city; a card with edits
    // is tested further down.
    changed.city = QStringLiteral("Linz");
    store->guestService().updateGuest(changed);
    QTRY_COMPARE(window->guestTable->model()->rowCount(), 2);
    QTRY_COMPARE(window->cityEdit->text(), QStringLiteral("Linz"));
    store->guestService().deleteGuest(anna);
    // The guest in the card is gone from the store, so the card must let go of its id as well.
    QTRY_COMPARE(window->currentGuest(), 0);

    // A new model: groups and list come from it, the card is empty.
    DataStore next;
    Guest guest;
    guest.last_name = QStringLiteral("Neu");
    next.guestService().addGuest(guest);
    // Everything shown has to come from the new store; the built-in groups are made there too,
    // which gives 13 again.
    window->setDataStore(&next);
    QCOMPARE(window->guestTable->model()->rowCount(), 1);
    QCOMPARE(window->guestGroupTree->model()->rowCount(), 13);
    QCOMPARE(window->guestDetailTitle->text(), QStringLiteral("Kein Gast ausgewählt"));
    // The second store was declared after the window and is destroyed before it, so it is taken
    // away first. Ending the old store while the window lives also shows that the window no longer
    // uses it.
    window->setDataStore(nullptr);
    store.reset();
}

void TestGuestManagementWindow::groupsFollowOutsideChangesRowByRow_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("customGroups");
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("guestsListed");
    QTest::newRow("group added") << "add" << QStringList{"VIP", "Presse", "Zeitung"} << "Presse" << 1;
    // The expected names also fix the order: the renamed group keeps its place before "Presse".
    QTest::newRow("other renamed") << "rename" << QStringList{"Stammkunden", "Presse"} << "Presse" << 1;
    QTest::newRow("other removed") << "remove other" << QStringList{"Presse"} << "Presse" << 1;
    // As after any refresh: the first group, not the neighbour.
    QTest::newRow("current removed") << "remove current" << QStringList{"VIP"} << "Alle" << 2;
}

void TestGuestManagementWindow::groupsFollowOutsideChangesRowByRow()
{
    QFETCH(QString, change);
    QFETCH(QStringList, customGroups);
    QFETCH(QString, current);
    QFETCH(int, guestsListed);
    const int anna = addGuest(QStringLiteral("Anna"), QStringLiteral("Muster"));
    addGuest(QStringLiteral("Ben"), QStringLiteral("Berger"));
    const auto addGroup = [this](const QString &name) {
        GuestGroup group;
        group.name = name;
        group.type = QStringLiteral("custom");
        return store->guestService().addGuestGroup(group);
    };
    const int vip = addGroup(QStringLiteral("VIP"));
    const int press = addGroup(QStringLiteral("Presse"));
    QVERIFY(store->guestService().addGuestToGroup(anna, press));
    auto window = openWindow();
    QTreeView *tree = window->guestGroupTree;
    QAbstractItemModel *groups = tree->model();
    // Two groups were added by the test, the others are built in; so "VIP" is at this row and
    // "Presse" at the next.
    const int systemGroups = groups->rowCount() - 2;
    tree->setCurrentIndex(groups->index(systemGroups + 1, 0));
    // Anna alone is in "Presse", which tells this list from that of "Alle" with its two guests.
    QCOMPARE(window->guestTable->model()->rowCount(), 1);
    QSignalSpy resets(groups, &QAbstractItemModel::modelReset);

    if (change == "add") {
        addGroup(QStringLiteral("Zeitung"));
    } else if (change == "rename") {
        GuestGroup renamed = *store->guestService().guestGroupById(vip);
        renamed.name = QStringLiteral("Stammkunden");
        store->guestService().updateGuestGroup(renamed);
    } else {
        store->guestService().deleteGuestGroup(change == "remove other" ? vip : press);
    }
    QCoreApplication::processEvents(); // the window follows once per burst

    QStringList shown;
    // The custom groups come after the built-in ones, so the loop leaves those out.
    for (int row = systemGroups; row < groups->rowCount(); ++row)
        shown << groups->index(row, 0).data().toString();
    QCOMPARE(shown, customGroups);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(tree->currentIndex().data().toString(), current);
    // Being current is not enough: the tree marks what is selected, and the two can part when rows
    // are put in or taken out.
    QVERIFY(tree->selectionModel()->isSelected(tree->currentIndex()));
    // The window's own note of the group has to agree with the tree, or the next refresh would
    // list another group than the one marked.
    QCOMPARE(window->currentGroupId, tree->currentIndex().data(Qt::UserRole).toInt());
    QCOMPARE(window->guestTable->model()->rowCount(), guestsListed);
}

// The automatic save passes over a newer state; the save asks, and "Neu
// laden" takes the newer one; a guest deleted meanwhile is said to be gone.
void TestGuestManagementWindow::cardWithEditsIsNotWrittenOverAChangeElsewhere()
{
    const int anna = addGuest(QStringLiteral("Anna"), QStringLiteral("Muster"));
    auto window = openWindow();
    window->selectGuestById(anna);
    // An open edit, so the change to "Linz" below must not be written into the card; the status
    // bar tells of it instead.
    window->cityEdit->setText(QStringLiteral("Graz"));
    Guest changed = *store->guestService().guestById(anna);
    changed.city = QStringLiteral("Linz");
    store->guestService().updateGuest(changed);
    QVERIFY(window->statusBar()->currentMessage().contains(QStringLiteral("an anderer Stelle geändert")));

    // Would put "Graz" over the newer "Linz" if it did not notice that the guest had changed since
    // the card was loaded.
    window->onAutoSave();
    QCOMPARE(store->guestService().guestById(anna)->city, QStringLiteral("Linz"));
    QVERIFY(prompts->requests.isEmpty());

    prompts->choiceAnswers = {1}; // reload
    QTest::mouseClick(window->saveButton, Qt::LeftButton);
    // Reloading gives up the typed "Graz": the card and the store both have "Linz" afterwards.
    QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Gast geändert")});
    QCOMPARE(store->guestService().guestById(anna)->city, QStringLiteral("Linz"));
    QCOMPARE(window->cityEdit->text(), QStringLiteral("Linz"));

    // Edited again, so that the automatic save has a reason to write when the guest is already
    // gone.
    window->cityEdit->setText(QStringLiteral("Graz"));
    store->guestService().deleteGuest(anna);
    QCOMPARE(window->statusBar()->currentMessage(),
             QStringLiteral("Der Gast wurde inzwischen gelöscht. Es wird nichts mehr gespeichert."));
    window->onAutoSave();
    // Saving must not bring the deleted guest back as a new one.
    QCOMPARE(store->guestCount(), 0);
}

void TestGuestManagementWindow::readOnlyUserReadsTheCardOnly()
{
    // Refuses each area with the same text, which has to reach the user unchanged in the last part
    // of the test.
    class ReadOnly : public EditGate
    {
    public:
        QString refusal(EditArea) const override { return QStringLiteral("Nur Lesen."); }
    };
    const int anna = addGuest(QStringLiteral("Anna"), QStringLiteral("Muster"));
    // Installed after the guest was added and before the window is opened, so the window finds the
    // gate when it sets up its fields.
    EditGate::install(*store, std::make_unique<ReadOnly>());
    auto window = openWindow();
    window->selectGuestById(anna);
    QCOMPARE(window->currentGuest(), anna);

    // Typing goes nowhere, and nothing that would change a guest is offered.
    window->cityEdit->setFocus();
    // Real key presses, since a field for reading only still lets a program set its text, as is
    // done further down.
    QTest::keyClicks(window->cityEdit, QStringLiteral("Graz"));
    QVERIFY(window->cityEdit->text().isEmpty());
    QTest::keyClicks(window->noteEdit, QStringLiteral("Notiz"));
    QVERIFY(window->noteEdit->toPlainText().isEmpty());
    for (QLineEdit *edit : {window->firstNameEdit, window->lastNameEdit, window->streetEdit, window->cityEdit,
                            window->contactRows.first().valueEdit})
        QVERIFY(edit->isReadOnly());
    QVERIFY(window->birthdayEdit->isReadOnly());
    QVERIFY(window->discountSpin->isReadOnly());
    // The type is spelled out because the widgets are of different classes, and a plain list in
    // braces could not find their common base.
    for (QWidget *widget : std::initializer_list<QWidget *>{
             window->genderCombo, window->zipCombo, window->countryCombo, window->companyCheck,
             window->consentMarketingCheck, window->saveButton, window->newGuestButton, window->deleteGuestButton,
             window->importButton, window->addGroupButton, window->deleteGroupButton, window->addNoteButton,
             window->addContactButton, window->contactRows.first().removeButton})
        QVERIFY2(!widget->isEnabled(), qPrintable(widget->metaObject()->className()));
    // Reading stays open: the list, the tabs, the export.
    QVERIFY(window->exportButton->isEnabled());
    QVERIFY(window->guestTable->isEnabled());

    // Not even a change from elsewhere in the card makes a save due: the
    // timer asks nothing, and neither does closing.
    window->cityEdit->setText(QStringLiteral("Graz"));
    // The text did change, but for this user it must not count as an edit to be saved.
    QVERIFY(!window->hasPendingChanges());
    // Shortened from five seconds, so that the wait of 40 ms leaves room for several rounds of the
    // timer.
    window->autoSaveTimer->setInterval(5);
    QTest::qWait(40);
    QVERIFY(window->close());
    QCOMPARE(prompts->titles(), QStringList());
    // The save itself still asks the gate.
    window->saveCurrentGuest();
    QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Keine Berechtigung")});
    QCOMPARE(prompts->lastText(), QStringLiteral("Nur Lesen."));
    QVERIFY(store->guestService().guestById(anna)->city.isEmpty());

    // A model the user may change opens the card again.
    DataStore other;
    // The gate belongs to the store, so a store without one makes the same window writable again.
    window->setDataStore(&other);
    QVERIFY(!window->cityEdit->isReadOnly());
    QVERIFY(window->saveButton->isEnabled());
    QVERIFY(window->contactRows.first().removeButton->isEnabled());
    // This store ends before the window does, so the window has to let go of it first.
    window->setDataStore(nullptr);
}

void TestGuestManagementWindow::openingChangesNothing_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("groupsBefore");
    QTest::newRow("groups as they should be") << false << true;
    // A read-only user must not cause the built-in groups to be made, so a store without them has
    // to stay without them.
    QTest::newRow("read-only user, no groups yet") << true << false;
    QTest::newRow("read-only user, groups there") << true << true;
}

void TestGuestManagementWindow::openingChangesNothing()
{
    // Looking at the guests writes nothing: no change reaches the saver.
    class ReadOnly : public EditGate
    {
    public:
        QString refusal(EditArea) const override { return QStringLiteral("Nur Lesen."); }
    };
    QFETCH(bool, readOnly);
    QFETCH(bool, groupsBefore);
    addGuest(QStringLiteral("Anna"), QStringLiteral("Muster"));
    if (groupsBefore)
        store->guestService().rebuildSystemGuestGroups();
    QList<int> ids;
    for (const GuestGroup &group : store->guestService().guestGroups())
        ids << group.id;
    // Comes after the guest and the groups were put in, so that the preparation itself does not
    // meet the gate.
    if (readOnly)
        EditGate::install(*store, std::make_unique<ReadOnly>());
    // Starts listening after all the preparation, so the changes made above do not count.
    QSignalSpy changes(store.get(), &DataStore::changed);
    // Twice, because the second opening has to be as quiet as the first.
    for (int round = 0; round < 2; ++round) {
        auto window = openWindow();
        window->close();
    }
    QCOMPARE(changes.count(), 0);
    QList<int> after;
    for (const GuestGroup &group : store->guestService().guestGroups())
        after << group.id;
    // Compares the ids in order, so groups made anew under the same names would show too; where
    // there were none, both lists are empty.
    QCOMPARE(after, ids);
}

QUELMONT_TEST_MAIN(TestGuestManagementWindow)
#include "TestGuestManagementWindow.moc"

void TestGuestManagementWindow::listFollowsOutsideChangesRowByRow()
{
    const int anna = addGuest(QStringLiteral("Anna"), QStringLiteral("Muster"));
    const int ben = addGuest(QStringLiteral("Ben"), QStringLiteral("Berger"));
    const int cleo = addGuest(QStringLiteral("Cleo"), QStringLiteral("Clausen"));
    auto window = openWindow();
    window->selectGuestById(cleo);
    QAbstractItemModel *model = window->guestTable->model();
    // Four spies tell the kinds of change apart: an edit may touch its row, an added or deleted
    // guest may move rows, and a reset, which would lose selection and scroll position, must not
    // happen.
    QSignalSpy changedRows(model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);

    // A rename made elsewhere (the REST API, say) shows in its row alone.
    Guest renamed = *store->guestService().guestById(ben);
    renamed.last_name = QStringLiteral("Bauer");
    store->guestService().updateGuest(renamed);
    QCOMPARE(changedRows.count(), 1);
    const QModelIndex top = changedRows.first().at(0).toModelIndex();
    const QModelIndex bottom = changedRows.first().at(1).toModelIndex();
    QCOMPARE(top.row(), rowOf(*window, ben));
    QCOMPARE(bottom.row(), top.row());
    // The column "Name" gives the last name, so the new one is the whole text.
    QCOMPARE(model->index(rowOf(*window, ben), 0).data().toString(), QStringLiteral("Bauer"));

    addGuest(QStringLiteral("Dora"), QStringLiteral("Dorn"));
    QCOMPARE(inserted.count(), 1);
    // The second argument of rowsInserted is the first new row. Three guests held rows 0 to 2, so
    // the new one comes at 3.
    QCOMPARE(inserted.first().at(1).toInt(), 3);
    store->guestService().deleteGuest(anna);
    QCOMPARE(removed.count(), 1);
    // Anna was at the top; taking out row 0 moves the chosen Cleo from row 2 to row 1, which the
    // selection has to follow.
    QCOMPARE(removed.first().at(1).toInt(), 0);
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(reset.count(), 0);
    // The chosen guest stays chosen through the changes above it.
    QTRY_COMPARE(window->guestTable->selectionModel()->selectedRows().first().row(), rowOf(*window, cleo));
    QCOMPARE(window->guestCountBadge->text(), QStringLiteral("3 Adressen"));
}

void TestGuestManagementWindow::searchesInARowSeeEveryChange()
{
    // Typing on and erasing again reuse what the earlier searches found;
    // changes between the keystrokes must show all the same.
    const int anna = addGuest(QStringLiteral("Anna"), QStringLiteral("Huber"));
    const int ben = addGuest(QStringLiteral("Ben"), QStringLiteral("Berger"));
    // Found by last name and by email, so her row stays for each text typed below.
    addGuest(QStringLiteral("Cleo"), QStringLiteral("Huber"), QStringLiteral("cleo@hubertus.de"));
    auto window = openWindow();
    QAbstractItemModel *model = window->guestTable->model();
    const auto rename = [&](int id, const QString &lastName) {
        Guest guest = *store->guestService().guestById(id);
        guest.last_name = lastName;
        QVERIFY(store->guestService().updateGuest(guest));
    };
    // A text to type and, where given, a change to make while that search is shown.
    struct Step {
        QString typed;
        std::function<void()> then;
    };
    // The changes hit results found earlier. "Hurz" still has "hu" but no longer "hub", so the
    // next "hub" must lose Anna; "Hubermann" joins at "hube" and must be there when the text goes
    // back to "hub"; "Hubert" is added at "hu" and must pass "hub" and fail "huber".
    const QList<Step> steps{
        {QStringLiteral("h"), {}},
        {QStringLiteral("hu"), {}},
        {QStringLiteral("hub"), {}},
        // Anna stays in the list shown, but leaves the one of "hub".
        {QStringLiteral("hu"), [&] { rename(anna, QStringLiteral("Hurz")); }},
        {QStringLiteral("hub"), {}},
        {QStringLiteral("hube"), [&] { rename(ben, QStringLiteral("Hubermann")); }},
        {QStringLiteral("hub"), {}},
        {QStringLiteral("hu"), [&] { addGuest(QStringLiteral("Dora"), QStringLiteral("Hubert")); }},
        {QStringLiteral("hub"), {}},
        {QStringLiteral("huber"), {}},
        {QString(), {}},
    };
    for (const Step &step : steps) {
        window->guestSearchField->setText(step.typed);
        if (step.then)
            step.then();
        QSet<int> listed;
        for (int row = 0; row < model->rowCount(); ++row)
            listed.insert(model->index(row, 0).data(Qt::UserRole).toInt());
        // Worked out anew from the store at each step, without the window's search, over the
        // fields that hold these texts. An empty text is contained in everything, so the last step
        // expects all guests.
        QSet<int> holding;
        for (const Guest &guest : store->guests()) {
            if (guest.last_name.contains(step.typed, Qt::CaseInsensitive)
                || guest.first_name.contains(step.typed, Qt::CaseInsensitive)
                || guest.email.contains(step.typed, Qt::CaseInsensitive))
                holding.insert(guest.id);
        }
        // Sets are compared, so this is about who is listed and not in which order; the message
        // names the text that failed.
        QVERIFY2(listed == holding, qPrintable(QStringLiteral("after \"%1\"").arg(step.typed)));
    }
}

void TestGuestManagementWindow::editUnderASearchListsOrUnlistsTheGuest()
{
    // An edit is told to its row alone; one that makes the guest leave or
    // join the search's hits takes its row out or puts it back in place.
    const int anna = addGuest(QStringLiteral("Anna"), QStringLiteral("Huber"));
    const int ben = addGuest(QStringLiteral("Ben"), QStringLiteral("Berger"));
    const int cleo = addGuest(QStringLiteral("Cleo"), QStringLiteral("Huber"));
    auto window = openWindow();
    // Anna and Cleo match, Ben does not: one guest to stay, one to leave and one to join.
    window->guestSearchField->setText(QStringLiteral("huber"));
    QAbstractItemModel *model = window->guestTable->model();
    QCOMPARE(model->rowCount(), 2);
    QSignalSpy changedRows(model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    const auto rename = [&](int id, const QString &lastName) {
        Guest guest = *store->guestService().guestById(id);
        guest.last_name = lastName;
        QVERIFY(store->guestService().updateGuest(guest));
    };

    // Still contains "huber", so the row stays and is told as changed, with nothing put in or
    // taken out.
    rename(cleo, QStringLiteral("Huber-Lang"));
    QCOMPARE(changedRows.count(), 1);
    QCOMPARE(changedRows.first().at(0).toModelIndex().row(), rowOf(*window, cleo));
    QCOMPARE(inserted.count() + removed.count(), 0);

    // No longer a match. The guest is still in the store, but the list has to drop the row and
    // rowOf() gives -1.
    rename(anna, QStringLiteral("Maier"));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(rowOf(*window, anna), -1);

    // Ben was added before Cleo, so he joins above her at row 0 and she moves to row 1; a row
    // simply hung on at the end would fail here.
    rename(ben, QStringLiteral("Huberti"));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(rowOf(*window, ben), 0);
    QCOMPARE(rowOf(*window, cleo), 1);
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("Huberti"));
}
