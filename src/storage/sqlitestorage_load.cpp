// Reading every table of the open database into the members, one SELECT
// per table, rows in the order they had in their lists.
#include "storage/sqlitestorage.h"

#include "storage/sqlitesettings.h"
#include "storage/sqlitestatement.h"
#include "storage/sqlitetables.h"
#include "storage/storagesecrets.h"
#include "foundation/workthreads.h"

#include <QHash>
#include <QScopeGuard>

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>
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
    SqliteStatement query;
    if (!query.prepare(db, table.selectStatement(), error))
        return false;
    const int count = int(table.columns.size());
    QString stepError;
    while (query.next(stepError)) {
        auto *list = target(query);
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
    if (stepError.isEmpty())
        return true;
    error = stepError;
    return false;
}

// A whole list. Rows come in stored order; when their places in the list
// ("list_index") say otherwise, the new records are put in list order.
template<typename R, template<typename> class C>
bool readList(QSqlDatabase &db, const Table<R> &table, C<R> &list, QString &error)
{
    const int placeColumn = table.indexOf(QStringLiteral("list_index"));
    if (placeColumn < 0 || !table.orderBy.isEmpty())
        return readTable(db, table, error, [&list](const SqliteStatement &) { return &list; });
    const qsizetype first = list.size();
    std::vector<int> places;
    bool ordered = true;
    if (!readTable(db, table, error, [&](const SqliteStatement &query) {
            const int place = query.value(placeColumn).toInt();
            if (!places.empty() && place < places.back())
                ordered = false;
            places.push_back(place);
            return &list;
        }))
        return false;
    if (ordered)
        return true;
    std::vector<std::size_t> order(places.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&places](std::size_t a, std::size_t b) {
        return places[a] < places[b];
    });
    QList<R> sorted;
    sorted.reserve(list.size());
    for (qsizetype i = 0; i < first; ++i)
        sorted.append(std::move(list[i]));
    for (std::size_t i : order)
        sorted.append(std::move(list[first + qsizetype(i)]));
    list = std::move(sorted);
    return true;
}

// The lines of owners: each row goes to the first owner with its id,
// found through a hash; a row whose owner is not there is dropped.
template<typename R, typename L, template<typename> class C>
bool readLines(QSqlDatabase &db, const Table<L> &table, const char *ownerColumn, C<R> &owners,
               QList<L> R::*lines, QString &error)
{
    QHash<int, qsizetype> byId;
    byId.reserve(owners.size());
    for (qsizetype i = 0; i < owners.size(); ++i)
        byId.insert(owners.at(i).id, i); // later duplicates replace...
    for (qsizetype i = owners.size() - 1; i >= 0; --i)
        byId.insert(owners.at(i).id, i); // ...so walk back: the first one wins
    const int ownerIndex = table.indexOf(QLatin1String(ownerColumn));
    return readTable(db, table, error, [&](const SqliteStatement &query) -> QList<L> * {
        const auto it = byId.constFind(query.value(ownerIndex).toInt());
        if (it == byId.cend())
            return nullptr;
        return &(owners[*it].*lines);
    });
}

// The lines of one table by their owner's id, read apart from the owners;
// rows come ordered by owner, so the last list is kept at hand.
template<typename L>
bool readLinesByOwner(QSqlDatabase &db, const Table<L> &table, const char *ownerColumn,
                      QHash<int, QList<L>> &byOwner, QString &error)
{
    const int ownerIndex = table.indexOf(QLatin1String(ownerColumn));
    int lastOwner = 0;
    QList<L> *last = nullptr;
    return readTable(db, table, error, [&](const SqliteStatement &query) {
        const int owner = query.value(ownerIndex).toInt();
        if (!last || owner != lastOwner) {
            last = &byOwner[owner];
            lastOwner = owner;
        }
        return last;
    });
}

// Hands each owner its lines: the first owner of an id takes them, lines
// whose owner is not there are dropped.
template<typename R, typename L, template<typename> class C>
void attachLines(C<R> &owners, QList<L> R::*lines, QHash<int, QList<L>> &byOwner)
{
    for (R &owner : owners) {
        const auto it = byOwner.find(owner.id);
        if (it == byOwner.end())
            continue;
        owner.*lines = std::move(*it);
        byOwner.erase(it);
    }
}

// One part of the tables, read on a thread of its own over a connection
// of its own. failedStep is the number of the first table that could not
// be read (in file order), 0 when all were.
struct ReadPart {
    std::function<bool(QSqlDatabase &, QString &, int &)> read;
    int failedStep = 0;
    QString error;
};

