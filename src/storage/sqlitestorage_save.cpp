// Writing every member into the open database, each table's INSERT
// prepared once and used for all its rows. The rows of one table are all
// written before the next table's, which keeps each table's pages together.
#include "storage/sqlitestorage.h"

#include "storage/sqlitesettings.h"
#include "storage/sqlitestatement.h"
#include "storage/sqlitetables.h"
#include "storage/storagesecrets.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// A row of a table: its record and where it stands.
template<typename R>
struct Row {
    // Points into the caller's list and owns nothing, so that list must stay alive and unchanged
    // until writeRows returns.
    const R *record;
    RowPlace place;
};

// Rows per INSERT: one statement for several rows spares SQLite a start,
// an end and a seek from the root per row.
constexpr std::size_t BatchRows = 16;

// Runs the table's INSERT, prepared once, for every row in order.
template<typename R>
bool writeRows(QSqlDatabase &db, const Table<R> &table, const std::vector<Row<R>> &rows, QString &error)
{
    // Two statements share one column layout: batch takes 16 rows at a time, one takes what is
    // left. With 40 rows, batch runs twice and one runs 8 times.
    SqliteStatement one;
    SqliteStatement batch;
    // Below 16 rows batch stays unprepared, which is fine because no chunk can then reach
    // BatchRows. An empty list still prepares the single-row INSERT, then skips the loop and
    // succeeds.
    if (!one.prepare(db, table.insertStatement(), error)
        || (rows.size() >= BatchRows && !batch.prepare(db, table.insertStatement(int(BatchRows)), error)))
        return false;
    const std::size_t columns = table.columns.size();
    // One buffer serves all chunks, laid out row after row: with 5 columns, column 3 of row 2 sits
    // at 2 * 5 + 3 = 13. Each chunk overwrites every slot it later binds.
    std::vector<BoundValue> values(BatchRows * columns);
    // Binds count consecutive values from position 0, so the same lambda serves a whole chunk
    // (count * columns values) and a single row (columns values).
    const auto run = [&](SqliteStatement &statement, const BoundValue *from, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            statement.bind(int(i), from[i]);
        return statement.exec(error);
    };
    for (std::size_t first = 0; first < rows.size(); first += BatchRows) {
        const std::size_t count = std::min(BatchRows, rows.size() - first);
        for (std::size_t r = 0; r < count; ++r) {
            const Row<R> &row = rows[first + r];
            for (std::size_t c = 0; c < columns; ++c)
                table.columns[c].bind(*row.record, row.place, values[r * columns + c]);
        }
        if (count == BatchRows) {
            if (!run(batch, values.data(), count * columns))
                return false;
            continue;
        }
        // The last few rows, one statement each.
        for (std::size_t r = 0; r < count; ++r) {
            // The values were already laid out above, so a single row is just the slice starting
            // at r * columns.
            if (!run(one, values.data() + r * columns, columns))
                return false;
        }
    }
    return true;
}

// Appends to rows, so several lists can go into one table. The index restarts at 0 for each call,
// and the global flag is what tells apart two records at the same index.
template<typename R, template<typename> class C>
void addRows(std::vector<Row<R>> &rows, const C<R> &records, bool global = false)
{
    rows.reserve(rows.size() + std::size_t(records.size()));
    for (qsizetype i = 0; i < records.size(); ++i)
        rows.push_back({&records.at(i), RowPlace{0, int(i), global}});
}

template<typename R, template<typename> class C>
bool writeList(QSqlDatabase &db, const Table<R> &table, const C<R> &records, QString &error)
{
    // The row pointers live only as long as this call, so records may be a temporary that the
    // caller passes in.
    std::vector<Row<R>> rows;
    addRows(rows, records);
    return writeRows(db, table, rows, error);
}

// The lines of all owners, keyed by the owner's id and the line's place.
template<typename R, typename L, template<typename> class C>
std::vector<Row<L>> linesOf(const C<R> &owners, QList<L> R::*lines)
{
    // Flattens the lists in owner order, with the line index restarting for each owner: an owner
    // with id 7 and two lines gives the places (7, 0) and (7, 1). An owner without lines adds
    // nothing.
    std::vector<Row<L>> rows;
    for (const R &owner : owners) {
        const QList<L> &children = owner.*lines;
        for (qsizetype j = 0; j < children.size(); ++j)
            rows.push_back({&children.at(j), RowPlace{owner.id, int(j), false}});
    }
    return rows;
}

