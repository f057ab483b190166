/*
 * Tests the price dialog against an in-memory room type store, with message boxes answered by a
 * recorder instead of a person. A test usually fills the store, opens the dialog on it, drives its
 * widgets, and then compares the dialog's working list of seasons with what the store holds. That
 * difference is the main theme: additions, edits and deletions stay in the dialog until Save
 * writes them. The season form runs modally inside a button click, so its input must be arranged
 * before the click that opens it. Prices are typed in euros and kept as whole cents.
 */
#include "masterdata_ui/pricemanagementdialog.h"
#include "masterdata_ui/seasondialog.h"
#include "model/datastore.h"
#include "model/referencedata.h"
#include "support/testmain.h"
#include "ui/iconfont.h"

#include "../booking_ui/promptrecorder.h"
#include "dialogtesting.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace {

// One set of inputs for the season form. An invalid date or a negative price means that the field
// is not touched, so the form's own preset is what gets submitted.
struct Entry {
    QString name;
    QDate from;
    QDate to;
    double price = -1; // < 0: leave the preset
};

// Fills the next season form and presses OK. Reports whether the form
// was still open afterwards (refused), and then cancels it.
void enterSeason(QObject *context, const Entry &entry, bool *refusedAndKept = nullptr,
                 const QWidget **form = nullptr)
{
    // This only arms a timer and returns at once. The caller must click the opening button
    // afterwards; the handler then runs inside that click, so the variables behind both pointers
    // have to outlive it.
    onNextModal<SeasonDialog>(context, [entry, refusedAndKept, form](SeasonDialog *dialog) {
        if (form)
            *form = dialog;
        // Date edits and spin boxes hold line edits too, so this relies on the name field being
        // the first one found.
        auto *name = dialog->findChild<QLineEdit *>();
        // Lookup is by position: the first date edit is the start and the second is the end, just
        // as the first double spin box is the price.
        const QList<QDateEdit *> dates = dialog->findChildren<QDateEdit *>();
        name->setText(entry.name);
        if (entry.from.isValid())
            dates.at(0)->setDate(entry.from);
        if (entry.to.isValid())
            dates.at(1)->setDate(entry.to);
        if (entry.price >= 0)
            dialog->findChildren<QDoubleSpinBox *>().at(0)->setValue(entry.price);
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        // An accepted form has closed itself. The flag is then left as the caller set it, which is
        // why callers start it at false.
        if (!dialog->isVisible())
            return;
        // Being open is not enough: the typed name and dates must have survived the refusal. A
        // date that was never entered counts as kept.
        if (refusedAndKept)
            *refusedAndKept = name->text() == entry.name && (!entry.from.isValid() || dates.at(0)->date() == entry.from)
                              && (!entry.to.isValid() || dates.at(1)->date() == entry.to);
        // Without this the refused form would stay modal and the click that opened it would never
        // return.
        dialog->reject();
    });
}

// Collects the displayed texts of one row. Every cell of the row must have an item, since the
// result of item() is used without a null check.
QStringList rowTexts(const QTableWidget *table, int row)
{
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column)
        texts << table->item(row, column)->text();
    return texts;
}

// Builds a season whose prices are in cents, so 8950 appears in the table as "89,50 €". Both ends
// of the date range belong to the season.
SeasonalPrice season(int id, int roomTypeId, const QString &name, const QDate &from, const QDate &to)
{
    SeasonalPrice s;
    s.id = id;
    s.room_type_id = roomTypeId;
    s.name = name;
    s.start_date = from;
    s.end_date = to;
    s.price = 8950;
    s.weekend_price = 9900;
    s.min_nights = 3;
    return s;
}

} // namespace

