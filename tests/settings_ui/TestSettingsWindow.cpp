// The settings window's frame: categories and pages, the delayed apply,
// the footer buttons, the close question and what a failed write leaves.

#include "controls.h"
#include "settingsfixture.h"
#include "support/testmain.h"

#include "../masterdata_ui/dialogtesting.h"

#include "model/referencedata.h"
#include "settings_ui/settingswindow.h"
#include "ui/settingsnotifier.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QTest>

namespace {

// Finds the button by its caption, starting from the window. A page button captioned like a footer
// button would make this lookup ambiguous.
QPushButton *footerButton(SettingsWindow *window, const QString &text)
{
    return buttonWithText(window, text);
}

QString status(SettingsWindow *window)
{
    return window->findChild<QLabel *>(QStringLiteral("settingsStatus"))->text();
}

// One edit as the user makes it: a new interval on the backup page.
void editInterval(SettingsFixture &f, int minutes)
{
    // setValue() signals only a different value, so callers must pass one that the box does not
    // show yet and that lies within its range of 1 to 60. With the key absent the box starts at 5.
    auto *spin = f.choose("Backup")->findChild<QSpinBox *>(QStringLiteral("backup_interval"));
    spin->setValue(minutes);
}

// Changes an input of a page as a person does, without leaving it: a key,
// a click or a choice. False for what is no input the user changes.
bool changeLikeAUser(QWidget *control)
{
    // isVisible() is also false when a parent is hidden, so controls on a part of the page that is
    // not showing are passed over.
    if (!control->isEnabled() || !control->isVisible())
        return false;
    if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        // The line edits inside spin boxes and combos are theirs.
        if (edit->isReadOnly() || qobject_cast<QAbstractSpinBox *>(edit->parentWidget())
            || qobject_cast<QComboBox *>(edit->parentWidget()))
            return false;
        edit->setFocus();
        // Moves the cursor to the end without selecting, so the typed digit is appended and the
        // text is sure to differ. No Return follows: the typing alone has to be noticed.
        edit->end(false);
        typeText(edit, QStringLiteral("7"));
        return true;
    }
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(control)) {
        if (spin->isReadOnly())
            return false;
        spin->setFocus();
        // At the maximum Up would change nothing, so the key is Down there: a box at 60 of 60
        // steps down, one at 5 steps up. QAbstractSpinBox has no value() of its own, hence the
        // properties by name, which serve whole and decimal boxes alike. Where a box lacks them
        // both read as 0, and Down is pressed.
        QTest::keyClick(spin, spin->property("value").toDouble() < spin->property("maximum").toDouble()
                                  ? Qt::Key_Up
                                  : Qt::Key_Down);
        return true;
    }
    if (auto *combo = qobject_cast<QComboBox *>(control)) {
        // With fewer than two entries there is no other one to choose.
        if (combo->count() < 2)
            return false;
        // Takes the next entry and wraps at the end: at index 2 of three entries, (2 + 1) % 3
        // gives 0. With nothing chosen, -1 leads to 0 as well.
        combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
        return true;
    }
    if (auto *radio = qobject_cast<QRadioButton *>(control)) {
        // Clicking the chosen button of a group changes nothing, so only the others count as a
        // change.
        if (radio->isChecked())
            return false;
        radio->click();
        return true;
    }
    if (auto *box = qobject_cast<QCheckBox *>(control)) {
        box->click();
        return true;
    }
    if (auto *text = qobject_cast<QPlainTextEdit *>(control)) {
        if (text->isReadOnly())
            return false;
        typeText(text, QStringLiteral("7"));
        return true;
    }
    if (auto *slider = qobject_cast<QSlider *>(control)) {
        // Follows the same rule as the spin boxes: at the maximum the only way left is back.
        QTest::keyClick(slider, slider->value() < slider->maximum() ? Qt::Key_Right : Qt::Key_Left);
        return true;
    }
    // Labels, containers and push buttons end up here, and the caller does not count them.
    return false;
}

