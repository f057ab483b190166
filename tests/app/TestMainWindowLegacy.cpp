/*
 * Drives the main window against a small SQLite database that init() builds anew for each test,
 * and checks what re-sync and import do to the invoices, the prompts and the files. The two ways
 * in are resyncInvoicesFromLinkedZqdb() and the import menu entry, which triggerImport() operates
 * as a user would. Import tests also write a JSON file into the sibling folder "data", since the
 * import is handed only the path of the database in "backups". Prompt answers and timers must be
 * in place before an action starts, because the modal windows it opens hold up the test's own
 * code.
 */
#include "app/mainwindow.h"
#include "model/datastore.h"
#include "model/invoiceservice.h"
#include "persistence/jsonpersistence.h"
#include "support/testmain.h"

#include "../exchange/legacyfixture.h"
#include "../ui/promptrecorder.h"
#include "menulookup.h"
#include "support/testappdata.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The older native data file from the window: the start-up re-sync asks
// before it changes invoices, and "Backup importieren..." takes a ".zqdb"
// with its JSON data file.
class TestMainWindowLegacy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void resyncAsksFirst_data();
    void resyncAsksFirst();
    void backupImportOfZqdb();
    void unreadableZqdbIsReported();
    void cancelKeepsTheModel();

private:
    static void addInvoices(DataStore &store);
    void triggerImport(MainWindow &window, const QString &path);

    // Replaced by init() for each test; dropping the old object deletes its folder, so no database
    // or JSON file leaks into the next test.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Path of the database inside m_dir, valid until the next init(). Tests may overwrite or
    // enlarge the file, as the next test gets a new one.
    QString m_legacy;
};

void TestMainWindowLegacy::initTestCase()
{
    // Test mode redirects the writable standard paths, so it has to be on before anything is
    // cleared or a window looks up its data file.
    QStandardPaths::setTestModeEnabled(true);
    TestSupport::clearAppData();
    QSettings(QStringLiteral("QuelmontOstrel"), QStringLiteral("WindowState")).clear();
}

void TestMainWindowLegacy::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("backups")));
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("data")));
    m_legacy = m_dir->filePath(QStringLiteral("backups/alt.zqdb"));
    // build() returns an error text, empty on success. Comparing with QString() instead of using
    // QVERIFY puts that text into the test log.
    QCOMPARE(LegacyFixture::build(QStringLiteral("zqdb_b_rechnung.sql"), m_legacy), QString());
}

// Adds the two invoices the tests later address by position, so their order matters. The first has
// no zq_key and is expected to gain "1001" from the database; the second already carries "1003"
// and keeps it. Neither is marked paid or given payments here, so such values in a result come
// from the database.
void TestMainWindowLegacy::addInvoices(DataStore &store)
{
    Invoice byNumber;
    byNumber.booking_id = 5;
    byNumber.invoice_number = QStringLiteral("RE-2019-0042");
    byNumber.setTotalAmount(100.0);
    store.invoicing().addInvoice(byNumber);
    Invoice byKey;
    byKey.booking_id = 7;
    byKey.invoice_number = QStringLiteral("R-7");
    byKey.zq_key = QStringLiteral("1003");
    byKey.setTotalAmount(1234.56);
    store.invoicing().addInvoice(byKey);
}

void TestMainWindowLegacy::resyncAsksFirst_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("no keeps the invoices") << false;
    QTest::newRow("yes reconciles them") << true;
}

