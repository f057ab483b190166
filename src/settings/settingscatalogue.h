#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// The keys the settings window writes into the settings groups, each with
// the value its page shows while the group lacks the key. That value is
// the one the key's reader elsewhere in the program assumes, so an
// untouched key never shows something that is not in effect.
struct SettingsKey {
    QString key;
    QVariant whenAbsent;
};

namespace SettingsCatalogue {

// A booking status as the occupancy-plan page names it (its own words),
// by the status's storage key.
struct StatusRow {
    QString key;
    const char *name;   // German source text, translated by the page
    QString colour;     // "#rrggbb"; empty for rows without a colour
    int standardPriority;
};

// The five statuses with a colour, in page order.
QList<StatusRow> colourRows();
// The nine priority rows in page order; "blocked" is no booking status.
QList<StatusRow> priorityRows();
// What the calendar gives a status that has no stored priority.
constexpr int readerPriority = 5;

QString statusColourKey(const QString &statusKey); // "status_colors/<key>"
QString priorityKey(const QString &statusKey);     // "priority_<key>"

// Per group, in page order.
QList<SettingsKey> occupancyKeys();
QList<SettingsKey> guestKeys();
QList<SettingsKey> senderKeys();
QList<SettingsKey> backupKeys();
QList<SettingsKey> bookingKeys();
// Both "invoice_settings" pages: the number ranges first, then the invoice options.
QList<SettingsKey> numberRangeKeys();
QList<SettingsKey> invoiceOptionKeys();
QList<SettingsKey> paymentKeys();
QList<SettingsKey> taxKeys();
QList<SettingsKey> currencyKeys();
QList<SettingsKey> emailKeys();
// Both "print_settings" pages: printing, then the default letter layout.
QList<SettingsKey> printKeys();
QList<SettingsKey> letterLayoutKeys();

// Per-status keys of the bookings page ("overbooking_<key>" and the like).
QString statusKey(const char *pattern, const QString &statusKey);
// The five statuses in which a booking still takes its main contact's discount.
QList<StatusRow> contactDiscountRows();
// The discount sources on a group change, as stored.
QStringList groupDiscountSources();

// "address_format_settings" holds one entry per country code.
struct Country {
    QString code;
    const char *name;
};
QList<Country> addressCountries();
// The entry shown for a country without one.
QVariantMap addressFormatEntry(const QString &templateText = QString(), bool zipBeforeCity = true);

// The value of `key` in `keys`, invalid when it is not listed.
QVariant whenAbsent(const QList<SettingsKey> &keys, const QString &key);

} // namespace SettingsCatalogue
