/*
 * Converts guests to CSV cells and back. Writing runs off one list of columns, built once from the
 * guest field table and shared by header() and row(), so names and cells line up. Reading takes
 * two steps: columnsOf() maps the header cells to field keys, and guestFromRecord() uses that map
 * to fill a guest from a record. The member's type picks the cellText() or readCell() overload
 * that converts its value.
 */
#include "model/guestcsv.h"

#include "foundation/csv.h"
#include "foundation/numbertext.h"

#include <functional>
#include <vector>

namespace GuestCsv {

namespace {

QString text(std::string_view view)
{
    return QString::fromUtf8(view.data(), qsizetype(view.size()));
}

// Accepted header names after trimming, lower-casing and dropping quotes,
// from the field table: name -> field key.
const QHash<QString, QString> &fieldByName()
{
    // Built on the first call and kept. The accepted names must stand in the field table in lower
    // case, because columnsOf() lower-cases a header cell before it looks here. A name listed by
    // two fields would belong to the later one, since insert() replaces.
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        Fields::forEach<Guest>([&m](const auto &field) {
            if (field.names.csvReads.empty())
                return;
            const QString key = text(field.key);
            for (const QString &name : text(field.names.csvReads).split(QLatin1Char('|')))
                m.insert(name, key);
        });
        return m;
    }();
    return map;
}

QString dateText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QDate readDate(const QString &text)
{
    // ISO is tried first, then the German form: "2024-03-05" and "05.03.2024" both give 5 March.
    // Other text, an empty cell included, gives an invalid date.
    QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        date = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    return date;
}

bool readYes(const QString &text)
{
    // Anything but these four words, in whatever case, reads as no, and so does an empty cell.
    const QString t = text.toLower();
    return t == QLatin1String("ja") || t == QLatin1String("yes") || t == QLatin1String("true")
           || t == QLatin1String("1");
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("Ja") : QStringLiteral("Nein");
}

bool isEmailEntry(const GuestCommunication &entry)
{
    // An '@' in the value outweighs the type, so an entry typed "Telefon" that holds an address
    // counts as e-mail.
    return entry.type == QLatin1String("Email") || entry.value.contains(QLatin1Char('@'));
}

bool isPhoneEntry(const GuestCommunication &entry)
{
    return entry.type == QLatin1String("Telefon") || entry.type == QLatin1String("Privat")
           || entry.type == QLatin1String("Arbeit");
}

} // namespace

QChar separatorFor(const QString &headerText)
{
    // "Vorname,Ort" gives ','. "Vorname;Ort, Land" gives ';', as does a header of a single column.
    if (!headerText.contains(QLatin1Char(';')) && headerText.contains(QLatin1Char(',')))
        return QLatin1Char(',');
    return QLatin1Char(';');
}

namespace {

QString cellText(const QString &value) { return value; }
QString cellText(int value) { return QString::number(value); }
// Six significant digits without trailing zeros: 12.5 is written "12.5" and 10.0 as "10".
QString cellText(double value) { return QString::number(value, 'g', 6); }
QString cellText(bool value) { return yesNo(value); }
QString cellText(const QDate &value) { return dateText(value); }
QString cellText(const QDateTime &value) { return value.isValid() ? value.toString(Qt::ISODate) : QString(); }

void readCell(const QString &cell, QString &value) { value = cell; }
void readCell(const QString &cell, int &value) { value = cell.toInt(); }
// A cell that does not parse as a number becomes 0.0, just as toInt() above gives 0.
void readCell(const QString &cell, double &value) { value = NumberText::parse(cell).value_or(0.0); }
void readCell(const QString &cell, bool &value) { value = readYes(cell); }
void readCell(const QString &cell, QDate &value) { value = readDate(cell); }
void readCell(const QString &cell, QDateTime &value) { value = QDateTime::fromString(cell, Qt::ISODate); }

struct WrittenColumn {
    QString header;
    std::function<QString(const Guest &)> cell;
};

const std::vector<WrittenColumn> &writtenColumns()
{
    static const std::vector<WrittenColumn> columns =
        Fields::ordered<Guest>(&FieldNames::csv, [](const auto &field) {
            // The lambda keeps the member pointer by value, as the list outlives this call. A
            // field type new to the CSV needs its own cellText() overload.
            return WrittenColumn{text(field.names.csv.name),
                                 [member = field.member](const Guest &g) { return cellText(g.*member); }};
        });
    return columns;
}

} // namespace

