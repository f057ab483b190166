/*
 * Builds the settings pages for accounting export, fiscal and registration devices, and outside
 * systems such as locks and tills. The device and system pages each serve several variants: an
 * enum value picks a row from a constant table, which supplies the settings group, the key
 * catalogue, the texts and the variant's own key. The constructors then bind the fields to these
 * keys, and the base class does the rest.
 */
#include "settings_ui/integrationpages.h"

#include "settings/optionkeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <utility>

// A free function has no translation context of its own, so the text is looked up under QObject.
// The parent owns the label.
QLabel *createHardwareApiHint(QWidget *parent)
{
    auto *hint = new QLabel(QObject::tr("Hinweis: Die Hardware-API ist derzeit ein Stub. Eine echte Anbindung "
                                        "erfordert Partner-Lizenz und Geräteintegration."),
                            parent);
    hint->setObjectName(QStringLiteral("hardwareApiHint"));
    hint->setWordWrap(true);
    hint->setProperty("variant", QStringLiteral("secondary"));
    return hint;
}

namespace {

// The box has no parent yet; the form layout it is added to gives it one.
QComboBox *combo(const QStringList &entries)
{
    auto *box = new QComboBox;
    box->addItems(entries);
    return box;
}

QPlainTextEdit *mapping(const QString &placeholder)
{
    auto *edit = new QPlainTextEdit;
    edit->setPlaceholderText(placeholder);
    return edit;
}

} // namespace

AccountingExportPage::AccountingExportPage(DataStore *store, QWidget *parent)
    : OptionPage(store, ModelData::AccountingExportSettings, OptionKeys::accountingExportKeys(),
                 tr("Buchhaltungsexport"), parent)
{
    // Format and chart names are not passed through tr(), so they read the same in each language.
    form()->addRow(tr("Exportformat:"), bindComboText(combo({QStringLiteral("DATEV-CSV"), QStringLiteral("CSV"),
                                                              QStringLiteral("XML")}),
                                                       QStringLiteral("format")));
    form()->addRow(tr("Kontenrahmen:"),
                   bindComboText(combo({QStringLiteral("SKR03"), QStringLiteral("SKR04")}),
                                 QStringLiteral("chart_of_accounts")));
    form()->addRow(tr("Export-Verzeichnis:"), bindLine(QStringLiteral("export_path")));
}