// An absent key gives an invalid QVariant, which differs from a stored 0. closeQuestion() relies
// on this to tell "never stored" from a value.
QVariant backupKey(SettingsFixture &f, const char *key)
{
    return f.store.settings(ModelData::BackupSettings).value(QString::fromLatin1(key));
}

} // namespace

// Each test has a SettingsFixture of its own, with its own store, data file and write counter.
// Tests in which only a button or closing may cause a write open the window with a delay of 60000
// ms, which keeps the automatic apply out of the way.
class TestSettingsWindow : public QObject
{
    Q_OBJECT

private slots:
    void opensOnTheFirstPageAndStoresNothing();
    void everyCategoryShowsItsPage();
    void everyChangeEnablesApply_data();
    void everyChangeEnablesApply();
    void applyTakesTheFieldBeingTypedIn();
    void editsAreAppliedOnceAfterTheDelay();
    void applyAndOkWriteAndReport();
    void failedWriteKeepsApplyAndTheOldFile();
    void okClosesEvenWhenTheWriteFails();
    void cancelTakesBackOnlyTheUnwrittenEdits();
    void closeQuestion_data();
    void closeQuestion();
};

void TestSettingsWindow::opensOnTheFirstPageAndStoresNothing()
{
    SettingsFixture f;
    // Read before the window opens, so the comparison at the end covers the opening as well.
    const QByteArray before = f.fileBytes();
    QSignalSpy changed(SettingsNotifier::instance(), &SettingsNotifier::settingsChanged);
    SettingsWindow *window = f.open();

    QCOMPARE(window->windowTitle(), QStringLiteral("Einstellungen"));
    QCOMPARE(f.categories()->count(), 27);
    QCOMPARE(f.categories()->item(0)->text(), QStringLiteral("Belegungsplan"));
    QCOMPARE(f.categories()->item(26)->text(), QStringLiteral("API / OAuth2"));
    auto *stack = window->findChild<QStackedWidget *>(QStringLiteral("settingsPages"));
    // Checked first, so that the comparison below cannot pass on two null pointers.
    QVERIFY(window->page(0));
    QCOMPARE(stack->currentWidget(), window->page(0));

    // Every category chosen, some twice: the built page comes back as it is.
    for (int row = 0; row < 27; ++row)
        f.categories()->setCurrentRow(row);
    SettingsPage *backup = f.choose("Backup");
    f.choose("Belegungsplan");
    // The same pointer is expected, not just an equal page: a page built anew would lose edits
    // that are not collected yet.
    QCOMPARE(f.choose("Backup"), backup);
    QCOMPARE(stack->currentWidget(), backup);

    // Three delays are long enough for an apply that was started by mistake to have fired before
    // the checks.
    QTest::qWait(3 * window->applyDelay());
    QVERIFY(!window->isDirty());
    QVERIFY(!footerButton(window, QStringLiteral("Anwenden"))->isEnabled());
    QCOMPARE(f.writes, 0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(status(window), QString());
    // Pages show defaults for absent keys. Had one of them been stored just by being displayed,
    // its group would no longer be empty.
    for (int group = 0; group < ModelData::SettingsGroupCount; ++group)
        QVERIFY(f.store.settings(ModelData::SettingsGroup(group)).isEmpty());
    QCOMPARE(f.fileBytes(), before);
}

void TestSettingsWindow::everyCategoryShowsItsPage()
{
    SettingsFixture f;
    SettingsWindow *window = f.open();
    auto *stack = window->findChild<QStackedWidget *>(QStringLiteral("settingsPages"));
    auto *placeholder = window->findChild<QLabel *>(QStringLiteral("settingsPlaceholder"));
    for (const SettingsCategory &category : settingsCategories()) {
        SettingsPage *page = f.choose(category.name);
        // The name goes along as the message, since a failure inside the loop would not tell which
        // category it was.
        QVERIFY2(page, category.name);
        // The page is chosen by name but looked up by row, so this also checks that list and pages
        // are in the same order.
        QCOMPARE(stack->currentWidget(), window->page(SettingsFixture::row(category.name)));
        QVERIFY(stack->currentWidget() != placeholder);
    }
}

void TestSettingsWindow::everyChangeEnablesApply_data()
{
    QTest::addColumn<QString>("category");
    // One row per category gives each page a fresh window and store, and a failure names the
    // category.
    for (const SettingsCategory &category : settingsCategories())
        QTest::newRow(category.name) << QString::fromUtf8(category.name);
}

void TestSettingsWindow::everyChangeEnablesApply()
{
    QFETCH(QString, category);
    SettingsFixture f;
    // No automatic apply during the walk: only the change may enable the button.
    SettingsWindow *window = f.open(60000);
    // Keyboard focus takes effect only in the active window, and changeLikeAUser() sets the focus
    // before it types.
    QApplication::setActiveWindow(window);
    QPushButton *apply = footerButton(window, QStringLiteral("Anwenden"));
    SettingsPage *page = f.choose(category.toUtf8().constData());
    QVERIFY(page);
    int changed = 0;
    // The list is fixed before the walk starts: controls that a change adds are not visited, and
    // the walk counts on the page keeping the listed ones alive.
    for (QWidget *control : page->findChildren<QWidget *>()) {
        // The button has to be off before each control, or a change left by the previous one would
        // be credited to this one.
        QVERIFY(!apply->isEnabled());
        const QString name = QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(control->metaObject()->className()),
                                                             control->objectName());
        if (!changeLikeAUser(control))
            continue;
        ++changed;
        QVERIFY2(apply->isEnabled(), qPrintable(name));
        // Applying at once collects the change and turns the button off again for the next
        // control.
        apply->click();
        QVERIFY2(!apply->isEnabled(), qPrintable(name));
    }
    // A page without an input to change passes only if it has buttons to work with. Otherwise the
    // walk would succeed without having tried anything.
    QVERIFY(changed > 0 || page->findChildren<QPushButton *>().size() > 0);
}