// Qt Test runs the private slots in order of declaration on a single object, so members keep their
// values from one test to the next unless init() replaces them.
class TestPriceManagementDialog : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and before each data row, so every case starts with an empty store and
    // no recorded prompts.
    void init();
    void cleanup();

    void layout();
    void withoutRoomTypes();
    void roomTypeShowsItsPricesAndSeasons();
    void addedSeasonsGetTheirOwnIds();
    void editAndDeleteOneSeason();
    void overlapIsRefusedInsideTheForm_data();
    void overlapIsRefusedInsideTheForm();
    void validateSeasonChecks_data();
    void validateSeasonChecks();
    void unsavedEditsAreDropped();
    void saveWritesBasePriceAndSeasons();
    void followsRoomTypesChangedElsewhere();

private:
    // Dialogs receive this as a raw pointer. They are locals of the tests and are therefore gone
    // before cleanup() destroys the store.
    std::unique_ptr<DataStore> store;
    std::unique_ptr<PromptRecorder> prompts;
    // Ids given by the store in addTypes(). A test that does not call it must not use them,
    // because they may still hold the ids of an earlier test's store.
    int doubleRoom = 0;
    int single = 0;

    void addTypes();
};

void TestPriceManagementDialog::init()
{
    store = std::make_unique<DataStore>();
    prompts = std::make_unique<PromptRecorder>();
}

void TestPriceManagementDialog::cleanup()
{
    prompts.reset();
    store.reset();
}

// Adds the double room first, which makes it entry 0 of the combo box and the type a new dialog
// starts with. No weekend price is set, so the dialog has to derive one from the base price.
void TestPriceManagementDialog::addTypes()
{
    RoomType a;
    a.name = QStringLiteral("Doppelzimmer");
    a.setBasePrice(100.0);
    doubleRoom = store->reference().addRoomType(a);
    RoomType b;
    b.name = QStringLiteral("Einzelzimmer");
    b.setBasePrice(60.0);
    single = store->reference().addRoomType(b);
}

