// The top-level object of the data file and its settings groups.

#include "persistence/jsonpersistence.h"

#include "persistence/jsonmembers.h"
#include "persistence/jsonvalue.h"
#include "persistence/settingssecrets.h"

// The position of a name is the group's index in ModelData, as the lookup by
// ModelData::OccupancySettings shows: two names swapped here would exchange the settings of their
// groups in files already saved. A list shorter than SettingsGroupCount would still compile and
// leave empty names at its end. The array is built on the first call and lives as long as the
// program, so callers may keep the reference.
const std::array<QString, ModelData::SettingsGroupCount> &JsonPersistence::settingsGroupKeys()
{
    static const std::array<QString, ModelData::SettingsGroupCount> keys = {
        QStringLiteral("occupancy_settings"),
        QStringLiteral("booking_settings"),
        QStringLiteral("tax_settings"),
        QStringLiteral("payment_settings"),
        QStringLiteral("currency_settings"),
        QStringLiteral("email_settings"),
        QStringLiteral("print_settings"),
        QStringLiteral("invoice_settings"),
        QStringLiteral("backup_settings"),
        QStringLiteral("guest_settings"),
        QStringLiteral("sender_settings"),
        QStringLiteral("address_format_settings"),
        QStringLiteral("confirmation_settings"),
        QStringLiteral("down_payment_settings"),
        QStringLiteral("update_settings"),
        QStringLiteral("proxy_settings"),
        QStringLiteral("accounting_export_settings"),
        QStringLiteral("tse_settings"),
        QStringLiteral("rksv_settings"),
        QStringLiteral("meldeschein_settings"),
        QStringLiteral("lock_system_settings"),
        QStringLiteral("pos_system_settings"),
    };
    return keys;
}

QString JsonPersistence::legacyOccupancySettingsKey()
{
    return QStringLiteral("occupancy_plan_settings");
}

void JsonPersistence::writeSettingsGroups(QJsonObject &root,
                                          const std::array<QVariantMap, ModelData::SettingsGroupCount> &groups)
{
    // The legacy occupancy key is never written: a file read under it is
    // converted on its next save.
    const auto &keys = settingsGroupKeys();
    // Every group gets its member, also one without settings, so a saved file has the current
    // occupancy key and reading it back does not turn to the older one.
    for (int i = 0; i < ModelData::SettingsGroupCount; ++i)
        root.insert(keys[i], variantMapToJsonObject(groups[i]));
}

std::array<QVariantMap, ModelData::SettingsGroupCount> JsonPersistence::readSettingsGroups(const QJsonObject &root)
{
    std::array<QVariantMap, ModelData::SettingsGroupCount> groups;
    const auto &keys = settingsGroupKeys();
    for (int i = 0; i < ModelData::SettingsGroupCount; ++i)
        groups[i] = jsonObjectToVariantMap(readJsonObject(root, keys[i]));

    // The occupancy group goes by presence, not by type: a present but
    // unusable "occupancy_settings" still wins over the older name.
    if (!root.contains(keys[ModelData::OccupancySettings]))
        groups[ModelData::OccupancySettings] =
            jsonObjectToVariantMap(readJsonObject(root, legacyOccupancySettingsKey()));
    return groups;
}

// Shared by the tree and the stream, so that both hold the same members. Record lists are only
// referenced in `root`, so `content` must outlive it.
void JsonPersistence::writeMembers(JsonMembers &root, const ModelData &content, const SecretCodec *codec)
{
    writeRoomsAndGuests(root, content);
    writeBookings(root, content);
    writeDocuments(root, content);
    writeReferenceRecords(root, content);
    writeSettingsGroups(root.values(), content.settings);
    // Must follow writeSettingsGroups, which puts the groups in as the model holds them; run
    // earlier, it would find no passwords to protect. It changes the values in `root`, not the
    // model's settings.
    SettingsSecrets::protectForFile(root.values(), codec);
    writeLayoutsAndAgents(root, content);
    writeGuestSide(root, content);
    root.insert(QStringLiteral("next_id"), content.next_id);
}

QJsonObject JsonPersistence::contentToJson(const ModelData &content, const SecretCodec *codec)
{
    JsonMembers root;
    writeMembers(root, content, codec);
    return root.toObject();
}

// The records are converted only while root.write runs, so `content` must not change until this
// returns.
bool JsonPersistence::writeContent(const ModelData &content, QIODevice &device, QString *reason,
                                   WorkerPool *pool, const SecretCodec *codec)
{
    JsonMembers root;
    writeMembers(root, content, codec);
    return root.write(device, reason, pool);
}

ModelData JsonPersistence::contentFromJson(const QJsonObject &root, const SecretCodec *codec)
{
    ModelData content;
    readRoomsAndGuests(root, content);
    readBookings(root, content);
    readDocuments(root, content);
    readReferenceRecords(root, content);
    // The passwords are opened before the groups are split up; the collections are read from the
    // unchanged `root`.
    content.settings = readSettingsGroups(SettingsSecrets::openFromFile(root, codec));
    readLayoutsAndAgents(root, content);
    readGuestSide(root, content);
    // A missing counter starts at 1, even if records have higher ids; commit later moves it past
    // them.
    content.next_id = readJsonInt(root, QStringLiteral("next_id"), 1);
    return content;
}
