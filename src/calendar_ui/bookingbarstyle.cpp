/*
 * Turns a booking and the settings maps into the colour, text, font size and price of its bar. The
 * functions keep no state and look labels and guests up in the store at each call, so a changed
 * record shows at the next call. `barText` starts from `nameLine` and adds further lines around
 * it, separated by line breaks. The settings arrive as maps, and a missing key falls back to a
 * default in the code.
 */
#include "calendar_ui/bookingbarstyle.h"

#include "calendar_ui/calendarparts.h"
#include "documents/currencyformat.h"
#include "model/bookingaccount.h"
#include "model/booking.h"
#include "model/bookingstatus.h"
#include "model/datastore.h"
#include "model/guestrepository.h"
#include "foundation/money.h"
#include "model/stayrules.h"
#include "model/bookingservice.h"
#include "model/guestservice.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// Dereferences the store without a check; `barText` returns before calling it when there is none.
QString nameLine(DataStore *store, const Booking &booking, const QString &labeling)
{
    if (booking.guest_id == 0)
        return CalendarParts::tr("Neu");
    const Guest *guest = std::as_const(store->guestService()).guestById(booking.guest_id);
    const QString unknown = CalendarParts::tr("Unbekannt");

    // The first source that has something wins: the guest's own salutation, then the first line of
    // the booking's notes, then the guest's name.
    if (labeling == QLatin1String("individual")) {
        if (guest && !guest->individual_salutation.isEmpty())
            return guest->individual_salutation;
        if (!booking.notes.isEmpty())
            return booking.notes.split(QLatin1Char('\n')).first();
        return guest ? guestDisplayName(*guest) : unknown;
    }
    if (labeling == QLatin1String("guest_names")) {
        QStringList names;
        for (const BookingGuest &entry : store->guestService().bookingGuestsForBooking(booking.id)) {
            if (const Guest *further = std::as_const(store->guestService()).guestById(entry.guest_id))
                names.append(guestDisplayName(*further));
        }
        // Without further guests that can be found, the main contact stands in, so the line is
        // "Unbekannt" only when that guest is missing too.
        if (names.isEmpty() && guest)
            names.append(guestDisplayName(*guest));
        return names.isEmpty() ? unknown : names.join(QStringLiteral(", "));
    }
    return guest ? guestDisplayName(*guest) : unknown;
}

} // namespace

namespace BookingBarStyle {

bool showsOnCalendar(int status)
{
    return StayRules::blocksRoom(status) || status == int(BookingStatus::CheckedOut);
}

QColor barColor(DataStore *store, const Booking &booking, const QVariantMap &occupancySettings)
{
    QColor color = bookingStatusColor(booking.status);
    bool fromLabel = false;
    if (booking.label_id > 0 && store) {
        if (const BookingLabel *label = store->bookingService().bookingLabelById(booking.label_id)) {
            const QColor labelColor(label->color);
            if (!label->color.isEmpty() && labelColor.isValid()) {
                color = labelColor;
                fromLabel = true;
            }
        }
    }
    const int status = int(booking.status);
    // A booking that names a label skips this step even if the label is gone or its colour is
    // invalid; it then keeps the built-in status colour.
    if (!fromLabel && booking.label_id == 0 && status >= 0 && status <= 4) {
        const QString key = QStringLiteral("status_colors/") + bookingStatusSettingsKey(status);
        const auto it = occupancySettings.constFind(key);
        if (it != occupancySettings.cend()) {
            const QColor configured(it.value().toString());
            if (configured.isValid())
                color = configured;
        }
    }
    const auto transparency = occupancySettings.constFind(QStringLiteral("transparency"));
    if (transparency != occupancySettings.cend()) {
        // The percentage acts as opacity: 100 gives 255 and is solid, 50 gives 127, 0 is
        // invisible. Values outside 0 to 100 are bounded to the ends.
        const int alpha = int(transparency.value().toInt() / 100.0 * 255);
        color.setAlpha(qBound(0, alpha, 255));
    }
    return color;
}

QString barText(DataStore *store, const Booking &booking, const QVariantMap &occupancySettings,
                const QVariantMap &bookingSettings)
{
    if (!store)
        return QString();
    const QString labeling = bookingSettings.value(QStringLiteral("default_labeling"),
                                                   QStringLiteral("main_contact")).toString();
    QString text = nameLine(store, booking, labeling);

    // The label goes in front of the name before the later lines are appended, which fixes the
    // order: label, name, persons, times.
    if (occupancySettings.value(QStringLiteral("show_labels"), true).toBool() && booking.label_id > 0) {
        if (const BookingLabel *label = store->bookingService().bookingLabelById(booking.label_id))
            text = label->name + QLatin1Char('\n') + text;
    }

    if (bookingSettings.value(QStringLiteral("show_guest_count"), true).toBool() && booking.guest_id != 0) {
        // Two adults give "2 Pers."; with one child the two numbers stay apart as "2+1 Pers.".
        if (booking.children < 1)
            text += QStringLiteral("\n%1 %2").arg(booking.adults + booking.children).arg(CalendarParts::tr("Pers."));
        else
            text += QStringLiteral("\n%1+%2 %3").arg(booking.adults).arg(booking.children).arg(CalendarParts::tr("Pers."));
    }

    // Either time may be missing, and the slash appears between two valid ones, as in "An: 15:00 /
    // Ab: 10:00".
    if (booking.hasCustomTimes()) {
        QString times;
        if (booking.check_in_time.isValid())
            times = QStringLiteral("%1 %2").arg(CalendarParts::tr("An:"), booking.check_in_time.toString(QStringLiteral("HH:mm")));
        if (booking.check_in_time.isValid() && booking.check_out_time.isValid())
            times += QStringLiteral(" / ");
        if (booking.check_out_time.isValid())
            times += QStringLiteral("%1 %2").arg(CalendarParts::tr("Ab:"), booking.check_out_time.toString(QStringLiteral("HH:mm")));
        if (!times.isEmpty())
            text += QStringLiteral("\n%1").arg(times);
    }
    return text;
}

int fontPointSize(const QVariantMap &occupancySettings)
{
    // A value that is not a number reads as 0 and so ends at 6, not at the default of 9.
    return qBound(6, occupancySettings.value(QStringLiteral("booking_font_size"), 9).toInt(), 16);
}

QString priceText(DataStore *store, const Booking &booking)
{
    // The stay and its extras, as every other window counts them.
    return CurrencyFormat::fromDataStore(store).format(store ? BookingAccount::total(*store, booking) : booking.totalPrice());
}

} // namespace BookingBarStyle