void TestPriceManagementDialog::layout()
{
    PriceManagementDialog dialog(store.get());
    prompts->attach(&dialog);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Preisverwaltung"));
    QCOMPARE(dialog.minimumSize(), QSize(700, 500));
    QCOMPARE(dialog.m_statusLabel->objectName(), QStringLiteral("success"));
    QCOMPARE(dialog.m_saveButton->property("variant").toString(), QStringLiteral("primary"));
    QCOMPARE(dialog.m_basePriceSpin->suffix(), QStringLiteral(" €"));
    QCOMPARE(dialog.m_basePriceSpin->maximum(), 9999.0);
    QCOMPARE(dialog.m_minNightsSpin->maximum(), 365);
    QTableWidget *table = dialog.m_seasonTable;
    // Headers and widths are gathered into lists so that one comparison covers the number of
    // columns, their order and their values.
    QStringList headers;
    QList<int> widths;
    for (int column = 0; column < table->columnCount(); ++column) {
        headers << table->horizontalHeaderItem(column)->text();
        widths << table->columnWidth(column);
    }
    QCOMPARE(headers, (QStringList{"Name", "Von", "Bis", "Preis", "Wochenende", "Nächte"}));
    QCOMPARE(widths, (QList<int>{150, 100, 100, 80, 100, 70}));
    // A stretched last section would take up the spare width, and the 70 pixels expected for the
    // last column would no longer hold.
    QVERIFY(!table->horizontalHeader()->stretchLastSection());
    QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    // No row is selected in a new dialog, so there is nothing that these two buttons could act on.
    QVERIFY(!dialog.m_editButton->isEnabled());
    QVERIFY(!dialog.m_deleteButton->isEnabled());

    dialog.show();
    buttonWithText(&dialog, QStringLiteral("Schließen"))->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

// An empty store must not block the dialog. The current room type id is then 0, and seasons are
// added and saved under that id like under a real one.
void TestPriceManagementDialog::withoutRoomTypes()
{
    PriceManagementDialog dialog(store.get());
    prompts->attach(&dialog);
    QCOMPARE(dialog.m_roomTypeCombo->count(), 0);
    QCOMPARE(dialog.m_basePriceSpin->value(), 0.0);
    QCOMPARE(dialog.m_minNightsSpin->value(), 1);
    QCOMPARE(dialog.m_seasonTable->rowCount(), 0);

    // Both dates are invalid, so the form keeps its preset range and only the name is entered.
    enterSeason(this, {QStringLiteral("Sommer"), {}, {}});
    dialog.m_addButton->click();
    QCOMPARE(dialog.m_seasons.size(), 1);
    QCOMPARE(dialog.m_seasons.first().room_type_id, 0);
    dialog.m_saveButton->click();
    QCOMPARE(store->reference().seasonalPricesForRoomType(0).size(), 1);
}

void TestPriceManagementDialog::roomTypeShowsItsPricesAndSeasons()
{
    addTypes();
    store->reference().setSeasonalPricesForRoomType(
        single, {season(4, single, QStringLiteral("Sommer"), QDate(2027, 7, 1), QDate(2027, 7, 31))});
    PriceManagementDialog dialog(store.get());
    prompts->attach(&dialog);
    QCOMPARE(dialog.m_roomTypeCombo->itemText(0), QStringLiteral("Doppelzimmer"));
    QCOMPARE(dialog.m_roomTypeCombo->itemData(1).toInt(), single);
    QCOMPARE(dialog.m_currentRoomTypeId, doubleRoom);
    QCOMPARE(dialog.m_basePriceSpin->value(), 100.0);
    // The weekend price shown is 20 percent above the base price: 100.00 gives 120.00, and for the
    // second room type 60.00 gives 72.00.
    QCOMPARE(dialog.m_weekendPriceSpin->value(), 120.0);
    QCOMPARE(dialog.m_seasonTable->rowCount(), 0);

    // These two values are changed only to show that switching the room type replaces them: the
    // weekend price is derived anew and the minimum nights go back to 1.
    dialog.m_weekendPriceSpin->setValue(50.0);
    dialog.m_minNightsSpin->setValue(7);
    dialog.m_roomTypeCombo->setCurrentIndex(1);
    QCOMPARE(dialog.m_basePriceSpin->value(), 60.0);
    QCOMPARE(dialog.m_weekendPriceSpin->value(), 72.0);
    QCOMPARE(dialog.m_minNightsSpin->value(), 1);
    QCOMPARE(rowTexts(dialog.m_seasonTable, 0),
             (QStringList{"Sommer", "01.07.2027", "31.07.2027", "89,50 €", "99,00 €", "3"}));
    // The first cell carries the season's id, which ties a table row to its season independently
    // of the displayed text.
    QCOMPARE(dialog.m_seasonTable->item(0, 0)->data(Qt::UserRole).toInt(), 4);

    // A selected row enables editing and deleting.
    dialog.m_seasonTable->selectRow(0);
    QVERIFY(dialog.m_editButton->isEnabled());
    QVERIFY(dialog.m_deleteButton->isEnabled());
    dialog.m_seasonTable->clearSelection();
    QVERIFY(!dialog.m_editButton->isEnabled());
}

// New ids continue after the highest one in use. The store holds 7 for the other room type, so the
// first addition gets 8; the second gets 9 because the unsaved 8 counts as well.
void TestPriceManagementDialog::addedSeasonsGetTheirOwnIds()
{
    addTypes();
    // Ids run across every room type's seasons, apart from next_id.
    store->reference().setSeasonalPricesForRoomType(
        single, {season(7, single, QStringLiteral("Winter"), QDate(2027, 1, 1), QDate(2027, 1, 31))});
    PriceManagementDialog dialog(store.get());
    prompts->attach(&dialog);
    // The form takes its presets from the dialog's current fields, so this 2 has to turn up in the
    // form's minimum nights below.
    dialog.m_minNightsSpin->setValue(2);

    // Checks the presets and then cancels: the range runs from today to the same day next month,
    // and the prices are those the dialog shows.
    onNextModal<SeasonDialog>(this, [](SeasonDialog *form) {
        QCOMPARE(form->windowTitle(), QStringLiteral("Saison hinzufügen"));
        QCOMPARE(form->findChildren<QDateEdit *>().at(0)->date(), QDate::currentDate());
        QCOMPARE(form->findChildren<QDateEdit *>().at(1)->date(), QDate::currentDate().addMonths(1));
        QCOMPARE(form->findChildren<QDoubleSpinBox *>().at(0)->value(), 100.0);
        QCOMPARE(form->findChildren<QDoubleSpinBox *>().at(1)->value(), 120.0);
        QCOMPARE(form->findChild<QSpinBox *>()->value(), 2);
        form->reject();
    });
    dialog.m_addButton->click();
    QCOMPARE(dialog.m_seasons.size(), 0); // cancelled

    enterSeason(this, {QStringLiteral("Ostern"), QDate(2027, 3, 20), QDate(2027, 4, 5)});
    dialog.m_addButton->click();
    QCOMPARE(dialog.m_statusLabel->text(), QStringLiteral("Saison hinzugefügt"));
    // The typed 110.0 overrides the preset and is stored as 11000 cents.
    enterSeason(this, {QStringLiteral("Pfingsten"), QDate(2027, 5, 10), QDate(2027, 5, 20), 110.0});
    dialog.m_addButton->click();
    QCOMPARE(dialog.m_seasons.size(), 2);
    QCOMPARE(dialog.m_seasons.at(0).id, 8);
    QCOMPARE(dialog.m_seasons.at(1).id, 9);
    QCOMPARE(dialog.m_seasons.at(1).price, 11000);
    QCOMPARE(dialog.m_seasons.at(1).room_type_id, doubleRoom);
    QCOMPARE(dialog.m_seasonTable->rowCount(), 2);
    QCOMPARE(store->reference().seasonalPricesForRoomType(doubleRoom).size(), 0); // not saved yet
}

void TestPriceManagementDialog::editAndDeleteOneSeason()
{
    // Two seasons are needed here to show that editing or deleting one leaves the other alone.
    addTypes();
    store->reference().setSeasonalPricesForRoomType(
        doubleRoom, {season(1, doubleRoom, QStringLiteral("Ostern"), QDate(2027, 3, 20), QDate(2027, 4, 5)),
                     season(2, doubleRoom, QStringLiteral("Sommer"), QDate(2027, 7, 1), QDate(2027, 7, 31))});
    PriceManagementDialog dialog(store.get());
    prompts->attach(&dialog);

    // Nothing selected: neither edits nor asks.
    dialog.onEditSeason();
    dialog.onDeleteSeason();
    QCOMPARE(prompts->requests.size(), 0);

    // Same dates again: no overlap with itself.
    dialog.m_seasonTable->selectRow(1);
    QString title;
    // Only the name is changed. The form submits the season's old dates, which would collide with
    // its own entry if the overlap check did not leave out the season being edited.
    onNextModal<SeasonDialog>(this, [&title](SeasonDialog *form) {
        title = form->windowTitle();
        form->findChild<QLineEdit *>()->setText(QStringLiteral("Hochsommer"));
        form->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    dialog.m_editButton->click();
    QCOMPARE(title, QStringLiteral("Saison bearbeiten"));
    QCOMPARE(prompts->requests.size(), 0);
    QCOMPARE(dialog.m_seasons.at(1).name, QStringLiteral("Hochsommer"));
    // An edit keeps the id and the position in the list; a new id would turn it into another
    // season.
    QCOMPARE(dialog.m_seasons.at(1).id, 2);
    QCOMPARE(dialog.m_seasons.at(1).start_date, QDate(2027, 7, 1));
    QCOMPARE(dialog.m_seasons.at(0).name, QStringLiteral("Ostern"));
    QCOMPARE(dialog.m_statusLabel->text(), QStringLiteral("Saison aktualisiert"));

    dialog.m_seasonTable->selectRow(0);
    // The answer has to be queued before the click, because the question is asked and answered
    // while the click is running. No must leave both seasons in place.
    prompts->answers = {QMessageBox::No};
    dialog.m_deleteButton->click();
    QCOMPARE(prompts->requests.first().title, QStringLiteral("Löschen"));
    QCOMPARE(prompts->lastText(), QStringLiteral("Möchten Sie diese Saison wirklich löschen?"));
    QCOMPARE(dialog.m_seasons.size(), 2);
    dialog.m_seasonTable->selectRow(0);
    prompts->answers = {QMessageBox::Yes};
    dialog.m_deleteButton->click();
    QCOMPARE(dialog.m_seasons.size(), 1);
    QCOMPARE(dialog.m_seasons.first().name, QStringLiteral("Hochsommer"));
    QCOMPARE(dialog.m_statusLabel->text(), QStringLiteral("Saison gelöscht"));
}

// The existing season covers 1 to 31 July with both days included. A range starting on 31 July
// therefore collides, while one starting on 1 August or ending on 30 June only touches it.
void TestPriceManagementDialog::overlapIsRefusedInsideTheForm_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("overlaps");
    QTest::newRow("shares the last day") << QDate(2027, 7, 31) << QDate(2027, 8, 15) << true;
    QTest::newRow("inside") << QDate(2027, 7, 10) << QDate(2027, 7, 12) << true;
    QTest::newRow("the day after") << QDate(2027, 8, 1) << QDate(2027, 8, 15) << false;
    QTest::newRow("one day before") << QDate(2027, 6, 30) << QDate(2027, 6, 30) << false;
}

// Adds a season next to an existing one and checks where a collision is reported: while the form
// is still open, so that the user can correct the dates without typing everything again.
void TestPriceManagementDialog::overlapIsRefusedInsideTheForm()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(bool, overlaps);
    addTypes();
    store->reference().setSeasonalPricesForRoomType(
        doubleRoom, {season(1, doubleRoom, QStringLiteral("Sommer"), QDate(2027, 7, 1), QDate(2027, 7, 31))});
    // Another room type's season on the same days does not count.
    store->reference().setSeasonalPricesForRoomType(
        single, {season(2, single, QStringLiteral("Anders"), QDate(2027, 1, 1), QDate(2027, 12, 31))});
    PriceManagementDialog dialog(store.get());
    prompts->attach(&dialog);

    // Stays false when the form is accepted, so it can be compared directly with the expected
    // overlap.
    bool refusedAndKept = false;
    // Used only as an address to compare with the message's parent. The form is not accessed
    // through it after the click.
    const QWidget *form = nullptr;
    enterSeason(this, {QStringLiteral("Neu"), from, to}, &refusedAndKept, &form);
    dialog.m_addButton->click();
    QCOMPARE(refusedAndKept, overlaps);
    // The list starts with the one stored season, so a refusal leaves 1 and an accepted entry
    // makes 2.
    QCOMPARE(dialog.m_seasons.size(), overlaps ? 1 : 2);
    if (overlaps) {
        QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Validierung")});
        QCOMPARE(prompts->lastText(), QStringLiteral("Diese Saison überschneidet sich mit: Sommer"));
        QCOMPARE(static_cast<const QWidget *>(prompts->requests.first().parent), form); // over the form
    } else {
        QCOMPARE(prompts->requests.size(), 0);
    }
}

// Each failing row breaks a single rule, so the message shows which check fired. An empty message
// stands for a season that passes.
void TestPriceManagementDialog::validateSeasonChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<qint64>("price");
    QTest::addColumn<QString>("message");
    const QDate day(2027, 9, 1);
    QTest::newRow("no name") << "" << day << day << qint64(0) << "Bitte geben Sie einen Namen ein.";
    QTest::newRow("no start") << "X" << QDate() << day << qint64(0) << "Bitte gültige Daten eingeben.";
    QTest::newRow("no end") << "X" << day << QDate() << qint64(0) << "Bitte gültige Daten eingeben.";
    QTest::newRow("start after end") << "X" << day.addDays(1) << day << qint64(0)
                                     << "Startdatum muss vor Enddatum liegen.";
    // Minus one cent is the nearest value below the limit; zero is allowed, as the last row shows.
    QTest::newRow("negative price") << "X" << day << day << qint64(-1) << "Preis darf nicht negativ sein.";
    // Start and end on the same day form a valid season of one day, so the order check must refuse
    // only a later start.
    QTest::newRow("one day") << "X" << day << day << qint64(0) << "";
}

