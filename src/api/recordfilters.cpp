/*
 * Turns query texts into booking and guest filters and tests records against them. Export
 * parameters are first turned back into a query map, so both sources pass through the same parsing
 * in fromQuery. A refused query yields an empty filter, which matches every record, so callers
 * have to look at the refusal before using it. Matching goes from cheap comparisons to the text
 * search.
 */
#include "api/recordfilters.h"

#include "api/reportlookup.h"

#include "model/bookingstatus.h"
#include "model/guestrepository.h"

namespace {

template <typename Keys>
QMap<QString, QString> queryOf(const QJsonObject &params, const Keys &keys)
{
    // Only non-empty strings are taken over; a value stored as a JSON number reads as empty and is
    // left out.
    QMap<QString, QString> query;
    for (const char *key : keys) {
        const QString value = params.value(QLatin1String(key)).toString();
        if (!value.isEmpty())
            query.insert(QLatin1String(key), value);
    }
    return query;
}

template <typename Keys>
void copyKeys(const QMap<QString, QString> &query, QJsonObject &params, const Keys &keys)
{
    // Every key is written, an absent one as an empty string, which queryOf drops again when the
    // job reads its parameters.
    for (const char *key : keys)
        params.insert(QLatin1String(key), query.value(QLatin1String(key)));
}

} // namespace

BookingFilter BookingFilter::fromQuery(const QMap<QString, QString> &query, InputRefusal *refusal)
{
    BookingFilter filter;
    QueryInput in(query);
    in.text(QStringLiteral("status"), filter.m_status);
    in.id(QStringLiteral("guest_id"), filter.m_guestId);
    in.id(QStringLiteral("room_id"), filter.m_roomId);
    in.date(QStringLiteral("from"), filter.m_from);
    in.date(QStringLiteral("to"), filter.m_to);
    // A missing date stays an invalid QDate, which means no bound on that side.
    filter.m_hasFrom = filter.m_from.isValid();
    filter.m_hasTo = filter.m_to.isValid();
    in.text(QStringLiteral("q"), filter.m_needle);
    filter.m_needle = filter.m_needle.toLower();
    if (refusal)
        *refusal = in.refusal();
    return in.failed() ? BookingFilter() : filter;
}

BookingFilter BookingFilter::fromParams(const QJsonObject &params)
{
    return fromQuery(queryOf(params, keys), nullptr);
}

void BookingFilter::copyToParams(const QMap<QString, QString> &query, QJsonObject &params)
{
    copyKeys(query, params, keys);
}

bool BookingFilter::isEmpty() const
{
    return m_status.isEmpty() && m_guestId < 1 && m_roomId < 1 && !m_hasFrom && !m_hasTo && m_needle.isEmpty();
}

// Filter and data are held by reference, so both must outlive the matcher.
BookingFilter::Matcher::Matcher(const BookingFilter &filter, const ModelData &data)
    : m_filter(filter)
    , m_data(data)
{
}

// Defined here because unique_ptr needs the complete ReportLookup to delete it, and the header
// only declares that class.
BookingFilter::Matcher::~Matcher() = default;

bool BookingFilter::Matcher::matches(const Booking &b)
{
    const BookingFilter &f = m_filter;
    if (!f.m_status.isEmpty()) {
        // The display name once per stored value, not once per booking.
        auto it = m_statusShown.constFind(int(b.status));
        if (it == m_statusShown.cend())
            it = m_statusShown.insert(int(b.status), bookingStatusDisplayName(b.status) == f.m_status);
        if (!*it)
            return false;
    }
    if (f.m_guestId >= 1 && b.guest_id != f.m_guestId)
        return false;
    if (f.m_roomId >= 1 && b.room_id != f.m_roomId)
        return false;
    // A stay without valid dates lies outside every range.
    if (f.m_hasFrom && (!b.end_date.isValid() || b.end_date.date() < f.m_from))
        return false;
    // Both bounds are inclusive and overlap is enough. For from 10 May and to 12 May, a stay from
    // 8 to 10 May passes, and so does one from 12 to 15 May; one starting on 13 May fails.
    if (f.m_hasTo && (!b.start_date.isValid() || b.start_date.date() > f.m_to))
        return false;
    if (!f.m_needle.isEmpty()) {
        // Built at the first booking that reaches the text search and then kept for the following
        // ones.
        if (!m_lookup)
            m_lookup = std::make_unique<ReportLookup>(m_data);
        const Guest *guest = m_lookup->guest(b.guest_id);
        const QString text = m_lookup->guestName(b.guest_id) + QLatin1Char(' ')
                             + (guest ? guest->email : QString()) + QLatin1Char(' ')
                             + m_lookup->roomName(b.room_id);
        if (!text.toLower().contains(f.m_needle))
            return false;
    }
    return true;
}

GuestFilter GuestFilter::fromQuery(const QMap<QString, QString> &query, InputRefusal *refusal)
{
    GuestFilter filter;
    QueryInput in(query);
    in.text(QStringLiteral("q"), filter.m_needle);
    in.text(QStringLiteral("country"), filter.m_country);
    filter.m_needle = filter.m_needle.toLower();
    // A country of blanks only becomes empty and so filters nothing.
    filter.m_country = filter.m_country.trimmed();
    if (refusal)
        *refusal = in.refusal();
    return in.failed() ? GuestFilter() : filter;
}

GuestFilter GuestFilter::fromParams(const QJsonObject &params)
{
    return fromQuery(queryOf(params, keys));
}

void GuestFilter::copyToParams(const QMap<QString, QString> &query, QJsonObject &params)
{
    copyKeys(query, params, keys);
}

bool GuestFilter::matches(const Guest &g) const
{
    if (!m_country.isEmpty() && g.country.trimmed().compare(m_country, Qt::CaseInsensitive) != 0)
        return false;
    if (m_needle.isEmpty())
        return true;
    // The fields are searched as one lower-case text, so a needle may span neighbours: "1010 wien"
    // finds zip 1010 with city Wien.
    return QStringList{guestDisplayName(g), g.email, g.phone, g.zip, g.city}
        .join(QLatin1Char(' '))
        .toLower()
        .contains(m_needle);
}
