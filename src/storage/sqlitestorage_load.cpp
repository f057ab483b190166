// Reading every table of the open database into the members, one SELECT
// per table, rows in the order they had in their lists.
#include "storage/sqlitestorage.h"

#include "storage/sqlitesettings.h"
#include "storage/sqlitetables.h"
#include "storage/storagesecrets.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Runs the table's SELECT and decodes each row into a new record; target
// names the list it goes to, or null to skip the row undecoded.
template<typename R, typename Target>
bool readTable(QSqlDatabase &db, const Table<R> &table, QString &error, Target target)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(table.selectStatement())) {
        error = query.lastError().text();
        return false;
    }
    const int count = int(table.columns.size());
    while (query.next()) {
        QList<R> *list = target(query);
        if (!list)
            continue;
        R record{};
        for (int i = 0; i < count; ++i) {
            const Column<R> &column = table.columns[std::size_t(i)];
            if (column.read)
                column.read(record, query.value(i));
        }
        list->append(std::move(record));
    }
    return true;
}

template<typename R>
bool readList(QSqlDatabase &db, const Table<R> &table, QList<R> &list, QString &error)
{
    return readTable(db, table, error, [&list](const QSqlQuery &) { return &list; });
}

// The lines of owners: each row goes to the first owner with its id,
// found through a hash; a row whose owner is not there is dropped.
template<typename R, typename L>
bool readLines(QSqlDatabase &db, const Table<L> &table, const char *ownerColumn, QList<R> &owners,
               QList<L> R::*lines, QString &error)
{
    QHash<int, qsizetype> byId;
    byId.reserve(owners.size());
    for (qsizetype i = 0; i < owners.size(); ++i)
        byId.insert(owners.at(i).id, i); // later duplicates replace...
    for (qsizetype i = owners.size() - 1; i >= 0; --i)
        byId.insert(owners.at(i).id, i); // ...so walk back: the first one wins
    const int ownerIndex = table.indexOf(QLatin1String(ownerColumn));
    return readTable(db, table, error, [&](const QSqlQuery &query) -> QList<L> * {
        const auto it = byId.constFind(query.value(ownerIndex).toInt());
        if (it == byId.cend())
            return nullptr;
        return &(owners[*it].*lines);
    });
}

QJsonArray jsonArray(const QVariant &text)
{
    return QJsonDocument::fromJson(text.toString().toUtf8()).array();
}

} // namespace

bool SQLiteStorage::loadAll(QSqlDatabase &db, QString &error)
{
    // The meta rows are optional: without them the id counter stays as it is.
    {
        QSqlQuery meta(db);
        meta.setForwardOnly(true);
        if (meta.exec(QStringLiteral("SELECT key, value FROM Quelmont_meta"))) {
            while (meta.next()) {
                const QString key = meta.value(0).toString();
                if (key == QLatin1String("next_id")) {
                    m_data.next_id = meta.value(1).toInt();
                } else if (key == QLatin1String("document_defaults")) {
                    m_hasDesigns = true;
                    for (const QJsonValue &design : jsonArray(meta.value(1)))
                        m_data.document_defaults.append(DocumentDesign::fromJson(design.toObject()));
                } else if (key == QLatin1String("seasonal_prices")) {
                    m_data.has_seasonal_prices = true;
                    SqliteJson::fromJson(jsonArray(meta.value(1)), m_data.seasonal_prices);
                }
            }
        }
    }

    if (!readList(db, SqliteTables::roomTypes(), m_data.room_types, error)
        || !readList(db, SqliteTables::properties(), m_data.properties, error)
        || !readList(db, SqliteTables::rooms(), m_data.rooms, error)
        || !readList(db, SqliteTables::guests(), m_data.guests, error)
        || !readList(db, SqliteTables::bookings(), m_data.bookings, error)
        || !readList(db, SqliteTables::payments(), m_data.payments, error))
        return false;

    const int globalIndex = SqliteTables::services().indexOf(QStringLiteral("is_global"));
    if (!readTable(db, SqliteTables::services(), error, [&](const QSqlQuery &query) {
            return query.value(globalIndex).toInt() != 0 ? &m_data.global_services : &m_data.services;
        }))
        return false;

    if (!readList(db, SqliteTables::correspondences(), m_data.correspondences, error)
        || !readList(db, SqliteTables::offers(), m_data.offers, error)
        || !readList(db, SqliteTables::invoices(), m_data.invoices, error)
        || !readLines(db, SqliteTables::invoicePositions(), "invoice_id", m_data.invoices, &Invoice::positions, error)
        || !readLines(db, SqliteTables::invoicePayments(), "invoice_id", m_data.invoices, &Invoice::payments, error)
        || !readList(db, SqliteTables::confirmations(), m_data.confirmations, error)
        || !readLines(db, SqliteTables::confirmationPositions(), "confirmation_id", m_data.confirmations,
                      &Confirmation::positions, error)
        || !readList(db, SqliteTables::bookingGroups(), m_data.booking_groups, error)
        || !readList(db, SqliteTables::packages(), m_data.packages, error)
        || !readList(db, SqliteTables::bookingLabels(), m_data.booking_labels, error)
        || !readList(db, SqliteTables::vatRates(), m_data.vat_rates, error))
        return false;

    QList<CityTaxConfig> rules;
    if (!readList(db, SqliteTables::cityTaxConfigs(), rules, error))
        return false;
    for (const CityTaxConfig &rule : std::as_const(rules))
        m_data.city_tax_configs.insert(rule.city_name, rule);

    if (!readList(db, SqliteTables::paymentMethods(), m_data.payment_methods, error)
        || !readList(db, SqliteTables::bookingGuests(), m_data.booking_guests, error)
        || !readList(db, SqliteTables::agents(), m_data.agents, error)
        || !readList(db, SqliteTables::invoiceTemplates(), m_data.invoice_templates, error)
        || !readList(db, SqliteTables::emailTemplates(), m_data.email_templates, error)
        || !readList(db, SqliteTables::letterLayouts(), m_data.letter_layouts, error)
        || !readList(db, SqliteTables::guestGroups(), m_data.guest_groups, error)
        || !readList(db, SqliteTables::guestCommunications(), m_data.guest_communications, error)
        || !readList(db, SqliteTables::guestNotes(), m_data.guest_notes, error))
        return false;

    QList<GuestGroupMembership> memberships;
    if (!readList(db, SqliteTables::guestGroupMemberships(), memberships, error))
        return false;
    for (const GuestGroupMembership &membership : std::as_const(memberships))
        m_data.guest_group_memberships.insert(membership, true);

    if (!readList(db, SqliteTables::paymentPlans(), m_data.payment_plans, error)
        || !readLines(db, SqliteTables::paymentPlanEntries(), "plan_id", m_data.payment_plans, &PaymentPlan::entries, error))
        return false;

    QSqlQuery settings(db);
    settings.setForwardOnly(true);
    if (!settings.exec(QStringLiteral("SELECT category, key, value, value_type FROM settings"))) {
        error = settings.lastError().text();
        return false;
    }
    const QStringList &categories = SqliteTables::settingsCategories();
    while (settings.next()) {
        const QString category = settings.value(0).toString();
        const qsizetype group = categories.indexOf(category);
        if (group < 0)
            continue;
        const QString key = settings.value(1).toString();
        QVariant value = SqliteSettings::decode(settings.value(2), settings.value(3).toString());
        if (StorageSecrets::isSecret(category, key) && value.metaType().id() == QMetaType::QString)
            value = StorageSecrets::openFromFile(category, key, value.toString());
        m_data.settings[std::size_t(group)].insert(key, value);
    }
    return true;
}