// Calls the check without the form, which makes it possible to pass invalid dates and a negative
// price directly.
void TestPriceManagementDialog::validateSeasonChecks()
{
    QFETCH(QString, name);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(qint64, price);
    QFETCH(QString, message);
    // The store is empty here, so the candidate has no other season to overlap with and only the
    // field checks can refuse it.
    PriceManagementDialog dialog(store.get());
    prompts->attach(&dialog);
    SeasonalPrice candidate = season(0, 0, name, from, to);
    candidate.price = price;
    QCOMPARE(dialog.validateSeason(candidate), message.isEmpty());
    QCOMPARE(prompts->lastText(), message);
    // The accepted row records no prompt, so first() may only be read when a message was expected.
    if (!message.isEmpty()) {
        QCOMPARE(prompts->requests.first().title, QStringLiteral("Validierung"));
        // Called with no parent given, the check puts its message over the price dialog itself;
        // during form entry it is put over the form.
        QCOMPARE(prompts->requests.first().parent, static_cast<QWidget *>(&dialog));
    }
}

// Covers both ways of losing unsaved work: switching the room type and closing the dialog.
void TestPriceManagementDialog::unsavedEditsAreDropped()
{
    addTypes();
    const QList<SeasonalPrice> kept{
        season(1, doubleRoom, QStringLiteral("Sommer"), QDate(2027, 7, 1), QDate(2027, 7, 31))};
    store->reference().setSeasonalPricesForRoomType(doubleRoom, kept);
    {
        PriceManagementDialog dialog(store.get());
        prompts->attach(&dialog);
        enterSeason(this, {QStringLiteral("Herbst"), QDate(2027, 10, 1), QDate(2027, 10, 31)});
        dialog.m_addButton->click();
        dialog.m_seasonTable->selectRow(0);
        prompts->answers = {QMessageBox::Yes};
        dialog.m_deleteButton->click();
        dialog.m_basePriceSpin->setValue(5.0);
        // One season added and one deleted gives the original count again, so the check after the
        // switch compares the whole list with the stored one.
        QCOMPARE(dialog.m_seasons.size(), 1);

        dialog.m_roomTypeCombo->setCurrentIndex(1);
        QCOMPARE(dialog.m_statusLabel->text(), QString()); // cleared at once
        // Coming back loads the room type from the store again, so the deleted season returns, the
        // added one is gone and the base price is 100.00 instead of 5.00.
        dialog.m_roomTypeCombo->setCurrentIndex(0);
        QCOMPARE(dialog.m_seasons, kept);
        QCOMPARE(dialog.m_basePriceSpin->value(), 100.0);

        enterSeason(this, {QStringLiteral("Herbst"), QDate(2027, 10, 1), QDate(2027, 10, 31)});
        dialog.m_addButton->click();
    } // closed without saving
    QCOMPARE(store->reference().seasonalPricesForRoomType(doubleRoom), kept);
    QCOMPARE(store->reference().roomTypeById(doubleRoom)->base_price, 10000);
}