void runPart(ReadPart &part, const QString &path, const QString &connection)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        int step = 0;
        if (!db.open()) {
            part.failedStep = 2;
            part.error = db.lastError().text();
        } else if (!part.read(db, part.error, step)) {
            part.failedStep = step;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

QJsonArray jsonArray(const QVariant &text)
{
    return QJsonDocument::fromJson(text.toString().toUtf8()).array();
}

} // namespace

bool SQLiteStorage::loadAll(QSqlDatabase &db, const QString &path, QString &error)
{
    // The meta rows are optional: without them the id counter stays as it is.
    QHash<int, QString> nightPrices;
    QHash<int, QPair<QString, QString>> invoiceTexts;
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
                } else if (key == QLatin1String("night_prices")) {
                    for (const QJsonValue &entry : jsonArray(meta.value(1))) {
                        const QJsonArray pair = entry.toArray();
                        if (pair.size() == 2 && pair.at(1).isString())
                            nightPrices.insert(pair.at(0).toInt(), pair.at(1).toString());
                    }
                } else if (key == QLatin1String("invoice_texts")) {
                    for (const QJsonValue &entry : jsonArray(meta.value(1))) {
                        const QJsonArray texts = entry.toArray();
                        if (texts.size() == 3)
                            invoiceTexts.insert(texts.at(0).toInt(),
                                                {texts.at(1).toString(), texts.at(2).toString()});
                    }
                } else if (key == QLatin1String("seasonal_prices")) {
                    m_data.has_seasonal_prices = true;
                    SqliteJson::fromJson(jsonArray(meta.value(1)), m_data.seasonal_prices);
                }
            }
        }
    }

    // The large tables are read side by side, each part into members of
    // its own; the lines of invoices wait beside them for their owners.
    // `step` follows the file order, so the first table that fails names
    // the error, as when they are read one after the other.
    QHash<int, QList<InvoicePosition>> positions;
    QHash<int, QList<InvoicePayment>> invoicePayments;
    QList<Service> services; // beside the global ones, in one pass
    std::vector<ReadPart> parts(4);
    parts[0].read = [this](QSqlDatabase &c, QString &e, int &step) {
        return (step = 2, readList(c, SqliteTables::roomTypes(), m_data.room_types, e))
            && (step = 3, readList(c, SqliteTables::properties(), m_data.properties, e))
            && (step = 4, readList(c, SqliteTables::rooms(), m_data.rooms, e))
            && (step = 5, readList(c, SqliteTables::guests(), m_data.guests, e));
    };
    parts[1].read = [this, &services](QSqlDatabase &c, QString &e, int &step) {
        const int globalIndex = SqliteTables::services().indexOf(QStringLiteral("is_global"));
        return (step = 6, readList(c, SqliteTables::bookings(), m_data.bookings, e))
            && (step = 7, readList(c, SqliteTables::payments(), m_data.payments, e))
            && (step = 8, readTable(c, SqliteTables::services(), e, [&](const SqliteStatement &query) {
                    return query.value(globalIndex).toInt() != 0 ? &m_data.global_services : &services;
                }))
            && (step = 9, readList(c, SqliteTables::correspondences(), m_data.correspondences, e))
            && (step = 10, readList(c, SqliteTables::offers(), m_data.offers, e));
    };
    parts[2].read = [this](QSqlDatabase &c, QString &e, int &step) {
        return (step = 11, readList(c, SqliteTables::invoices(), m_data.invoices, e));
    };
    parts[3].read = [&](QSqlDatabase &c, QString &e, int &step) {
        return (step = 12, readLinesByOwner(c, SqliteTables::invoicePositions(), "invoice_id", positions, e))
            && (step = 13,
                readLinesByOwner(c, SqliteTables::invoicePayments(), "invoice_id", invoicePayments, e));
    };
    // A part no thread can be started for is read here after the rest.
    std::vector<std::function<void()>> reads;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const QString connection = connectionName("load") + QStringLiteral("_%1").arg(i);
        ReadPart *part = &parts[i];
        reads.emplace_back([part, path, connection] { runPart(*part, path, connection); });
    }
    std::vector<std::thread> threads(reads.size());
    std::vector<bool> started(reads.size(), false);
    // They write into this object: however the rest ends, they end first.
    const auto joinStarted = qScopeGuard([&threads] {
        for (std::thread &thread : threads) {
            if (thread.joinable())
                thread.join();
        }
    });
    for (std::size_t i = 0; i < reads.size(); ++i)
        started[i] = WorkThreads::tryStart(threads[i], reads[i]);

    // The rest here, on this connection, meanwhile.
    ReadPart rest;
    int step = 0;
    QList<CityTaxConfig> rules;
    QList<GuestGroupMembership> memberships;
    const bool restOk =
        (step = 14, readList(db, SqliteTables::confirmations(), m_data.confirmations, rest.error))
        && (step = 15, readLines(db, SqliteTables::confirmationPositions(), "confirmation_id", m_data.confirmations,
                                 &Confirmation::positions, rest.error))
        && (step = 16, readList(db, SqliteTables::bookingGroups(), m_data.booking_groups, rest.error))
        && (step = 17, readList(db, SqliteTables::packages(), m_data.packages, rest.error))
        && (step = 18, readList(db, SqliteTables::bookingLabels(), m_data.booking_labels, rest.error))
        && (step = 19, readList(db, SqliteTables::vatRates(), m_data.vat_rates, rest.error))
        && (step = 20, readList(db, SqliteTables::cityTaxConfigs(), rules, rest.error))
        && (step = 21, readList(db, SqliteTables::paymentMethods(), m_data.payment_methods, rest.error))
        && (step = 22, readList(db, SqliteTables::bookingGuests(), m_data.booking_guests, rest.error))
        && (step = 23, readList(db, SqliteTables::agents(), m_data.agents, rest.error))
        && (step = 24, readList(db, SqliteTables::invoiceTemplates(), m_data.invoice_templates, rest.error))
        && (step = 25, readList(db, SqliteTables::emailTemplates(), m_data.email_templates, rest.error))
        && (step = 26, readList(db, SqliteTables::letterLayouts(), m_data.letter_layouts, rest.error))
        && (step = 27, readList(db, SqliteTables::guestGroups(), m_data.guest_groups, rest.error))
        && (step = 28, readList(db, SqliteTables::guestCommunications(), m_data.guest_communications, rest.error))
        && (step = 29, readList(db, SqliteTables::guestNotes(), m_data.guest_notes, rest.error))
        && (step = 30, readList(db, SqliteTables::guestGroupMemberships(), memberships, rest.error))
        && (step = 31, readList(db, SqliteTables::paymentPlans(), m_data.payment_plans, rest.error))
        && (step = 32, readLines(db, SqliteTables::paymentPlanEntries(), "plan_id", m_data.payment_plans,
                                 &PaymentPlan::entries, rest.error))
        && (step = 33, readSettings(db, rest.error));
    if (!restOk)
        rest.failedStep = step;

    for (std::size_t i = 0; i < reads.size(); ++i) {
        if (started[i])
            threads[i].join();
        else
            reads[i]();
    }

    const ReadPart *failed = rest.failedStep ? &rest : nullptr;
    for (const ReadPart &part : parts) {
        if (part.failedStep && (!failed || part.failedStep < failed->failedStep))
            failed = &part;
    }
    if (failed) {
        error = failed->error;
        return false;
    }

    for (qsizetype i = 0; !nightPrices.isEmpty() && i < m_data.bookings.size(); ++i) {
        if (const auto found = nightPrices.constFind(m_data.bookings.at(i).id); found != nightPrices.cend())
            m_data.bookings[i].night_prices = *found;
    }
    for (qsizetype i = 0; !invoiceTexts.isEmpty() && i < m_data.invoices.size(); ++i) {
        if (const auto found = invoiceTexts.constFind(m_data.invoices.at(i).id); found != invoiceTexts.cend()) {
            m_data.invoices[i].salutation = found->first;
            m_data.invoices[i].closing_text = found->second;
        }
    }
    m_data.services = std::move(services);
    attachLines(m_data.invoices, &Invoice::positions, positions);
    attachLines(m_data.invoices, &Invoice::payments, invoicePayments);
    for (const CityTaxConfig &rule : std::as_const(rules))
        m_data.city_tax_configs.insert(rule.city_name, rule);
    for (const GuestGroupMembership &membership : std::as_const(memberships))
        m_data.guest_group_memberships.insert(membership, true);
    return true;
}

bool SQLiteStorage::readSettings(QSqlDatabase &db, QString &error)
{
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
            value = StorageSecrets::openFromFile(m_secretCodec, category, key, value.toString());
        m_data.settings[std::size_t(group)].insert(key, value);
    }
    return true;
}