void TestSettingsWindow::applyTakesTheFieldBeingTypedIn()
{
    SettingsFixture f;
    SettingsWindow *window = f.open(60000);
    QApplication::setActiveWindow(window);
    QPushButton *apply = footerButton(window, QStringLiteral("Anwenden"));
    auto *server = f.choose("E-Mail-Versand")->findChild<QLineEdit *>(QStringLiteral("smtp_server"));
    QVERIFY(server);
    server->setFocus();
    typeText(server, QStringLiteral("smtp.example.org"));
    // Typing alone stores nothing yet, and writes nothing after the delay.
    QVERIFY(apply->isEnabled());
    QVERIFY(!window->isDirty());
    QVERIFY(f.store.settings(ModelData::EmailSettings).value(QStringLiteral("smtp_server")).isNull());

    // click() does not move the focus as a mouse would, so the field's editing has not ended by
    // itself. The window has to fetch the pending text before it writes.
    apply->click();
    QCOMPARE(f.store.settings(ModelData::EmailSettings).value(QStringLiteral("smtp_server")).toString(),
             QStringLiteral("smtp.example.org"));
    QCOMPARE(f.writes, 1);
    QVERIFY(!apply->isEnabled());

    // Typed and closed: the close question asks, and its Apply keeps the text.
    auto *street = f.choose("Absenderadresse")->findChild<QLineEdit *>(QStringLiteral("street"));
    street->setFocus();
    typeText(street, QStringLiteral("Seeweg 4"));
    QVERIFY(apply->isEnabled());
    // The answer has to be ready before close(), which asks the question while it runs.
    f.prompts.answers = {QMessageBox::Apply};
    window->close();
    QCOMPARE(f.prompts.requests.size(), 1);
    QCOMPARE(f.store.settings(ModelData::SenderSettings).value(QStringLiteral("street")).toString(),
             QStringLiteral("Seeweg 4"));
    // One write came from the button and one from the close question; the text typed into the
    // second page caused none by itself.
    QCOMPARE(f.writes, 2);
}

