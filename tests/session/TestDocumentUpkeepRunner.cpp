// The upkeep of the documents run off the window's thread: what it finds on
// the snapshot reaches the model it was started on, and a model gone
// meanwhile is left alone. A fold of group documents is worked out on the
// snapshot, goes in with the next save (once per house, never from a
// session that may not change invoices), keeps what was edited meanwhile
// and leaves the window's thread free.

#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/editgate.h"
#include "model/invoiceservice.h"
#include "persistence/jsonpersistence.h"
#include "session/documentupkeeprunner.h"
#include "session/housefile.h"
#include "session/housesession.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUELMONT_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUELMONT_SANITIZED 1
#endif
#endif
#ifndef QUELMONT_SANITIZED
#define QUELMONT_SANITIZED 0
#endif

namespace {

// Far below what the fold takes on this thread, also in an unoptimised
// sanitizer build.
constexpr qint64 LongestBeatGap = QUELMONT_SANITIZED ? 150 : 50;

// The calling thread's own CPU time in ms: a beat that comes late while
// other programs keep the machine busy is not this thread's doing.
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

class RefusingGate : public EditGate
{
public:
    QString refusal(EditArea) const override { return QStringLiteral("Nur Leserechte."); }
};

// Groups of three stays, the group named by its first one, the main
// booking. Each stay has a copy of the group's invoice (one number per
// group) and a confirmation of its own; ids: group g has bookings
// 1000 + 10g .. 1002 + 10g, their invoices and confirmations 100,000 and
// 200,000 higher.
ModelData groupStays(int groups)
{
    ModelData data;
    for (int g = 0; g < groups; ++g) {
        const int main = 1000 + 10 * g;
        for (int m = 0; m < 3; ++m) {
            Booking booking;
            booking.id = main + m;
            booking.room_id = 1 + m;
            booking.group_id = main;
            booking.start_date = QDateTime(QDate(2025, 7, 1).addDays(g % 300), QTime(15, 0));
            booking.end_date = booking.start_date.addDays(2);
            data.bookings << booking;

            Invoice invoice;
            invoice.id = 100000 + main + m;
            invoice.booking_id = booking.id;
            invoice.invoice_number = QStringLiteral("RE-%1").arg(g + 1);
            invoice.setTotalAmount(100 + m);
            invoice.positions << InvoicePosition(QStringLiteral("Übernachtung"), 100 + m, 7, 1);
            data.invoices << invoice;

            Confirmation confirmation;
            confirmation.id = 200000 + main + m;
            confirmation.booking_id = booking.id;
            confirmation.confirmation_number = QStringLiteral("BE-%1-%2").arg(g + 1).arg(m);
            data.confirmations << confirmation;
        }
    }
    data.next_id = 300000 + 10 * groups;
    return data;
}

std::shared_ptr<DataStore> modelOf(ModelData data)
{
    auto model = std::make_shared<DataStore>();
    model->replaceContent(std::move(data));
    return model;
}

bool foldsLeft(const DataStore &model)
{
    return InvoiceService::findDocumentUpkeep(model.snapshot()).folds();
}

using Edit = std::function<void(DataStore &)>;
using Check = std::function<void(DataStore &)>;

} // namespace

class TestDocumentUpkeepRunner : public QObject
{
    Q_OBJECT

private slots:
    void appliesToTheModelItStartedOn();
    void foldReachesTheFileOnce_data();
    void foldReachesTheFileOnce();
    void editsMeanwhileAreKept_data();
    void editsMeanwhileAreKept();
    void windowThreadKeepsBeating();
};

void TestDocumentUpkeepRunner::appliesToTheModelItStartedOn()
{
    // Paid in full by its entries, but not marked so.
    const auto withUnpaidInvoice = [] {
        auto model = std::make_shared<DataStore>();
        ModelData seed;
        Invoice invoice;
        invoice.id = 7;
        invoice.invoice_number = QStringLiteral("R1/2025");
        invoice.setTotalAmount(80);
        invoice.payments << InvoicePayment();
        invoice.payments.first().setAmount(80);
        invoice.payments.first().payment_date = QDateTime(QDate(2025, 7, 2), QTime(0, 0));
        seed.invoices << invoice;
        model->replaceContent(std::move(seed));
        return model;
    };

    DocumentUpkeepRunner runner;
    QSignalSpy finished(&runner, &DocumentUpkeepRunner::finished);
    std::shared_ptr<DataStore> model = withUnpaidInvoice();
    runner.start(model);
    QVERIFY(!model->invoicing().invoiceById(7)->is_paid); // not before the event loop turns
    QVERIFY(finished.wait(5000));
    QVERIFY(model->invoicing().invoiceById(7)->is_paid);
    QCOMPARE(model->invoicing().invoiceById(7)->paidAmount(), 80.0);

    // Dropped while the pool thread looks: nothing to apply to, still done.
    runner.start(withUnpaidInvoice());
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.count(), 2);
}

void TestDocumentUpkeepRunner::foldReachesTheFileOnce_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("may change invoices") << false;
    QTest::newRow("reads only") << true;
}

