/*
 * Answers sync requests, manages push devices and takes guest photo uploads. A sync turns the
 * client's last timestamp into UTC milliseconds, writes the changed records of each list as JSON
 * text, on pool threads when a list is long, and splices these texts into an envelope built with
 * empty arrays. The push handlers work on a shared manager that is read under m_mutex. Uploads run
 * under m_photoMutex with a processor that is made on first use and dropped when the storage
 * changes; where both mutexes are needed, m_photoMutex is taken first.
 */
#include "api/restapiserver.h"

#include "api/apienvelope.h"
#include "api/apipaths.h"
#include "api/guarded.h"
#include "api/guestphotoupload.h"
#include "api/pushnotificationmanager.h"
#include "api/requestinput.h"
#include "api/resourcejson.h"
#include "api/resthandlerkit.h"

#include "model/datastore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSemaphore>
#include <QThreadPool>
#include <QUuid>

#include <algorithm>

namespace {

using RestHandlerKit::fail;
using RestHandlerKit::missingMembers;
using RestHandlerKit::onServiceWithBody;

// 10 * 1024 * 1024 bytes, or 10 MiB, passed to the processor with each upload.
constexpr qint64 PhotoLimitBytes = 10485760;

// Also handed to onServiceWithBody as a function, so it must stay callable without arguments.
ApiResponse noPushManager()
{
    return fail(500, QStringLiteral("PushNotificationManager not available"));
}

// UTC to the second with "Z".
QString utcText(const QDateTime &time)
{
    // An invalid time gives an empty text. 14:30:05 at +02:00 becomes 12:30:05 with "Z";
    // milliseconds are dropped.
    return time.isValid() ? time.toUTC().toString(Qt::ISODate) : QString();
}

// Instants, not wall-clock texts: a stamp in local time is compared with a
// "Z" timestamp after both are taken to UTC milliseconds.
bool after(const QDateTime &stamp, qint64 sinceMs)
{
    // Strictly later: a stamp equal to the client's time does not count as a change. An invalid
    // stamp never counts, not even when sinceMs is 0.
    return stamp.isValid() && stamp.toMSecsSinceEpoch() > sinceMs;
}

// Stands in for the token in the answers: "abcdefghijkl" is shown as "abcdefgh...".
QString tokenPreview(const QString &token)
{
    return token.left(8) + QStringLiteral("...");
}

// The boundary parameter as the rest of the header value, quotes removed.
QString multipartBoundary(const QString &contentType)
{
    const qsizetype at = contentType.indexOf(QLatin1String("boundary="), 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    // 9 is the length of "boundary=". From boundary="abc" this first takes "abc" with its quotes,
    // and the next step removes them.
    QString boundary = contentType.mid(at + 9).trimmed();
    // The size check keeps a lone quote from counting as both the opening and the closing one,
    // which would ask mid() for -1 characters, meaning the whole rest.
    if (boundary.size() >= 2 && boundary.startsWith(QLatin1Char('"')) && boundary.endsWith(QLatin1Char('"')))
        boundary = boundary.mid(1, boundary.size() - 2);
    return boundary;
}

// A JSON array of what pick appends for each record, as compact text. Large
// lists are cut into pieces that the global pool builds and writes at once.
template <typename List, typename Pick>
QByteArray arrayText(const List &records, const Pick &pick)
{
    const qsizetype count = records.size();
    // Below 4096 records the calling thread does all the work. Above that there is one piece per
    // pool thread, at least 1 and at most 8.
    const int pieces = count < 4096 ? 1 : qBound(1, QThreadPool::globalInstance()->maxThreadCount(), 8);
    // Rounded up, so the pieces cover the whole list. 5000 records in 3 pieces give 5002 / 3 =
    // 1667 each: 0 to 1666, 1667 to 3333, and 3334 to 4999 for the last, shorter piece.
    const qsizetype per = (count + pieces - 1) / qMax(1, pieces);
    // Sized before any thread starts. Each piece writes only its own slot and the list does not
    // grow, so no lock is needed.
    QList<QByteArray> texts(pieces);
    // Runs on several threads at once for long lists. The array it fills is its own, but pick is
    // shared, so pick may only read what the pieces have in common.
    const auto build = [&](int piece) {
        QJsonArray items;
        // The last piece could otherwise run past the end: in the example above 3 * 1667 is 5001,
        // but only 5000 records exist.
        const qsizetype end = qMin(count, (piece + 1) * per);
        for (qsizetype i = piece * per; i < end; ++i)
            pick(records.at(i), items);
        if (!items.isEmpty()) {
            const QByteArray text = QJsonDocument(items).toJson(QJsonDocument::Compact);
            // Drops the outer brackets, so "[1,2]" is kept as "1,2" and the pieces can be joined
            // into one array. A piece with nothing picked leaves its slot empty.
            texts[piece] = text.mid(1, text.size() - 2);
        }
    };
    if (pieces == 1) {
        build(0);
    } else {
        // The tasks refer to build, texts and this semaphore on the caller's stack, so the
        // function must not go on until each piece has released once.
        QSemaphore done;
        for (int piece = 0; piece < pieces; ++piece)
            QThreadPool::globalInstance()->start([&, piece] {
                build(piece);
                done.release();
            });
        done.acquire(pieces);
    }
    QByteArray out("[");
    for (const QByteArray &text : std::as_const(texts)) {
        if (text.isEmpty())
            continue;
        // More than "[" means that a piece was already written. Checking this instead of the index
        // avoids a stray comma when earlier pieces are empty: "", "a", "", "b" gives "[a,b]".
        // Going by slot also keeps the order of the list, whichever thread finishes first.
        if (out.size() > 1)
            out += ',';
        out += text;
    }
    out += ']';
    return out;
}

} // namespace

void RestApiServer::setPushNotificationManager(std::shared_ptr<PushNotificationManager> manager)
{
    guardedWrite(m_mutex, m_push, std::move(manager));
}

std::shared_ptr<PushNotificationManager> RestApiServer::pushNotificationManager() const
{
    // The caller gets its own shared pointer, so a manager that is replaced meanwhile lives on
    // until the running request lets go of it.
    return guardedRead(m_mutex, m_push);
}

void RestApiServer::setPhotoStorage(std::shared_ptr<FileStorageBackend> storage)
{
    // The processor keeps a plain pointer to its backend: it goes first.
    QMutexLocker uploads(&m_photoMutex);
    // Holding m_photoMutex means that no upload is inside the processor now. The next upload makes
    // a new one on the new storage.
    m_photoUpload.reset();
    // Taken second, as in handleGuestPhotoUpload; the opposite order in one of the two could
    // deadlock.
    QMutexLocker locker(&m_mutex);
    m_photoStorage = std::move(storage);
}

// Reads a snapshot on the connection's thread; the GUI thread never waits.
ApiResponse RestApiServer::handleSync(const ModelCall &call)
{
    // A text that reads as no date-time asks for everything, like a first sync.
    QString lastSyncText;
    BodyInput in(call.body);
    in.text(QStringLiteral("last_sync_timestamp"), lastSyncText);
    if (in.failed())
        return in.refusal().response();
    // 0 stands for "no last sync", so a timestamp of exactly 1970-01-01T00:00:00Z is treated as a
    // first sync too.
    qint64 sinceMs = 0;
    if (!lastSyncText.isEmpty()) {
        // An offset in the text is respected: 12:00:00+02:00 and 10:00:00Z give the same
        // milliseconds. A text without zone is read as local time.
        const QDateTime parsed = QDateTime::fromString(lastSyncText, Qt::ISODateWithMs);
        if (parsed.isValid())
            sinceMs = parsed.toMSecsSinceEpoch();
    }
    const bool firstSync = sinceMs == 0;

    const ResourceJson res = resources(call.model);
    // Builds the lazy indexes now, so the pool threads below only read.
    res.findGuest(0);
    res.findBooking(0);
    const ModelData &data = *res.data();
    const QByteArray bookings = arrayText(data.bookings, [&](const Booking &b, QJsonArray &out) {
        // Either stamp is enough, so a record with no valid updated_at is still found by its
        // creation.
        if (after(b.updated_at, sinceMs) || after(b.created_at, sinceMs))
            out.append(res.booking(b, false));
    });
    const QByteArray guests = arrayText(data.guests, [&](const Guest &g, QJsonArray &out) {
        if (after(g.updated_at, sinceMs) || after(g.created_at, sinceMs))
            out.append(res.guest(g, false));
    });
    // The invoices are written on several threads: their shared accounts
    // are made here first, not by whichever thread asks first.
    if (!data.invoices.isEmpty())
        res.account(data.invoices.at(0));
    const QByteArray invoices = arrayText(data.invoices, [&](const Invoice &i, QJsonArray &out) {
        // Unlike bookings and guests, only one stamp is asked: created_at counts just when
        // updated_at is invalid.
        if (after(i.updated_at.isValid() ? i.updated_at : i.created_at, sinceMs))
            out.append(res.invoice(i));
    });
    // Rooms are not compared by time: a first sync gets them all, a later one gets an empty array.
    const QByteArray rooms = arrayText(data.rooms, [&](const Room &r, QJsonArray &out) {
        if (firstSync)
            out.append(res.room(r));
    });

    // The envelope with empty arrays, then the arrays' text in their place.
    // A key written this way cannot occur inside a string value, where its
    // quotes would be escaped.
    ApiResponse response = ApiEnvelope::successResponse(QJsonObject{
        {QStringLiteral("server_timestamp"), utcText(QDateTime::currentDateTimeUtc())},
        {QStringLiteral("last_sync_timestamp"), lastSyncText},
        {QStringLiteral("bookings_changed"), QJsonArray()},
        {QStringLiteral("guests_changed"), QJsonArray()},
        {QStringLiteral("invoices_changed"), QJsonArray()},
        {QStringLiteral("rooms_changed"), QJsonArray()},
        {QStringLiteral("conflict_detected"), false},
        {QStringLiteral("conflict_strategy"), QStringLiteral("server_wins")},
        {QStringLiteral("sync_id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
    });
    QByteArray text;
    // Enough for the whole answer, so appending does not reallocate; it is 8 bytes too many, as
    // the four "[]" are replaced.
    text.reserve(response.body.size() + bookings.size() + guests.size() + invoices.size() + rooms.size());
    qsizetype from = 0;
    // The keys must stand here in the order they have in the body. QJsonObject writes its keys
    // sorted, and the search only moves forward, so a list added out of alphabetical order would
    // not be found.
    for (const auto &[key, items] : {std::pair{QByteArrayView("\"bookings_changed\":"), &bookings},
                                    std::pair{QByteArrayView("\"guests_changed\":"), &guests},
                                    std::pair{QByteArrayView("\"invoices_changed\":"), &invoices},
                                    std::pair{QByteArrayView("\"rooms_changed\":"), &rooms}}) {
        // Just behind the colon, where the empty array begins. This relies on compact JSON, with
        // no space between the colon and "[]".
        const qsizetype at = response.body.indexOf(key, from) + key.size();
        text += QByteArrayView(response.body).sliced(from, at - from);
        text += *items;
        from = at + 2; // past "[]"
    }
    // What follows the last array, such as server_timestamp and sync_id, and the closing braces.
    text += QByteArrayView(response.body).sliced(from);
    response.body = std::move(text);
    return response;
}

ApiResponse RestApiServer::handlePushRegister(const ApiRequest &request)
{
    // The request's client id is copied into the callback, since the callback is given only the
    // manager and the body.
    return onServiceWithBody(pushNotificationManager(), noPushManager, request,
                             [clientId = request.clientId](PushNotificationManager &manager, const QJsonObject &body) {
                                 PushDevice device;
                                 BodyInput in(body);
                                 in.text(QStringLiteral("token"), device.token);
                                 in.text(QStringLiteral("platform"), device.platform);
                                 in.text(QStringLiteral("user_id"), device.userId);
                                 in.text(QStringLiteral("app_version"), device.appVersion);
                                 in.text(QStringLiteral("locale"), device.locale);
                                 // The inputs above are read in one go and a refusal is looked at
                                 // once, before any of the values is used.
                                 if (in.failed())
                                     return in.refusal().response();
                                 // Comes before the comparison, so "iOS" is accepted and stored as
                                 // "ios".
                                 device.platform = device.platform.toLower();
                                 if (device.token.isEmpty() || device.platform.isEmpty())
                                     return missingMembers({QStringLiteral("token"), QStringLiteral("platform")});
                                 if (device.platform != QLatin1String("android") && device.platform != QLatin1String("ios")
                                     && device.platform != QLatin1String("web"))
                                     return InputRefusal::withText(400, QStringLiteral("platform"),
                                                                   QStringLiteral("Invalid platform. Must be: android, ios, web"))
                                         .response();
                                 // Set from the request and not from the body, so the limit per
                                 // client cannot be shifted to another client by what the body
                                 // says.
                                 device.clientId = clientId;
                                 device.active = true;
                                 // A false result is answered as the limit being reached.
                                 if (!manager.registerDevice(device))
                                     return fail(409, QStringLiteral("Too many push devices for this client (at most %1)")
                                                          .arg(PushNotificationManager::maxDevicesPerClient));
                                 return ApiEnvelope::successResponse(
                                     QJsonObject{{QStringLiteral("registered"), true},
                                                 {QStringLiteral("token"), tokenPreview(device.token)},
                                                 {QStringLiteral("platform"), device.platform}},
                                     201);
                             });
}

ApiResponse RestApiServer::handlePushUnregister(const ApiRequest &request)
{
    return onServiceWithBody(pushNotificationManager(), noPushManager, request,
                             [](PushNotificationManager &manager, const QJsonObject &body) {
                                 QString token;
                                 BodyInput in(body);
                                 in.text(QStringLiteral("token"), token);
                                 if (in.failed())
                                     return in.refusal().response();
                                 if (token.isEmpty())
                                     return missingMembers({QStringLiteral("token")});
                                 // The outcome is not looked at, so a token that was never
                                 // registered gets the same answer.
                                 manager.unregisterDevice(token);
                                 return ApiEnvelope::successResponse(
                                     QJsonObject{{QStringLiteral("unregistered"), true}});
                             });
}

ApiResponse RestApiServer::handlePushDevices(const ApiRequest &)
{
    const std::shared_ptr<PushNotificationManager> manager = pushNotificationManager();
    if (!manager)
        return noPushManager();
    QJsonArray entries;
    for (const PushDevice &device : manager->devices()) {
        entries.append(QJsonObject{
            {QStringLiteral("token_preview"), tokenPreview(device.token)},
            {QStringLiteral("platform"), device.platform},
            {QStringLiteral("user_id"), device.userId},
            {QStringLiteral("app_version"), device.appVersion},
            {QStringLiteral("locale"), device.locale},
            {QStringLiteral("active"), device.active},
            {QStringLiteral("registered_at"), utcText(device.registeredAt)},
            {QStringLiteral("last_seen_at"), utcText(device.lastSeenAt)},
        });
    }
    return ApiEnvelope::successResponse(
        QJsonObject{{QStringLiteral("devices"), entries}, {QStringLiteral("count"), entries.size()}});
}

ApiResponse RestApiServer::handleGuestPhotoUpload(const ModelCall &call)
{
    const QString boundary = multipartBoundary(call.request.header(QStringLiteral("content-type")));
    if (boundary.isEmpty())
        return fail(400, QStringLiteral("Missing multipart boundary in Content-Type header"));
    int guestId = 0;
    QueryInput query(ApiPaths::parseQueryParams(call.request.target));
    query.id(QStringLiteral("guest_id"), guestId);
    // Missing, unreadable, zero and negative ids share one answer; guestId keeps its 0 when the
    // parameter is absent.
    if (query.failed() || guestId <= 0)
        return InputRefusal::withText(400, QStringLiteral("guest_id"),
                                      QStringLiteral("Missing required query parameter: guest_id"))
            .response();
    const ModelData data = call.model->snapshot();
    // Settled before the upload lock is taken, so a request for an unknown guest neither waits for
    // other uploads nor stores anything.
    const bool known = std::any_of(data.guests.cbegin(), data.guests.cend(),
                                   [&](const Guest &g) { return g.id == guestId; });
    if (!known)
        return fail(404, QStringLiteral("Guest not found"));

    GuestPhotoUpload::Result result;
    {
        // Held through process(), so uploads run one after another and setPhotoStorage cannot
        // remove the processor while it works.
        QMutexLocker uploads(&m_photoMutex);
        if (!m_photoUpload) {
            std::shared_ptr<FileStorageBackend> storage;
            {
                // Held only to copy the pointer; requests that need m_mutex do not wait for the
                // upload itself.
                QMutexLocker locker(&m_mutex);
                storage = m_photoStorage;
            }
            // The processor gets a plain pointer, and the local copy ends with this block. From
            // then on m_photoStorage keeps the backend alive, which is why setPhotoStorage drops
            // the processor before it replaces the storage.
            m_photoUpload = std::make_unique<GuestPhotoUpload>(storage.get());
        }
        result = m_photoUpload->process(call.request.bodyBytes, boundary, guestId, PhotoLimitBytes);
    }
    // Whatever made processing fail, the client gets a 400 with the processor's own text.
    if (!result.success)
        return fail(400, result.error);

    const UploadedFile &file = result.file;
    // Keys, not the backend's locations: an absolute path tells a client
    // nothing it may use and shows where the program keeps its data.
    return ApiEnvelope::successResponse(
        QJsonObject{
            {QStringLiteral("id"), file.id},
            {QStringLiteral("guest_id"), file.entityId},
            {QStringLiteral("original_name"), file.originalName},
            {QStringLiteral("mime_type"), file.mimeType},
            {QStringLiteral("width"), file.width},
            {QStringLiteral("height"), file.height},
            {QStringLiteral("file_size"), file.fileSize},
            {QStringLiteral("thumbnail_path"), GuestPhotoUpload::thumbnailKey(guestId, file.id)},
            {QStringLiteral("storage_path"), GuestPhotoUpload::originalKey(guestId, file.id)},
            {QStringLiteral("uploaded_at"), utcText(file.uploadedAt)},
        },
        201);
}