void TestPriceManagementDialog::saveWritesBasePriceAndSeasons()
{
    addTypes();
    const SeasonalPrice other = season(5, single, QStringLiteral("Winter"), QDate(2027, 1, 1), QDate(2027, 1, 31));
    store->reference().setSeasonalPricesForRoomType(single, {other});
    // Held by pointer so that the test can destroy the dialog in the middle and keep running
    // afterwards.
    auto dialog = std::make_unique<PriceManagementDialog>(store.get());
    prompts->attach(dialog.get());
    QSignalSpy saved(dialog.get(), &PriceManagementDialog::pricesSaved);
    enterSeason(this, {QStringLiteral("Sommer"), QDate(2027, 7, 1), QDate(2027, 7, 31), 95.5});
    dialog->m_addButton->click();
    dialog->m_basePriceSpin->setValue(87.5);

    dialog->m_saveButton->click();
    QCOMPARE(saved.count(), 1);
    QCOMPARE(store->reference().roomTypeById(doubleRoom)->base_price, 8750);
    const QList<SeasonalPrice> stored = store->reference().seasonalPricesForRoomType(doubleRoom);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().name, QStringLiteral("Sommer"));
    // The id was given when the season was added: the other room type already uses 5, so this one
    // got 6, and saving keeps it.
    QCOMPARE(stored.first().id, 6);
    QCOMPARE(stored.first().price, 9550);
    // Saving replaces the seasons of the current room type only, so the other type's list must
    // come out unchanged.
    QCOMPARE(store->reference().seasonalPricesForRoomType(single), QList<SeasonalPrice>{other});
    QCOMPARE(dialog->m_statusLabel->text(), IconFont::html(IconFont::Icon::Check) + QStringLiteral("&nbsp; Gespeichert"));
    // The message goes away by itself after a delay, so this polls for the empty text for up to
    // three seconds.
    QTRY_COMPARE_WITH_TIMEOUT(dialog->m_statusLabel->text(), QString(), 3000);

    // Closing while a status is still shown is harmless.
    dialog->m_saveButton->click();
    dialog.reset();
    // Keeps the event loop running after the dialog is gone, so that a delayed clearing of the
    // label would come due while the test is still there to notice.
    QTest::qWait(2200);
}

