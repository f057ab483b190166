// The "Datei" commands without the main window: their entries, the save
// through the window's hook, and a new project after the question.

#include "app/appcontext.h"
#include "app/projectactions.h"
#include "model/datastore.h"
#include "model/referencedata.h"
#include "session/housefile.h"
#include "support/testappdata.h"
#include "support/testmain.h"

#include <QPushButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

// Sets up a house with one room on a file in a temporary directory and gives the project actions
// hooks that count saves and collect status texts. The tests trigger an action and then look at
// the context's model, the house file and those two records. Questions come up as modal message
// boxes, so the answer is queued on a zero timer before the trigger and given inside the box's
// event loop. The hooks capture the fixture's address, so it has to stay in place while the
// actions exist.
struct ProjectFixture {
    QTemporaryDir dir;
    AppContext context;
    QWidget window;
    int saves = 0;
    QStringList status;
    // Declared last, so it is destroyed first, while the context, the window and the records its
    // hooks write to still exist.
    std::unique_ptr<ProjectActions> actions;

    ProjectFixture()
    {
        // The file has to be open before the model is set, because the model is handed to the
        // returned HouseFile and not to the context.
        HouseFile &file = context.openHouseFile(dir.path(), dir.filePath(QStringLiteral("data.json")));
        auto model = std::make_unique<DataStore>();
        Room room;
        room.name = QStringLiteral("Zimmer 1");
        model->reference().addRoom(room);
        file.setModel(std::move(model));
        WindowHooks hooks;
        hooks.window = &window;
        hooks.showStatus = [this](const QString &text, int) { status << text; };
        hooks.showBusy = [](bool, const QString &) {};
        // Counts the call and reports success in one expression: the first call makes saves 1, and
        // 1 > 0 is true.
        hooks.save = [this] { return ++saves > 0; };
        // Both hooks raise the same counter, since the copy captures the same fixture. A test that
        // expects one save therefore also notices an additional waiting save.
        hooks.saveAndWait = hooks.save;
        actions = std::make_unique<ProjectActions>(context, hooks);
    }
};

// Presses that button in the next message box.
void answerNextProjectBox(QMessageBox::StandardButton button)
{
    // Serves a single box, the one that is modal when the event loop next runs. It must be called
    // before the action that asks, and again for each further question.
    QTimer::singleShot(0, [button] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Also checks that the box offers the button at all, as button() returns null for one it
        // does not have.
        QVERIFY(box && box->button(button));
        box->button(button)->click();
    });
}

} // namespace

class TestProjectActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Test mode comes first because it redirects the standard paths; what asks for them
        // afterwards gets the test locations instead of the user's own.
        QStandardPaths::setTestModeEnabled(true);
        TestSupport::clearAppData();
    }

    void entries()
    {
        ProjectFixture f;
        const QList<QAction *> actions{f.actions->newProjectAction(), f.actions->openAction(),
                                       f.actions->saveAction(), f.actions->saveAsAction(),
                                       f.actions->importBackupAction(), f.actions->cloudBackupAction(),
                                       f.actions->restoreBackupAction()};
        QStringList texts;
        // Text and shortcut are joined by a bar, so an entry without a shortcut ends in the bar,
        // as in "Cloud-Sicherung...|".
        for (QAction *action : actions)
            texts << action->text() + QLatin1Char('|') + action->shortcut().toString();
        // The standard keys differ by platform, so the expected side resolves them through
        // QKeySequence too instead of spelling them out.
        QCOMPARE(texts, (QStringList{"Neues Projekt|" + QKeySequence(QKeySequence::New).toString(),
                                     "Öffnen...|" + QKeySequence(QKeySequence::Open).toString(),
                                     "Speichern|" + QKeySequence(QKeySequence::Save).toString(),
                                     "Speichern unter...|" + QKeySequence(QKeySequence::SaveAs).toString(),
                                     "Backup importieren...|", "Cloud-Sicherung...|",
                                     "Backup wiederherstellen...|"}));
    }

    void saveGoesThroughTheWindow()
    {
        ProjectFixture f;
        f.actions->saveAction()->trigger();
        QCOMPARE(f.saves, 1);
    }

    // "Nein" keeps the house; "Ja" gives an empty one without a file.
    void newProjectAsksFirst()
    {
        ProjectFixture f;
        // The address alone tells whether the house was replaced; the old model is not read
        // through this pointer later.
        DataStore *before = f.context.model().get();
        answerNextProjectBox(QMessageBox::No);
        f.actions->newProjectAction()->trigger();
        QCOMPARE(f.context.model().get(), before);

        answerNextProjectBox(QMessageBox::Yes);
        f.actions->newProjectAction()->trigger();
        QVERIFY(f.context.model().get() != before);
        QVERIFY(f.context.model()->roomList().isEmpty());
        QVERIFY(f.context.houseFile()->filePath().isEmpty());
        // Comparing the whole list also shows that the declined first attempt reported nothing.
        QCOMPARE(f.status, QStringList{QStringLiteral("Neues Projekt erstellt")});
    }

    // Each question that would replace the house: its title, "Nein" as the
    // default, and "Nein" leaves the house as it is.
    void replacingAsksFirst_data()
    {
        // The number selects the action in the test body: 0 is the new project, anything else the
        // backup import.
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("title");
        QTest::newRow("new project") << 0 << "Neues Projekt";
        QTest::newRow("import backup") << 1 << "Backup importieren";
    }

    void replacingAsksFirst()
    {
        QFETCH(int, command);
        QFETCH(QString, title);
        ProjectFixture f;
        DataStore *before = f.context.model().get();
        QString asked;
        bool noIsDefault = false;
        // The locals are captured by reference, which works because the trigger below returns only
        // after the box was answered, while they are still in scope.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            asked = box->windowTitle();
            // Must be read while the box is open; the click in the next line closes it.
            noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
            box->button(QMessageBox::No)->click();
        });
        QAction *action = command == 0 ? f.actions->newProjectAction() : f.actions->importBackupAction();
        action->trigger();
        QCOMPARE(asked, title);
        QVERIFY(noIsDefault);
        QCOMPARE(f.context.model().get(), before);
        QVERIFY(f.status.isEmpty());
    }
};

QUELMONT_TEST_MAIN(TestProjectActions)
#include "TestProjectActions.moc"
