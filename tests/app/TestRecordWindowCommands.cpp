// The record windows without the main window: their menu entries, and
// each command opening its own window over the given one on the current
// model.

#include "app/appcontext.h"
#include "app/recordwindows.h"
#include "model/datastore.h"
#include "session/housefile.h"
#include "support/testappdata.h"
#include "support/testmain.h"

#include "../ui/promptrecorder.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

// Checks the menu entries of the record windows and runs their commands over a plain QWidget. With
// a model loaded, a command opens a modal dialog, and a zero timer queued beforehand records its
// class and parent and rejects it so that the command returns. Without a model, the command has to
// leave one message in the prompt recorder and call neither of the hooks that hand changes back.
// The data rows carry a number that indexes a list of calls in the test body, so the two orders
// must match.
class TestRecordWindowCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        TestSupport::clearAppData();
    }

    void entries()
    {
        AppContext context;
        QWidget window;
        WindowHooks hooks;
        hooks.window = &window;
        // The hooks back to the main window stay empty here, as the test reads the actions without
        // triggering them.
        RecordWindows windows(context, hooks, {});
        QStringList texts;
        // PortableText gives the same spelling on each platform, so "Ctrl+Shift+R" can be written
        // out in the expected list.
        for (QAction *action : {windows.propertiesAction(), windows.allRoomsAction(), windows.openInvoicesAction(),
                                windows.remindersAction(), windows.icalImportAction(), windows.bankImportAction()})
            texts << action->text() + QLatin1Char('|') + action->shortcut().toString(QKeySequence::PortableText);
        QCOMPARE(texts, (QStringList{"Objektverwaltung|", "Alle Zimmer|", "Offene Rechnungen|Ctrl+Shift+R",
                                     "Zahlungserinnerungen|Ctrl+Shift+M", "iCal-Import...|",
                                     "Kontoauszug importieren...|"}));
    }

    void commandOpensItsWindow_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("windowClass");
        // The position in this list is the command number, so it must keep the order of the run
        // array in the test: index 2 is "ArchiveDialog" and run[2] calls showArchive().
        const QStringList classes{"ObjectManagementWindow", "PriceManagementDialog", "ArchiveDialog",
                                  "CashBookDialog", "ExtrasDialog", "OpenInvoicesDialog", "PaymentReminderDialog",
                                  "ICalImportDialog", "BankStatementImportDialog"};
        for (int i = 0; i < classes.size(); ++i)
            QTest::newRow(qPrintable(classes.at(i))) << i << classes.at(i);
    }

    void commandOpensItsWindow()
    {
        QFETCH(int, command);
        QFETCH(QString, windowClass);
        QTemporaryDir dir;
        AppContext context;
        // The model is set on the house file that was just opened, so the commands find loaded
        // data and a file in the temporary directory.
        context.openHouseFile(dir.path(), dir.filePath(QStringLiteral("data.json")))
            .setModel(std::make_shared<DataStore>());
        QWidget window;
        WindowHooks hooks;
        hooks.window = &window;
        hooks.save = [] { return true; };
        RecordWindows::Hooks back;
        back.refreshAll = [] {};
        back.repaintCalendar = [] {};
        RecordWindows windows(context, hooks, back);

        QString opened;
        QWidget *parent = nullptr;
        // Queued before the command runs, since the command blocks until its dialog closes. It
        // fires inside the dialog's event loop, notes class and parent, and rejects the dialog to
        // let the command return.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            opened = QString::fromLatin1(dialog->metaObject()->className());
            parent = dialog->parentWidget();
            dialog->reject();
        });
        // Direct calls rather than menu actions, because prices, archive, cash book and extras are
        // not among the actions listed in entries(). A new command needs its class name at the
        // same index in the data function.
        const std::function<void()> run[] = {
            [&] { windows.showProperties(0); }, [&] { windows.showPrices(); },
            [&] { windows.showArchive(); },     [&] { windows.showCashBook(); },
            [&] { windows.showExtras(); },      [&] { windows.showOpenInvoices(); },
            [&] { windows.showReminders(); },   [&] { windows.importICal(); },
            [&] { windows.importBankStatement(); },
        };
        run[command]();
        QCOMPARE(opened, windowClass);
        QCOMPARE(parent, &window);
    }

    // The commands that need data tell the user when none are loaded, open
    // nothing and hand nothing back.
    void withoutDataNothingOpens_data()
    {
        // These numbers index the shorter run array of this test, not the one above: 0 is the open
        // invoices here, but the properties there.
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("text");
        QTest::newRow("open invoices") << 0 << "Keine Daten verfügbar.";
        QTest::newRow("reminders") << 1 << "Daten nicht geladen.";
        QTest::newRow("iCal import") << 2 << "Keine Daten verfügbar.";
        QTest::newRow("bank import") << 3 << "Keine Daten verfügbar.";
    }

    void withoutDataNothingOpens()
    {
        QFETCH(int, command);
        QFETCH(QString, text);
        // No model is set on this context, and that is the "no data" state the commands have to
        // notice.
        AppContext context;
        QWidget window;
        PromptRecorder prompts;
        // No timer waits to close a box in this test, so the message has to reach the recorder
        // attached to the window.
        prompts.attach(&window);
        WindowHooks hooks;
        hooks.window = &window;
        // One counter serves both hooks, so 0 at the end proves that neither was called.
        int handedBack = 0;
        RecordWindows::Hooks back;
        back.refreshAll = [&] { ++handedBack; };
        back.repaintCalendar = [&] { ++handedBack; };
        RecordWindows windows(context, hooks, back);
        const std::function<void()> run[] = {
            [&] { windows.showOpenInvoices(); },
            [&] { windows.showReminders(); },
            [&] { windows.importICal(); },
            [&] { windows.importBankStatement(); },
        };
        run[command]();
        // The whole list is compared, so a second prompt after the error would fail the test as
        // well.
        QCOMPARE(prompts.titles(), QStringList{QStringLiteral("Fehler")});
        QCOMPARE(prompts.lastText(), text);
        QCOMPARE(handedBack, 0);
    }
};

QUELMONT_TEST_MAIN(TestRecordWindowCommands)
#include "TestRecordWindowCommands.moc"
