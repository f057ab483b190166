// Timing of the re-sync from an older native data file (".zqdb") on a
// large file: 100,000 invoices, 300,000 positions and 150,000 payments,
// beside a JSON data file (the companion) with the ten-year fixture's
// 110,000 stays and 100,000 invoices. Timed apart: loading the companion;
// reading the ".zqdb" and merging it (run, merge, payment states); and, as
// the yardstick, `sqlite3 FILE .dump > /dev/null` on the same file. The
// read and merge may take at most three times the dump.

#include "benchmain.h"
#include "foundation/localtimezone.h"
#include "tenyearfixture.h"

#include "benchtiming.h"
#include "exchange/zqdbimporter.h"
#include "model/datastore.h"
#include "model/invoiceservice.h"
#include "persistence/jsonpersistence.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <cstdio>
#include <vector>

namespace {

using BenchTiming::msSince;

// Wraps each prepared insert so that a failed one prints the driver's message; the result goes
// into the caller's ok flag, which ends the loops at the first failure.
bool exec(QSqlQuery &query)
{
    if (query.exec())
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(query.lastError().text()));
    return false;
}

// The older file, written once with bound parameters. Invoice i is printed
// as the companion's "RE-%06d", so the merge matches it by number.
bool writeLegacyFile(const QString &path)
{
    // A named connection leaves the program's default connection alone, and the same name is
    // needed again to remove it below.
    const QString name = QStringLiteral("bench_writer");
    bool ok = true;
    {
        // The handle and the queries live in this inner block because removeDatabase() expects no
        // object to be using the connection any more.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            return false;
        QSqlQuery q(db);
        // The chain stops at the first statement that fails. The tables are made without primary
        // keys or indexes, so the ids are plain numbers that SQLite does not check for duplicates.
        ok = q.exec(QStringLiteral("CREATE TABLE b_rechnung (id INTEGER, RE_NUMBER TEXT, RE_BOOKINGID INTEGER, "
                                   "RE_DATUM TEXT, RE_GESAMT REAL, RE_STATUS INTEGER, paid_complete INTEGER, "
                                   "invoicePartialPayment INTEGER, RE_STORNO_DATE TEXT, "
                                   "printed_invoice_number_with_format TEXT, firstname TEXT, lastname TEXT, "
                                   "street TEXT, zip TEXT, city TEXT, correspondence_language TEXT)"))
             && q.exec(QStringLiteral("CREATE TABLE b_rechnung_pos (POS_ID INTEGER, RE_NUMBER TEXT, POS_LABEL TEXT, "
                                      "POS_AMOUNT REAL, POS_EPRICE REAL, POS_MWST REAL, POS_SUMME REAL)"))
             && q.exec(QStringLiteral("CREATE TABLE b_rechnung_bezahlt (id INTEGER, invoice_number TEXT, "
                                      "paid_on TEXT, amount REAL, payment_method_id INTEGER, user_identifier TEXT)"));
        // One transaction spans all 550,000 inserts. Without it SQLite would commit each row by
        // itself, and writing the file would take far longer.
        ok = ok && db.transaction();
        QSqlQuery invoice(db);
        // Placeholders are filled by position, so the addBindValue() calls below must keep the
        // column order of the CREATE TABLE statement.
        invoice.prepare(QStringLiteral("INSERT INTO b_rechnung VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        QSqlQuery position(db);
        position.prepare(QStringLiteral("INSERT INTO b_rechnung_pos VALUES (?, ?, ?, ?, ?, ?, ?)"));
        QSqlQuery payment(db);
        payment.prepare(QStringLiteral("INSERT INTO b_rechnung_bezahlt VALUES (?, ?, ?, ?, ?, ?)"));
        // The three id ranges stay apart: payments 500000 to 649999, invoices from 1000000,
        // positions from 2000000.
        int paymentId = 500000;
        for (int i = 0; ok && i < 100000; ++i) {
            // The key ties positions and payments to their invoice. It differs from the printed
            // number: i = 0 has the key 100000 but is printed as RE-000001.
            const QString key = QString::number(100000 + i);
            // Thirty invoices a day: i = 0 to 29 fall on 1 January 2015, and the last, i = 99999,
            // falls 3333 days later, in February 2024.
            const QDate day = QDate(2015, 1, 1).addDays(i / 30);
            invoice.addBindValue(1000000 + i);
            invoice.addBindValue(key);
            invoice.addBindValue(i + 1);
            invoice.addBindValue(day.toString(Qt::ISODate));
            // Equals the three positions below, 267.00 + 22.50 + 22.50, and also the two payments
            // of an even invoice, 150.00 + 162.00. An odd invoice has only the first payment,
            // which leaves 162.00 open.
            invoice.addBindValue(312.0);
            invoice.addBindValue(i % 3 == 0 ? 1 : 0);
            invoice.addBindValue(0);
            invoice.addBindValue(i % 10 == 0 ? 1 : 0);
            // Every fiftieth invoice has this date, five days after its own and written as
            // 06.01.2015 for i = 0, while RE_DATUM is ISO text. The others hold NULL.
            invoice.addBindValue(i % 50 == 0 ? QVariant(day.addDays(5).toString(QStringLiteral("dd.MM.yyyy"))) : QVariant());
            invoice.addBindValue(QStringLiteral("RE-%1").arg(i + 1, 6, 10, QLatin1Char('0')));
            invoice.addBindValue(QStringLiteral("Vorname%1").arg(i));
            invoice.addBindValue(QStringLiteral("Nachname%1").arg(i));
            invoice.addBindValue(QStringLiteral("Musterstraße %1").arg(i % 200));
            // The remainder keeps the postcode at five digits, from 10000 to 99998.
            invoice.addBindValue(QString::number(10000 + i % 89999));
            invoice.addBindValue(QStringLiteral("Stadt %1").arg(i % 500));
            invoice.addBindValue(QStringLiteral("de"));
            ok = exec(invoice);
            for (int p = 0; ok && p < 3; ++p) {
                // Three ids for each invoice without overlap: i = 1 takes 2000003 to 2000005.
                position.addBindValue(2000000 + i * 3 + p);
                position.addBindValue(key);
                position.addBindValue(p == 0 ? QStringLiteral("Übernachtung") : QStringLiteral("Frühstück"));
                position.addBindValue(3.0);
                position.addBindValue(p == 0 ? 89.0 : 7.5);
                position.addBindValue(p == 0 ? 7.0 : 19.0);
                position.addBindValue(p == 0 ? 267.0 : 22.5);
                ok = exec(position);
            }
            // Three payments for every two invoices.
            for (int p = 0; ok && p < (i % 2 == 0 ? 2 : 1); ++p) {
                payment.addBindValue(paymentId++);
                payment.addBindValue(key);
                payment.addBindValue(day.addDays(2 + p).toString(Qt::ISODate));
                // Text with a decimal comma is no number to SQLite, so it stays text even in the
                // REAL column, and the reader has to parse it.
                payment.addBindValue(p == 0 ? QStringLiteral("150,00") : QStringLiteral("162,00"));
                payment.addBindValue(1 + p);
                payment.addBindValue(QStringLiteral("kasse"));
                ok = exec(payment);
            }
        }
        ok = ok && db.commit();
        db.close();
    }
    // Must come after the block above, once the handle and its queries are gone.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Times the whole child process, its start included. The output goes to the null device, so
// neither a pipe nor a terminal slows it.
double timeDump(const QString &path)
{
    QProcess sqlite;
    sqlite.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    sqlite.start(QStringLiteral("sqlite3"), {path, QStringLiteral(".dump")});
    // Waits up to ten minutes; a sqlite3 that cannot be started also ends up here.
    if (!sqlite.waitForFinished(600000) || sqlite.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 .dump failed\n");
        return -1.0;
    }
    return msSince(timer);
}

} // namespace

QUELMONT_BENCH(bench_zqdb)
{
    LocalTimeZone::pin(); // as the program does at its start
    // Qt needs the application object to load the SQLite driver plugin.
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QDir root(dir.path());
    root.mkpath(QStringLiteral("backups"));
    root.mkpath(QStringLiteral("data"));
    const QString legacy = root.filePath(QStringLiteral("backups/alt.zqdb"));
    const QString companion = root.filePath(QStringLiteral("data/quelmon_data.json"));

    {
        // The block frees the fixture's model before anything is timed; the runs read only its
        // saved file.
        DataStore fixture;
        BenchFixture::buildTenYearModel(fixture);
        QString error;
        if (!JsonPersistence::saveToFile(fixture, companion, &error)) {
            std::fprintf(stderr, "companion: %s\n", qPrintable(error));
            return 1;
        }
    }
    if (!writeLegacyFile(legacy)) {
        std::fprintf(stderr, "could not write the .zqdb\n");
        return 1;
    }
    std::printf("file: %.1f MiB .zqdb, %.1f MiB companion\n", double(QFileInfo(legacy).size()) / 1048576.0,
                double(QFileInfo(companion).size()) / 1048576.0);

    const int runs = 3;
    std::vector<double> dump, load, read, sync;
    int changed = 0;
    for (int run = 0; run < runs; ++run) {
        // Yardstick and merge are timed in the same round, so both meet similar conditions on the
        // machine.
        dump.push_back(timeDump(legacy));

        // Each run starts from a fresh store, because the merge changes the invoices and a second
        // one would find them already merged.
        DataStore store;
        QString error;
        QElapsedTimer timer;
        timer.start();
        if (!JsonPersistence::loadFromFileWithError(store, companion, error)) {
            std::fprintf(stderr, "load: %s\n", qPrintable(error));
            return 1;
        }
        load.push_back(msSince(timer));

        timer.restart();
        const ZqdbImporter::Result result = ZqdbImporter().run(legacy);
        // The timer runs on from here, so the figure taken after the merge includes this one.
        read.push_back(msSince(timer));
        store.invoicing().reconcileInvoices(
            [&result](RecordList<Invoice> &invoices) { return ZqdbImporter::mergeInvoices(result, invoices); });
        sync.push_back(msSince(timer));
        if (!result.success) {
            std::fprintf(stderr, "run: %s\n", qPrintable(result.errorMessage));
            return 1;
        }
        // Reset in each run, so the count printed at the end is that of the last run, not a sum.
        changed = 0;
        for (const Invoice &invoice : store.invoices())
            changed += invoice.zq_key.isEmpty() ? 0 : 1;
    }

    BenchTiming::report("sqlite3 .dump > /dev/null", dump);
    BenchTiming::report("companion load (apart)", load);
    BenchTiming::report("  of it: run (reading the file)", read);
    BenchTiming::report("run + merge + payment states", sync);
    // With three runs the median is the middle value, so a single slow run does not decide the
    // ratio.
    const double ratio = BenchTiming::median(sync) / BenchTiming::median(dump);
    std::printf("matched invoices: %d\n", changed);
    std::printf("read and merge / dump: %.2f (limit 3.00) %s  (load %s)\n", ratio, BenchTiming::verdict(ratio <= 3.0),
                qPrintable(BenchTiming::loadAverage()));
    // A missed limit ends with 2, and a failed preparation, load or import with 1.
    return ratio <= 3.0 ? 0 : 2;
}
