#pragma once

#include "api/requestinput.h"

#include "model/modeldata.h"

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include <memory>

class ReportLookup;

// The filters of the booking list, read from its query or from an export
// job's parameters, so that both select the same bookings.
//  status    the status's display name ("Eingecheckt"), exact
//  guest_id  the main contact; room_id the room (0: any)
//  from, to  ISO dates: the stay ends on or after from and starts on or
//            before to
//  q         text in the guest's name or e-mail or the room's name,
//            case-insensitive
class BookingFilter
{
public:
    static constexpr const char *keys[] = {"status", "guest_id", "room_id", "from", "to", "q"};

    // A parameter that is not what it takes is refused, naming it.
    static BookingFilter fromQuery(const QMap<QString, QString> &query, InputRefusal *refusal);
    // The filter texts an export job keeps among its parameters.
    static BookingFilter fromParams(const QJsonObject &params);
    static void copyToParams(const QMap<QString, QString> &query, QJsonObject &params);

    bool isEmpty() const;
    // Over one snapshot; the matcher keeps look-ups between calls.
    class Matcher
    {
    public:
        Matcher(const BookingFilter &filter, const ModelData &data);
        ~Matcher();
        bool matches(const Booking &booking);

    private:
        const BookingFilter &m_filter;
        const ModelData &m_data;
        std::unique_ptr<ReportLookup> m_lookup; // only for q
        QHash<int, bool> m_statusShown;
    };

private:
    QString m_status;
    int m_guestId = 0;
    int m_roomId = 0;
    bool m_hasFrom = false;
    bool m_hasTo = false;
    QDate m_from;
    QDate m_to;
    QString m_needle; // lower case
};

// The filters of the guest list and the guest exports.
//  q        text in the name, e-mail, phone, zip or city, case-insensitive
//  country  the country, case-insensitive, exact
class GuestFilter
{
public:
    static constexpr const char *keys[] = {"q", "country"};

    // A parameter over its limit is refused as BookingFilter refuses.
    static GuestFilter fromQuery(const QMap<QString, QString> &query, InputRefusal *refusal = nullptr);
    static GuestFilter fromParams(const QJsonObject &params);
    static void copyToParams(const QMap<QString, QString> &query, QJsonObject &params);

    bool isEmpty() const { return m_needle.isEmpty() && m_country.isEmpty(); }
    bool matches(const Guest &guest) const;

private:
    QString m_needle;  // lower case
    QString m_country; // trimmed
};