// The dialog stays open while the store changes beneath it. It must refresh the combo box but keep
// the chosen room type and the unsaved seasons.
void TestPriceManagementDialog::followsRoomTypesChangedElsewhere()
{
    addTypes();
    PriceManagementDialog dialog(store.get());
    prompts->attach(&dialog);
    // The second entry is chosen so that a refresh which falls back to the first one would be
    // noticed.
    dialog.m_roomTypeCombo->setCurrentIndex(1);
    enterSeason(this, {QStringLiteral("Sommer"), QDate(2027, 7, 1), QDate(2027, 7, 31)});
    dialog.m_addButton->click();

    RoomType suite;
    suite.name = QStringLiteral("Suite");
    store->reference().addRoomType(suite);
    QCOMPARE(dialog.m_roomTypeCombo->count(), 3);
    QCOMPARE(dialog.m_roomTypeCombo->currentText(), QStringLiteral("Einzelzimmer"));
    QCOMPARE(dialog.m_seasons.size(), 1); // the edits in progress stay

    // Works on a full copy, because the update hands over a whole room type and the id in it says
    // which one to change.
    RoomType renamed = *store->reference().roomTypeById(single);
    renamed.name = QStringLiteral("Single");
    store->reference().updateRoomType(renamed);
    QCOMPARE(dialog.m_roomTypeCombo->currentText(), QStringLiteral("Single"));
    QCOMPARE(dialog.m_seasons.size(), 1);
}

// The .moc include that follows is needed because a class with Q_OBJECT is defined in this source
// file and not in a header.
QUELMONT_TEST_MAIN(TestPriceManagementDialog)
#include "TestPriceManagementDialog.moc"