// Runs the same re-sync with both answers. With "no", the key stays empty and both flags stay
// false; with "yes", the first invoice gets key "1001" and is paid, and the second becomes a down
// payment.
void TestMainWindowLegacy::resyncAsksFirst()
{
    QFETCH(bool, yes);
    // Declared before the window so that it is destroyed after it and can still take prompts while
    // the window goes down.
    PromptRecorder prompts;
    prompts.fallback = yes ? QMessageBox::Yes : QMessageBox::No;
    MainWindow window;
    prompts.attach(&window);
    DataStore *store = window.dataStore();
    addInvoices(*store);
    store->setLinkedZqdbPath(m_legacy);
    // Taken before the re-sync and compared at the end: reading must leave the linked database
    // byte for byte as it was, with no extra files beside it.
    const QString digest = LegacyFixture::sha256(m_legacy);

    window.resyncInvoicesFromLinkedZqdb();
    QVERIFY(store->linkedZqdbPath().isEmpty()); // used once, whatever the answer
    // The question may come only after the call has returned, so this keeps the event loop running
    // until it arrives or the wait times out.
    QTRY_COMPARE(prompts.requests.size(), 1);
    QCOMPARE(prompts.requests.first().title, QStringLiteral("Rechnungen abgleichen"));
    QVERIFY2(prompts.lastText().contains(QStringLiteral("alt.zqdb")), qPrintable(prompts.lastText()));
    QVERIFY2(prompts.lastText().contains(QStringLiteral("bei 2 Rechnungen")), qPrintable(prompts.lastText()));

    const RecordList<Invoice> invoices = store->invoices();
    QCOMPARE(invoices[0].zq_key, yes ? QStringLiteral("1001") : QString());
    QCOMPARE(invoices[0].is_paid, yes);
    QCOMPARE(invoices[1].is_down_payment, yes);
    QCOMPARE(LegacyFixture::sha256(m_legacy), digest);
    QCOMPARE(LegacyFixture::sideFiles(m_legacy), QStringList());

    // Nothing linked any more: a second call reads nothing and asks nothing.
    window.resyncInvoicesFromLinkedZqdb();
    // Gives a late second question time to show up; without the wait the count would be 1 simply
    // because nothing had run yet.
    QTest::qWait(100);
    QCOMPARE(prompts.requests.size(), 1);
}

// Chooses the given path in the file dialog, says yes to the first question and triggers the menu
// entry. The callers check results right afterwards, so they rely on trigger() returning only when
// the import has ended.
void TestMainWindowLegacy::triggerImport(MainWindow &window, const QString &path)
{
    // The path is captured by value because the handler stays attached after this method returns;
    // a second call replaces it.
    PromptAnswers::attach(&window)->openFile = [path](QWidget *, const QString &, const QString &,
                                                      const QString &) { return path; };
    // The first question is a real box; the progress window is left alone.
    QTimer answer;
    // Fires inside the event loop of the modal box, while trigger() below is still waiting. The
    // title check keeps it from answering other boxes, and the cast skips the progress window.
    connect(&answer, &QTimer::timeout, this, [] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && box->windowTitle() == QStringLiteral("Backup importieren"))
            box->button(QMessageBox::Yes)->click();
    });
    answer.start(10);
    QAction *entry = menuEntry(window, QStringLiteral("Datei"), QStringLiteral("Backup importieren..."));
    QVERIFY(entry);
    entry->trigger();
}

void TestMainWindowLegacy::backupImportOfZqdb()
{
    PromptRecorder prompts;
    DataStore companion;
    addInvoices(companion);
    QString error;
    // Has to be on disk before the import starts: it supplies the two invoices that the database
    // is then reconciled with.
    QVERIFY(JsonPersistence::saveToFile(companion, m_dir->filePath(QStringLiteral("data/quelmon_data.json")), &error));

    MainWindow window;
    prompts.attach(&window);
    triggerImport(window, m_legacy);
    QVERIFY2(prompts.titles().contains(QStringLiteral("Import erfolgreich")), qPrintable(prompts.titles().join(',')));
    QVERIFY(prompts.lastText().contains(
        QStringLiteral("(Zimmer/Buchungen aus JSON, Rechnungen/Zahlungen aus der ZQDB abgeglichen.)")));
    const RecordList<Invoice> invoices = window.dataStore()->invoices();
    QCOMPARE(invoices.size(), 2);
    QVERIFY(invoices[0].is_paid);
    QCOMPARE(invoices[0].payments.size(), 2);

    // The window saved what it imported; jq reads it back.
    QProcess jq;
    // Reads the file without going through JsonPersistence, so a mistake shared by its saving and
    // loading can't hide. A missing key becomes an empty string: if the first were lost, the
    // output would be ",1003".
    jq.start(QStringLiteral("jq"), {QStringLiteral("-r"),
                                    QStringLiteral("[.invoices[] | .zq_key // \"\"] | join(\",\")"),
                                    window.dataFilePath()});
    // waitForFinished() is also false when the program can't be started, so this test needs jq on
    // the path.
    QVERIFY2(jq.waitForFinished(10000) && jq.exitCode() == 0, "jq is missing or failed");
    QCOMPARE(QString::fromUtf8(jq.readAllStandardOutput()).trimmed(), QStringLiteral("1001,1003"));
}

