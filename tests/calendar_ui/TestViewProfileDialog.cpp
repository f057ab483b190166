// The profile dialog pressed as a user would: every button, the list, the
// warnings and the question, and what reaches the profiles file.

#include "calendar_ui/viewprofiledialog.h"
#include "calendar_ui/viewprofilemanager.h"
#include "support/testmain.h"

#include "../booking_ui/promptrecorder.h"
#include "support/testbuttons.h"
#include "support/testfiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using TestSupport::buttonWithText;
using TestSupport::readJsonArray;

// Reads the rows as the user sees them, in list order and with the "(Standard)" suffix, so one
// comparison covers names, order and default mark together. The dialog must contain a list widget,
// as the result of findChild is used without a null check.
QStringList listTexts(QDialog &dialog)
{
    QStringList texts;
    auto *list = dialog.findChild<QListWidget *>();
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// The form's widgets, found by their kind and place.
struct Form {
    // Lookup goes by type and position: the first spin box is taken as the zoom and the second as
    // the column width, the first check box as the default mark and the second as the inactive
    // rooms. Adding or reordering widgets of these kinds in the dialog shifts the fields here
    // without a compile error. Spin boxes and date edits hold a line edit of their own; findChild
    // looks through siblings before it goes deeper, so a name field beside them is found first.
    explicit Form(QDialog &dialog)
    {
        name = dialog.findChild<QLineEdit *>();
        const auto spins = dialog.findChildren<QSpinBox *>();
        zoom = spins.at(0);
        width = spins.at(1);
        date = dialog.findChild<QDateEdit *>();
        alignment = dialog.findChild<QComboBox *>();
        const auto checks = dialog.findChildren<QCheckBox *>();
        isDefault = checks.at(0);
        inactive = checks.at(1);
        list = dialog.findChild<QListWidget *>();
    }
    // These pointers are borrowed from the dialog, so a Form must not be used after its dialog is
    // gone.
    QLineEdit *name;
    QSpinBox *zoom;
    QSpinBox *width;
    QDateEdit *date;
    QComboBox *alignment;
    QCheckBox *isDefault;
    QCheckBox *inactive;
    QListWidget *list;
};

} // namespace