QStringList header()
{
    QStringList names;
    for (const WrittenColumn &column : writtenColumns())
        names << column.header;
    return names;
}

QHash<int, Contacts> contactsByGuest(const RecordList<GuestCommunication> &entries)
{
    QHash<int, Contacts> result;
    for (const GuestCommunication &entry : entries) {
        Contacts &contacts = result[entry.guest_id];
        if (isEmailEntry(entry)) {
            // Later entries do not replace the first non-empty value. The test is nested so that a
            // second e-mail entry is dropped here and does not go on to the phone branch.
            if (contacts.email.isEmpty())
                contacts.email = entry.value;
        } else if (isPhoneEntry(entry) && contacts.phone.isEmpty()) {
            contacts.phone = entry.value;
        }
    }
    return result;
}

QStringList row(const Guest &guest, const Contacts &contacts)
{
    // The contact entries stand in for the guest's own e-mail and phone.
    Guest shown = guest;
    if (!contacts.email.isEmpty())
        shown.email = contacts.email;
    if (!contacts.phone.isEmpty())
        shown.phone = contacts.phone;
    QStringList cells;
    for (const WrittenColumn &column : writtenColumns())
        cells << column.cell(shown);
    return cells;
}

bool Columns::hasNameColumn() const
{
    return of("first_name") >= 0 || of("last_name") >= 0 || of("company_name") >= 0;
}

Columns columnsOf(const QStringList &headerCells)
{
    Columns columns;
    for (int i = 0; i < headerCells.size(); ++i) {
        // Blanks around the cell go before the quotes do, so a cell reading "Ort" in quotes is
        // looked up as ort. Names the table does not know are skipped.
        QString name = headerCells.at(i).trimmed().toLower();
        name.remove(QLatin1Char('"'));
        const QString field = fieldByName().value(name);
        if (!field.isEmpty())
            columns.index.insert(field, i); // of several, the last counts
    }
    return columns;
}

Guest guestFromRecord(const QStringList &record, const Columns &columns)
{
    // Cells come back as written: the formula guard goes, and every cell but
    // the free-text notes is trimmed.
    const auto raw = [&](const char *field) {
        // A missing column and a record shorter than the header both read as an empty cell.
        const int i = columns.of(field);
        return (i >= 0 && i < record.size()) ? Csv::unguardFormula(record.at(i)) : QString();
    };
    const auto cell = [&](const char *field) { return raw(field).trimmed(); };

    Guest guest;
    Fields::forEach<Guest>([&](const auto &field) {
        // readCell() gets the key as a C string through cell(), so field keys must be
        // null-terminated.
        if (!field.names.csvReads.empty())
            readCell(cell(field.key.data()), guest.*field.member);
    });
    // The free-text notes keep their inner and outer blanks.
    const QString notes = raw("notes");
    // The loop above has stored the notes trimmed; this puts the untrimmed text back, unless it is
    // nothing but blanks.
    guest.notes = notes.trimmed().isEmpty() ? QString() : notes;
    // No column says whether a guest is a company, so it is derived: a company name alone gives
    // true, and a first or last name beside it gives false.
    guest.is_company = !guest.company_name.isEmpty() && guest.first_name.isEmpty()
                       && guest.last_name.isEmpty();
    return guest;
}

} // namespace GuestCsv
