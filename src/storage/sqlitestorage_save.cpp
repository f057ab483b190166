// Writing every member into the open database, each table's INSERT
// prepared once and used for all its rows.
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

template<typename R>
class TableWriter
{
public:
    TableWriter(QSqlDatabase &db, const Table<R> &table) : m_db(db), m_table(table), m_values(table.columns.size()) {}

    bool prepare(QString &error) { return m_statement.prepare(m_db, m_table.insertStatement(), error); }

    bool write(const R &record, const RowPlace &place, QString &error)
    {
        for (std::size_t i = 0; i < m_table.columns.size(); ++i) {
            m_table.columns[i].bind(record, place, m_values[i]);
            m_statement.bind(int(i), m_values[i]);
        }
        return m_statement.exec(error);
    }

private:
    QSqlDatabase &m_db;
    const Table<R> &m_table;
    SqliteStatement m_statement;
    std::vector<BoundValue> m_values; // one per column, reused row by row
};

template<typename R>
bool writeList(QSqlDatabase &db, const Table<R> &table, const QList<R> &records, QString &error)
{
    TableWriter<R> writer(db, table);
    if (!writer.prepare(error))
        return false;
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (!writer.write(records.at(i), RowPlace{0, int(i), false}, error))
            return false;
    }
    return true;
}

// Owners with their lines: each owner's row, then the rows of its lines,
// keyed by the owner's id and the line's place.
template<typename R, typename L>
bool writeOwners(QSqlDatabase &db, const Table<R> &table, const QList<R> &owners,
                 const Table<L> &lineTable, QList<L> R::*lines, QString &error)
{
    TableWriter<R> ownerWriter(db, table);
    TableWriter<L> lineWriter(db, lineTable);
    if (!ownerWriter.prepare(error) || !lineWriter.prepare(error))
        return false;
    for (qsizetype i = 0; i < owners.size(); ++i) {
        const R &owner = owners.at(i);
        if (!ownerWriter.write(owner, RowPlace{0, int(i), false}, error))
            return false;
        const QList<L> &children = owner.*lines;
        for (qsizetype j = 0; j < children.size(); ++j) {
            if (!lineWriter.write(children.at(j), RowPlace{owner.id, int(j), false}, error))
                return false;
        }
    }
    return true;
}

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
    if (!execBound(meta, {QStringLiteral("version"), SqliteTables::version()}, error)
        || !execBound(meta, {QStringLiteral("next_id"), m_data.next_id}, error)
        || !execBound(meta, {QStringLiteral("document_defaults"), jsonText(designs)}, error)
        || !execBound(meta, {QStringLiteral("seasonal_prices"),
                             jsonText(SqliteJson::toJson(m_data.seasonal_prices).toArray())},
                      error))
        return false;

    if (!writeList(db, SqliteTables::roomTypes(), m_data.room_types, error)
        || !writeList(db, SqliteTables::properties(), m_data.properties, error)
        || !writeList(db, SqliteTables::rooms(), m_data.rooms, error)
        || !writeList(db, SqliteTables::guests(), m_data.guests, error)
        || !writeList(db, SqliteTables::bookings(), m_data.bookings, error)
        || !writeList(db, SqliteTables::payments(), m_data.payments, error))
        return false;

    {
        TableWriter<Service> writer(db, SqliteTables::services());
        if (!writer.prepare(error))
            return false;
        for (qsizetype i = 0; i < m_data.services.size(); ++i) {
            if (!writer.write(m_data.services.at(i), RowPlace{0, int(i), false}, error))
                return false;
        }
        for (qsizetype i = 0; i < m_data.global_services.size(); ++i) {
            if (!writer.write(m_data.global_services.at(i), RowPlace{0, int(i), true}, error))
                return false;
        }
    }

    if (!writeList(db, SqliteTables::correspondences(), m_data.correspondences, error)
        || !writeList(db, SqliteTables::offers(), m_data.offers, error))
        return false;

    {
        TableWriter<Invoice> invoiceWriter(db, SqliteTables::invoices());
        TableWriter<InvoicePosition> positionWriter(db, SqliteTables::invoicePositions());
        TableWriter<InvoicePayment> paymentWriter(db, SqliteTables::invoicePayments());
        if (!invoiceWriter.prepare(error) || !positionWriter.prepare(error) || !paymentWriter.prepare(error))
            return false;
        for (qsizetype i = 0; i < m_data.invoices.size(); ++i) {
            const Invoice &invoice = m_data.invoices.at(i);
            if (!invoiceWriter.write(invoice, RowPlace{0, int(i), false}, error))
                return false;
            for (qsizetype j = 0; j < invoice.positions.size(); ++j) {
                if (!positionWriter.write(invoice.positions.at(j), RowPlace{invoice.id, int(j), false}, error))
                    return false;
            }
            for (qsizetype j = 0; j < invoice.payments.size(); ++j) {
                if (!paymentWriter.write(invoice.payments.at(j), RowPlace{invoice.id, int(j), false}, error))
                    return false;
            }
        }
    }

    if (!writeOwners(db, SqliteTables::confirmations(), m_data.confirmations, SqliteTables::confirmationPositions(),
                     &Confirmation::positions, error))
        return false;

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
    const QStringList &categories = SqliteTables::settingsCategories();
    for (int g = 0; g < ModelData::SettingsGroupCount; ++g) {
        const QVariantMap &group = m_data.settings[std::size_t(g)];
        for (auto it = group.cbegin(); it != group.cend(); ++it) {
            SqliteSettings::Stored stored = SqliteSettings::encode(it.value());
            if (StorageSecrets::isSecret(categories.at(g), it.key()) && !it.value().toString().isEmpty()) {
                QString text;
                if (!StorageSecrets::protectForFile(categories.at(g), it.key(), it.value().toString(), text))
                    continue;
                stored = {text, QStringLiteral("QString")};
            }
            if (!execBound(settings, {categories.at(g), it.key(), stored.text, stored.typeName}, error))
                return false;
        }
    }
    return true;
}
