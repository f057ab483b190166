/*
 * Holds the one table that ties each entry of the settings window's category list to the function
 * that creates its page. The window walks it to fill the list, then uses a row's index both to
 * find the maker here and to keep the built page in its own slot. Makers are plain function
 * pointers, so nothing is constructed until the window calls one. The page headers are needed
 * because taking a maker's address instantiates the template that creates that page class.
 */
#include "settings_ui/settingscategories.h"

#include "settings_ui/addressformatpage.h"
#include "settings_ui/apiaccesspage.h"
#include "settings_ui/backuppage.h"
#include "settings_ui/bookingspage.h"
#include "settings_ui/currencypage.h"
#include "settings_ui/emailpage.h"
#include "settings_ui/guestfunctionspage.h"
#include "settings_ui/integrationpages.h"
#include "settings_ui/invoiceoptionspage.h"
#include "settings_ui/letterlayoutpage.h"
#include "settings_ui/numberrangespage.h"
#include "settings_ui/occupancyplanpage.h"
#include "settings_ui/optionpages.h"
#include "settings_ui/paymentmethodspage.h"
#include "settings_ui/printpage.h"
#include "settings_ui/senderaddresspage.h"
#include "settings_ui/taxespage.h"
#include "settings_ui/templatelistpages.h"

#include <QCoreApplication>

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference and the row indexes stay valid throughout.
const QList<SettingsCategory> &settingsCategories()
{
    // Position is meaning here: row 0 is the page the window opens with, and row 8, "Drucken/PDF",
    // leads to PrintPage. QT_TRANSLATE_NOOP only marks the text for translation and stores the
    // German literal; the window translates it later under the same "SettingsWindow" context, so
    // the two must agree. Rows that share a class differ in the extra template argument, which is
    // passed to the constructor between store and parent: the TSE row ends up as new
    // DeviceConnectionPage(store, Tse, parent).
    static const QList<SettingsCategory> categories{
        {QT_TRANSLATE_NOOP("SettingsWindow", "Belegungsplan"), &makeSettingsPage<OccupancyPlanPage>},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Buchungen"), &makeSettingsPage<BookingsPage>},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Steuern"), &makeSettingsPage<TaxesPage>},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Zahlungsarten"), &makeSettingsPage<PaymentMethodsPage>},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Währung"), &makeSettingsPage<CurrencyPage>},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Nummernkreise"), &makeSettingsPage<NumberRangesPage>},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Gastfunktionen"), &makeSettingsPage<GuestFunctionsPage>},
        {QT_TRANSLATE_NOOP("SettingsWindow", "E-Mail-Versand"), &makeSettingsPage<EmailPage>},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Drucken/PDF"), &makeSettingsPage<PrintPage>},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Brieflayout"), &makeSettingsPage<LetterLayoutPage>},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Absenderadresse"), &makeSettingsPage<SenderAddressPage>},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Länderadressformat"), &makeSettingsPage<AddressFormatPage>},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Rückbestätigungsoptionen"), &makeSettingsPage<ConfirmationPage>},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Anzahlungsoptionen"), &makeSettingsPage<DownPaymentPage>},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Rechnungsoptionen"), &makeSettingsPage<InvoiceOptionsPage>},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Rechnungsvorlagen"), &makeSettingsPage<InvoiceTemplatePage>},
        {QT_TRANSLATE_NOOP("SettingsWindow", "E-Mail-Vorlagen"), &makeSettingsPage<EmailTemplatePage>},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Backup"), &makeSettingsPage<BackupPage>},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Updates"), &makeSettingsPage<UpdatePage>},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Proxy-Einstellungen"), &makeSettingsPage<ProxyPage>},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Buchhaltungsexport"), &makeSettingsPage<AccountingExportPage>},
        {QT_TRANSLATE_NOOP("SettingsWindow", "KassenSichV TSE"),
         &makeSettingsPage<DeviceConnectionPage, DeviceConnectionPage::Tse>},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Kassa Austria RKSV"),
         &makeSettingsPage<DeviceConnectionPage, DeviceConnectionPage::Rksv>},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Hotelschließsysteme"),
         &makeSettingsPage<OutsideSystemPage, OutsideSystemPage::LockSystem>},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Kassensysteme"),
         &makeSettingsPage<OutsideSystemPage, OutsideSystemPage::PosSystem>},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Elektr. Meldeschein"),
         &makeSettingsPage<DeviceConnectionPage, DeviceConnectionPage::Meldeschein>},
        {QT_TRANSLATE_NOOP("SettingsWindow", "API / OAuth2"), &makeSettingsPage<ApiAccessPage>},
    };
    return categories;
}