namespace {

// What tells the devices apart, in the order of DeviceConnectionPage::Device;
// the texts are translated in the page's context.
struct DeviceTexts {
    ModelData::SettingsGroup group;
    // A function instead of a finished list: the table holds just its address, and the keys are
    // built when a page is constructed.
    QList<SettingsKey> (*catalogue)();
    // QT_TRANSLATE_NOOP in the table merely marks a text for translation; tr() in the constructor
    // translates it when the page is built.
    const char *title;
    const char *switchText;
    const char *idLabel;
    // A settings key, so it is used as it stands and never translated.
    const char *idKey;
};

// Indexed directly by the enum: Rksv is 1 and picks the second row, with the key
// "cash_register_id". A new device needs its row at the same position as its enum value.
const DeviceTexts devices[] = {
    {ModelData::TseSettings, &OptionKeys::tseKeys, QT_TRANSLATE_NOOP("DeviceConnectionPage", "KassenSichV TSE"),
     QT_TRANSLATE_NOOP("DeviceConnectionPage", "TSE-Anbindung aktivieren"),
     QT_TRANSLATE_NOOP("DeviceConnectionPage", "Seriennummer:"), "serial_number"},
    {ModelData::RksvSettings, &OptionKeys::rksvKeys, QT_TRANSLATE_NOOP("DeviceConnectionPage", "Kassa Austria RKSV"),
     QT_TRANSLATE_NOOP("DeviceConnectionPage", "RKSV-Anbindung aktivieren"),
     QT_TRANSLATE_NOOP("DeviceConnectionPage", "Kassen-ID:"), "cash_register_id"},
    {ModelData::MeldescheinSettings, &OptionKeys::meldescheinKeys,
     QT_TRANSLATE_NOOP("DeviceConnectionPage", "Elektr. Meldeschein"),
     QT_TRANSLATE_NOOP("DeviceConnectionPage", "Elektronischen Meldeschein aktivieren"),
     QT_TRANSLATE_NOOP("DeviceConnectionPage", "Objekt-ID:"), "property_id"},
};

// What tells the outside systems apart, in the order of
// OutsideSystemPage::System: the vendors between "Keines" and "Andere", the
// file interface between "REST API" and "PMS-Schnittstelle", the mapping.
struct SystemTexts {
    ModelData::SettingsGroup group;
    QList<SettingsKey> (*catalogue)();
    const char *title;
    // Proper names, shown untranslated.
    const char *vendors[2];
    const char *fileInterface;
    const char *mappingLabel;
    // Shown as a placeholder, one name=value pair on each line; it is never stored as a mapping.
    const char *mappingExample;
    const char *mappingKey;
};

// Indexed by OutsideSystemPage::System, so PosSystem, which is 1, has to be the second row.
const SystemTexts systems[] = {
    {ModelData::LockSystemSettings, &OptionKeys::lockSystemKeys,
     QT_TRANSLATE_NOOP("OutsideSystemPage", "Hotelschließsysteme"), {"Salto", "Assa Abloy"}, "Datei-Export",
     QT_TRANSLATE_NOOP("OutsideSystemPage", "Zimmer-Zuordnung:"), "101=Zimmer-101\n102=Zimmer-102", "room_mapping"},
    {ModelData::PosSystemSettings, &OptionKeys::posSystemKeys, QT_TRANSLATE_NOOP("OutsideSystemPage", "Kassensysteme"),
     {"Lightspeed", "Gastrofix"}, "Datei-Import", QT_TRANSLATE_NOOP("OutsideSystemPage", "Artikel-Mapping:"),
     "Frühstück=ART001\nMinibar=ART002", "article_mapping"},
};

} // namespace

// The base class needs the group, keys and title before the body runs, so the table is indexed in
// the initialiser as well. There is no range check: the enum value must have a row.
DeviceConnectionPage::DeviceConnectionPage(DataStore *store, Device device, QWidget *parent)
    : OptionPage(store, devices[device].group, devices[device].catalogue(), tr(devices[device].title), parent)
{
    const DeviceTexts &texts = devices[device];
    // Position 0 puts the hint above what the base class has already laid out.
    pageLayout()->insertWidget(0, createHardwareApiHint(this));
    // With an empty label text the form creates no label, and the check box sits in the field
    // column.
    form()->addRow(QString(), bindCheck(new QCheckBox(tr(texts.switchText)), QStringLiteral("enabled")));
    form()->addRow(tr(texts.idLabel), bindLine(QString::fromLatin1(texts.idKey)));
    form()->addRow(tr("API-URL:"), bindLine(QStringLiteral("api_url")));
}

OutsideSystemPage::OutsideSystemPage(DataStore *store, System system, QWidget *parent)
    : OptionPage(store, systems[system].group, systems[system].catalogue(), tr(systems[system].title), parent)
{
    const SystemTexts &texts = systems[system];
    // The vendors stand between two translated entries, giving four choices for each system.
    const QStringList vendors{tr("Keines"), QString::fromUtf8(texts.vendors[0]), QString::fromUtf8(texts.vendors[1]),
                              tr("Andere")};
    form()->addRow(tr("Systemtyp:"), bindComboText(combo(vendors), QStringLiteral("system_type")));
    // The middle entry is the one that varies: "Datei-Export" for locks, "Datei-Import" for tills.
    const QStringList interfaces{QStringLiteral("REST API"), QString::fromUtf8(texts.fileInterface),
                                 QStringLiteral("PMS-Schnittstelle")};
    form()->addRow(tr("Schnittstelle:"), bindComboText(combo(interfaces), QStringLiteral("interface_type")));
    // The example goes through fromUtf8 because it can contain umlauts, as in "Frühstück"; the key
    // is plain ASCII.
    form()->addRow(tr(texts.mappingLabel), bindPlainText(mapping(QString::fromUtf8(texts.mappingExample)),
                                                         QString::fromLatin1(texts.mappingKey)));
}
