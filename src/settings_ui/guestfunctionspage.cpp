/*
 * Binds two check boxes for guest handling and the default address format to the guest settings;
 * loading and saving are left to the base class.
 */
#include "settings_ui/guestfunctionspage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

GuestFunctionsPage::GuestFunctionsPage(DataStore *store, QWidget *parent)
    : SettingsPage(store, ModelData::GuestSettings, SettingsCatalogue::guestKeys(), parent)
{
    auto *form = addFormBox(tr("Gastfunktionen"));
    // The empty label fills the label column, so the check box lines up with the fields below
    // instead of starting at the left edge.
    form->addRow(new QLabel, bindCheck(new QCheckBox(tr("Gast automatisch bei neuer Buchung anlegen")),
                                       QStringLiteral("auto_create_guest")));
    form->addRow(new QLabel, bindCheck(new QCheckBox(tr("Duplikat-Erkennung (Name, E-Mail, Geburtsdatum)")),
                                       QStringLiteral("duplicate_detection")));
    auto *format = new QComboBox;
    format->addItems({tr("Deutschland"), tr("Österreich"), tr("Schweiz"), tr("International")});
    form->addRow(tr("Standard-Adressformat:"), bindComboText(format, QStringLiteral("default_address_format")));
}
