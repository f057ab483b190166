/*
 * Tells a client where to look up one booking and, given the matching access code, answers with
 * its contents. Both handlers work on a snapshot of the data store. The access handler checks the
 * peer's block first, then the form of the id and code, then the code itself; a failure in the
 * last two steps is recorded against the peer and gives the same 404 as an unknown booking. Past
 * that point the booking and its guest become JSON through the portal names in the field table,
 * and the computed members are added by hand.
 */
#include "api/restapiserver.h"

#include "api/apienvelope.h"
#include "api/portalattemptlimiter.h"
#include "api/resourcejson.h"
#include "api/resthandlerkit.h"

#include "foundation/money.h"
#include "model/datastore.h"
#include "model/guestrepository.h"
#include "model/inputvalidators.h"

#include <QCryptographicHash>

namespace {

using RestHandlerKit::fail;

// Checked before the code is hashed or a snapshot is taken, so an overlong text costs little.
constexpr int MaxCodeLength = 32;

ApiResponse notFound()
{
    return fail(404, QStringLiteral("Booking not found"));
}

template <typename Record>
const Record *byId(const RecordList<Record> &records, int id)
{
    return records.findId(id);
}

// The pointer is into the list passed in, so the caller must keep that list alive and unchanged
// while using it.
template <typename Record>
const Record *byId(const QList<Record> &records, int id)
{
    for (const Record &record : records)
        if (record.id == id)
            return &record;
    return nullptr;
}

// Letters and digits of any script pass, a "-" does not. An empty text passes too; it fails later,
// as a booking without a stored code is refused.
bool lettersAndDigits(const QString &code)
{
    for (const QChar c : code)
        if (!c.isLetter() && !c.isDigit())
            return false;
    return true;
}

// Compares digests byte by byte without an early exit, so the time taken
// tells nothing about how much of a guess was right.
bool sameCode(const QString &stored, const QString &given)
{
    // Hashing first makes both sides 32 bytes long, so texts of different length need no check of
    // their own and b.at(i) stays in range.
    const QByteArray a = QCryptographicHash::hash(stored.toUtf8(), QCryptographicHash::Sha256);
    const QByteArray b = QCryptographicHash::hash(given.toUtf8(), QCryptographicHash::Sha256);
    unsigned char difference = 0;
    // Equal bytes give 0 and OR keeps any bit once set: 0x41 against 0x43 leaves 0x02, and no
    // later byte can clear it.
    for (int i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}

// A booking member as the portal shows it: the status by its number,
// money in euros.
QJsonValue portalValue(bool v) { return v; }
QJsonValue portalValue(int v) { return v; }
// Picked by type alone: a 64-bit member that gets a portal name is converted from cents, whatever
// it holds.
QJsonValue portalValue(qint64 cents) { return Money::toEuros(cents); }
QJsonValue portalValue(double v) { return v; }
QJsonValue portalValue(const QString &v) { return v; }
// The number goes out as a JSON string, not as a JSON number.
QJsonValue portalValue(BookingStatus v) { return QString::number(int(v)); }
QJsonValue portalValue(const QDateTime &v) { return ResourceJson::dateTimeText(v); }
QJsonValue portalValue(const QDate &v) { return v.toString(Qt::ISODate); }
QJsonValue portalValue(const QTime &v) { return v.toString(Qt::ISODate); }

// The members the field table gives the portal; a name "a.b" goes into
// the answer's object "a".
template<typename Record>
QJsonObject portalMembers(const Record &record)
{
    QJsonObject answer;
    Fields::forEach<Record>([&](const auto &field) {
        const QString name = QString::fromLatin1(field.names.portal.data(), qsizetype(field.names.portal.size()));
        // A field without a portal name is skipped, so a new member stays out of the answer until
        // the table names it.
        if (name.isEmpty())
            return;
        const QJsonValue value = portalValue(record.*field.member);
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        if (dot < 0) {
            answer.insert(name, value);
            return;
        }
        const QString outer = name.left(dot);
        // toObject() gives a copy, empty at the first "a.*" name, so the changed object has to be
        // inserted again below or the member is lost.
        QJsonObject inner = answer.value(outer).toObject();
        inner.insert(name.mid(dot + 1), value);
        answer.insert(outer, inner);
    });
    return answer;
}

} // namespace

// The stay's dates are left out: without the code nobody learns when a
// room stands empty.
ApiResponse RestApiServer::handleGuestBookingHint(const ApiRequest &, int bookingId)
{
    const std::shared_ptr<DataStore> model = dataStore();
    if (!model)
        return fail(503, QStringLiteral("Service unavailable"));
    const ModelData data = model->snapshot();
    if (bookingId < 1 || !byId(data.bookings, bookingId))
        return notFound();
    return ApiEnvelope::successResponse(QJsonObject{
        {QStringLiteral("portal_url_pattern"),
         QStringLiteral("/api/v2/guest/booking/%1/{access_code}").arg(bookingId)},
        {QStringLiteral("message"),
         QStringLiteral("Please provide your access code (sent with the booking confirmation email).")},
    });
}

ApiResponse RestApiServer::handleGuestBookingAccess(const ApiRequest &request, int bookingId, const QString &code)
{
    const std::shared_ptr<DataStore> model = dataStore();
    if (!model)
        return fail(503, QStringLiteral("Service unavailable"));
    const QString peer = request.peerAddress;
    // Comes before the code is looked at: a blocked peer gets 429 even with the right code, and
    // the try is not recorded as a failure.
    if (m_portalAttempts->isBlocked(peer)) {
        // The block ends within one window at the latest.
        ApiResponse response = fail(429, QStringLiteral("Too many failed access attempts. Please try again later."));
        response.headers.insert(QStringLiteral("Retry-After"),
                                RateLimiter::retryAfterText(PortalAttemptLimiter::DefaultWindowMs));
        return response;
    }
    // Every refusal is the same answer and counts against the peer.
    const auto refuse = [&] {
        m_portalAttempts->recordFailure(peer);
        return notFound();
    };
    if (bookingId < 1 || !InputValidators::isWithinLength(code, MaxCodeLength) || !lettersAndDigits(code))
        return refuse();
    // The booking, guest and room pointers below lead into this snapshot, so it has to live until
    // the answer is built.
    const ModelData data = model->snapshot();
    const Booking *booking = byId(data.bookings, bookingId);
    if (!booking || booking->portal_access_code.isEmpty() || !sameCode(booking->portal_access_code, code))
        return refuse();

    QJsonObject answer = portalMembers(*booking);
    answer.insert(QStringLiteral("nights"), booking->nights());
    // Read back first, because dotted names such as "price.x" may already have filled this object;
    // a fresh one would drop them.
    QJsonObject price = answer.value(QStringLiteral("price")).toObject();
    price.insert(QStringLiteral("total"), booking->totalPrice());
    answer.insert(QStringLiteral("price"), price);
    // A guest or room that is not found leaves its member out; the booking is still shown.
    if (const Guest *guest = byId(data.guests, booking->guest_id)) {
        QJsonObject shown = portalMembers(*guest);
        shown.insert(QStringLiteral("display_name"), guestFullName(*guest));
        answer.insert(QStringLiteral("guest"), shown);
    }
    if (const Room *room = byId(data.rooms, booking->room_id))
        answer.insert(QStringLiteral("room"), QJsonObject{{QStringLiteral("name"), room->name}});
    return ApiEnvelope::successResponse(answer);
}
