// The guest CSV import of the guest repository.

#include "model/guestrepository.h"

#include "model/guestcsv.h"
#include "model/recordtextlimits.h"

#include <QSet>

namespace {

// The keys under which the loose duplicate rule (Guest::isDuplicateOf)
// finds a guest, so a large import checks each row in constant time
// instead of walking every stored guest.
class DuplicateIndex
{
public:
    // Later rows are entered through the same add(), so stored guests and rows of the file are
    // indexed by one rule.
    explicit DuplicateIndex(const RecordList<Guest> &guests)
    {
        // Room for the case that every guest has a name key and an e-mail key; the company set
        // grows on demand.
        m_names.reserve(guests.size());
        m_emails.reserve(guests.size());
        for (const Guest &guest : guests)
            add(guest);
    }

    bool matches(const Guest &guest) const
    {
        const Guest::DuplicateKeys keys = guest.duplicateKeys();
        // One shared key is enough for a match. Empty keys are left out, or any two guests without
        // an e-mail would count as duplicates.
        return (!keys.names.isEmpty() && m_names.contains(keys.names))
               || (!keys.email.isEmpty() && m_emails.contains(keys.email))
               || (!keys.company.isEmpty() && m_companies.contains(keys.company));
    }

    void add(const Guest &guest)
    {
        const Guest::DuplicateKeys keys = guest.duplicateKeys();
        if (!keys.names.isEmpty())
            m_names.insert(keys.names);
        if (!keys.email.isEmpty())
            m_emails.insert(keys.email);
        if (!keys.company.isEmpty())
            m_companies.insert(keys.company);
    }

private:
    QSet<QString> m_names;
    QSet<QString> m_emails;
    QSet<QString> m_companies;
};

bool isBlankRecord(const QStringList &record)
{
    // Only a single empty field counts as blank. A record of several empty fields goes on to the
    // name check of the import.
    return record.size() == 1 && record.first().trimmed().isEmpty();
}

} // namespace

bool GuestRepository::importFromCsv(const QList<QStringList> &records, QString &message,
                                    QList<int> *addedIds)
{
    if (records.isEmpty()) {
        message = tr("CSV-Datei ist leer.");
        return false;
    }
    const GuestCsv::Columns columns = GuestCsv::columnsOf(records.first());
    if (!columns.hasNameColumn()) {
        message = tr("CSV-Header unvollständig: Vorname, Nachname oder Firma erforderlich.");
        return false;
    }

    // Built once before the loop and extended with each added guest, which is how a repeated row
    // within the file is found.
    DuplicateIndex known(*m_guests);
    int imported = 0;
    int duplicates = 0;
    int emptyRows = 0;
    int tooLong = 0;
    QString firstTooLong;
    // Record 0 is the header.
    for (qsizetype i = 1; i < records.size(); ++i) {
        const QStringList &record = records.at(i);
        if (isBlankRecord(record))
            continue;
        Guest guest = GuestCsv::guestFromRecord(record, columns);
        if (guest.first_name.isEmpty() && guest.last_name.isEmpty() && guest.company_name.isEmpty()) {
            ++emptyRows;
            continue;
        }
        // Tested before the duplicate search, so an overlong row is counted as too long even if
        // its guest is already known.
        if (const QString reason = RecordTextLimits::firstTooLong(guest); !reason.isEmpty()) {
            // Only the first overlong row is quoted in the message. The header counts as 1, so the
            // record at index 1 is named "Zeile 2"; skipped blank records count too.
            if (tooLong++ == 0)
                firstTooLong = tr("Zeile %1: %2").arg(i + 1).arg(reason);
            continue;
        }
        if (known.matches(guest)) {
            ++duplicates;
            continue;
        }
        // Writes the new id into guest, so it has to run before the id is appended to addedIds.
        addGuest(guest);
        known.add(guest);
        if (addedIds)
            addedIds->append(guest.id);
        ++imported;
    }
    // Three counts, each with its own plural form.
    message = QStringLiteral("%1, %2, %3.")
                  .arg(tr("%n Gäste importiert", nullptr, imported), tr("%n Duplikate übersprungen", nullptr, duplicates),
                       tr("%n leere Zeilen übersprungen", nullptr, emptyRows));
    if (tooLong > 0)
        message += QLatin1Char(' ') + tr("%n Zeilen mit zu langem Text übersprungen (%1).", nullptr, tooLong).arg(firstTooLong);
    // A header without rows, or rows that are all duplicates, still succeeds: 0 imported and 3
    // duplicates give true, while 0 imported and 2 nameless rows give false.
    return !(imported == 0 && (emptyRows > 0 || tooLong > 0));
}