// Each test builds its own dialog on the manager prepared by init(), acts through the widgets and
// then compares three places: the dialog, the manager in memory and the JSON file. No test depends
// on what another one left behind.
class TestViewProfileDialog : public QObject
{
    Q_OBJECT

private:
    // Declared before the manager, so that at destruction the manager goes first and the directory
    // with its file last.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ViewProfileManager> m_manager;
    QString path() const { return m_dir->filePath(QStringLiteral("view_profiles.json")); }

private slots:
    // Qt Test calls this before every test function. The directory has to be replaced first
    // because path() reads m_dir; the new manager then finds no file there and starts with ids 1
    // to 3.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_manager = std::make_unique<ViewProfileManager>(path(), nullptr); // the three built-ins
    }

    void opensOnTheFirstProfile()
    {
        ViewProfileDialog dialog(m_manager.get());
        Form form(dialog);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Ansichts-Profile verwalten"));
        // In the first label the leading "Standard" is the profile's name and the one in brackets
        // is the default mark.
        QCOMPARE(listTexts(dialog), QStringList({"Standard (Standard)", "Detailansicht", "Übersicht"}));
        QCOMPARE(form.list->currentRow(), 0);
        QCOMPARE(dialog.selectedProfileId(), 1);
        QCOMPARE(form.name->text(), QStringLiteral("Standard"));
        QVERIFY(form.isDefault->isChecked());
        QCOMPARE(form.date->date(), QDate::currentDate()); // no date stored: today
        QCOMPARE(dialog.statusText(), QStringLiteral("Profil \"Standard\" geladen"));
        // This is the push button's own default flag, which makes Enter press it, and has nothing
        // to do with the default profile.
        QVERIFY(buttonWithText(dialog, "Anwenden")->isDefault());

        form.list->setCurrentRow(2);
        QCOMPARE(dialog.selectedProfileId(), 3);
        QCOMPARE(form.zoom->value(), -2);
        QCOMPARE(dialog.statusText(), QStringLiteral("Profil \"Übersicht\" geladen"));
    }

    void newProfileIsSavedToTheFile()
    {
        PromptRecorder prompts;
        ViewProfileDialog dialog(m_manager.get());
        prompts.attach(&dialog);
        Form form(dialog);
        QPushButton *save = buttonWithText(dialog, "Speichern");

        QTest::mouseClick(buttonWithText(dialog, "Neu"), Qt::LeftButton);
        QVERIFY(dialog.isCreatingNewProfile());
        // While a new profile is being entered the id is -1 although the current row stays 0, so
        // code that needs the selected profile must go by the id and not by the row.
        QCOMPARE(dialog.selectedProfileId(), -1);
        QCOMPARE(form.name->text(), QString());
        QCOMPARE(form.list->currentRow(), 0);          // kept, only not highlighted
        QVERIFY(form.list->selectedItems().isEmpty());
        QCOMPARE(dialog.statusText(), QStringLiteral("Neues Profil erstellen..."));
        QVERIFY(!save->isEnabled());
        QTest::keyClicks(form.name, "   ");
        QVERIFY(!save->isEnabled());                   // blanks are no name

        // The blanks around the name are there on purpose: the status text, the list and the file
        // are all expected to show "Wochenplan" without them.
        form.name->setText(QStringLiteral("  Wochenplan "));
        QVERIFY(save->isEnabled());
        form.zoom->setValue(3);
        form.date->setDate(QDate(2026, 7, 1));
        form.alignment->setCurrentIndex(1);
        form.width->setValue(240);
        form.inactive->setChecked(true);
        QTest::mouseClick(save, Qt::LeftButton);

        QVERIFY(prompts.requests.isEmpty());
        QCOMPARE(dialog.statusText(), QStringLiteral("Profil \"Wochenplan\" erstellt"));
        QCOMPARE(listTexts(dialog).last(), QStringLiteral("Wochenplan"));
        // The list was rebuilt: the form shows the first profile again.
        QCOMPARE(form.name->text(), QStringLiteral("Standard"));
        QVERIFY(!dialog.isCreatingNewProfile());

        // The new profile is appended behind the three built-ins, hence index 3, and its id is the
        // highest one so far plus one: 3 + 1 = 4.
        const QJsonObject stored = readJsonArray(path()).at(3).toObject();
        QCOMPARE(stored.value("id").toInt(), 4);
        QCOMPARE(stored.value("name").toString(), QStringLiteral("Wochenplan"));
        QCOMPARE(stored.value("zoomLevel").toInt(), 3);
        QCOMPARE(stored.value("visibleDate").toString(), QStringLiteral("2026-07-01"));
        QCOMPARE(stored.value("scrollAlignment").toInt(), 1);
        QCOMPARE(stored.value("roomColumnWidth").toInt(), 240);
        QCOMPARE(stored.value("showInactiveRooms").toBool(), true);
        // The form opened on "Standard" with the default box ticked, and the test never touches
        // that box. A stored false therefore shows that "Neu" cleared it.
        QCOMPARE(stored.value("isDefault").toBool(), false);
    }

    // "standard" differs from the built-in "Standard" only in case, so this covers the
    // case-insensitive comparison. The refusal must leave both the manager and the file at three
    // profiles.
    void duplicateNameIsRefused()
    {
        PromptRecorder prompts;
        ViewProfileDialog dialog(m_manager.get());
        prompts.attach(&dialog);
        Form form(dialog);
        QTest::mouseClick(buttonWithText(dialog, "Neu"), Qt::LeftButton);
        form.name->setText(QStringLiteral("standard"));
        QTest::mouseClick(buttonWithText(dialog, "Speichern"), Qt::LeftButton);
        QCOMPARE(prompts.titles(), QStringList("Fehler"));
        QCOMPARE(prompts.lastText(), QStringLiteral("Ein Profil mit diesem Namen existiert bereits."));
        QCOMPARE(m_manager->profiles().size(), 3);
        QCOMPARE(readJsonArray(path()).size(), 3);
        QVERIFY(dialog.isCreatingNewProfile());         // the form keeps its content
        QCOMPARE(form.name->text(), QStringLiteral("standard"));
    }

    // The check for duplicate names applies to new profiles only. Saving an existing one finds its
    // record by id, here 2 for row 1, so two profiles may end up with the same name.
    void updateKeepsTheIdAndAcceptsAnyName()
    {
        PromptRecorder prompts;
        ViewProfileDialog dialog(m_manager.get());
        prompts.attach(&dialog);
        Form form(dialog);
        form.list->setCurrentRow(1);
        form.name->setText(QStringLiteral("Übersicht"));   // another profile's name
        form.zoom->setValue(-4);
        QTest::mouseClick(buttonWithText(dialog, "Speichern"), Qt::LeftButton);
        QVERIFY(prompts.requests.isEmpty());
        QCOMPARE(dialog.statusText(), QStringLiteral("Profil \"Übersicht\" aktualisiert"));
        QCOMPARE(m_manager->profile(2).name, QStringLiteral("Übersicht"));
        QCOMPARE(m_manager->profile(2).zoomLevel, -4);
        QCOMPARE(readJsonArray(path()).at(1).toObject().value("zoomLevel").toInt(), -4);
        QCOMPARE(dialog.selectedProfileId(), 1);            // back on the first
    }

    void valuesOutsideTheFieldsAreHeldToTheirBounds()
    {
        ViewProfile wide;
        wide.name = QStringLiteral("Weit");
        wide.zoomLevel = 9;
        wide.roomColumnWidth = 50;
        wide.visibleDate = QDate(2026, 1, 1);
        // The manager takes the values as they are; the limits belong to the form's fields. The
        // profile is added before the dialog is built, so that it is already in the list as row 3.
        const int id = m_manager->addProfile(wide);
        ViewProfileDialog dialog(m_manager.get());
        Form form(dialog);
        form.list->setCurrentRow(3);
        QCOMPARE(form.zoom->value(), 5);
        QCOMPARE(form.width->value(), 100);
        // Nothing was edited, yet saving changes the record, because the form writes back what its
        // fields show: zoom 9 has become 5 and width 50 has become 100.
        QTest::mouseClick(buttonWithText(dialog, "Speichern"), Qt::LeftButton);
        QCOMPARE(m_manager->profile(id).zoomLevel, 5);
        QCOMPARE(m_manager->profile(id).roomColumnWidth, 100);
    }

    void setDefaultMarksExactlyOne()
    {
        ViewProfileDialog dialog(m_manager.get());
        Form form(dialog);
        form.list->setCurrentRow(2);
        QTest::mouseClick(buttonWithText(dialog, "Als Standard setzen"), Qt::LeftButton);
        QCOMPARE(listTexts(dialog), QStringList({"Standard", "Detailansicht", "Übersicht (Standard)"}));
        QCOMPARE(dialog.statusText(), QStringLiteral("\"Übersicht\" ist nun das Standardprofil"));
        // Setting the default rebuilds the list and puts the form back on the first row, so the
        // new default is checked through the manager and the file instead of the form.
        QCOMPARE(form.name->text(), QStringLiteral("Standard"));
        QCOMPARE(m_manager->defaultProfile().id, 3);
        // Both ends of the change are checked on disk: the old default has lost its mark and the
        // new one has gained it.
        QCOMPARE(readJsonArray(path()).at(0).toObject().value("isDefault").toBool(), false);
        QCOMPARE(readJsonArray(path()).at(2).toObject().value("isDefault").toBool(), true);
    }

    void deleteAsksFirst()
    {
        PromptRecorder prompts;
        ViewProfileDialog dialog(m_manager.get());
        prompts.attach(&dialog);
        QPushButton *remove = buttonWithText(dialog, "Löschen");

        // The answer must be in place before the click, since the click itself raises the
        // question.
        prompts.answers = {QMessageBox::No};
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(prompts.titles(), QStringList("Profil löschen"));
        QCOMPARE(prompts.lastText(), QStringLiteral("Möchten Sie das Profil \"Standard\" wirklich löschen?"));
        // NoButton means that the question names no preselected answer.
        QCOMPARE(prompts.requests.last().defaultButton, QMessageBox::NoButton);
        QCOMPARE(m_manager->profiles().size(), 3);

        prompts.answers = {QMessageBox::Yes};
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(listTexts(dialog), QStringList({"Detailansicht", "Übersicht"}));   // no default left
        QCOMPARE(dialog.statusText(), QStringLiteral("Profil gelöscht"));
        // The first row is selected again after the deletion, and that row now holds id 2.
        QCOMPARE(dialog.selectedProfileId(), 2);
        QCOMPARE(readJsonArray(path()).size(), 2);

        // Nothing to delete while a new profile is in the form.
        QTest::mouseClick(buttonWithText(dialog, "Neu"), Qt::LeftButton);
        // The current row is still 0 in this state, so a deletion that went by the row would hit
        // "Detailansicht". The count stays at two questions, one answered No and one Yes.
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(prompts.requests.size(), 2);
    }

    void applyHandsOverTheStoredProfile()
    {
        ViewProfileDialog dialog(m_manager.get());
        Form form(dialog);
        // The dialog has to be shown, otherwise the checks on isVisible() would prove nothing
        // about closing.
        dialog.show();
        QSignalSpy applied(&dialog, &ViewProfileDialog::profileApplied);
        QPushButton *apply = buttonWithText(dialog, "Anwenden");

        // Right after "Neu" there is nothing to apply.
        QTest::mouseClick(buttonWithText(dialog, "Neu"), Qt::LeftButton);
        QTest::mouseClick(apply, Qt::LeftButton);
        QCOMPARE(applied.count(), 0);
        QVERIFY(dialog.isVisible());

        // Choosing a row ends the entry of a new profile, so "Anwenden" has an id to send again:
        // row 1 holds id 2.
        form.list->setCurrentRow(1);
        QTest::mouseClick(apply, Qt::LeftButton);
        QCOMPARE(applied.count(), 1);
        QCOMPARE(applied.at(0).at(0).toInt(), 2);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
    }

    void closeRejects()
    {
        ViewProfileDialog dialog(m_manager.get());
        dialog.show();
        QSignalSpy applied(&dialog, &ViewProfileDialog::profileApplied);
        QTest::mouseClick(buttonWithText(dialog, "Schließen"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // A QDialog that was never finished also reports Rejected as its result, so it is the
        // visibility that proves the button closed it.
        QVERIFY(!dialog.isVisible());
        QCOMPARE(applied.count(), 0);
    }

    // A null manager is an accepted state: the list stays empty, and saving, deleting and setting
    // the default neither ask nor warn. The name is filled in first so that saving gets past the
    // check for blanks.
    void withoutManagerOnlyTheNameIsChecked()
    {
        PromptRecorder prompts;
        ViewProfileDialog dialog(nullptr);
        prompts.attach(&dialog);
        Form form(dialog);
        QCOMPARE(form.list->count(), 0);
        QTest::mouseClick(buttonWithText(dialog, "Neu"), Qt::LeftButton);
        form.name->setText(QStringLiteral("Neu"));
        QTest::mouseClick(buttonWithText(dialog, "Speichern"), Qt::LeftButton);
        QTest::mouseClick(buttonWithText(dialog, "Löschen"), Qt::LeftButton);
        QTest::mouseClick(buttonWithText(dialog, "Als Standard setzen"), Qt::LeftButton);
        QVERIFY(prompts.requests.isEmpty());
        QCOMPARE(form.list->count(), 0);
    }
};

QUELMONT_TEST_MAIN(TestViewProfileDialog)
#include "TestViewProfileDialog.moc"