void TestSettingsWindow::editsAreAppliedOnceAfterTheDelay()
{
    SettingsFixture f;
    QSignalSpy changed(SettingsNotifier::instance(), &SettingsNotifier::settingsChanged);
    // The real delay: five edits 100 ms apart are one write, 500 ms after the last.
    SettingsWindow *window = f.open(SettingsWindow::DefaultApplyDelayMs);
    QCOMPARE(window->applyDelay(), 500);
    QPushButton *apply = footerButton(window, QStringLiteral("Anwenden"));
    QElapsedTimer sinceLast;
    // Starts at 6 because the box shows 5 for an absent key, and setting 5 again would be no edit.
    for (int minutes = 6; minutes <= 10; ++minutes) {
        // Started before the edit, which restarts the window's timer.
        sinceLast.start();
        editInterval(f, minutes);
        QVERIFY(window->isDirty());
        QVERIFY(apply->isEnabled());
        QTest::qWait(100);
    }
    // The edits come at roughly 0, 100, 200, 300 and 400 ms. As each one restarts the timer, the
    // write is due at about 900 ms, and at 500 ms there must be none yet.
    QCOMPARE(f.writes, 0);
    QTRY_COMPARE_WITH_TIMEOUT(f.writes, 1, 2000);
    QVERIFY(sinceLast.elapsed() >= 500);
    // Leaves time for a surplus second write to show up before the count is checked again.
    QTest::qWait(200);
    QCOMPARE(f.writes, 1);

    QVERIFY(!window->isDirty());
    QVERIFY(!apply->isEnabled());
    QCOMPARE(changed.count(), 1);
    // The notice names no single key: it says "all" and carries an empty map, so a listener has to
    // read the values it needs from the store.
    QCOMPARE(changed.first().at(0).toString(), QStringLiteral("all"));
    QVERIFY(changed.first().at(1).toMap().isEmpty());
    QCOMPARE(status(window), QString()); // the automatic apply says nothing
    // The file is read into a second store, because f.store would hold the 10 even if nothing had
    // been written. Only the edited key may be in it, with the last of the five values and without
    // the defaults the page shows.
    DataStore onDisk;
    QVERIFY(JsonPersistence::loadFromFile(onDisk, f.path));
    QCOMPARE(onDisk.settings(ModelData::BackupSettings), (QVariantMap{{QStringLiteral("backup_interval"), 10}}));
}

void TestSettingsWindow::applyAndOkWriteAndReport()
{
    SettingsFixture f;
    SettingsWindow *window = f.open(60000);
    QSignalSpy applied(window, &SettingsWindow::settingsApplied);
    QPushButton *apply = footerButton(window, QStringLiteral("Anwenden"));

    editInterval(f, 12);
    // The model has the value before the file is written: the main window
    // refreshes on the signal.
    int seenOnSignal = 0;
    connect(window, &SettingsWindow::settingsApplied, this,
            [&] { seenOnSignal = backupKey(f, "backup_interval").toInt(); });
    apply->click();
    QCOMPARE(applied.count(), 1);
    // A 0 here would mean that the signal came before the value was in the store.
    QCOMPARE(seenOnSignal, 12);
    QCOMPARE(f.writes, 1);
    QCOMPARE(status(window), QStringLiteral("Einstellungen übernommen."));
    QVERIFY(!apply->isEnabled());

    // OK writes even when nothing changed, then closes.
    QSignalSpy finished(window, &QDialog::finished);
    footerButton(window, QStringLiteral("OK"))->click();
    QCOMPARE(f.writes, 2);
    // The signal goes with the apply and not with a change, so OK sends it a second time without a
    // new edit.
    QCOMPARE(applied.count(), 2);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(window->result(), int(QDialog::Accepted));
    QVERIFY(f.prompts.requests.isEmpty());
}