// Owners with their lines: the owners' rows, then the rows of their lines.
template<typename R, typename L, template<typename> class C>
bool writeOwners(QSqlDatabase &db, const Table<R> &table, const C<R> &owners,
                 const Table<L> &lineTable, QList<L> R::*lines, QString &error)
{
    return writeList(db, table, owners, error) && writeRows(db, lineTable, linesOf(owners, lines), error);
}

// Binds by position, so values must follow the order of the placeholders and match their number.
// The query stays prepared and is run again with new values; error is set only on failure.
bool execBound(QSqlQuery &query, const QVariantList &values, QString &error)
{
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(int(i), values.at(i));
    if (query.exec())
        return true;
    error = query.lastError().text();
    return false;
}

QString jsonText(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

} // namespace

// Stops at the first statement that fails and returns false with its message in error. It neither
// begins nor commits a transaction itself, so undoing the rows written before a failure is up to
// the caller. The tables must already exist.
bool SQLiteStorage::saveAll(QSqlDatabase &db, QString &error)
{
    QSqlQuery meta(db);
    if (!meta.prepare(QStringLiteral("INSERT OR REPLACE INTO Quelmont_meta (key, value) VALUES (?, ?)"))) {
        error = meta.lastError().text();
        return false;
    }
    QJsonArray designs;
    for (const DocumentDesign &design : m_data.document_defaults)
        designs.append(design.toJson());
    // Booking id and the nights' prices, of the stays that have them.
    QJsonArray nightPrices;
    // The bookings table leaves night_prices out, so this list is what carries them into the file.
    // Each entry names its booking by id, as the list skips bookings and positions in it say
    // nothing.
    for (const Booking &booking : m_data.bookings) {
        if (!booking.night_prices.isEmpty())
            nightPrices.append(QJsonArray{booking.id, booking.night_prices});
    }
    // Invoice id, salutation and closing text, of the invoices that have one.
    QJsonArray invoiceTexts;
    // Both texts are stored even if just one is filled, which keeps the entry at three fixed
    // positions.
    for (const Invoice &invoice : m_data.invoices) {
        if (!invoice.salutation.isEmpty() || !invoice.closing_text.isEmpty())
            invoiceTexts.append(QJsonArray{invoice.id, invoice.salutation, invoice.closing_text});
    }
    // The last two keys are written only when their lists hold something; an empty list counts as
    // success and leaves the key out. The designs and seasonal prices are written even when empty.
    if (!execBound(meta, {QStringLiteral("version"), SqliteTables::version()}, error)
        || !execBound(meta, {QStringLiteral("next_id"), m_data.next_id}, error)
        || !execBound(meta, {QStringLiteral("document_defaults"), jsonText(designs)}, error)
        || !execBound(meta, {QStringLiteral("seasonal_prices"),
                             jsonText(SqliteJson::toJson(m_data.seasonal_prices).toArray())},
                      error)
        || (!nightPrices.isEmpty()
            && !execBound(meta, {QStringLiteral("night_prices"), jsonText(nightPrices)}, error))
        || (!invoiceTexts.isEmpty()
            && !execBound(meta, {QStringLiteral("invoice_texts"), jsonText(invoiceTexts)}, error)))
        return false;

    if (!writeList(db, SqliteTables::roomTypes(), m_data.room_types, error)
        || !writeList(db, SqliteTables::properties(), m_data.properties, error)
        || !writeList(db, SqliteTables::rooms(), m_data.rooms, error)
        || !writeList(db, SqliteTables::guests(), m_data.guests, error)
        || !writeList(db, SqliteTables::bookings(), m_data.bookings, error)
        || !writeList(db, SqliteTables::payments(), m_data.payments, error))
        return false;

    {
        // Both service lists share one table and must go through one writeRows call to share its
        // batches. Their indexes both start at 0, but is_global leads the primary key: the first
        // extra of booking 5 gets (0, 5, 0), the first global service (1, 0, 0).
        std::vector<Row<Service>> services;
        addRows(services, m_data.services);
        addRows(services, m_data.global_services, true);
        if (!writeRows(db, SqliteTables::services(), services, error))
            return false;
    }

    if (!writeList(db, SqliteTables::correspondences(), m_data.correspondences, error)
        || !writeList(db, SqliteTables::offers(), m_data.offers, error))
        return false;

    // Invoices own two kinds of lines, while writeOwners handles one, so the three steps are
    // spelled out here.
    if (!writeList(db, SqliteTables::invoices(), m_data.invoices, error)
        || !writeRows(db, SqliteTables::invoicePositions(), linesOf(m_data.invoices, &Invoice::positions), error)
        || !writeRows(db, SqliteTables::invoicePayments(), linesOf(m_data.invoices, &Invoice::payments), error))
        return false;

    if (!writeOwners(db, SqliteTables::confirmations(), m_data.confirmations, SqliteTables::confirmationPositions(),
                     &Confirmation::positions, error))
        return false;

    // The values() and keys() calls below return temporary lists, which live until their writeList
    // call has finished, so the row pointers into them hold.
    if (!writeList(db, SqliteTables::bookingGroups(), m_data.booking_groups, error)
        || !writeList(db, SqliteTables::packages(), m_data.packages, error)
        || !writeList(db, SqliteTables::bookingLabels(), m_data.booking_labels, error)
        || !writeList(db, SqliteTables::vatRates(), m_data.vat_rates, error)
        || !writeList(db, SqliteTables::cityTaxConfigs(), m_data.city_tax_configs.values(), error)
        || !writeList(db, SqliteTables::paymentMethods(), m_data.payment_methods, error)
        || !writeList(db, SqliteTables::bookingGuests(), m_data.booking_guests, error)
        || !writeList(db, SqliteTables::agents(), m_data.agents, error)
        || !writeList(db, SqliteTables::invoiceTemplates(), m_data.invoice_templates, error)
        || !writeList(db, SqliteTables::emailTemplates(), m_data.email_templates, error)
        || !writeList(db, SqliteTables::letterLayouts(), m_data.letter_layouts, error)
        || !writeList(db, SqliteTables::guestGroups(), m_data.guest_groups, error)
        || !writeList(db, SqliteTables::guestCommunications(), m_data.guest_communications, error)
        || !writeList(db, SqliteTables::guestNotes(), m_data.guest_notes, error)
        || !writeList(db, SqliteTables::guestGroupMemberships(), m_data.guest_group_memberships.keys(), error))
        return false;

    if (!writeOwners(db, SqliteTables::paymentPlans(), m_data.payment_plans, SqliteTables::paymentPlanEntries(), &PaymentPlan::entries,
                     error))
        return false;

    QSqlQuery settings(db);
    if (!settings.prepare(QStringLiteral(
            "INSERT OR REPLACE INTO settings (category, key, value, value_type) VALUES (?, ?, ?, ?)"))) {
        error = settings.lastError().text();
        return false;
    }
    // Groups and names are matched by position alone: group 2 is stored as "tax". A new settings
    // group needs its name at the same index in settingsCategories().
    const QStringList &categories = SqliteTables::settingsCategories();
    for (int g = 0; g < ModelData::SettingsGroupCount; ++g) {
        const QVariantMap &group = m_data.settings[std::size_t(g)];
        for (auto it = group.cbegin(); it != group.cend(); ++it) {
            SqliteSettings::Stored stored = SqliteSettings::encode(it.value());
            // An empty secret has nothing to protect and is stored like an ordinary setting.
            if (StorageSecrets::isSecret(categories.at(g), it.key()) && !it.value().toString().isEmpty()) {
                QString text;
                // When protection fails, the setting is left out of the file instead of being
                // written in plain form. The loop goes on, so this alone does not make the save
                // fail.
                if (!StorageSecrets::protectForFile(m_secretCodec, categories.at(g), it.key(),
                                                    it.value().toString(), text))
                    continue;
                // The protected form is text whatever type the value had, so the type name is
                // replaced along with it.
                stored = {text, QStringLiteral("QString")};
            }
            if (!execBound(settings, {categories.at(g), it.key(), stored.text, stored.typeName}, error))
                return false;
        }
    }
    return true;
}
