#include "api/restapiserver.h"

#include "api/apienvelope.h"
#include "api/portalattemptlimiter.h"
#include "api/resourcejson.h"
#include "api/resthandlerkit.h"

#include "model/datastore.h"
#include "model/guestrepository.h"
#include "model/inputvalidators.h"

#include <QCryptographicHash>

namespace {

using RestHandlerKit::fail;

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

template <typename Record>
const Record *byId(const QList<Record> &records, int id)
{
    for (const Record &record : records)
        if (record.id == id)
            return &record;
    return nullptr;
}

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
    const QByteArray a = QCryptographicHash::hash(stored.toUtf8(), QCryptographicHash::Sha256);
    const QByteArray b = QCryptographicHash::hash(given.toUtf8(), QCryptographicHash::Sha256);
    unsigned char difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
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
    const ModelData data = model->snapshot();
    const Booking *booking = byId(data.bookings, bookingId);
    if (!booking || booking->portal_access_code.isEmpty() || !sameCode(booking->portal_access_code, code))
        return refuse();

    // The notes are the house's own remarks about the stay, not the guest's.
    QJsonObject answer{
        {QStringLiteral("booking_id"), booking->id},
        {QStringLiteral("status"), QString::number(int(booking->status))},
        {QStringLiteral("arrival"), ResourceJson::dateTimeText(booking->start_date)},
        {QStringLiteral("departure"), ResourceJson::dateTimeText(booking->end_date)},
        {QStringLiteral("nights"), booking->nights()},
        {QStringLiteral("adults"), booking->adults},
        {QStringLiteral("children"), booking->children},
        {QStringLiteral("price"),
         QJsonObject{{QStringLiteral("total"), booking->totalPrice()},
                     {QStringLiteral("per_night"), booking->pricePerNight()},
                     {QStringLiteral("currency"), booking->currency_code}}},
    };
    if (const Guest *guest = byId(data.guests, booking->guest_id))
        answer.insert(QStringLiteral("guest"),
                      QJsonObject{{QStringLiteral("display_name"), guestFullName(*guest)},
                                  {QStringLiteral("language"), guest->standard_language}});
    if (const Room *room = byId(data.rooms, booking->room_id))
        answer.insert(QStringLiteral("room"), QJsonObject{{QStringLiteral("name"), room->name}});
    return ApiEnvelope::successResponse(answer);
}