void TestSettingsWindow::failedWriteKeepsApplyAndTheOldFile()
{
    SettingsFixture f;
    SettingsWindow *window = f.open();
    const QByteArray before = f.fileBytes();
    // Broken only after the window has opened and the old content is read, so the first apply is
    // the one that fails.
    f.breakWrites();

    editInterval(f, 9);
    // f.writes counts attempts, so it also rises when the write fails.
    QTRY_COMPARE(f.writes, 1); // the automatic apply
    QCOMPARE(f.prompts.titles(), QStringList{QStringLiteral("Fehler")});
    QVERIFY2(f.prompts.lastText().startsWith(QStringLiteral("Einstellungen konnten nicht gespeichert werden:\n")),
             qPrintable(f.prompts.lastText()));
    // The window stays dirty although the value was already handed over. Otherwise Apply would be
    // off and the user could not try again.
    QVERIFY(window->isDirty());
    QPushButton *apply = footerButton(window, QStringLiteral("Anwenden"));
    QVERIFY(apply->isEnabled());

    apply->click();
    QCOMPARE(f.writes, 2);
    // The status line reports the outcome of an apply by button.
    QCOMPARE(status(window), QStringLiteral("Speichern fehlgeschlagen."));
    QVERIFY(apply->isEnabled());
    // After two failed attempts the file must still hold its old bytes, neither emptied nor partly
    // replaced.
    QCOMPARE(f.fileBytes(), before);

    // Once the file can be written again, Apply gets it there.
    f.mendWrites();
    // No new edit is made before this click: the 9 from the failed attempts must still be waiting
    // to be written.
    apply->click();
    QCOMPARE(status(window), QStringLiteral("Einstellungen übernommen."));
    QVERIFY(!apply->isEnabled());
    DataStore onDisk;
    QVERIFY(JsonPersistence::loadFromFile(onDisk, f.path));
    QCOMPARE(onDisk.settings(ModelData::BackupSettings).value(QStringLiteral("backup_interval")).toInt(), 9);
}

void TestSettingsWindow::okClosesEvenWhenTheWriteFails()
{
    SettingsFixture f;
    SettingsWindow *window = f.open(60000);
    f.breakWrites();
    editInterval(f, 33);
    // OK tries the write, reports the failure once and closes all the same, unlike Apply, which
    // leaves the window open for another attempt.
    footerButton(window, QStringLiteral("OK"))->click();
    QCOMPARE(f.prompts.titles(), QStringList{QStringLiteral("Fehler")});
    QVERIFY(!window->isVisible());
    // The value stays in the model; the next save of the program writes it.
    QCOMPARE(backupKey(f, "backup_interval").toInt(), 33);
}