void TestDocumentUpkeepRunner::foldReachesTheFileOnce()
{
    QFETCH(bool, readOnly);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.json"));
    HouseSession session;
    HouseFile &file = session.openHouseFile(dir.path(), path);
    const std::shared_ptr<DataStore> model = modelOf(groupStays(4));
    file.setModel(model);
    file.save();
    file.waitForSaves();
    const QByteArray unfolded = TestSupport::readFile(path);
    QVERIFY(!unfolded.isEmpty());
    QVERIFY(!file.isModified());
    if (readOnly)
        EditGate::install(*model, std::make_unique<RefusingGate>());

    DocumentUpkeepRunner runner;
    QSignalSpy finished(&runner, &DocumentUpkeepRunner::finished);
    runner.start(model);
    QVERIFY(finished.wait(5000));
    file.autoSave();
    file.waitForSaves();

    DataStore reread;
    QVERIFY(JsonPersistence::loadFromFile(reread, path));
    if (readOnly) {
        // Nothing folded, nothing to save: the file stays as it was.
        QVERIFY(!file.isModified());
        QCOMPARE(model->invoiceCount(), 12);
        QCOMPARE(TestSupport::readFile(path), unfolded);
        QVERIFY(foldsLeft(reread));
        return;
    }
    // One invoice per group on its main booking, every confirmation there.
    QVERIFY(!file.isModified());
    QCOMPARE(reread.invoiceCount(), 4);
    for (const Invoice &invoice : reread.invoices())
        QCOMPARE((invoice.booking_id - 1000) % 10, 0);
    const ModelData content = reread.snapshot();
    QCOMPARE(content.confirmations.size(), 12);
    for (const Confirmation &confirmation : content.confirmations)
        QCOMPARE((confirmation.booking_id - 1000) % 10, 0);
    QCOMPARE(reread.invoicing().invoiceById(101000)->totalAmount(), 102.0);
    // The next start finds nothing to do.
    QVERIFY(!foldsLeft(reread));
}

void TestDocumentUpkeepRunner::editsMeanwhileAreKept_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<Check>("check");
    QTest::newRow("main invoice changed") << Edit([](DataStore &model) {
        Invoice invoice = *model.invoicing().invoiceById(101000);
        invoice.notes = QStringLiteral("Rechnung an die Firma");
        QVERIFY(model.invoicing().updateInvoice(invoice));
    }) << Check([](DataStore &model) {
        const Invoice *kept = model.invoicing().invoiceById(101000);
        QVERIFY(kept);
        QCOMPARE(kept->notes, QStringLiteral("Rechnung an die Firma"));
        QVERIFY(!model.invoicing().invoiceById(101001));
    });
    QTest::newRow("invoice added to a member") << Edit([](DataStore &model) {
        Invoice invoice;
        invoice.booking_id = 1012;
        invoice.invoice_number = QStringLiteral("RE-900");
        invoice.setTotalAmount(55);
        QVERIFY(model.invoicing().addInvoice(invoice) > 0);
    }) << Check([](DataStore &model) {
        const RecordList<Invoice> invoices = model.invoices();
        const auto added = std::find_if(invoices.begin(), invoices.end(), [](const Invoice &i) {
            return i.invoice_number == QLatin1String("RE-900");
        });
        QVERIFY(added != invoices.end());
        QCOMPARE(added->booking_id, 1010);
    });
    QTest::newRow("member taken out of its group") << Edit([](DataStore &model) {
        Booking booking = *model.bookingService().bookingById(1001);
        booking.group_id = 0;
        QVERIFY(model.bookingService().updateBooking(booking));
    }) << Check([](DataStore &model) {
        const Invoice *own = model.invoicing().invoiceById(101001);
        QVERIFY(own);
        QCOMPARE(own->booking_id, 1001);
        QVERIFY(!model.invoicing().invoiceById(101002));
    });
}

void TestDocumentUpkeepRunner::editsMeanwhileAreKept()
{
    QFETCH(Edit, edit);
    QFETCH(Check, check);
    const std::shared_ptr<DataStore> model = modelOf(groupStays(3));
    DocumentUpkeepRunner runner;
    QSignalSpy finished(&runner, &DocumentUpkeepRunner::finished);
    runner.start(model);
    // The snapshot is taken; whatever the pool thread has done by now, it
    // is put in place only when the event loop turns.
    edit(*model);
    QVERIFY(finished.wait(5000));
    check(*model);
    QVERIFY(!foldsLeft(*model));
}

void TestDocumentUpkeepRunner::windowThreadKeepsBeating()
{
    // Enough documents that folding them here would hold the thread for
    // far longer than a beat.
    const std::shared_ptr<DataStore> model = modelOf(groupStays(20000));
    DocumentUpkeepRunner runner;
    QSignalSpy finished(&runner, &DocumentUpkeepRunner::finished);
    // Between two beats: the longest time, and the most this thread
    // worked, which is what a fold on it would show.
    qint64 longest = 0;
    double busiest = 0;
    double cpuAtBeat = threadCpuMs();
    QElapsedTimer sinceBeat;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(2);
    const auto beat = [&] {
        longest = std::max(longest, sinceBeat.restart());
        const double cpu = threadCpuMs();
        busiest = std::max(busiest, cpu - cpuAtBeat);
        cpuAtBeat = cpu;
    };
    connect(&heartbeat, &QTimer::timeout, this, beat);
    QElapsedTimer took;
    took.start();
    heartbeat.start();
    sinceBeat.start();
    runner.start(model);
    QVERIFY(finished.wait(60000));
    beat();
    heartbeat.stop();
    qInfo("upkeep of 60,000 invoices: %lld ms, longest gap of the window's thread %lld ms, most of its own "
          "work in one gap %.1f ms", took.elapsed(), longest, busiest);
    QCOMPARE(model->invoiceCount(), 20000);
    QVERIFY(!foldsLeft(*model));
    QVERIFY2(busiest < LongestBeatGap,
             qPrintable(QStringLiteral("%1 ms of the thread's own work without a beat").arg(busiest, 0, 'f', 1)));
}

QUELMONT_TEST_GUILESS_MAIN(TestDocumentUpkeepRunner)
#include "TestDocumentUpkeepRunner.moc"
