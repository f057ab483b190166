/*
 * Runs the form for one season, new or existing. The constructor copies the given season into
 * m_season and fills the fields from it. OK leads to onAccept, which validates the fields,
 * collects them with entered(), asks the caller's check and only then replaces m_season and
 * closes. Until that point season() returns the values the form opened with.
 */
#include "masterdata_ui/seasondialog.h"

#include "masterdata_ui/pricefields.h"

#include "ui/messageprompt.h"
#include "ui/widgethelpers.h"
#include "foundation/money.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

SeasonDialog::SeasonDialog(const SeasonalPrice *season, QWidget *parent)
    : QDialog(parent)
{
    if (season)
        m_season = *season;
    // An id above 0 marks a season that already exists; here it decides only the title.
    m_editing = m_season.id > 0;
    setWindowTitle(m_editing ? tr("Saison bearbeiten") : tr("Saison hinzufügen"));
    setMinimumWidth(350);
    // Comes after m_season is set, because the fields take their first values from it.
    setupUi();
}

void SeasonDialog::setupUi()
{
    auto *form = new QFormLayout(this);
    m_nameEdit = new QLineEdit(m_season.name, this);
    m_fromEdit = PriceFields::dateEdit(this, m_season.start_date);
    m_toEdit = PriceFields::dateEdit(this, m_season.end_date);
    m_priceSpin = PriceFields::euroSpinBox(this, Money::toEuros(m_season.price));
    m_weekendPriceSpin = PriceFields::euroSpinBox(this, Money::toEuros(m_season.weekend_price));
    m_minNightsSpin = PriceFields::nightsSpinBox(this, m_season.min_nights);
    m_notesEdit = new QLineEdit(m_season.notes, this);
    form->addRow(tr("Name:"), m_nameEdit);
    form->addRow(tr("Von:"), m_fromEdit);
    form->addRow(tr("Bis:"), m_toEdit);
    form->addRow(tr("Preis:"), m_priceSpin);
    form->addRow(tr("Wochenendpreis:"), m_weekendPriceSpin);
    form->addRow(tr("Min. Nächte:"), m_minNightsSpin);
    form->addRow(tr("Notizen:"), m_notesEdit);

    form->addRow(okCancelButtons(this, [this] { onAccept(); }));
}

SeasonalPrice SeasonDialog::entered() const
{
    // Starts from the opening season so that values without a field, such as the id and room type,
    // survive; the caller's overlap check compares both.
    SeasonalPrice season = m_season;
    season.name = m_nameEdit->text(); // as typed
    season.start_date = m_fromEdit->date();
    season.end_date = m_toEdit->date();
    season.price = Money::fromEuros(m_priceSpin->value());
    season.weekend_price = Money::fromEuros(m_weekendPriceSpin->value());
    season.min_nights = m_minNightsSpin->value();
    season.notes = m_notesEdit->text();
    return season;
}

bool SeasonDialog::validate()
{
    // A name of blanks only is refused, though entered() keeps blanks around a real name.
    if (m_nameEdit->text().trimmed().isEmpty()) {
        MessagePrompt::warning(this, tr("Validierung"), tr("Bitte einen Namen eingeben."));
        return false;
    }
    // Equal dates pass, giving a season of one day.
    if (m_fromEdit->date() > m_toEdit->date()) {
        MessagePrompt::warning(this, tr("Validierung"), tr("Startdatum muss vor oder gleich dem Enddatum sein."));
        return false;
    }
    return true;
}

void SeasonDialog::onAccept()
{
    if (!validate())
        return;
    const SeasonalPrice season = entered();
    if (m_check && !m_check(season, this))
        return; // stays open with what was typed
    m_season = season;
    accept();
}