void TestSettingsWindow::cancelTakesBackOnlyTheUnwrittenEdits()
{
    SettingsFixture f;
    // The stored 20 is the state before the window opens. It must not come back at the end,
    // because the 7 written below becomes the new state that Cancel returns to.
    f.store.setSettings(ModelData::BackupSettings, {{QStringLiteral("backup_interval"), 20}});
    JsonPersistence::saveToFile(f.store, f.path);
    SettingsWindow *window = f.open();

    // Written: stays.
    editInterval(f, 7);
    QTRY_VERIFY(!window->isDirty());
    // Put into the model but not written (the write fails): taken back.
    f.breakWrites();
    auto *path = f.choose("Backup")->findChild<QLineEdit *>(QStringLiteral("backup_path"));
    QTest::keyClicks(path, QStringLiteral("/srv/sicherung"));
    QTest::keyClick(path, Qt::Key_Return);
    QVERIFY(window->isVisible()); // Return ends the field's edit, it presses no button
    editInterval(f, 8);
    // The first attempt wrote the 7. This second one fails, but has already put the 8 and the path
    // into the model.
    QTRY_COMPARE(f.writes, 2);
    QCOMPARE(backupKey(f, "backup_interval").toInt(), 8);
    QCOMPARE(backupKey(f, "backup_path").toString(), QStringLiteral("/srv/sicherung"));

    // Meanwhile the program changes the model elsewhere.
    Room room;
    room.name = QStringLiteral("Seeblick");
    // The room and max_backups do not come from the window. Cancel has to leave them in place, so
    // it cannot simply put back an old copy of the store or of the group.
    f.store.reference().addRoom(room);
    f.store.setSettings(ModelData::BackupSettings, {{QStringLiteral("max_backups"), 4}});
    const QByteArray onDiskBefore = f.fileBytes();

    // Not even collected yet: dropped.
    f.choose("Gastfunktionen")->findChild<QCheckBox *>(QStringLiteral("auto_create_guest"))->click();

    footerButton(window, QStringLiteral("Abbrechen"))->click();
    QCOMPARE(window->result(), int(QDialog::Rejected));
    // Cancel works key by key: backup_interval goes from 8 back to the written 7, backup_path was
    // absent before and disappears, and max_backups keeps its 4.
    QCOMPARE(f.store.settings(ModelData::BackupSettings),
             (QVariantMap{{QStringLiteral("backup_interval"), 7}, {QStringLiteral("max_backups"), 4}}));
    QVERIFY(f.store.settings(ModelData::GuestSettings).isEmpty());
    QCOMPARE(f.store.roomCount(), 1);
    QCOMPARE(f.fileBytes(), onDiskBefore); // nothing read, nothing written
}

void TestSettingsWindow::closeQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QVariant>("storedInterval");
    QTest::addColumn<int>("writes");
    // Only Apply stores the 14 and writes. Discard and Cancel both leave the key absent and differ
    // in whether the window closes.
    QTest::newRow("apply") << int(QMessageBox::Apply) << true << QVariant(14) << 1;
    QTest::newRow("discard") << int(QMessageBox::Discard) << true << QVariant() << 0;
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << QVariant() << 0;
}

void TestSettingsWindow::closeQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(QVariant, storedInterval);
    QFETCH(int, writes);

    SettingsFixture f;
    SettingsWindow *window = f.open(60000);
    // Not dirty: it closes without asking.
    QVERIFY(window->close());
    QVERIFY(f.prompts.requests.isEmpty());
    // Closing only hides the window, so the same one can be shown again for the part with an edit.
    window->show();

    editInterval(f, 14);
    QSignalSpy applied(window, &SettingsWindow::settingsApplied);
    f.prompts.answers = {QMessageBox::StandardButton(answer)};
    // close() returns false when the window refuses to close, as it must after Cancel.
    QCOMPARE(window->close(), closes);

    QCOMPARE(f.prompts.requests.size(), 1);
    const MessagePrompt::Request &question = f.prompts.requests.first();
    QCOMPARE(question.title, QStringLiteral("Ungespeicherte Änderungen"));
    QCOMPARE(question.text, QStringLiteral("Es gibt ungespeicherte Einstellungsänderungen. Möchten Sie diese anwenden?"));
    QCOMPARE(question.buttons, QMessageBox::Apply | QMessageBox::Discard | QMessageBox::Cancel);
    QCOMPARE(question.defaultButton, QMessageBox::Apply);

    QCOMPARE(window->isVisible(), !closes);
    // After Cancel the edit is still pending, so a later close would ask again. Apply and Discard
    // both settle it.
    QCOMPARE(window->isDirty(), !closes);
    QCOMPARE(f.writes, writes);
    // The signal goes with the write, once for Apply and not at all otherwise, so the same column
    // serves both counts.
    QCOMPARE(applied.count(), writes);
    // For Discard and Cancel the invalid QVariant stands for an absent key: neither the 14 nor the
    // shown default may have been stored.
    QCOMPARE(backupKey(f, "backup_interval"), storedInterval);
}

QUELMONT_TEST_MAIN(TestSettingsWindow)
#include "TestSettingsWindow.moc"