// The JSON file is valid and only the database is broken, so the import has to fail as a whole.
// The window's own invoice "MEINE" shows the difference: had the JSON been taken over, its two
// invoices would be in the model.
void TestMainWindowLegacy::unreadableZqdbIsReported()
{
    PromptRecorder prompts;
    QFile broken(m_legacy);
    QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("kein SQLite");
    // Closing flushes the text to disk before the import opens the same path.
    broken.close();
    DataStore companion;
    addInvoices(companion);
    QVERIFY(JsonPersistence::saveToFile(companion, m_dir->filePath(QStringLiteral("data/quelmon_data.json"))));

    MainWindow window;
    prompts.attach(&window);
    Invoice mine;
    mine.booking_id = 1;
    mine.invoice_number = QStringLiteral("MEINE");
    window.dataStore()->invoicing().addInvoice(mine);
    triggerImport(window, m_legacy);
    QCOMPARE(prompts.titles(), QStringList{QStringLiteral("Fehler")});
    QVERIFY2(prompts.lastText().contains(QStringLiteral("alt.zqdb")), qPrintable(prompts.lastText()));
    QCOMPARE(window.dataStore()->invoices().size(), 1);
    QCOMPARE(window.dataStore()->invoices().first().invoice_number, QStringLiteral("MEINE"));

    // Neither ".json" nor ".zqdb".
    triggerImport(window, m_dir->filePath(QStringLiteral("gaeste.csv")));
    // Only the last text is compared, as the recorder still holds the error from the first import.
    // The .csv file is never created; its suffix alone leads to this message.
    QCOMPARE(prompts.lastText(), QStringLiteral("Nur .json- oder .zqdb-Dateien werden unterstützt."));
}

// Cancels a running import and expects the window's own invoice to be all that is left. The
// inserted rows get x from 1 to 400000, so ids 100001 to 500000 and numbers "K1" to "K400000",
// away from the keys 1001 and 1003.
void TestMainWindowLegacy::cancelKeepsTheModel()
{
    PromptRecorder prompts;
    // Large enough that the read is still running when "Abbrechen" is pressed.
    QCOMPARE(LegacyFixture::sqlite(m_legacy, QStringLiteral(
                 "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n LIMIT 400000) "
                 "INSERT INTO b_rechnung (id, RE_NUMBER, RE_BOOKINGID, RE_GESAMT) "
                 "SELECT 100000 + x, 'K' || x, 1, 10 FROM n;")),
             QString());
    DataStore companion;
    addInvoices(companion);
    QVERIFY(JsonPersistence::saveToFile(companion, m_dir->filePath(QStringLiteral("data/quelmon_data.json"))));

    MainWindow window;
    prompts.attach(&window);
    Invoice mine;
    mine.booking_id = 1;
    mine.invoice_number = QStringLiteral("MEINE");
    window.dataStore()->invoicing().addInvoice(mine);
    bool pressed = false;
    QTimer cancel;
    // Runs beside the timer in triggerImport(). Each looks for its own kind of modal window, so
    // they don't get in each other's way.
    connect(&cancel, &QTimer::timeout, this, [&pressed] {
        auto *progress = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        if (!progress || pressed)
            return;
        // QProgressDialog has no getter for its cancel button, so the button is found by its text.
        const QList<QPushButton *> buttons = progress->findChildren<QPushButton *>();
        for (QPushButton *button : buttons) {
            if (button->text() == QStringLiteral("Abbrechen")) {
                pressed = true;
                button->click();
            }
        }
    });
    // Must start before triggerImport(), which doesn't return until the import is over.
    cancel.start(5);
    triggerImport(window, m_legacy);
    cancel.stop();

    // Tells a progress window that never appeared from a cancel that had no effect.
    QVERIFY(pressed);
    QCOMPARE(prompts.titles(), QStringList{QStringLiteral("Fehler")});
    QVERIFY2(prompts.lastText().contains(QStringLiteral("Import abgebrochen.")), qPrintable(prompts.lastText()));
    QCOMPARE(window.dataStore()->invoices().size(), 1);
    QCOMPARE(window.dataStore()->invoices().first().invoice_number, QStringLiteral("MEINE"));
}

QUELMONT_TEST_MAIN(TestMainWindowLegacy)
#include "TestMainWindowLegacy.moc"
