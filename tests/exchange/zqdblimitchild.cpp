// Reads one older native data file as the program does and says how it
// went; TestZqdbLimits runs it under an address-space cap. Arguments:
//   import <path>     the backup import with its companion beside it, as the
//                     import window starts it
//   documents <path>  the import of its invoices, offers, confirmations and
//                     letter layouts
// Stdout: the refusal, or "imported" with what the model holds then.
// Stderr: "peak <KiB>", the most memory the process held.
// Exit 0: refused with the model as it was. 1: imported. 2: refused but the
// model changed. 3: wrong arguments or a file that does not open.

#include "exchange/backupimport.h"
#include "exchange/legacydocumentimporter.h"
#include "exchange/legacyfile.h"
#include "model/datastore.h"
#include "model/invoiceservice.h"

#include <QCoreApplication>
#include <QSqlDatabase>

#include <cstdio>

#include <sys/resource.h>

namespace {

void addMarker(DataStore &store)
{
    Invoice marker;
    marker.booking_id = 1;
    marker.invoice_number = QStringLiteral("VORHER");
    store.invoicing().addInvoice(marker);
}

bool holdsOnlyMarker(const DataStore &store)
{
    const RecordList<Invoice> invoices = store.invoices();
    return invoices.size() == 1 && invoices.at(0).invoice_number == QStringLiteral("VORHER");
}

QString summary(const DataStore &store)
{
    const RecordList<Invoice> invoices = store.invoices();
    qsizetype payments = 0;
    qsizetype positions = 0;
    for (const Invoice &invoice : invoices) {
        payments += invoice.payments.size();
        positions += invoice.positions.size();
    }
    return QStringLiteral("imported invoices=%1 payments=%2 positions=%3")
        .arg(invoices.size())
        .arg(payments)
        .arg(positions);
}

// The four document imports in turn; the first refusal.
QString importDocuments(DataStore &store, const QString &path, bool &opened)
{
    const QString connection = LegacyFile::uniqueConnectionName();
    QString refusal;
    QString error;
    opened = LegacyFile::openReadOnly(path, connection, error);
    if (opened) {
        const QSqlDatabase db = QSqlDatabase::database(connection, false);
        for (auto run : {&LegacyDocumentImporter::importInvoicesFromZqdb, &LegacyDocumentImporter::importOffersFromZqdb,
                         &LegacyDocumentImporter::importConfirmationsFromZqdb,
                         &LegacyDocumentImporter::importLetterLayoutsFromZqdb}) {
            run(store, db, &refusal);
            if (!refusal.isEmpty())
                break;
        }
    } else {
        refusal = error;
    }
    LegacyFile::closeLegacyConnection(connection);
    return refusal;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 3;
    const QString &mode = args.at(1);
    const QString &path = args.at(2);

    DataStore store;
    addMarker(store);
    QString refusal;
    bool read = false;
    if (mode == QLatin1String("import")) {
        read = BackupImport::importFromZqdbParallel(store, path, {}, {});
        refusal = read ? QString() : store.lastError();
    } else if (mode == QLatin1String("documents")) {
        bool opened = false;
        refusal = importDocuments(store, path, opened);
        if (!opened)
            return 3;
        read = refusal.isEmpty();
    } else {
        return 3;
    }

    std::printf("%s\n", (read ? summary(store) : refusal).toUtf8().constData());
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    std::fprintf(stderr, "peak %ld\n", usage.ru_maxrss);
    std::fflush(stdout);
    if (read)
        return 1;
    return holdsOnlyMarker(store) ? 0 : 2;
}
