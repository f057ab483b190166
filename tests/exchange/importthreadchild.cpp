// Imports a ".zqdb" with its companion in the background, as the backup
// import does, with one thread creation failing at a time, once or from
// then on (threadstartfault): each run ends in time with the model as
// without a fault, or refused with the reason and the model as it was.
// TestBackupImport runs it. Argument: the ".zqdb"'s path. Exit 0: every run
// held; 1: one did not (the reason on stdout); 3: wrong arguments.

#include "exchange/backupimport.h"
#include "model/datastore.h"
#include "model/invoiceservice.h"
#include "persistence/jsonpersistence.h"
#include "support/threadstartfault.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

// Without the stamps of the records the import makes (the default payment
// methods), which tell only the second a run took place in.
QJsonValue withoutStamps(const QJsonValue &value)
{
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue &element : value.toArray())
            array.append(withoutStamps(element));
        return array;
    }
    if (!value.isObject())
        return value;
    QJsonObject object;
    const QJsonObject given = value.toObject();
    for (auto it = given.begin(); it != given.end(); ++it) {
        if (it.key() != QLatin1String("created_at") && it.key() != QLatin1String("updated_at"))
            object.insert(it.key(), withoutStamps(it.value()));
    }
    return object;
}

QByteArray textOf(const DataStore &store)
{
    const QJsonObject content = JsonPersistence::contentToJson(store.snapshot());
    return QJsonDocument(withoutStamps(content).toObject()).toJson(QJsonDocument::Compact);
}

void addMarker(DataStore &store)
{
    Invoice marker;
    marker.booking_id = 1;
    marker.invoice_number = QStringLiteral("VORHER");
    store.invoicing().addInvoice(marker);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2)
        return 3;
    const QString path = args.at(1);
    DataStore plain;
    addMarker(plain);
    const QByteArray before = textOf(plain);
    if (!BackupImport::importFromZqdbParallel(plain, path, {})) {
        std::printf("no import without a fault: %s\n", plain.lastError().toUtf8().constData());
        return 1;
    }
    const QByteArray expected = textOf(plain);

    const ThreadStartFault::Walk walked = ThreadStartFault::walk([&](bool &refused, bool &fired) -> QString {
        DataStore store;
        addMarker(store);
        const bool ok = BackupImport::importFromZqdbParallel(store, path, {});
        fired = ThreadStartFault::disarm();
        refused = !ok;
        if (ok)
            return textOf(store) == expected ? QString() : QStringLiteral("imported, but not the file's content");
        if (!store.lastError().contains(path))
            return QStringLiteral("message without the file: ") + store.lastError();
        return textOf(store) == before ? QString() : QStringLiteral("refused, but the model changed");
    });
    std::printf("%s\n", ThreadStartFault::report(walked).toUtf8().constData());
    return walked.fault.isEmpty() ? 0 : 1;
}
