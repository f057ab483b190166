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
    form()->addRow(tr("Exportformat:"), bindComboText(combo({QStringLiteral("DATEV-CSV"), QStringLiteral("CSV"),
                                                              QStringLiteral("XML")}),
                                                       QStringLiteral("format")));
    form()->addRow(tr("Kontenrahmen:"),
                   bindComboText(combo({QStringLiteral("SKR03"), QStringLiteral("SKR04")}),
                                 QStringLiteral("chart_of_accounts")));
    form()->addRow(tr("Export-Verzeichnis:"), bindLine(new QLineEdit, QStringLiteral("export_path")));
}

DeviceConnectionPage::DeviceConnectionPage(DataStore *store, ModelData::SettingsGroup group,
                                           QList<SettingsKey> catalogue, const QString &title,
                                           const QString &switchText, const QString &idLabel, const QString &idKey,
                                           QWidget *parent)
    : OptionPage(store, group, std::move(catalogue), title, parent)
{
    pageLayout()->insertWidget(0, createHardwareApiHint(this));
    form()->addRow(QString(), bindCheck(new QCheckBox(switchText), QStringLiteral("enabled")));
    form()->addRow(idLabel, bindLine(new QLineEdit, idKey));
    form()->addRow(tr("API-URL:"), bindLine(new QLineEdit, QStringLiteral("api_url")));
}

TsePage::TsePage(DataStore *store, QWidget *parent)
    : DeviceConnectionPage(store, ModelData::TseSettings, OptionKeys::tseKeys(), tr("KassenSichV TSE"),
                           tr("TSE-Anbindung aktivieren"), tr("Seriennummer:"), QStringLiteral("serial_number"),
                           parent)
{
}

RksvPage::RksvPage(DataStore *store, QWidget *parent)
    : DeviceConnectionPage(store, ModelData::RksvSettings, OptionKeys::rksvKeys(), tr("Kassa Austria RKSV"),
                           tr("RKSV-Anbindung aktivieren"), tr("Kassen-ID:"), QStringLiteral("cash_register_id"),
                           parent)
{
}

void OutsideSystemPage::addSystemRows(const QStringList &vendors, const QString &fileInterface,
                                      const QString &mappingLabel, const QString &mappingExample,
                                      const QString &mappingKey)
{
    form()->addRow(tr("Systemtyp:"),
                   bindComboText(combo(QStringList{tr("Keines")} + vendors + QStringList{tr("Andere")}),
                                 QStringLiteral("system_type")));
    const QStringList interfaces{QStringLiteral("REST API"), fileInterface, QStringLiteral("PMS-Schnittstelle")};
    form()->addRow(tr("Schnittstelle:"), bindComboText(combo(interfaces), QStringLiteral("interface_type")));
    form()->addRow(mappingLabel, bindPlainText(mapping(mappingExample), mappingKey));
}

LockSystemPage::LockSystemPage(DataStore *store, QWidget *parent)
    : OutsideSystemPage(store, ModelData::LockSystemSettings, OptionKeys::lockSystemKeys(), tr("Hotelschließsysteme"),
                        parent)
{
    addSystemRows({QStringLiteral("Salto"), QStringLiteral("Assa Abloy")}, QStringLiteral("Datei-Export"),
                  tr("Zimmer-Zuordnung:"), QStringLiteral("101=Zimmer-101\n102=Zimmer-102"),
                  QStringLiteral("room_mapping"));
}

PosSystemPage::PosSystemPage(DataStore *store, QWidget *parent)
    : OutsideSystemPage(store, ModelData::PosSystemSettings, OptionKeys::posSystemKeys(), tr("Kassensysteme"), parent)
{
    addSystemRows({QStringLiteral("Lightspeed"), QStringLiteral("Gastrofix")}, QStringLiteral("Datei-Import"),
                  tr("Artikel-Mapping:"), QStringLiteral("Frühstück=ART001\nMinibar=ART002"),
                  QStringLiteral("article_mapping"));
}

MeldescheinPage::MeldescheinPage(DataStore *store, QWidget *parent)
    : DeviceConnectionPage(store, ModelData::MeldescheinSettings, OptionKeys::meldescheinKeys(),
                           tr("Elektr. Meldeschein"), tr("Elektronischen Meldeschein aktivieren"), tr("Objekt-ID:"),
                           QStringLiteral("property_id"), parent)
{
}
