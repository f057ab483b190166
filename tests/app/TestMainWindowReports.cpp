/*
 * Opens each report from the "Verwaltung" menu and checks its title, its table and its parent
 * window. One data row stands for one menu entry, and one test body serves them all because the
 * dialogs share the type ReportDialog. The dialog blocks trigger(), so a timer started before it
 * inspects the dialog and closes it.
 */
#include "app/mainwindow.h"
#include "model/datastore.h"
#include "reports_ui/occupancyreportdialog.h"
#include "reports_ui/revenuereportdialog.h"
#include "support/testmain.h"

#include "../ui/promptrecorder.h"
#include "menulookup.h"
#include "support/testappdata.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QTimer>

// The report entries of the "Verwaltung" menu open their dialogs on the
// window's model, modally, and the dialog closes with its button.
class TestMainWindowReports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void menuEntriesOpenTheReports_data();
    void menuEntriesOpenTheReports();
};

// Test mode comes before the clearing, so that the redirected data folder is the one emptied.
void TestMainWindowReports::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    TestSupport::clearAppData();
    QSettings(QStringLiteral("QuelmontOstrel"), QStringLiteral("WindowState")).clear();
}

// Entry and title are separate columns because they can differ: "Berichte" opens
// "Belegungsstatistik", and an entry's trailing "..." is not part of the title.
void TestMainWindowReports::menuEntriesOpenTheReports_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("title");
    QTest::newRow("occupancy") << QStringLiteral("Berichte") << QStringLiteral("Belegungsstatistik");
    QTest::newRow("revenue") << QStringLiteral("Umsatz-Report") << QStringLiteral("Umsatz-Report");
    QTest::newRow("payment methods") << QStringLiteral("Zahlungsarten-Report") << QStringLiteral("Zahlungsarten-Report");
    QTest::newRow("VAT") << QStringLiteral("USt-Voranmeldung...") << QStringLiteral("USt-Voranmeldung");
    QTest::newRow("guest origin") << QStringLiteral("Gast-Herkunft...") << QStringLiteral("Gast-Herkunft");
    QTest::newRow("city tax") << QStringLiteral("CityTax / Kurtaxe...") << QStringLiteral("CityTax / Kurtaxe");
}

void TestMainWindowReports::menuEntriesOpenTheReports()
{
    QFETCH(QString, entry);
    QFETCH(QString, title);
    PromptRecorder prompts;
    MainWindow window;
    prompts.attach(&window);
    Q_UNUSED(prompts);

    QString seenTitle;
    // Stays -1 until a table has been read. The check below accepts 0, as this test adds no
    // bookings or invoices to report on.
    int seenRows = -1;
    bool onWindowModel = false;
    QTimer driver;
    connect(&driver, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<ReportDialog *>(QApplication::activeModalWidget());
        // A title once seen marks the work as done, so later ticks leave the dialog alone.
        if (!dialog || !seenTitle.isEmpty())
            return;
        seenTitle = dialog->windowTitle();
        seenRows = dialog->table()->model()->rowCount();
        // Set from the dialog's parent: it must be this very window.
        onWindowModel = dialog->parent() == &window;
        // Uses the dialog's own button instead of accept(), so the button is tested as well: if it
        // didn't close the dialog, trigger() would not return.
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Close)->click();
    });
    driver.start(20);
    QAction *action = menuEntry(window, QStringLiteral("Verwaltung"), entry);
    QVERIFY(action);
    action->trigger();
    // Reached only after the dialog has closed, so the values the timer stored are complete.
    driver.stop();

    QCOMPARE(seenTitle, title);
    QVERIFY(seenRows >= 0);
    QVERIFY(onWindowModel);
}

QUELMONT_TEST_MAIN(TestMainWindowReports)
#include "TestMainWindowReports.moc"
