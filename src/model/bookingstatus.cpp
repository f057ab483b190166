/*
 * Turns a booking status into its text key, settings key, German name and colour, and a text key
 * back into a status. It all comes from one constant table in which a row's position is the status
 * value, so rows must stay in the order of the enum. The enum overloads cast to int and hand over
 * to the int forms, where one bounds check covers numbers outside the table.
 */
#include "model/bookingstatus.h"

#include <iterator>

namespace {

struct StatusRow {
    const char *key;
    bool hasSettingsKey;
    const char *displayName; // UTF-8
    int red;
    int green;
    int blue;
};

// Indexed by status value.
constexpr StatusRow kRows[] = {
    {"tentative", true, "Vorläufig", 255, 152, 0},
    {"confirmed", true, "Bestätigt", 33, 150, 243},
    {"guaranteed", true, "Garantiert", 25, 118, 210},
    {"checked_in", true, "Eingecheckt", 156, 39, 176},
    {"checked_out", true, "Ausgecheckt", 158, 158, 158},
    {"no_show", false, "No-Show", 239, 154, 154},
    {"cancelled", false, "Storniert", 244, 67, 54},
    {"waitlist", false, "Warteliste", 186, 104, 200},
    {"offer", true, "Angebot", 129, 199, 132},
    {"new_online", true, "Neu (Online)", 79, 195, 247},
    {"cancelled_online", true, "Online storniert", 255, 138, 101},
};

constexpr int kRowCount = int(std::size(kRows));
constexpr int kStatusAlpha = 220;

const StatusRow *rowFor(int status)
{
    // Valid values are 0 to 10; on null each caller picks its own fallback.
    if (status < 0 || status >= kRowCount)
        return nullptr;
    return &kRows[status];
}

} // namespace

QString bookingStatusKey(int status)
{
    const StatusRow *row = rowFor(status);
    return QString::fromLatin1(row ? row->key : "confirmed");
}

QString bookingStatusKey(BookingStatus status)
{
    return bookingStatusKey(static_cast<int>(status));
}

BookingStatus bookingStatusFromKey(const QString &key)
{
    // Case and outer spaces do not count: " Checked_In " matches row 3. Text that matches no row,
    // empty text included, gives Confirmed.
    const QString wanted = key.trimmed().toLower();
    for (int i = 0; i < kRowCount; ++i) {
        if (wanted == QLatin1String(kRows[i].key))
            return static_cast<BookingStatus>(i);
    }
    return BookingStatus::Confirmed;
}

QString bookingStatusSettingsKey(int status)
{
    const StatusRow *row = rowFor(status);
    // The rows no_show, cancelled and waitlist have no settings key, so they give an empty string
    // just as an unknown number does.
    if (!row || !row->hasSettingsKey)
        return QString();
    return QString::fromLatin1(row->key);
}

QString bookingStatusSettingsKey(BookingStatus status)
{
    return bookingStatusSettingsKey(static_cast<int>(status));
}

QString bookingStatusDisplayName(int status)
{
    const StatusRow *row = rowFor(status);
    return QString::fromUtf8(row ? row->displayName : "Bestätigt");
}

QString bookingStatusDisplayName(BookingStatus status)
{
    return bookingStatusDisplayName(static_cast<int>(status));
}

QColor bookingStatusColor(int status)
{
    const StatusRow *row = rowFor(status);
    if (!row)
        return QColor(186, 104, 200, kStatusAlpha);
    return QColor(row->red, row->green, row->blue, kStatusAlpha);
}

QColor bookingStatusColor(BookingStatus status)
{
    return bookingStatusColor(static_cast<int>(status));
}
