#pragma once

#include "model/modeldata.h"

#include "model/bookingservice.h"
#include "model/bulkimportresult.h"
#include "model/datastore.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

class JsonMembers;
class SecretCodec;
class QIODevice;
class WorkerPool;

// Reader and writer of the data file. The file is one JSON object whose
// members are the model's collections and settings groups; the
// jsonpersistence_*.cpp files hold the layout of each collection.
//
// The service passwords of the settings go through a codec: the store's
// where a store is given, else the one handed in (null: none, so they are
// left out of what is written and stay as stored on reading).
//
// Reading never fails on content: a missing member or a member of the wrong
// type takes the default of its field, a missing collection reads as empty.
// Only a file that cannot be opened, is not JSON, or has no object at its
// root fails a load.
//
// A load runs in two phases: the whole file is parsed into a
// ModelData without any lock, then the model's write lock is taken
// once and every collection is moved in. The writer takes no lock; like
// every change of the model it runs on the GUI thread.
class JsonPersistence
{
    Q_DECLARE_TR_FUNCTIONS(JsonPersistence)

public:
    struct JsonReadResult {
        bool ok = false;
        QJsonObject root;
        QString error;
    };

    // ---- Files (jsonpersistence_file.cpp) ----

    // Opens and parses a data file; fails only on an unopenable file,
    // non-JSON or a root that is not an object.
    static JsonReadResult readJsonFile(const QString &path);

    // The content of a data file or of its text, by the fast reader where
    // it takes the text and by Qt's parser otherwise; the same content and
    // the same error texts as readJsonFile followed by contentFromJson.
    // Refused, with its German reason, are a text with more entries without
    // content than its size allows (LoadLimits) and a read that runs out of
    // memory.
    static bool readContentFile(const QString &path, ModelData &content, QString &error,
                                const SecretCodec *codec = nullptr);
    static bool contentFromText(const QByteArray &text, ModelData &content, QString &error,
                                const SecretCodec *codec = nullptr);

    // Replace the whole model from a file. The model is unchanged on failure;
    // the reason goes to `error` and to the model's last error.
    static bool loadFromFileWithError(DataStore &store, const QString &path, QString &error);
    static bool loadFromFile(DataStore &store, const QString &path);

    // Replace the whole model from a parsed top-level object. False only
    // when its ids leave no number for a new record (idRangeError).
    // `dataFilePath` is only used to look for an older-format file beside it.
    static bool loadFromJson(DataStore &store, const QJsonObject &root, QString &error,
                             const QString &dataFilePath);
    static bool loadFromJsonObject(DataStore &store, const QJsonObject &root, QString &error);
    // The same for content already read.
    static bool loadContent(DataStore &store, ModelData &&content, QString &error, const QString &dataFilePath);

    // The file's bytes (indented JSON, keys in ascending order).
    static QByteArray serialize(const DataStore &store);
    // Writes through a save-file: the target is replaced only when the
    // whole write succeeded, else it keeps its old content. On failure
    // `error` (when given) says why.
    static bool saveToFile(const DataStore &store, const QString &path, QString *error = nullptr);

    // Compressed form: 4-byte big-endian length, then zlib (qCompress, level 9).
    static bool saveCompressed(const DataStore &store, const QString &path, QString *error = nullptr);
    // The content of a compressed file; `compressed`, when given, says
    // whether the file has the compressed form at all.
    static bool readCompressedContent(const QString &path, ModelData &content, QString &error,
                                      bool *compressed = nullptr, const SecretCodec *codec = nullptr);
    static bool loadCompressed(DataStore &store, const QString &path, QString &error);
    static bool loadCompressed(DataStore &store, const QString &path);

    // The newest "*.zqdb" beside the data file: in its folder's "backups",
    // then in "../backups", then in the folder itself; empty when none.
    static QString findLinkedZqdb(const QString &dataFilePath);
    // What the last load of this model found (read under the model lock).
    static QString linkedZqdbPath(const DataStore &store);

    // ---- Phases of a load and a save (jsonpersistence_store.cpp) ----

    // Shares the model's containers (no record is copied). Lock-free: for
    // the GUI thread, where the model changes.
    static ModelData snapshot(const DataStore &store);
    // Moves the content into the model under one write lock and makes the
    // model usable again (indexes, caches, rooms linked to properties,
    // default payment methods, exchange rates, id counter past every id).
    static void commit(DataStore &store, ModelData &&content, const QString &dataFilePath);
    // Highest record id drawn from the shared counter, 0 when there is none.
    static int highestRecordId(const ModelData &content);
    // Why the content cannot be taken (its ids leave no number for a new
    // record), or empty.
    static QString idRangeError(const ModelData &content);

