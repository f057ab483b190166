/*
 * Builds the key lists of the settings groups, with the value that stands in for each absent key.
 * Two status tables feed the longer lists: occupancyKeys() and bookingKeys() loop over them and
 * derive one or more keys per status, while the other lists are written out. whenAbsent() then
 * looks up a single key in a list it is given. Everything is built anew on each call and no state
 * is shared, so a change to a status table reaches every list derived from it.
 */
#include "settings/settingscatalogue.h"

#include <QCoreApplication>

namespace SettingsCatalogue {

// The priorities repeat those in priorityRows() for the same statuses, for example 9 for
// "checked_in" in both, so change the two tables together. QT_TRANSLATE_NOOP only marks the name
// for translation under the "SettingsWindow" context and leaves the German literal in the row.
QList<StatusRow> colourRows()
{
    return {
        {QStringLiteral("tentative"), QT_TRANSLATE_NOOP("SettingsWindow", "Vorgemerkt"), QStringLiteral("#ff9800"), 4},
        {QStringLiteral("confirmed"), QT_TRANSLATE_NOOP("SettingsWindow", "Bestätigt"), QStringLiteral("#2196f3"), 6},
        {QStringLiteral("guaranteed"), QT_TRANSLATE_NOOP("SettingsWindow", "Gebucht"), QStringLiteral("#1976d2"), 7},
        {QStringLiteral("checked_in"), QT_TRANSLATE_NOOP("SettingsWindow", "Eingecheckt"), QStringLiteral("#9c27b0"), 9},
        {QStringLiteral("checked_out"), QT_TRANSLATE_NOOP("SettingsWindow", "Ausgecheckt"), QStringLiteral("#9e9e9e"), 3},
    };
}

// Row order matters beyond the page: contactDiscountRows() takes the first five rows by position.
// Adding a row here also adds a priority key to occupancyKeys() and six keys to bookingKeys().
QList<StatusRow> priorityRows()
{
    return {
        {QStringLiteral("tentative"), QT_TRANSLATE_NOOP("SettingsWindow", "Vorgemerkt"), QString(), 4},
        {QStringLiteral("offer"), QT_TRANSLATE_NOOP("SettingsWindow", "Angebot"), QString(), 5},
        {QStringLiteral("confirmed"), QT_TRANSLATE_NOOP("SettingsWindow", "Bestätigt"), QString(), 6},
        {QStringLiteral("guaranteed"), QT_TRANSLATE_NOOP("SettingsWindow", "Gebucht"), QString(), 7},
        {QStringLiteral("checked_in"), QT_TRANSLATE_NOOP("SettingsWindow", "Eingecheckt"), QString(), 9},
        {QStringLiteral("checked_out"), QT_TRANSLATE_NOOP("SettingsWindow", "Ausgecheckt"), QString(), 3},
        {QStringLiteral("new_online"), QT_TRANSLATE_NOOP("SettingsWindow", "Neue Online-Buchung"), QString(), 9},
        {QStringLiteral("cancelled_online"), QT_TRANSLATE_NOOP("SettingsWindow", "Stornierte Online-Buchung"), QString(), 3},
        {QStringLiteral("blocked"), QT_TRANSLATE_NOOP("SettingsWindow", "Gesperrt"), QString(), 1},
    };
}

QString statusColourKey(const QString &statusKey)
{
    return QStringLiteral("status_colors/") + statusKey;
}

QString priorityKey(const QString &statusKey)
{
    return QStringLiteral("priority_") + statusKey;
}

// Yields 29 entries: five colours, fifteen fixed options and nine priorities, in that order.
QList<SettingsKey> occupancyKeys()
{
    QList<SettingsKey> keys;
    // The colours come from the status table, so "status_colors/tentative" falls back to "#ff9800"
    // without a second copy of the value here.
    for (const StatusRow &row : colourRows())
        keys.append({statusColourKey(row.key), row.colour});
    keys += {
        // Without the key the calendar keeps each status colour's own alpha.
        {QStringLiteral("transparency"), 75},
        // The calendar's fonts while the keys are absent.
        {QStringLiteral("booking_font_size"), 9},
        {QStringLiteral("timeline_font_size"), 10},
        {QStringLiteral("flat_design"), true},
        {QStringLiteral("show_labels"), true},
        {QStringLiteral("ignore_tentative"), false},
        {QStringLiteral("ignore_offer"), false},
        {QStringLiteral("ignore_cancelled_online"), true},
        {QStringLiteral("show_occupancy_eval"), true},
        {QStringLiteral("show_available_by_type"), true},
        {QStringLiteral("main_contact_display"), QStringLiteral("if_guest")},
        {QStringLiteral("group_guest_bookings"), true},
        {QStringLiteral("scroll_alignment"), QStringLiteral("center")},
        {QStringLiteral("left_margin_days"), 0},
        {QStringLiteral("allow_exit_close"), true},
    };
    // The fallback is readerPriority, not the row's standardPriority: with nothing stored,
    // "checked_in" shows 5 although its row says 9. Using the row's number would show a priority
    // the calendar does not apply.
    for (const StatusRow &row : priorityRows())
        keys.append({priorityKey(row.key), readerPriority});
    return keys;
}

// The pattern needs a %1, which arg() replaces: "action_%1_move" with "offer" gives
// "action_offer_move". Without the placeholder, every status would end up with the same key.
// Inside the body the parameter hides the function's own name.
QString statusKey(const char *pattern, const QString &statusKey)
{
    return QString::fromLatin1(pattern).arg(statusKey);
}

QList<StatusRow> contactDiscountRows()
{
    // Selects by position: "tentative", "offer", "confirmed", "guaranteed" and "checked_in". A row
    // inserted among these in priorityRows() would push "checked_in" out and drop its contact
    // discount key.
    return priorityRows().mid(0, 5);
}

QStringList groupDiscountSources()
{
    // These German texts are the stored values themselves, so they are not marked for translation,
    // and rewording one would no longer match what is already saved. The first entry must remain
    // the neutral choice, since bookingKeys() uses it as the fallback.
    return {QStringLiteral("Keine Änderung"), QStringLiteral("Hauptbuchung"), QStringLiteral("Gruppenpaket")};
}

// Yields 69 entries: ten fixed options, six for each of the nine statuses, and five contact
// discounts.
QList<SettingsKey> bookingKeys()
{
    // The booking window, the occupancy plan, duplicates and splits read
    // these; each value is what they assume while the key is absent, so
    // opening the page grants or takes away nothing.
    QList<SettingsKey> keys{
        {QStringLiteral("default_labeling"), QStringLiteral("main_contact")},
        {QStringLiteral("show_guest_count"), true},
        {QStringLiteral("auto_save_on_close"), false},
        {QStringLiteral("auto_save_on_correspondence"), false},
        {QStringLiteral("auto_save_on_tab_change"), false},
        {QStringLiteral("warn_on_price_change_tentative"), false},
        {QStringLiteral("duplicate_status"), QStringLiteral("original")},
        {QStringLiteral("split_extra_items"), QStringLiteral("standard")},
        {QStringLiteral("split_empty_packages"), QStringLiteral("keep")},
        {QStringLiteral("arrival_price_for_stay"), false},
    };
    for (const StatusRow &row : priorityRows()) {
        // Overbooking and the three actions below count as allowed while absent, for every status
        // including "blocked".
        keys.append({statusKey("overbooking_%1", row.key), true});
        for (const char *pattern : {"action_%1_move", "action_%1_extend", "action_%1_delete"})
            keys.append({statusKey(pattern, row.key), true});
        // Adding to and removing from a group have separate keys, both starting at "Keine
        // Änderung", so no discount source applies until one is chosen.
        keys.append({statusKey("discount_group_add_%1", row.key), groupDiscountSources().first()});
        keys.append({statusKey("discount_group_remove_%1", row.key), groupDiscountSources().first()});
    }
    // Only these five statuses get a contact discount key; looking up "discount_contact_blocked"
    // in the list gives an invalid value.
    for (const StatusRow &row : contactDiscountRows())
        keys.append({statusKey("discount_contact_%1", row.key), false});
    return keys;
}

// Shares its settings group with invoiceOptionKeys(). The two lists have no key in common, and a
// new key must keep it that way, or both pages would write the same entry.
QList<SettingsKey> numberRangeKeys()
{
    return {
        // Invoice numbers carry no prefix until one is chosen.
        {QStringLiteral("invoice_prefix"), QString()},
        {QStringLiteral("invoice_year"), true},
        {QStringLiteral("invoice_start"), 1},
    };
}

QList<SettingsKey> invoiceOptionKeys()
{
    // The literals fix the type each QVariant holds: 14 days is an int, while 19.0 is a double so
    // that the VAT rate can carry decimals.
    return {
        {QStringLiteral("show_invoice_date"), true},
        {QStringLiteral("show_invoice_number"), true},
        {QStringLiteral("show_vat"), true},
        {QStringLiteral("show_bank_details"), true},
        {QStringLiteral("auto_invoice_checkout"), false},
        {QStringLiteral("payment_due_days"), 14},
        {QStringLiteral("default_vat_rate"), 19.0},
        {QStringLiteral("invoice_subject"), QString()},
        {QStringLiteral("invoice_footer"), QString()},
        {QStringLiteral("bank_details"), QString()},
    };
}

QList<SettingsKey> paymentKeys()
{
    // Without a stored name the first method is shown.
    return {{QStringLiteral("default_method"), QString()}};
}

QList<SettingsKey> taxKeys()
{
    // The model computes no city tax unless it is switched on.
    return {{QStringLiteral("city_tax_enabled"), false}};
}

// "currency" holds a display text with its symbol, whereas "base_currency" holds the bare code,
// the form in which ExchangeRateService keeps its base. The two are not interchangeable.
QList<SettingsKey> currencyKeys()
{
    // The program-wide currency format and the exchange rates assume these.
    return {
        {QStringLiteral("currency"), QStringLiteral("EUR (€)")},
        {QStringLiteral("decimals"), 2},
        {QStringLiteral("symbol_position"), 0},
        {QStringLiteral("thousands_separator"), true},
        {QStringLiteral("base_currency"), QStringLiteral("EUR")},
    };
}

QList<SettingsKey> printKeys()
{
    // The document printer's margin and paper are these; nothing else
    // reads the texts and fonts yet.
    return {
        {QStringLiteral("letterhead"), QString()},
        {QStringLiteral("footer"), QString()},
        {QStringLiteral("font_family"), QStringLiteral("Arial")},
        {QStringLiteral("font_size"), 11},
        {QStringLiteral("margin"), 15},
        {QStringLiteral("show_logo"), false},
        {QStringLiteral("logo_path"), QString()},
        {QStringLiteral("paper_size"), QStringLiteral("A4")},
    };
}

QList<SettingsKey> letterLayoutKeys()
{
    return {{QStringLiteral("default_letter_layout_id"), QString()}};
}

QList<SettingsKey> emailKeys()
{
    // No server means mail is not configured; the sender refuses to send.
    return {
        {QStringLiteral("smtp_server"), QString()},
        {QStringLiteral("smtp_port"), 587},
        {QStringLiteral("email_user"), QString()},
        {QStringLiteral("email_password"), QString()},
        {QStringLiteral("email_tls"), true},
        {QStringLiteral("email_encryption"), QStringLiteral("auto")},
    };
}

QList<SettingsKey> guestKeys()
{
    // The address format falls back to the German source name of the "DE" row in
    // addressCountries(), not to its code.
    return {
        {QStringLiteral("auto_create_guest"), false},
        // The guest window looks for duplicates unless told not to.
        {QStringLiteral("duplicate_detection"), true},
        {QStringLiteral("default_address_format"), QStringLiteral("Deutschland")},
    };
}

QList<SettingsKey> senderKeys()
{
    QList<SettingsKey> keys;
    // Every sender field falls back to empty text, so a plain list of names is enough. The names
    // are read as Latin-1 and should stay ASCII.
    for (const char *key : {"company", "street", "zip", "city", "country", "phone", "email", "website", "tax_number",
                            "tax_id", "qr_iban"})
        keys.append({QString::fromLatin1(key), QString()});
    return keys;
}

QList<SettingsKey> backupKeys()
{
    return {
        {QStringLiteral("auto_backup"), true},
        // The auto-save's own defaults: every 5 minutes, into "backups"
        // beside the data file when no path is set.
        {QStringLiteral("backup_interval"), 5},
        {QStringLiteral("backup_path"), QString()},
    };
}

QList<Country> addressCountries()
{
    return {
        {QStringLiteral("DE"), QT_TRANSLATE_NOOP("SettingsWindow", "Deutschland")},
        {QStringLiteral("AT"), QT_TRANSLATE_NOOP("SettingsWindow", "Österreich")},
        {QStringLiteral("CH"), QT_TRANSLATE_NOOP("SettingsWindow", "Schweiz")},
        {QStringLiteral("INT"), QT_TRANSLATE_NOOP("SettingsWindow", "International")},
    };
}

// Called without arguments, it gives an empty template with the postcode before the city, through
// the defaults declared in the header.
QVariantMap addressFormatEntry(const QString &templateText, bool zipBeforeCity)
{
    return {{QStringLiteral("template"), templateText}, {QStringLiteral("zip_before_city"), zipBeforeCity}};
}

// Searches from the front with an exact, case-sensitive comparison, and the first match wins. An
// invalid result does not prove the key is unlisted: an entry may itself hold an invalid value, as
// "password" does in OptionKeys::proxyKeys().
QVariant whenAbsent(const QList<SettingsKey> &keys, const QString &key)
{
    for (const SettingsKey &entry : keys) {
        if (entry.key == key)
            return entry.whenAbsent;
    }
    return QVariant();
}

} // namespace SettingsCatalogue
