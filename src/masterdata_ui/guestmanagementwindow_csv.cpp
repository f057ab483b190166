// Guest CSV export and import of the guest window.

#include "masterdata_ui/guestmanagementwindow.h"

#include "ui/messageprompt.h"
#include "foundation/atomicfile.h"
#include "foundation/csv.h"
#include "model/datastore.h"
#include "model/guestcsv.h"
#include "model/guestservice.h"

#include <QFile>
#include <QFileDialog>

namespace {

// An asker that is set takes the place of the file dialogs and gets the same arguments. Callers
// treat an empty path as cancelled, so an asker must return one for that.
QString askForFile(const GuestManagementWindow::FileAsker &asker, QWidget *parent, bool forSaving,
                   const QString &title, const QString &proposed, const QString &filter)
{
    if (asker)
        return asker(parent, forSaving, title, proposed, filter);
    return forSaving ? QFileDialog::getSaveFileName(parent, title, proposed, filter)
                     : QFileDialog::getOpenFileName(parent, title, proposed, filter);
}

} // namespace

QString GuestManagementWindow::csvField(const QString &value)
{
    // The guard works on the bare value and the quoting comes second, so whatever the guard
    // changes is still escaped for a field separated by ';'.
    return Csv::field(Csv::guardFormula(value), QLatin1Char(';'));
}

void GuestManagementWindow::onExportGuestsCsv()
{
    if (!store)
        return;
    const QString path = askForFile(m_fileAsker, this, true, tr("Gäste als CSV exportieren"), QStringLiteral("gaeste.csv"),
                                    tr("CSV-Dateien (*.csv)"));
    // The store is tested again because the dialog runs an event loop, in which the store may have
    // gone away.
    if (path.isEmpty() || !store)
        return;

    const ModelData data = store->snapshot();
    // Grouped once before the loop, so each guest needs a lookup and not a pass over all contacts.
    // A guest without contacts gets an empty set.
    const QHash<int, GuestCsv::Contacts> contacts = GuestCsv::contactsByGuest(data.guest_communications);
    Csv::Writer writer(QLatin1Char(';'));
    writer.addRecord(GuestCsv::header());
    for (const Guest &guest : data.guests)
        writer.addRecord(GuestCsv::row(guest, contacts.value(guest.id)));

    // Bytes as they are (CR LF written, never translated), through a
    // temporary file, so a failed write leaves no half file behind.
    QString error;
    if (!AtomicFile::write(path, writer.data(), &error)) {
        MessagePrompt::warning(this, tr("Fehler"),
                               tr("Die Datei konnte nicht geschrieben werden: %1").arg(path)
                                   + (error.isEmpty() ? QString() : QStringLiteral("\n") + error));
        return;
    }
    // tr() fills in %n and picks the plural form by the count; arg() then puts the path in for %1.
    MessagePrompt::information(this, tr("Export erfolgreich"),
                               tr("%n Gäste wurden nach %1 exportiert.", nullptr, int(data.guests.size())).arg(path));
}

void GuestManagementWindow::onImportGuestsCsv()
{
    if (!store)
        return;
    const QString path = askForFile(m_fileAsker, this, false, tr("Gäste aus CSV importieren"), QString(),
                                    tr("CSV-Dateien (*.csv)"));
    if (path.isEmpty() || !store)
        return;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        MessagePrompt::warning(this, tr("Import fehlgeschlagen"),
                               tr("Datei konnte nicht geöffnet werden: %1").arg(path));
        return;
    }
    const QString text = Csv::decode(file.readAll());
    file.close();
    // The separator is worked out from the first record, so it isn't tied to the ';' of the
    // export.
    const QList<QStringList> records =
        Csv::parse(text, GuestCsv::separatorFor(Csv::firstRecordText(text)));

    QString message;
    ++ownChanges;
    // The service fills `message` for the prompt in both outcomes.
    const bool ok = store->guestService().importFromCsv(records, message);
    --ownChanges;
    if (ok)
        MessagePrompt::information(this, tr("Import erfolgreich"), message);
    else
        MessagePrompt::warning(this, tr("Import fehlgeschlagen"), message);
    // Runs after a failed import too, so the list is brought up to date either way.
    refreshGuestList();
}
