/*
 * Opens AuditLogDialog on a prepared audit trail and checks what it lists, filters, exports and
 * deletes. Each test fills the trail, builds a Viewer, attaches the PromptRecorder and then works
 * the dialog, so the path runs from AuditLogger through the table model to the cells. The logger
 * is one shared instance, so no test may count on rows left by another. Questions and messages go
 * to the recorder, which holds the answers a test sets and the texts it compares. The exported
 * file is read back by outside programs.
 */
#include "support/testmain.h"
#include "users_ui/auditlogdialog.h"

#include "../masterdata_ui/dialogtesting.h"
#include "../ui/promptrecorder.h"
#include "usersfixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace UsersFixture;

namespace {

// A negative count lies in the future: daysAgo(-1) is tomorrow at 10:00 local time. The default
// hour keeps an entry well inside its day, away from the day limits the date filter works with.
QDateTime daysAgo(int days, const QTime &time = QTime(10, 0, 0))
{
    return QDateTime(QDate::currentDate().addDays(-days), time);
}

// Shows the dialog and finds its widgets by object name, so renaming one in the dialog leaves a
// null pointer here. The pointers are valid only as long as the Viewer, which holds the dialog by
// value. Every test fills the trail before building one, since the first rows are expected without
// a click on "Anwenden".
struct Viewer {
    Viewer()
    {
        dialog.show();
        table = dialog.findChild<QTableView *>("auditTable");
        count = dialog.findChild<QLabel *>("auditCount");
        search = dialog.findChild<QLineEdit *>("auditSearch");
        from = dialog.findChild<QDateEdit *>("auditFrom");
        to = dialog.findChild<QDateEdit *>("auditTo");
        entity = dialog.findChild<QComboBox *>("auditEntity");
        action = dialog.findChild<QComboBox *>("auditAction");
    }
    QPushButton *button(const QString &text) { return buttonWithText(&dialog, text); }
    QStringList column(int c) const
    {
        QStringList texts;
        // Reads the model and not the painted table, so rows scrolled out of view count too, in
        // the model's order.
        for (int row = 0; row < rows(); ++row)
            texts << table->model()->index(row, c).data().toString();
        return texts;
    }
    int rows() const { return table->model()->rowCount(); }
    QVariant background(int row, int column) const
    {
        // An invalid QVariant means the model gives the cell no colour. A caller testing for that
        // has to ask the variant itself, before converting it to QColor.
        return table->model()->index(row, column).data(Qt::BackgroundRole);
    }

    AuditLogDialog dialog;
    QTableView *table = nullptr;
    QLabel *count = nullptr;
    QLineEdit *search = nullptr;
    QDateEdit *from = nullptr;
    QDateEdit *to = nullptr;
    QComboBox *entity = nullptr;
    QComboBox *action = nullptr;
};

// A trail with every kind of row the viewer treats apart.
void standardTrail()
{
    // With the default range of one month, entries 2 to 6 show. Entry 1 is 40 days old and too
    // early, entry 6 sits on the last second of today and must still count, and entry 7 is
    // tomorrow's. Entry 3 has no user name and both values, entry 4 only a new value and entry 5
    // only an old one, which gives the details column each of its forms.
    setTrail({
        entry(1, daysAgo(40), AuditAction::Create, AuditEntity::Guest, QStringLiteral("anna"),
              QStringLiteral("Alt"), QStringLiteral("zu alt")),
        entry(2, daysAgo(20), AuditAction::Create, AuditEntity::Booking, QStringLiteral("anna"),
              QStringLiteral("Müller"), QStringLiteral("Buchung angelegt")),
        entry(3, daysAgo(10), AuditAction::Update, AuditEntity::Guest, QString(), QStringLiteral("Özdemir"),
              QStringLiteral("Telefon geändert"), QStringLiteral("0301"), QStringLiteral("0302")),
        entry(4, daysAgo(5), AuditAction::View, AuditEntity::Invoice, QStringLiteral("bert"),
              QStringLiteral("RE-1"), QStringLiteral("Rechnung angesehen"), QString(), QStringLiteral("nur neu")),
        entry(5, daysAgo(1), AuditAction::Delete, AuditEntity::Booking, QStringLiteral("bert"),
              QStringLiteral("Schmidt"), QStringLiteral("Buchung gelöscht"), QStringLiteral("nur alt")),
        entry(6, daysAgo(0, QTime(23, 59, 59)), AuditAction::Login, AuditEntity::User, QStringLiteral("bert"),
              QStringLiteral("bert"), QStringLiteral("Login erfolgreich")),
        entry(7, daysAgo(-1), AuditAction::Logout, AuditEntity::User, QStringLiteral("bert"),
              QStringLiteral("bert"), QStringLiteral("morgen")),
    });
}

} // namespace

class TestAuditLogDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        reset();
        // A new recorder for each test starts without recorded requests; checks such as
        // requests.isEmpty() and exact title lists rely on that.
        prompts = std::make_unique<PromptRecorder>();
    }
    // Runs after the test function has returned, so the local Viewer is gone before the recorder
    // its dialog was attached to.
    void cleanup() { prompts.reset(); }

    void freshDialogShowsTheLastMonth()
    {
        standardTrail();
        Viewer viewer;
        prompts->attach(&viewer.dialog);
        QCOMPARE(viewer.dialog.windowTitle(), QStringLiteral("Audit-Log"));
        // Both counts include the item at index 0, which lets everything through: 17 entities plus
        // one, and 26 actions plus one. Listing a further entity or action in the dialog changes
        // these numbers.
        QCOMPARE(viewer.entity->count(), 18);
        QCOMPARE(viewer.action->count(), 27);
        QCOMPARE(viewer.entity->itemText(1), QStringLiteral("Buchung"));
        QCOMPARE(viewer.entity->itemText(17), QStringLiteral("Kontoauszug"));
        // Oldest first, a month back up to the end of today.
        QCOMPARE(viewer.column(0), (QStringList{"2", "3", "4", "5", "6"}));
        QCOMPARE(viewer.count->text(), QStringLiteral("5 Einträge angezeigt"));
        QCOMPARE(viewer.column(1).first(), daysAgo(20).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
        QCOMPARE(viewer.column(2), (QStringList{"anna", "(System)", "bert", "bert", "bert"}));
        QCOMPARE(viewer.column(3), (QStringList{"Erstellen", "Bearbeiten", "Ansehen", "Löschen", "Login"}));
        QCOMPARE(viewer.column(4), (QStringList{"Buchung", "Gast", "Rechnung", "Buchung", "Benutzer"}));
        QCOMPARE(viewer.column(7), (QStringList{"", "0301 → 0302", "nur neu", "nur alt", ""}));
        const auto background = [&](int row) { return viewer.background(row, 5).value<QColor>(); };
        // The colour follows the action: green for Create, blue for Update, none for View, red for
        // Delete, violet for Login. The fourth number is the alpha value, so the tints are faint.
        QCOMPARE(background(0), QColor(0, 128, 0, 30));
        QCOMPARE(background(1), QColor(0, 0, 255, 20));
        QVERIFY(!viewer.background(2, 0).isValid());
        QCOMPARE(background(3), QColor(255, 0, 0, 30));
        QCOMPARE(background(4), QColor(128, 0, 128, 20));
    }

    void filters_data()
    {
        // The two day columns count back from today, so a negative toDaysAgo means a date in the
        // future. The ids are those of standardTrail(), in table order.
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("fromDaysAgo");
        QTest::addColumn<int>("toDaysAgo");
        QTest::addColumn<QString>("entity");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("bookings") << QString() << 30 << 0 << QStringLiteral("Buchung") << QStringLiteral("Alle")
                                  << QStringList{"2", "5"};
        QTest::newRow("views") << QString() << 30 << 0 << QStringLiteral("Alle") << QStringLiteral("Ansehen")
                               << QStringList{"4"};
        // Covers two things at once: the blanks around the text are dropped, and case is ignored
        // for Ö as well, not just for ASCII letters.
        QTest::newRow("search ignores case") << QStringLiteral("  ÖZDEMIR ") << 30 << 0 << QStringLiteral("Alle")
                                             << QStringLiteral("Alle") << QStringList{"3"};
        // From 60 days ago to the day after tomorrow, so entry 1 (40 days old) and entry 7
        // (tomorrow) come in and the whole trail shows.
        QTest::newRow("wider range") << QString() << 60 << -2 << QStringLiteral("Alle") << QStringLiteral("Alle")
                                     << QStringList{"1", "2", "3", "4", "5", "6", "7"};
        // From yesterday to five days ago holds no day. The result is an empty table and "0
        // Einträge angezeigt", without a message.
        QTest::newRow("from after to") << QString() << 1 << 5 << QStringLiteral("Alle") << QStringLiteral("Alle")
                                       << QStringList{};
    }

    void filters()
    {
        QFETCH(QString, search);
        QFETCH(int, fromDaysAgo);
        QFETCH(int, toDaysAgo);
        QFETCH(QString, entity);
        QFETCH(QString, action);
        QFETCH(QStringList, ids);
        standardTrail();
        Viewer viewer;
        prompts->attach(&viewer.dialog);
        viewer.search->setText(search);
        viewer.from->setDate(QDate::currentDate().addDays(-fromDaysAgo));
        viewer.to->setDate(QDate::currentDate().addDays(-toDaysAgo));
        viewer.entity->setCurrentText(entity);
        viewer.action->setCurrentText(action);
        // Editing a filter changes nothing until "Anwenden".
        QCOMPARE(viewer.rows(), 5);
        viewer.button(QStringLiteral("Anwenden"))->click();
        QCOMPARE(viewer.column(0), ids);
        QCOMPARE(viewer.count->text(), QStringLiteral("%1 Einträge angezeigt").arg(ids.size()));
        QVERIFY(prompts->requests.isEmpty());

        viewer.button(QStringLiteral("Zurücksetzen"))->click();
        QCOMPARE(viewer.column(0), (QStringList{"2", "3", "4", "5", "6"}));
        QVERIFY(viewer.search->text().isEmpty());
        // The default start is a calendar month back, 28 to 31 days depending on the date, not a
        // fixed 30. The trail has nothing between 20 and 40 days old, so the listed ids are the
        // same in every month.
        QCOMPARE(viewer.from->date(), QDate::currentDate().addMonths(-1));
        QCOMPARE(viewer.entity->currentIndex(), 0);
        QCOMPARE(viewer.action->currentIndex(), 0);
    }

    // Entries logged while the viewer is open come in as rows; the rows
    // shown already keep their indexes, and a removal elsewhere takes its
    // rows out without a reset.
    void followsTheTrailWhileOpen()
    {
        standardTrail();
        Viewer viewer;
        prompts->attach(&viewer.dialog);
        QAbstractItemModel *model = viewer.table->model();
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);

        AuditLogger::instance().logGuestCreated(12, QStringLiteral("Weber"));
        AuditLogger::instance().logGuestDeleted(12, QStringLiteral("Weber"));
        // Five rows from the standard trail plus the two just logged. The check polls while events
        // are processed, as the rows need not be there when the log calls return.
        QTRY_COMPARE(viewer.rows(), 7);
        // mid(5) skips the first five rows. The new entries stand behind entry 6 although that one
        // is stamped 23:59:59 today, so the table keeps the order of the trail and does not sort
        // by time.
        QCOMPARE(viewer.column(5).mid(5), (QStringList{"Weber", "Weber"}));
        QCOMPARE(viewer.count->text(), QStringLiteral("7 Einträge angezeigt"));
        // Left out by the filter: logged, not listed.
        viewer.entity->setCurrentText(QStringLiteral("Gast"));
        viewer.button(QStringLiteral("Anwenden"))->click();
        QCOMPARE(viewer.column(5), (QStringList{"Özdemir", "Weber", "Weber"}));
        // A persistent index follows its row when rows are inserted or removed, but a model reset
        // invalidates it. Still finding row 0 later shows that the new row came in by insertion.
        const QPersistentModelIndex guest(model->index(0, 0));
        // Forgets any resets from applying the filter; only those caused by the next log calls
        // matter. The dataChanged spy is not cleared, so it must have stayed silent since the
        // dialog opened.
        resets.clear();
        AuditLogger::instance().logInvoiceCreated(3, QStringLiteral("RE-9"), 10.0);
        AuditLogger::instance().logGuestUpdated(12, QStringLiteral("Weber"), QStringLiteral("Ort"), {}, {});
        // The three guest rows plus the update of Weber. The invoice is logged first, so by the
        // time the fourth row is there, a wrongly listed invoice would have shown up as well.
        QTRY_COMPARE(viewer.rows(), 4);
        QCOMPARE(viewer.column(5).last(), QStringLiteral("Weber"));
        QCOMPARE(guest.row(), 0);
        QVERIFY(resets.isEmpty());
        QVERIFY(changed.isEmpty());

        // Another viewer removes the old entries.
        viewer.button(QStringLiteral("Zurücksetzen"))->click();
        viewer.from->setDate(QDate::currentDate().addYears(-1));
        viewer.button(QStringLiteral("Anwenden"))->click();
        // Ten rows now: entries 1 to 6 and the four logged above, with entry 7 still left out as
        // tomorrow's. This index points to the last of them.
        const QPersistentModelIndex newest(model->index(viewer.rows() - 1, 0));
        resets.clear();
        // A limit of 15 days takes entries 1 (40 days) and 2 (20 days), so the list then starts
        // with 3 and the last row moves up from 9 to 7. The persistent index has to move with it.
        QVERIFY(AuditLogger::instance().deleteOlderThan(15));
        QTRY_COMPARE(viewer.column(0).first(), QStringLiteral("3"));
        QVERIFY(resets.isEmpty());
        QCOMPARE(newest.data().toString(), viewer.column(0).last());
    }

    void doubleClickShowsTheEntry()
    {
        standardTrail();
        Viewer viewer;
        prompts->attach(&viewer.dialog);
        QVERIFY(QTest::qWaitForWindowExposed(&viewer.dialog));
        // rows() is one past the last row, so this call must return without opening anything.
        viewer.dialog.onEntryDoubleClicked(viewer.rows(), 0);
        QVERIFY(prompts->requests.isEmpty());
        // Row 1 is entry 3, the one without a user name and with both values; column 6 is its
        // description. The window has to be exposed before this, so that the layout is done and
        // the rectangle is where the click will land.
        const QRect cell = viewer.table->visualRect(viewer.table->model()->index(1, 6));
        // An item view reports a double click only for the cell that was pressed before it, so a
        // single click at the same spot goes first.
        QTest::mouseClick(viewer.table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(viewer.table->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Audit-Log Eintrag")});
        QCOMPARE(prompts->lastText(),
                 QStringLiteral("ID: 3\nZeit: %1\nBenutzer: (System)\nAktion: Bearbeiten\nBereich: Gast\n"
                                "Name: Özdemir\nBeschreibung: Telefon geändert\nDetails: 0301 → 0302\n")
                     .arg(daysAgo(10).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))));
    }

    void exportWritesEveryShownRow()
    {
        // The texts start with each character the export has to guard: =, +, -, @ and a tab. The
        // first description also holds quotes, a comma and a line break, which break a record
        // apart unless the field is quoted and its quotes are doubled. Entry 3 is 90 days old,
        // outside the default range, and must be missing from the file.
        setTrail({
            entry(1, daysAgo(3), AuditAction::Update, AuditEntity::Guest, QStringLiteral("anna"),
                  QStringLiteral("=1+1"), QStringLiteral("Er sagte \"Hallo\", dann ging er.\nZweite Zeile"),
                  QStringLiteral("+49 30"), QStringLiteral("@neu"), QStringLiteral("127.0.0.1")),
            entry(2, daysAgo(2), AuditAction::Export, AuditEntity::DataStore, QString(), QStringLiteral("Gäste"),
                  QStringLiteral("-Export, mit Komma"), QString(), QStringLiteral("\tTab")),
            entry(3, daysAgo(90), AuditAction::Create, AuditEntity::Guest, QStringLiteral("anna"),
                  QStringLiteral("nicht gezeigt"), QStringLiteral("alt")),
        });
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("audit.csv"));
        Viewer viewer;
        prompts->attach(&viewer.dialog);
        // The answer the recorder gives when the dialog asks for a file name.
        prompts->savePath = path;
        viewer.button(QStringLiteral("CSV exportieren"))->click();
        QCOMPARE(prompts->fileRequests.size(), 1);
        QCOMPARE(prompts->fileRequests.first().title, QStringLiteral("Audit-Log exportieren"));
        QCOMPARE(prompts->fileRequests.first().proposedName, QStringLiteral("audit_log.csv"));
        QCOMPARE(prompts->fileRequests.first().filter, QStringLiteral("CSV-Dateien (*.csv)"));
        QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Export erfolgreich")});
        QCOMPARE(prompts->lastText(), QStringLiteral("Audit-Log wurde nach %1 exportiert.").arg(path));

        const QByteArray bytes = readFile(path);
        // The file starts directly with the header, without a UTF-8 byte order mark. The header
        // names are unquoted, records end in CRLF, and the data fields are quoted.
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.startsWith("ID,Zeit,Benutzer,Aktion,Entity,Entity-Name,Beschreibung,Alter Wert,Neuer Wert,"
                                 "IP-Adresse\r\n\"1\",\""));

        // python3's csv reader, not ours: ten fields on every record, the
        // texts as shown, the formula guard in front.
        const QString script = QStringLiteral(
            "import csv, json, sys\n"
            "rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))\n"
            "print(json.dumps(rows))\n");
        const QString out = runTool(QStringLiteral("python3"), {QStringLiteral("-c"), script, path});
        const QJsonArray rows = QJsonDocument::fromJson(out.toUtf8()).array();
        // The header and entries 1 and 2. The line break inside the description must not add a
        // record.
        QVERIFY2(rows.size() == 3, qPrintable(out));
        for (const QJsonValue &row : rows)
            QCOMPARE(row.toArray().size(), 10);
        const auto cells = [&](int r) {
            QStringList list;
            for (const QJsonValue &v : rows.at(r).toArray())
                list << v.toString();
            return list;
        };
        // The apostrophe stands only before texts that begin with a guarded character. The
        // description starts with a letter and comes back unchanged, quotes and line break
        // included.
        QCOMPARE(cells(1), (QStringList{"1", daysAgo(3).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")), "anna",
                                        "Bearbeiten", "Gast", "'=1+1",
                                        "Er sagte \"Hallo\", dann ging er.\nZweite Zeile", "'+49 30", "'@neu",
                                        "127.0.0.1"}));
        // The missing user is written as "(System)", as in the table, while the missing old value
        // and address stay empty fields. The tab survives behind its apostrophe.
        QCOMPARE(cells(2), (QStringList{"2", daysAgo(2).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")),
                                        "(System)", "Export", "Datenbank", "Gäste", "'-Export, mit Komma", "",
                                        "'\tTab", ""}));
        // Stays the last step: a failed QVERIFY inside the helper returns from the helper only,
        // and the lines after this call would still run.
        spreadsheetShowsFormulasAsText(path, dir.path());
    }

    void exportFailuresAndCancel()
    {
        standardTrail();
        Viewer viewer;
        prompts->attach(&viewer.dialog);
        // savePath has not been set on the new recorder, which stands for a cancelled file dialog.
        // Neither a success nor an error message may follow.
        viewer.button(QStringLiteral("CSV exportieren"))->click(); // no name chosen
        QVERIFY(prompts->requests.isEmpty());

        QTemporaryDir dir;
        // A folder where the file should go cannot be written.
        prompts->savePath = dir.filePath(QStringLiteral("audit.csv"));
        QVERIFY(QDir().mkpath(prompts->savePath));
        viewer.button(QStringLiteral("CSV exportieren"))->click();
        QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Fehler")});
        QCOMPARE(prompts->lastText(), QStringLiteral("Datei konnte nicht geschrieben werden."));
        // The failed export must leave what was at the path alone, not replace the folder with a
        // file.
        QVERIFY(QFileInfo(prompts->savePath).isDir());
    }

    void clearOldEntries()
    {
        const QDateTime now = QDateTime::currentDateTime();
        // Entries 1 and 3 lie on either side of the seven-day limit: 1 is a minute past it, 3 an
        // hour short of it, so the limit counts from the moment of deletion and not in whole days.
        // The hour also leaves time for the test to run before 3 grows too old. Entry 2 is older
        // than entry 1 but comes after it, so the deletion cannot rely on the trail being sorted
        // by time.
        setTrail({
            entry(1, now.addDays(-7).addSecs(-60), AuditAction::Create, AuditEntity::Guest, {}, {}, QStringLiteral("geht")),
            entry(2, now.addDays(-40), AuditAction::Create, AuditEntity::Guest, {}, {}, QStringLiteral("geht")),
            entry(3, now.addDays(-7).addSecs(3600), AuditAction::Create, AuditEntity::Guest, {}, {},
                  QStringLiteral("bleibt")),
            entry(4, now, AuditAction::Create, AuditEntity::Guest, {}, {}, QStringLiteral("bleibt")),
        });
        Viewer viewer;
        prompts->attach(&viewer.dialog);
        // Entry 2 is 40 days old and hidden by the default range. The start date is moved back a
        // year next, so that all four are listed before anything is deleted.
        QCOMPARE(viewer.column(0), (QStringList{"1", "3", "4"}));
        viewer.from->setDate(QDate::currentDate().addYears(-1));
        viewer.button(QStringLiteral("Anwenden"))->click();
        QCOMPARE(viewer.rows(), 4);

        // Cancelled: nothing goes.
        viewer.button(QStringLiteral("Alte Einträge löschen..."))->click();
        QCOMPARE(AuditLogger::instance().entryCount(), 4);
        QCOMPARE(prompts->numberRequests.size(), 1);
        const MessagePrompt::NumberRequest asked = prompts->numberRequests.first();
        QCOMPARE(asked.title, QStringLiteral("Alte Einträge löschen"));
        QCOMPARE(asked.label, QStringLiteral("Einträge älter als wie viele Tage löschen?"));
        // In order: the proposed 90 days, the least and greatest number allowed, and the step.
        QCOMPARE((QList<int>{asked.value, asked.minimum, asked.maximum, asked.step}), (QList<int>{90, 7, 3650, 1}));
        QVERIFY(prompts->requests.isEmpty());

        // The smallest number the prompt allows. It stays set for the later click that has to
        // fail.
        prompts->number = 7;
        viewer.button(QStringLiteral("Alte Einträge löschen..."))->click();
        QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Gelöscht")});
        // Both numbers count the whole trail: entries 1 and 2 go, 3 and 4 remain.
        QCOMPARE(prompts->lastText(), QStringLiteral("2 Einträge gelöscht. Verbleibend: 2"));
        QCOMPARE(viewer.column(0), (QStringList{"3", "4"}));

        // A write that fails is told; the table is not refilled.
        QVERIFY(QFile::remove(AuditLogger::instance().logFilePath()));
        // A folder in place of the log file makes the write fail.
        QVERIFY(QDir().mkpath(AuditLogger::instance().logFilePath()));
        // Still seven days, and entries 3 and 4 are both younger. The failure is reported even
        // though no entry is old enough to go.
        viewer.button(QStringLiteral("Alte Einträge löschen..."))->click();
        QCOMPARE(prompts->requests.last().title, QStringLiteral("Fehler"));
        QCOMPARE(prompts->lastText(), QStringLiteral("Löschen fehlgeschlagen."));
        // Frees the path again, so that the logger can write its file there after this test.
        QVERIFY(QDir(AuditLogger::instance().logFilePath()).removeRecursively());

        viewer.button(QStringLiteral("Schließen"))->click();
        QCOMPARE(viewer.dialog.result(), int(QDialog::Accepted));
    }

