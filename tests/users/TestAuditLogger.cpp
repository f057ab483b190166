/*
 * Exercises the one process-wide audit logger against real files and compares three places: the
 * entries in memory, the line-based journal and the JSON log file. A logged call shows in memory
 * at once and gets a journal line; a flush, a timer or a full batch later folds it into the log
 * file and empties the journal. Loading merges file and journal again. Since all cases share the
 * logger, init() must reset both disk and memory before each one. Cases wait for a ticket before
 * reading the journal, and flush or poll before reading the file.
 */
#include "support/testmain.h"
#include "users/auditlogger.h"
#include "support/testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTranslator>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <atomic>
#include <sys/stat.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

AuditLogger &logger()
{
    return AuditLogger::instance();
}

using TestSupport::readFile;
using TestSupport::writeFile;

// Reads from disk on each call, so polling comparisons see the current state. Content that does
// not parse gives an empty object, whose entries then count as 0.
QJsonObject logFileObject()
{
    return QJsonDocument::fromJson(readFile(logger().logFilePath())).object();
}

QList<QJsonObject> journalLines()
{
    QList<QJsonObject> lines;
    // A final newline leaves an empty last part, which is skipped. A line that is not JSON still
    // counts, as an empty object.
    for (const QByteArray &line : readFile(logger().journalFilePath()).split('\n')) {
        if (!line.isEmpty())
            lines.append(QJsonDocument::fromJson(line).object());
    }
    return lines;
}

// Builds log file content with ids 1 to count. nextId is passed separately so that a case can
// leave a gap, for example 20000 after only a few more than MaxEntries entries.
QByteArray trailFile(int count, const QDateTime &stamp, int nextId)
{
    QJsonArray entries;
    for (int i = 1; i <= count; ++i) {
        AuditLogEntry e;
        e.id = i;
        e.timestamp = stamp;
        entries.append(e.toJson());
    }
    return QJsonDocument(QJsonObject { { "nextId", nextId }, { "entries", entries } }).toJson();
}

} // namespace