    // ---- Bulk booking import (jsonpersistence_bulk.cpp) ----

    // Adds bookings from an array of objects; with updateExisting an entry
    // naming a stored booking by "id" changes the members the entry carries
    // and leaves the others as they are.
    static BulkImportResult bulkImportBookings(DataStore &store, const QJsonArray &entries,
                                                          bool updateExisting);

    // ---- The whole file (jsonpersistence.cpp) ----
    // As one tree.
    static QJsonObject contentToJson(const ModelData &content, const SecretCodec *codec = nullptr);
    // As its text (the bytes QJsonDocument::Indented makes of the tree),
    // written to an open device a batch of records at a time, so that no
    // tree or text of the whole file is ever held. The batches are made on
    // `pool` (null: one of the write's own). False when a write fails, with the
    // system's reason in `reason` (when given).
    static bool writeContent(const ModelData &content, QIODevice &device, QString *reason = nullptr,
                             WorkerPool *pool = nullptr, const SecretCodec *codec = nullptr);
    static ModelData contentFromJson(const QJsonObject &root, const SecretCodec *codec = nullptr);

    // Settings groups: the top-level key of each group, in file order,
    // and the older name under which the occupancy group may still come.
    static const std::array<QString, ModelData::SettingsGroupCount> &settingsGroupKeys();
    static QString legacyOccupancySettingsKey();
    static void writeSettingsGroups(QJsonObject &root,
                                    const std::array<QVariantMap, ModelData::SettingsGroupCount> &groups);
    static std::array<QVariantMap, ModelData::SettingsGroupCount> readSettingsGroups(const QJsonObject &root);

    // ---- Records (one file per concern) ----
    // A kind whose object is its field table alone goes through
    // JsonFields::toJson and JsonFields::fromJson; these three stay named
    // for the checks of the field table against every form.

    static QJsonObject roomTypeToJson(const RoomType &roomType);
    static QJsonObject roomToJson(const Room &room);
    static QJsonObject guestToJson(const Guest &guest);

    // A global service belongs to no booking: its booking id is neither
    // written nor read.
    static QJsonObject bookingToJson(const Booking &booking);
    static Booking bookingFromJson(const QJsonObject &object);
    static QJsonObject serviceToJson(const Service &service, bool withBookingId = true);
    static Service serviceFromJson(const QJsonObject &object, bool withBookingId = true);

    static QJsonObject offerToJson(const Offer &offer);
    static Offer offerFromJson(const QJsonObject &object);
    static QJsonObject invoiceToJson(const Invoice &invoice);
    static Invoice invoiceFromJson(const QJsonObject &object);
    static QJsonObject confirmationToJson(const Confirmation &confirmation);
    static Confirmation confirmationFromJson(const QJsonObject &object);

    // Pairs with a guest or group id of 0 or less are dropped on reading.
    static QJsonArray membershipsToJson(const GuestGroupMemberships &memberships);
    static GuestGroupMemberships membershipsFromJson(const QJsonArray &array);
    static QJsonObject paymentPlanToJson(const PaymentPlan &plan);
    static PaymentPlan paymentPlanFromJson(const QJsonObject &object);

private:
    static void writeMembers(JsonMembers &root, const ModelData &content, const SecretCodec *codec);
    static void writeRoomsAndGuests(JsonMembers &root, const ModelData &content);
    static void readRoomsAndGuests(const QJsonObject &root, ModelData &content);
    static void writeBookings(JsonMembers &root, const ModelData &content);
    static void readBookings(const QJsonObject &root, ModelData &content);
    static void writeDocuments(JsonMembers &root, const ModelData &content);
    static void readDocuments(const QJsonObject &root, ModelData &content);
    static void writeReferenceRecords(JsonMembers &root, const ModelData &content);
    static void readReferenceRecords(const QJsonObject &root, ModelData &content);
    static void writeLayoutsAndAgents(JsonMembers &root, const ModelData &content);
    static void readLayoutsAndAgents(const QJsonObject &root, ModelData &content);
    static void writeGuestSide(JsonMembers &root, const ModelData &content);
    static void readGuestSide(const QJsonObject &root, ModelData &content);
};

// The city-tax table as its array, in ascending city order, and back: the
// table is cleared first, an entry without a city name is dropped and the
// last entry for a city wins.
QJsonArray cityTaxConfigsToJson(const QMap<QString, CityTaxConfig> &configs);
void cityTaxConfigsFromJson(const QJsonArray &array, QMap<QString, CityTaxConfig> &configs);