private:
    // LibreOffice reads the export as a spreadsheet program would and
    // saves it as xlsx; openpyxl then shows what the cells became.
    static void spreadsheetShowsFormulasAsText(const QString &csvPath, const QString &dir)
    {
        // A profile of its own inside the temporary folder keeps the conversion apart from the
        // user's LibreOffice settings and from an instance that is already running.
        const QString profile = QUrl::fromLocalFile(dir + QStringLiteral("/lo-profile")).toString();
        int exitCode = -1;
        const QString converted = runTool(QStringLiteral("soffice"),
                                          {QStringLiteral("-env:UserInstallation=") + profile,
                                           QStringLiteral("--headless"), QStringLiteral("--infilter=CSV:44,34,76,1"),
                                           QStringLiteral("--convert-to"), QStringLiteral("xlsx"),
                                           QStringLiteral("--outdir"), dir, csvPath},
                                          180000, &exitCode);
        // soffice names the result after its input, so the caller's file has to be called
        // audit.csv.
        const QString xlsx = dir + QStringLiteral("/audit.xlsx");
        QVERIFY2(QFile::exists(xlsx), qPrintable(converted));
        // The sheet's XML, read with python3's standard library: the cell's
        // type and, for a shared string, its text.
        const QString script = QStringLiteral(
            "import sys, zipfile, xml.etree.ElementTree as ET\n"
            "ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}\n"
            "z = zipfile.ZipFile(sys.argv[1])\n"
            "sheet = ET.fromstring(z.read('xl/worksheets/sheet1.xml'))\n"
            "c = sheet.find(\".//m:c[@r='F2']\", ns)\n"
            "if c.find('m:f', ns) is not None: print('formula'); sys.exit()\n"
            "t = c.get('t')\n"
            "v = c.find('m:v', ns).text\n"
            "if t == 's':\n"
            "    si = ET.fromstring(z.read('xl/sharedStrings.xml')).findall('m:si', ns)[int(v)]\n"
            "    v = ''.join(x.text or '' for x in si.iter('{%s}t' % ns['m']))\n"
            "print(t, v)\n");
        // A good result looks like "s '=1+1": the cell type, a blank, then the text. For a formula
        // the script prints "formula", which fails the check below.
        const QString out = runTool(QStringLiteral("python3"), {QStringLiteral("-c"), script, xlsx}).trimmed();
        // Text, never a formula: the cell keeps "=1+1" and its guard.
        QVERIFY2((out.startsWith(QStringLiteral("s ")) || out.startsWith(QStringLiteral("str ")))
                     && out.contains(QStringLiteral("=1+1")),
                 qPrintable(out));
    }

    std::unique_ptr<PromptRecorder> prompts;
};

QUELMONT_TEST_MAIN(TestAuditLogDialog)
#include "TestAuditLogDialog.moc"