class TestAuditLogger : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Must come before the first use of the logger, so that standard locations resolve to Qt's
        // test folders and not to the user's own data.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY2(m_german.load(QStringLiteral(QUELMONT_GERMAN_CATALOGUE)), QUELMONT_GERMAN_CATALOGUE);
        // The expected descriptions are German, so the catalogue has to be in place before any
        // entry is logged.
        QCoreApplication::installTranslator(&m_german);
    }

    void init()
    {
        // Nothing of the previous case may reach the files after they go.
        logger().endBatch();
        logger().flush();
        QDir dir(QFileInfo(logger().logFilePath()).absolutePath());
        // The trailing star also catches files set aside by an earlier case, such as
        // audit_log.json.unreadable-*. Only files are listed; a folder of that name would stay.
        for (const QString &name : dir.entryList({ "audit_log.json*" }, QDir::Files))
            dir.remove(name);
        logger().endBatch();
        logger().clearCurrentUser();
        // The logger outlives each case, so deleting the files is not enough. Loading with none
        // present succeeds and replaces the entries held in memory by an empty trail.
        QVERIFY(logger().load());
        QCOMPARE(logger().entryCount(), 0);
    }

    void firstEntryCreatesTheFile()
    {
        logger().logGuestCreated(3, QStringLiteral("Anna Berger"));
        const QList<AuditLogEntry> all = logger().allEntries();
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first().id, 1);
        QCOMPARE(all.first().action, AuditAction::Create);
        QCOMPARE(all.first().entity, AuditEntity::Guest);
        QCOMPARE(all.first().description, QStringLiteral("Gast erstellt"));
        // init() cleared the current user, so the entry carries no name.
        QVERIFY(all.first().username.isEmpty());

        QVERIFY(logger().flush());
        const QJsonObject file = logFileObject();
        // Entry 1 is stored, so the next free id is 2.
        QCOMPARE(file.value("nextId").toInt(), 2);
        QCOMPARE(file.value("entries").toArray().size(), 1);
        // Looks at the raw bytes because parsing would hide the layout: the file is indented by
        // four spaces.
        QVERIFY(readFile(logger().logFilePath()).contains("\n    \"entries\": ["));

        // A second parser, independent of Qt, has to accept the file. Without python3 the case
        // fails; it is not skipped.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty(), "python3 is not installed");
        QProcess check;
        check.start(QStringLiteral("python3"), { "-m", "json.tool", logger().logFilePath() });
        QVERIFY(check.waitForFinished(10000));
        QCOMPARE(check.exitCode(), 0);
    }

    void limitOfTenThousand()
    {
        logger().beginBatch(0, 1000000); // no write per entry while filling
        for (int i = 0; i < AuditLogger::MaxEntries; ++i)
            logger().logCheckIn(i, QStringLiteral("g"));
        // This is entry MaxEntries + 1, so the oldest one drops out: the list then starts at id 2
        // and the count stays at the limit.
        logger().logCheckOut(77, QStringLiteral("last"));
        logger().endBatch();
        QVERIFY(logger().flush());
        const QList<AuditLogEntry> all = logger().allEntries();
        QCOMPARE(all.size(), AuditLogger::MaxEntries);
        QCOMPARE(all.first().id, 2);
        QCOMPARE(all.last().id, AuditLogger::MaxEntries + 1);
        QCOMPARE(all.last().action, AuditAction::CheckOut);
        QCOMPARE(logFileObject().value("entries").toArray().size(), AuditLogger::MaxEntries);

        // A longer file loads whole and then keeps its length: one in, one out.
        writeFile(logger().logFilePath(), trailFile(AuditLogger::MaxEntries + 5, QDateTime::currentDateTime(), 20000));
        QVERIFY(logger().load());
        QCOMPARE(logger().entryCount(), AuditLogger::MaxEntries + 5);
        // The new entry takes id 20000 from the file's nextId, not the highest id plus one. The
        // count stays at MaxEntries + 5 because one old entry leaves for it.
        logger().logLogout(QStringLiteral("x"));
        QCOMPARE(logger().entryCount(), AuditLogger::MaxEntries + 5);
        QCOMPARE(logger().allEntries().last().id, 20000);
    }

    void deletingOldEntriesKeepsTheNumbering()
    {
        QJsonArray entries;
        AuditLogEntry old;
        old.id = 1;
        old.timestamp = QDateTime::currentDateTime().addDays(-40);
        // Keeps its invalid timestamp on purpose, to show what deletion by age does with an entry
        // that has no date.
        AuditLogEntry undated;
        undated.id = 2;
        AuditLogEntry recent;
        recent.id = 3;
        recent.timestamp = QDateTime::currentDateTime().addDays(-2);
        entries << old.toJson() << undated.toJson() << recent.toJson();
        writeFile(logger().logFilePath(),
                  QJsonDocument(QJsonObject { { "nextId", 4 }, { "entries", entries } }).toJson());
        QVERIFY(logger().load());

        // With a limit of 30 days the 40-day-old entry goes, and so does the undated one. Only id
        // 3, two days old, remains.
        QVERIFY(logger().deleteOlderThan(30));
        QCOMPARE(logger().entryCount(), 1);
        QCOMPARE(logger().allEntries().first().id, 3);
        // Zero days removes even the recent entry and leaves the trail empty.
        QVERIFY(logger().deleteOlderThan(0));
        QCOMPARE(logger().entryCount(), 0);
        logger().logExport(QStringLiteral("Gäste"), QStringLiteral("/tmp/g.csv"));
        QVERIFY(logger().flush());
        // Numbering goes on after the trail was emptied: ids 1 to 3 were used, so this entry is 4
        // and the file stores 5 as the next.
        QCOMPARE(logger().allEntries().first().id, 4);
        QCOMPARE(logFileObject().value("nextId").toInt(), 5);
    }

    void queries()
    {
        // Sets up two entries for each user. Id 10 serves both the payments and the invoice, so a
        // lookup by entity has to match the kind as well as the id.
        logger().setCurrentUser(QStringLiteral("anna"), 2);
        logger().logPaymentReceived(10, QStringLiteral("Müller"), 80);
        logger().logGuestUpdated(5, QStringLiteral("Schmidt"), QStringLiteral("Telefon"), QStringLiteral("1"), QStringLiteral("2"));
        logger().setCurrentUser(QStringLiteral("bert"), 3);
        logger().logPaymentDeleted(10, QStringLiteral("Müller"), 80);
        logger().logInvoiceCreated(10, QStringLiteral("Rechnung Müller"), 99.9);

        QCOMPARE(logger().entriesForEntity(AuditEntity::Payment, 10).size(), 2);
        QCOMPARE(logger().entriesForUser(2).size(), 2);
        QCOMPARE(logger().entriesForUsername(QStringLiteral("bert")).size(), 2);
        // User names are compared with regard to case, and an empty name matches nothing.
        QCOMPARE(logger().entriesForUsername(QStringLiteral("Bert")).size(), 0);
        QCOMPARE(logger().entriesForUsername(QString()).size(), 0);
        QCOMPARE(logger().entriesForAction(AuditAction::Update).size(), 1);
        QCOMPARE(logger().countByAction(AuditAction::Create), 1);
        QCOMPARE(logger().countByEntity(AuditEntity::Payment), 2);

        const QList<AuditLogEntry> all = logger().allEntries();
        const QDateTime first = all.first().timestamp;
        // Both ends of the range are inclusive, so a range of one instant finds its entry. It may
        // find more, since entries logged in quick succession can share a timestamp.
        QCOMPARE(logger().entriesInRange(first, first).size() >= 1, true);
        QCOMPARE(logger().entriesInRange(first, all.last().timestamp).size(), 4);
        QCOMPARE(logger().timeRange().first, first);
        QCOMPARE(logger().timeRange().second, all.last().timestamp);

        const QDateTime from = first.addSecs(-60);
        const QDateTime to = all.last().timestamp.addSecs(60);
        // The text search ignores case, umlauts included. It finds the two payments and the
        // invoice, but not the entry for Schmidt.
        QCOMPARE(logger().filteredEntries(QStringLiteral("MÜLLER"), from, to, std::nullopt, std::nullopt).size(), 3);
        QCOMPARE(logger().filteredEntries(QStringLiteral("müller"), from, to, AuditEntity::Invoice, std::nullopt).size(), 1);
        QCOMPARE(logger().filteredEntries(QString(), from, to, std::nullopt, AuditAction::PaymentDeleted).size(), 1);
        QCOMPARE(logger().filteredEntries(QStringLiteral("2"), from, to, AuditEntity::Guest, AuditAction::Update).size(), 1);
        // The range begins 60 seconds after the last entry, so nothing can match.
        QCOMPARE(logger().filteredEntries(QString(), to, to.addSecs(1), std::nullopt, std::nullopt).size(), 0);

        logger().clearCurrentUser();
        // A negative number of days clears the trail as well. The time range of an empty trail is
        // a pair of invalid dates.
        QVERIFY(logger().deleteOlderThan(-1));
        QVERIFY(!logger().timeRange().first.isValid());
        QVERIFY(!logger().timeRange().second.isValid());
    }

    void descriptions_data()
    {
        // The number selects the call in the switch of descriptions(). The extra checks there also
        // depend on 10, 12 and 13 to 16, so renumbering a row means changing both places. The
        // order of the rows does not matter.
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("description");
        QTest::newRow("moved, rooms and days") << 0 << "Zimmer 1 → Zimmer 2 (+2 Tage)";
        QTest::newRow("moved, rooms only") << 1 << "Zimmer 1 → Zimmer 2";
        QTest::newRow("moved, days back") << 2 << "Datum um -3 Tage verschoben";
        // The singular goes by the size of the shift, not its sign: +1 and -1 both give "Tag",
        // while 2 and -3 give "Tage".
        QTest::newRow("moved, one day on") << 17 << "Zimmer 1 → Zimmer 2 (+1 Tag)";
        QTest::newRow("moved, one day back") << 18 << "Datum um -1 Tag verschoben";
        QTest::newRow("bulk, one booking") << 19 << "eingecheckt 1 Buchung";
        QTest::newRow("import, one entry") << 20 << "1 Eintrag aus alt.zqdb (Gäste) importiert";
        QTest::newRow("moved, room empty") << 3 << "Buchung verschoben";
        QTest::newRow("bulk without details") << 4 << "Stornieren 4 Buchungen";
        QTest::newRow("bulk with details") << 5 << "Stornieren 4 Buchungen (Sommer)";
        QTest::newRow("payment amount") << 6 << "Meier: 12,50 €";
        // The amount 1234567.891 is rounded to two decimals and written with German separators.
        QTest::newRow("large amount, German grouping") << 7 << "Zahlung 1.234.567,89 € von Meier gelöscht";
        QTest::newRow("invoice total, negative") << 21 << "RE-1: -286,50 €";
        QTest::newRow("booking created") << 8 << "Meier → Zimmer 3 (01.08.2024 - 05.08.2024)";
        QTest::newRow("import") << 9 << "12 Einträge aus alt.zqdb (Gäste) importiert";
        QTest::newRow("failed login") << 10 << "Login fehlgeschlagen: Passwort falsch";
        QTest::newRow("split") << 11 << "Buchung #7 aufgeteilt → #8";
        QTest::newRow("status") << 12 << "Status: Anfrage → Bestätigt";
        QTest::newRow("booking field") << 13 << "Meier: Abreise geändert";
        QTest::newRow("guest field") << 14 << "Meier: Telefon geändert";
        QTest::newRow("invoice field") << 15 << "Rechnung 4: Betrag geändert";
        QTest::newRow("user field") << 16 << "tom: Rolle geändert";
    }

    void descriptions()
    {
        QFETCH(int, which);
        QFETCH(QString, description);
        AuditLogger &a = logger();
        const QString g = QStringLiteral("Meier");
        switch (which) {
        case 0: a.logBookingMoved(1, g, QStringLiteral("Zimmer 1"), QStringLiteral("Zimmer 2"), 2); break;
        case 1: a.logBookingMoved(1, g, QStringLiteral("Zimmer 1"), QStringLiteral("Zimmer 2"), 0); break;
        // Equal room names leave out the room part, so only the shift in days is described.
        case 2: a.logBookingMoved(1, g, QStringLiteral("Zimmer 1"), QStringLiteral("Zimmer 1"), -3); break;
        // With an empty target room and no shift there is nothing specific to say, and the general
        // text is expected.
        case 3: a.logBookingMoved(1, g, QStringLiteral("Zimmer 1"), QString(), 0); break;
        case 4: a.logBulkOperation(QStringLiteral("Stornieren"), 4); break;
        case 5: a.logBulkOperation(QStringLiteral("Stornieren"), 4, QStringLiteral("Sommer")); break;
        case 6: a.logPaymentReceived(1, g, 12.5); break;
        case 7: a.logPaymentDeleted(1, g, 1234567.891); break;
        case 8: a.logBookingCreated(1, g, QStringLiteral("Zimmer 3"), QDate(2024, 8, 1), QDate(2024, 8, 5)); break;
        case 9: a.logImport(QStringLiteral("Gäste"), QStringLiteral("alt.zqdb"), 12); break;
        case 10: a.logLogin(QStringLiteral("tom"), false, QStringLiteral("Passwort falsch")); break;
        case 11: a.logBookingSplit(7, 8, g); break;
        case 12: a.logStatusChange(1, g, QStringLiteral("Anfrage"), QStringLiteral("Bestätigt")); break;
        case 13: a.logBookingUpdated(1, g, QStringLiteral("Abreise"), QStringLiteral("a"), QStringLiteral("b")); break;
        case 14: a.logGuestUpdated(1, g, QStringLiteral("Telefon"), QStringLiteral("a"), QStringLiteral("b")); break;
        case 15: a.logInvoiceUpdated(1, QStringLiteral("Rechnung 4"), QStringLiteral("Betrag"), QStringLiteral("a"), QStringLiteral("b")); break;
        case 16: a.logUserUpdated(QStringLiteral("tom"), QStringLiteral("Rolle"), QStringLiteral("a"), QStringLiteral("b")); break;
        case 17: a.logBookingMoved(1, g, QStringLiteral("Zimmer 1"), QStringLiteral("Zimmer 2"), 1); break;
        case 18: a.logBookingMoved(1, g, QStringLiteral("Zimmer 1"), QStringLiteral("Zimmer 1"), -1); break;
        case 19: a.logBulkOperation(QStringLiteral("eingecheckt"), 1); break;
        case 20: a.logImport(QStringLiteral("Gäste"), QStringLiteral("alt.zqdb"), 1); break;
        case 21: a.logInvoiceCreated(1, QStringLiteral("RE-1"), -286.5); break;
        }
        // init() emptied the trail for this row too, so the last entry is the one just logged.
        const AuditLogEntry e = a.allEntries().last();
        QCOMPARE(e.description, description);
        // Nobody is signed in during a failed login: the name comes from the argument and the user
        // id stays 0.
        if (which == 10) {
            QCOMPARE(e.action, AuditAction::Login);
            QCOMPARE(e.username, QStringLiteral("tom"));
            QCOMPARE(e.userId, 0);
        }
        if (which == 12) {
            QCOMPARE(e.oldValue, QStringLiteral("Anfrage"));
            QCOMPARE(e.newValue, QStringLiteral("Bestätigt"));
        }
        if (which >= 13 && which <= 16) {
            // Indexed by which - 13, so the order must follow the cases: 13 is the booking, 14 the
            // guest, 15 the invoice, 16 the user.
            const AuditEntity entities[] = {AuditEntity::Booking, AuditEntity::Guest, AuditEntity::Invoice,
                                            AuditEntity::User};
            QCOMPARE(e.entity, entities[which - 13]);
            QCOMPARE(e.action, which == 16 ? AuditAction::UserUpdated : AuditAction::Update);
            // logUserUpdated() is given a name and no id, so its entity id is 0. The other three
            // calls pass 1.
            QCOMPARE(e.entityId, which == 16 ? 0 : 1);
            QCOMPARE(e.oldValue, QStringLiteral("a"));
            QCOMPARE(e.newValue, QStringLiteral("b"));
        }
    }

    void sessions()
    {
        logger().setCurrentUser(QStringLiteral("anna"), 2);
        logger().logCheckIn(1, QStringLiteral("g"));
        // Changing the user without clearing first stays within the session: the second entry has
        // the new name and id but the same session id.
        logger().setCurrentUser(QStringLiteral("bert"), 3);
        logger().logCheckIn(2, QStringLiteral("g"));
        QList<AuditLogEntry> all = logger().allEntries();
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{8}$")).match(all[0].sessionId).hasMatch());
        QCOMPARE(all[1].sessionId, all[0].sessionId);
        QCOMPARE(all[1].username, QStringLiteral("bert"));
        QCOMPARE(all[1].userId, 3);

        logger().clearCurrentUser();
        logger().logCheckIn(3, QStringLiteral("g"));
        logger().setCurrentUser(QStringLiteral("anna"), 2);
        logger().logCheckIn(4, QStringLiteral("g"));
        all = logger().allEntries();
        // Clearing the user ends the session. Entries made in between carry neither session nor
        // name, and the next sign-in gets a new session id even for the same user.
        QVERIFY(all[2].sessionId.isEmpty());
        QVERIFY(all[2].username.isEmpty());
        QVERIFY(all[3].sessionId != all[0].sessionId);
    }

    void batchMode()
    {
        const QString path = logger().logFilePath();
        // The interval of 60 seconds is too long to matter here, so only the limit of 50 entries
        // can trigger a write. The 49 entries below stay just under it.
        logger().beginBatch(60000, 50);
        QVERIFY(logger().isBatchMode());
        for (int i = 0; i < 49; ++i)
            logger().logCheckIn(i, QStringLiteral("g"));
        // Waits until the last entry's line is on disk; counting the journal lines earlier could
        // come up short.
        QVERIFY(logger().waitForJournal(logger().ticket()));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(journalLines().size(), 49);
        // Pending means not yet in the log file. Entries already safe in the journal still count.
        QCOMPARE(logger().pendingCount(), 49);
        // The fiftieth entry has the file written at once.
        logger().logCheckIn(49, QStringLiteral("g"));
        // The call that fills the batch does not wait for the write, so the file has to be polled.
        QTRY_COMPARE_WITH_TIMEOUT(logFileObject().value("entries").toArray().size(), 50, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(logger().pendingCount(), 0, 10000);

        // A flush with nothing pending writes nothing.
        QVERIFY(logger().flush());
        // With the file gone, any needless write would show by bringing it back.
        QVERIFY(QFile::remove(path));
        logger().flushPending();
        QVERIFY(logger().flush());
        QVERIFY(!QFile::exists(path));

        // The interval writes what is pending.
        logger().beginBatch(30, 1000);
        logger().logCheckOut(1, QStringLiteral("g"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 5000);
        // The file is written from the whole trail in memory, so the 50 entries deleted with it
        // return alongside the new one.
        QTRY_COMPARE_WITH_TIMEOUT(logFileObject().value("entries").toArray().size(), 51, 5000);

        // With interval 0 only a full batch, flush or endBatch writes.
        logger().setFlushInterval(0);
        logger().logCheckOut(2, QStringLiteral("g"));
        // 100 ms is more than three times the former interval of 30 ms, so a timer still running
        // would have written entry 52 by now.
        QTest::qWait(100);
        QCOMPARE(logFileObject().value("entries").toArray().size(), 51);
        QVERIFY(logger().flush());
        QCOMPARE(logFileObject().value("entries").toArray().size(), 52);
        logger().logCheckOut(3, QStringLiteral("g"));
        logger().endBatch();
        QVERIFY(!logger().isBatchMode());
        // endBatch() starts the write of what is pending but returns before it is done.
        QTRY_COMPARE_WITH_TIMEOUT(logFileObject().value("entries").toArray().size(), 53, 10000);
        // Outside a batch the file follows within a moment.
        logger().logCheckOut(4, QStringLiteral("g"));
        // The write may be put off by FoldDelayMs, so that delay is added to the usual 10 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(logFileObject().value("entries").toArray().size(), 54,
                                  AuditLogger::FoldDelayMs + 10000);
    }

    void entryIsInTheJournalBeforeTheFile()
    {
        logger().beginBatch(0, 1000000); // the file stays as it is
        logger().setCurrentUser(QStringLiteral("anna"), 2);
        // Tickets count logged entries, so exactly one entry lies between the two readings.
        const AuditLogger::Ticket before = logger().ticket();
        logger().logBookingCreated(5, QStringLiteral("Meier"), QStringLiteral("Zimmer 3"), QDate(2024, 8, 1),
                                   QDate(2024, 8, 5));
        const AuditLogger::Ticket ticket = logger().ticket();
        QCOMPARE(ticket, before + 1);
        QVERIFY(logger().waitForJournal(ticket));
        QVERIFY(!QFile::exists(logger().logFilePath()));
        const QList<QJsonObject> lines = journalLines();
        QCOMPARE(lines.size(), 1);
        const AuditLogEntry stored = AuditLogEntry::fromJson(lines.first());
        const AuditLogEntry made = logger().allEntries().first();
        QCOMPARE(stored.id, made.id);
        QCOMPARE(stored.username, QStringLiteral("anna"));
        QCOMPARE(stored.description, made.description);
        // Compared as text in whole seconds, because the stored form drops the milliseconds the
        // entry in memory still has.
        QCOMPARE(stored.timestamp.toString(Qt::ISODate), made.timestamp.toString(Qt::ISODate));
        QCOMPARE(stored.sessionId, made.sessionId);

        // The fold takes it into the file and empties the journal.
        logger().endBatch();
        QVERIFY(logger().flush());
        QCOMPARE(logFileObject().value("entries").toArray().size(), 1);
        // The fold also stores the next id, so numbering can continue even with the journal empty.
        QCOMPARE(logFileObject().value("nextId").toInt(), made.id + 1);
        QVERIFY(journalLines().isEmpty());
        QCOMPARE(readFile(logger().journalFilePath()), QByteArray());
    }

    // Entries made while the journal is cut down to what the file lacks
    // are neither lost nor left only in a stray copy.
    void entriesMadeDuringTrimsSurvive()
    {
        logger().beginBatch(0, 1000000);
        const int count = 3000;
        // Written by the logging thread and read by the test thread, hence atomic.
        std::atomic<int> made{0};
        // Each entry waited for, as an API change does: it is then appended
        // by the waiting thread, also while the writer thread trims. The
        // last folds come well before the last entry, so no later fold
        // covers what their trims might drop.
        std::thread writer([&] {
            for (int i = 0; i < count; ++i) {
                logger().logCheckIn(i, QStringLiteral("g"));
                logger().waitForJournal(logger().ticket());
                ++made;
            }
        });
        // Folds are requested only until 1500 of the 3000 entries are made. The loop holds no
        // check macro: a failing one would return with the thread still running, and destroying a
        // joinable std::thread ends the program.
        while (made < count / 2) {
            logger().flushPending();
            QTest::qWait(2);
        }
        writer.join();
        QVERIFY(logger().waitForJournal(logger().ticket()));
        // Loading replaces the entries in memory by what is on disk, so an entry dropped during a
        // trim would lower the count.
        QVERIFY(logger().load());
        QCOMPARE(logger().entryCount(), count);
        QVERIFY(!QFile::exists(logger().journalFilePath() + ".trim"));
        logger().endBatch();
    }

    void journalIsReplayedAtLoad_data()
    {
        QTest::addColumn<int>("inFile");        // entries 1..n in the file
        QTest::addColumn<QList<int>>("journal"); // ids of the journal lines
        QTest::addColumn<QByteArray>("tail");    // bytes after the last line
        QTest::addColumn<int>("expectedCount");
        QTest::addColumn<int>("expectedLast");
        QTest::newRow("journal only") << 0 << QList<int>{1, 2} << QByteArray() << 2 << 2;
        // The file holds 1 to 3 and the journal 2 to 5. Ids 2 and 3 must not be added twice, which
        // leaves five entries.
        QTest::newRow("file and journal overlap") << 3 << QList<int>{2, 3, 4, 5} << QByteArray() << 5 << 5;
        QTest::newRow("all in the file") << 4 << QList<int>{3, 4} << QByteArray() << 4 << 4;
        // The fragment has no newline and is never completed. Its space after the colon is not
        // written by compact JSON, so its first bytes can be told apart from whole lines.
        QTest::newRow("torn last line") << 2 << QList<int>{3} << QByteArray("{\"id\": 4, \"descr") << 3 << 3;
        QTest::newRow("torn line alone") << 0 << QList<int>{} << QByteArray("{\"id\": 1") << 0 << 0;
        // Only the bad line is skipped. Reading continues after it, so id 3 joins id 1 from the
        // file and id 2 from the journal.
        QTest::newRow("unreadable middle line")
            << 1 << QList<int>{2} << QByteArray("not json\n{\"id\": 3}\n") << 3 << 3;
        // Ids that would make the counter wrap, or that no entry ever had.
        QTest::newRow("id at the end of int") << 1 << QList<int>{2147483647} << QByteArray() << 1 << 1;
        // Ids -5 and 0 are refused while 3 is taken, giving three entries with the two from the
        // file.
        QTest::newRow("negative and zero ids") << 2 << QList<int>{-5, 0, 3} << QByteArray() << 3 << 3;
    }

    void journalIsReplayedAtLoad()
    {
        QFETCH(int, inFile);
        QFETCH(QList<int>, journal);
        QFETCH(QByteArray, tail);
        QFETCH(int, expectedCount);
        QFETCH(int, expectedLast);
        const QDateTime stamp = QDateTime::currentDateTime();
        // With 0 no log file is written at all, which leaves the journal as the only source.
        if (inFile > 0)
            writeFile(logger().logFilePath(), trailFile(inFile, stamp, inFile + 1));
        QByteArray lines;
        for (int id : journal) {
            AuditLogEntry e;
            e.id = id;
            e.timestamp = stamp;
            e.description = QStringLiteral("aus dem Journal %1").arg(id);
            lines += QJsonDocument(e.toJson()).toJson(QJsonDocument::Compact) + '\n';
        }
        writeFile(logger().journalFilePath(), lines + tail);

        QVERIFY(logger().load());
        const QList<AuditLogEntry> all = logger().allEntries();
        QCOMPARE(all.size(), expectedCount);
        QSet<int> ids;
        for (const AuditLogEntry &e : all)
            ids.insert(e.id);
        QCOMPARE(ids.size(), all.size()); // none twice
        if (expectedCount > 0)
            QCOMPARE(all.last().id, expectedLast);
        // A torn line is cut off, so the next entry starts a line of its own.
        if (!tail.isEmpty() && !tail.endsWith('\n'))
            QVERIFY(!readFile(logger().journalFilePath()).contains(tail.left(8)));

        logger().logLogout(QStringLiteral("x"));
        // Shows that refused ids leave the counter alone: in the row with 2147483647 the last
        // accepted id is 1, so this entry gets 2.
        QCOMPARE(logger().allEntries().last().id, expectedLast + 1);
        QVERIFY(logger().waitForJournal(logger().ticket()));
        for (const QByteArray &line : readFile(logger().journalFilePath()).split('\n')) {
            // The line "not json" may stay in the journal, but no other line may be broken, not
            // even where a torn one was cut off.
            if (!line.isEmpty() && line != "not json")
                QVERIFY2(QJsonDocument::fromJson(line).isObject(), line.constData());
        }
        QVERIFY(logger().flush());
        QVERIFY(logger().load());
        QCOMPARE(logger().entryCount(), expectedCount + 1);
        // The entry logged above took expectedLast + 1, so the next free id is one higher.
        QCOMPARE(logFileObject().value("nextId").toInt(), expectedLast + 2);
    }

    void journalIsOwnerOnlyWhateverTheUmask_data()
    {
        QTest::addColumn<bool>("existedLoose");
        QTest::newRow("new journal") << false;
        QTest::newRow("older journal readable by all") << true;
    }

    void journalIsOwnerOnlyWhateverTheUmask()
    {
        // Its lines become trail entries at the next start: nobody else may write it.
        QFETCH(bool, existedLoose);
        const QString path = logger().journalFilePath();
        if (existedLoose) {
            writeFile(path, QByteArray());
            // Qt keeps one hexadecimal digit each for owner, user, group and others; 6 is read
            // plus write, so everyone may read and write.
            QVERIFY(QFile::setPermissions(path, QFile::Permissions(0x6666)));
        }
        // A umask of 0 takes no permission bits away, so the mode seen below is the logger's own
        // doing. The old value is put back before the first check, because a failing check leaves
        // the method at once.
        const mode_t before = ::umask(0);
        logger().logLogout(QStringLiteral("x"));
        const bool written = logger().waitForJournal(logger().ticket());
        ::umask(before);
        QVERIFY(written);
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        // The mask drops the file type bits and keeps the nine permission bits: read and write for
        // the owner, nothing for the rest.
        QCOMPARE(int(info.st_mode & 0777), 0600);
    }

    void replayKeepsTheLimit()
    {
        const QDateTime stamp = QDateTime::currentDateTime();
        writeFile(logger().logFilePath(), trailFile(AuditLogger::MaxEntries, stamp, AuditLogger::MaxEntries + 1));
        QByteArray lines;
        // Three lines beyond a file that is already full. Replay has to drop ids 1 to 3 for them,
        // so the trail starts at 4 and still holds MaxEntries.
        for (int id = AuditLogger::MaxEntries + 1; id <= AuditLogger::MaxEntries + 3; ++id) {
            AuditLogEntry e;
            e.id = id;
            lines += QJsonDocument(e.toJson()).toJson(QJsonDocument::Compact) + '\n';
        }
        writeFile(logger().journalFilePath(), lines);
        QVERIFY(logger().load());
        QCOMPARE(logger().entryCount(), AuditLogger::MaxEntries);
        QCOMPARE(logger().allEntries().first().id, 4);
        QCOMPARE(logger().allEntries().last().id, AuditLogger::MaxEntries + 3);
        QVERIFY(logger().flush());
        QCOMPARE(logFileObject().value("entries").toArray().size(), AuditLogger::MaxEntries);
        QCOMPARE(logFileObject().value("nextId").toInt(), AuditLogger::MaxEntries + 4);
        QVERIFY(journalLines().isEmpty());
    }

    void waitReportsAJournalThatCannotBeWritten()
    {
        // A folder where the journal should be: no line can be appended.
        QVERIFY(QDir().mkpath(logger().journalFilePath()));
        // Interval 0 and a huge batch size keep the log file from being written, so only the
        // journal is under test.
        logger().beginBatch(0, 1000000);
        logger().logCheckIn(1, QStringLiteral("g"));
        const AuditLogger::Ticket ticket = logger().ticket();
        QElapsedTimer clock;
        clock.start();
        // The wait must end with false well within its 20 seconds, as soon as the failed append is
        // known.
        QVERIFY(!logger().waitForJournal(ticket, 20000));
        QVERIFY(clock.elapsed() < 15000); // told, not timed out
        // The failure concerns the disk only; the entry stays in memory.
        QCOMPARE(logger().entryCount(), 1);

        // Once the way is free the entry is written after all.
        QVERIFY(QDir(logger().journalFilePath()).removeRecursively());
        // Asks about the same ticket again, up to a second per try, until the line is on disk.
        // init() deletes only files, so the folder had to be removed in this case itself.
        QTRY_VERIFY_WITH_TIMEOUT(logger().waitForJournal(ticket, 1000), 20000);
        // The repeated attempts must leave one line, not several.
        QCOMPARE(journalLines().size(), 1);
        logger().endBatch();
    }

    void unreadableFileIsKeptAside()
    {
        const QString path = logger().logFilePath();
        writeFile(path, "{ \"nextId\": 9, \"entries\": [ trunc");
        // Reports failure, yet leaves the logger usable with an empty trail and the broken file
        // renamed, so the next write cannot overwrite it.
        QVERIFY(!logger().load());
        QCOMPARE(logger().entryCount(), 0);
        QVERIFY(!QFile::exists(path));
        const QStringList aside = QDir(QFileInfo(path).absolutePath())
                                      .entryList({ "audit_log.json.unreadable-*" }, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readFile(QFileInfo(path).absolutePath() + QLatin1Char('/') + aside.first()),
                 QByteArray("{ \"nextId\": 9, \"entries\": [ trunc"));

        logger().logCheckIn(1, QStringLiteral("g"));
        QVERIFY(logger().flush());
        QCOMPARE(logFileObject().value("entries").toArray().size(), 1);
        // The nextId of 9 in the broken file is not salvaged; numbering starts again at 1.
        QCOMPARE(logger().allEntries().first().id, 1);
    }

    void concurrentLoggingGivesUniqueIds()
    {
        constexpr int Threads = 8;
        constexpr int PerThread = 250;
        logger().beginBatch(0, 1000000);
        std::vector<std::unique_ptr<QThread>> threads;
        // Collects the address each thread gets from instance(). One element at the end means they
        // all shared the same logger. QSet is not made for concurrent writes, hence the mutex.
        QSet<AuditLogger *> instances;
        QMutex instancesMutex;
        for (int t = 0; t < Threads; ++t) {
            threads.emplace_back(QThread::create([&instances, &instancesMutex, t] {
                AuditLogger *self = &AuditLogger::instance();
                {
                    QMutexLocker locker(&instancesMutex);
                    instances.insert(self);
                }
                for (int i = 0; i < PerThread; ++i)
                    self->logGuestUpdated(t, QStringLiteral("g"), QStringLiteral("f"), QString(), QString());
            }));
            threads.back()->start();
        }
        for (auto &thread : threads)
            QVERIFY(thread->wait(30000));
        logger().endBatch();
        QVERIFY(logger().flush());

        QCOMPARE(instances.size(), 1);
        const QList<AuditLogEntry> all = logger().allEntries();
        QCOMPARE(all.size(), Threads * PerThread);
        // The 8 threads make 250 entries each, 2000 in all. Entry i of the list must have id i +
        // 1, so taking an id and appending the entry have to happen as one step; otherwise two
        // threads could append in the wrong order.
        for (int i = 0; i < all.size(); ++i)
            QCOMPARE(all[i].id, i + 1); // in the list order, no gaps, no repeats
        QCOMPARE(logFileObject().value("nextId").toInt(), Threads * PerThread + 1);
    }

private:
    // installTranslator() does not take ownership, so the translator is a member and lives as long
    // as the cases run.
    QTranslator m_german;
};

QUELMONT_TEST_GUILESS_MAIN(TestAuditLogger)
#include "TestAuditLogger.moc"
