/*
 * Copies the model's content into a storage object that lives for one call and writes it out, or
 * reads a file into such an object and copies the result back. Both directions expand the same
 * macro lists, so a member named there travels both ways; the few members outside them are copied
 * by hand afterwards.
 */
#include "storage/sqlitemodelbackend.h"

#include "storage/sqlitestorage.h"

bool SqliteModelBackend::save(const QString &path, const ModelData &content, const SecretCodec *codec,
                              QString &error) const
{
    SQLiteStorage storage;
    // Has to come before the read or write, which uses the codec for the settings' secrets; the
    // storage only borrows the pointer.
    storage.setSecretCodec(codec);
#define QUELMONT_HAND_LIST(Type, getter, setter, field) storage.setter(content.field);
#define QUELMONT_HAND_SETTINGS(getter, setter, index) storage.setter(content.settings[ModelData::index]);
    QUELMONT_STORAGE_LISTS(QUELMONT_HAND_LIST)
    QUELMONT_STORAGE_SETTINGS(QUELMONT_HAND_SETTINGS)
    QUELMONT_STORAGE_TAIL(QUELMONT_HAND_LIST)
#undef QUELMONT_HAND_LIST
#undef QUELMONT_HAND_SETTINGS
    storage.setNextId(content.next_id);
    storage.setDocumentDesigns(content.document_defaults);
    storage.setSeasonalPrices(content.seasonal_prices);
    return storage.save(path, error);
}

bool SqliteModelBackend::load(const QString &path, ModelData &content, bool &hasDocumentDesigns,
                              const SecretCodec *codec, QString &error) const
{
    SQLiteStorage storage;
    storage.setSecretCodec(codec);
    // A failed read returns before the first assignment, so content and hasDocumentDesigns keep
    // what the caller had in them.
    if (!storage.load(path, error))
        return false;
#define QUELMONT_TAKE_LIST(Type, getter, setter, field) content.field = storage.getter();
#define QUELMONT_TAKE_SETTINGS(getter, setter, index) content.settings[ModelData::index] = storage.getter();
    QUELMONT_STORAGE_LISTS(QUELMONT_TAKE_LIST)
    QUELMONT_STORAGE_SETTINGS(QUELMONT_TAKE_SETTINGS)
    QUELMONT_STORAGE_TAIL(QUELMONT_TAKE_LIST)
#undef QUELMONT_TAKE_LIST
#undef QUELMONT_TAKE_SETTINGS
    content.next_id = storage.nextId();
    content.document_defaults = storage.documentDesigns();
    content.seasonal_prices = storage.seasonalPrices();
    // Tells a stored but empty season list from a file that has none.
    content.has_seasonal_prices = storage.hasSeasonalPrices();
    hasDocumentDesigns = storage.hasDocumentDesigns();
    return true;
}
