// The room commands without the main window: the room dialog on a new or
// an existing room, its saved room in the model and one save of the file,
// and no dialog for a room that is not there.

#include "app/appcontext.h"
#include "app/roomcommands.h"
#include "booking_ui/roomdialog.h"
#include "model/datastore.h"
#include "model/referencedata.h"
#include "support/testmain.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

// Puts a house with one room, "Zimmer 1", into a context and creates the room commands on a plain
// window, with a save hook that counts. The tests open the room dialog by the action or by a room
// id, fill it in from a timer inside its event loop, and compare the model's room names and the
// number of saves. The window owns the commands and is declared after the context, so both are
// gone before the context is destroyed.
struct RoomCommandsFixture {
    AppContext context;
    QWidget window;
    RoomCommands *commands = nullptr; // owned by the window
    int roomId = 0;
    int saves = 0;

    RoomCommandsFixture()
    {
        context.setModel(std::make_shared<DataStore>());
        Room room;
        room.name = QStringLiteral("Zimmer 1");
        roomId = context.model()->reference().addRoom(room);
        WindowHooks hooks;
        hooks.window = &window;
        hooks.save = [this] { return ++saves > 0; };
        commands = new RoomCommands(context, hooks);
    }

    // Names in the model's order, which puts a new room behind the existing one in the expected
    // lists.
    QStringList roomNames() const
    {
        QStringList names;
        for (const Room &room : context.model()->rooms())
            names << room.name;
        return names;
    }
};

} // namespace

class TestRoomCommands : public QObject
{
    Q_OBJECT

private slots:
    void entry()
    {
        RoomCommandsFixture f;
        QCOMPARE(f.commands->newRoomAction()->text(), QStringLiteral("Neues Zimmer"));
        QCOMPARE(f.commands->newRoomAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    }

    void dialogSavesItsRoom_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<QStringList>("rooms");
        // A new room is added as a second name, while editing replaces the name of the first, so
        // the two lists also show that neither path does the other's work.
        QTest::newRow("new room") << QStringLiteral("new") << true << QStringList{"Zimmer 1", "Suite"};
        QTest::newRow("existing room") << QStringLiteral("edit") << true << QStringList{"Suite"};
        QTest::newRow("unknown room") << QStringLiteral("unknown") << false << QStringList{"Zimmer 1"};
    }

    void dialogSavesItsRoom()
    {
        QFETCH(QString, open);
        QFETCH(bool, dialog);
        QFETCH(QStringList, rooms);
        RoomCommandsFixture f;
        bool seen = false;
        // Finding no dialog is a valid outcome here, unlike a failed check: the row with the
        // unknown room expects none, and seen stays false.
        QTimer::singleShot(0, this, [&seen] {
            auto *shown = qobject_cast<RoomDialog *>(QApplication::activeModalWidget());
            if (!shown)
                return;
            seen = true;
            // Takes the first line edit in the dialog, which has to be the one for the name, as
            // the names compared below show.
            shown->findChild<QLineEdit *>()->setText(QStringLiteral("Suite"));
            shown->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        if (open == QLatin1String("new"))
            f.commands->newRoomAction()->trigger();
        else
            f.commands->editRoom(open == QLatin1String("edit") ? f.roomId : f.roomId + 100);
        // For an unknown room no dialog loop runs and the timer is still pending. It has to fire
        // here, while seen exists, both to prove that no dialog is open and because it holds a
        // reference to that local.
        QApplication::processEvents();
        QCOMPARE(seen, dialog);
        QCOMPARE(f.roomNames(), rooms);
        // One save for a confirmed dialog and none without a dialog; a save per changed field
        // would be noticed too.
        QCOMPARE(f.saves, dialog ? 1 : 0);
    }
};

QUELMONT_TEST_MAIN(TestRoomCommands)
#include "TestRoomCommands.moc"
