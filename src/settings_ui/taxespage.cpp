/*
 * Builds a settings page from two group boxes, a table of VAT rates and a list of cities with an
 * editor for the selected city's tax rule. User actions run through slots that write to the
 * store's reference data and then emit edited(). Only the city-tax checkbox is bound to a settings
 * key instead. The rate and rule edits work on a copy of the stored record, change one field and
 * save the whole record. The city editor is thrown away and rebuilt whenever the current city
 * changes, so its widgets start from the stored rule. load() has to run to bring the rates and the
 * city selection up to date.
 */
#include "settings_ui/taxespage.h"

#include "foundation/numbertext.h"
#include "model/datastore.h"
#include "model/referencedata.h"
#include "settings_ui/citytaxlistmodel.h"
#include "settings_ui/pagelayout.h"
#include "settings_ui/vatratetablemodel.h"
#include "ui/amountspinbox.h"
#include "ui/messageprompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A combo box of (text, stored value) items showing `stored`, or its first
// item when no value matches.
QComboBox *valueCombo(const QList<QPair<QString, QVariant>> &items, const QVariant &stored)
{
    auto *combo = new QComboBox;
    for (const auto &item : items)
        combo->addItem(item.first, item.second);
    // findData() gives -1 for a value that no item carries, and qMax turns that into row 0.
    // Callers connect their signals after this, so falling back to the first item shows it without
    // storing it.
    combo->setCurrentIndex(qMax(0, combo->findData(stored)));
    return combo;
}

} // namespace

// Puts the widgets together and connects them, while the rate table and the city selection are
// brought up to date in load().
TaxesPage::TaxesPage(DataStore *store, QWidget *parent)
    : SettingsPage(store, ModelData::TaxSettings, SettingsCatalogue::taxKeys(), parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget *scroll = nullptr;
    QVBoxLayout *column = PageLayout::scrollingColumn(scroll);
    outer->addWidget(scroll);

    auto *vat = new QGroupBox(tr("Mehrwertsteuer"));
    auto *vatLayout = new QVBoxLayout(vat);
    vatLayout->addWidget(PageLayout::wrappedLabel(tr("Spezifizieren Sie beliebig viele Mehrwertsteuersätze:")));
    m_vatModel = new VatRateTableModel(this);
    m_vatModel->setDataStore(store);
    m_vatRates = new QTableView;
    m_vatRates->setObjectName(QStringLiteral("vatRates"));
    m_vatRates->setModel(m_vatModel);
    m_vatRates->horizontalHeader()->setStretchLastSection(true);
    m_vatRates->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The table model doesn't write the store for these two signals' edits here; the slots check
    // the input and do the writing.
    connect(m_vatModel, &VatRateTableModel::cellEdited, this, &TaxesPage::vatCellChanged);
    connect(m_vatModel, &VatRateTableModel::defaultChosen, this, &TaxesPage::makeDefault);
    vatLayout->addWidget(m_vatRates);
    QPushButton *addRate = PageLayout::smallButton(QStringLiteral("+"), QStringLiteral("addVatRate"));
    connect(addRate, &QPushButton::clicked, this, &TaxesPage::addVatRate);
    vatLayout->addLayout(PageLayout::buttonRow({addRate}));
    column->addWidget(vat);

    auto *city = new QGroupBox(tr("Übernachtungssteuer (Bettensteuer, CityTax)"));
    auto *cityLayout = new QVBoxLayout(city);
    // The only control on this page that goes through the settings key mechanism. Everything below
    // it writes city rules directly.
    cityLayout->addWidget(bindCheck(new QCheckBox(tr("Übernachtungssteuer (Bettensteuer, CityTax) aktivieren")),
                                    QStringLiteral("city_tax_enabled")));
    auto *splitter = new QSplitter(Qt::Horizontal);
    auto *left = new QWidget;
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(tr("Städte:")));
    m_cityModel = new CityTaxListModel(this);
    m_cityModel->setDataStore(store);
    m_cities = new QListView;
    m_cities->setObjectName(QStringLiteral("cities"));
    m_cities->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_cities->setModel(m_cityModel);
    // setModel() gives the view a new selection model, so this connection has to come after it.
    // showCity() ignores the signal's two indexes and reads the current city from the view.
    connect(m_cities->selectionModel(), &QItemSelectionModel::currentChanged, this, &TaxesPage::showCity);
    leftLayout->addWidget(m_cities);
    QPushButton *addCity = PageLayout::smallButton(QStringLiteral("+"), QStringLiteral("addCity"));
    connect(addCity, &QPushButton::clicked, this, &TaxesPage::addCity);
    QPushButton *removeCity = PageLayout::smallButton(QStringLiteral("-"), QStringLiteral("removeCity"));
    connect(removeCity, &QPushButton::clicked, this, &TaxesPage::removeCity);
    leftLayout->addLayout(PageLayout::buttonRow({addCity, removeCity}));
    // The frame that stays in the splitter while the editors inside it come and go. It is hidden
    // until a city is chosen, which leaves the whole width to the list.
    m_editorPanel = new QWidget;
    m_editorPanel->setObjectName(QStringLiteral("cityEditorPanel"));
    m_editorLayout = new QVBoxLayout(m_editorPanel);
    m_editorLayout->setContentsMargins(15, 0, 0, 0);
    m_editorPanel->hide();
    splitter->addWidget(left);
    splitter->addWidget(m_editorPanel);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);
    cityLayout->addWidget(splitter);
    column->addWidget(city);
    column->addStretch();
}

// Refreshes both lists under whileLoading(), because vatCellChanged() and makeDefault() drop
// whatever arrives while isLoading() is true. Otherwise filling the page could count as an edit.
void TaxesPage::load()
{
    whileLoading([this] {
        refreshVatRates();
        refreshCities();
    });
    SettingsPage::load();
}

void TaxesPage::refreshVatRates()
{
    if (!store())
        return;
    m_vatModel->reload();
    m_vatRates->resizeColumnsToContents();
}

// Asks for name, abbreviation and percentage in turn. The rate is saved only after the third
// answer, so cancelling any dialog, or leaving one of the two texts empty, stores nothing.
void TaxesPage::addVatRate()
{
    if (!store())
        return;
    const QString title = tr("Neuer MwSt-Satz");
    bool ok = false;
    const QString name = QInputDialog::getText(this, title, tr("Bezeichnung:"), QLineEdit::Normal, QString(), &ok);
    if (!ok || name.isEmpty())
        return;
    const QString abbreviation =
        QInputDialog::getText(this, title, tr("Kürzel:"), QLineEdit::Normal, QString(), &ok);
    if (!ok || abbreviation.isEmpty())
        return;
    // Starts at 19, accepts 0 to 100 with two decimals and steps by 1. The dialog keeps the range
    // itself, so no further check follows, unlike in vatCellChanged().
    const double percent = QInputDialog::getDouble(this, title, tr("Satz in %:"), 19, 0, 100, 2, &ok, {}, 1);
    if (!ok)
        return;
    VatRate rate;
    rate.name = name;
    rate.abbreviation = abbreviation;
    rate.rate = percent;
    store()->reference().saveVatRate(rate);
    m_vatRates->resizeColumnsToContents();
    emit edited();
}

// Takes the text typed into one cell, puts it into a copy of the rate and saves that copy. An id
// the store no longer knows is ignored.
void TaxesPage::vatCellChanged(int id, int column, const QString &text)
{
    if (isLoading() || !store())
        return;
    const VatRate *found = store()->reference().vatRateById(id);
    if (!found)
        return;
    VatRate rate = *found;
    if (column == VatRateTableModel::NameColumn) {
        rate.name = text;
    } else if (column == VatRateTableModel::AbbreviationColumn) {
        rate.abbreviation = text;
    } else if (column == VatRateTableModel::RateColumn) {
        // The percent sign is optional: "7,5 %" loses the sign and the trailing space and reaches
        // the parser as "7,5". Text that is no number, or a value such as 120, ends in the warning
        // below before anything is saved.
        const std::optional<double> percent = NumberText::parse(QString(text).remove(QLatin1Char('%')).trimmed());
        if (!percent || *percent < 0 || *percent > 100) {
            // Never stored as 0: the table keeps showing the old rate.
            MessagePrompt::warning(this, tr("Ungültiger Steuersatz"),
                                   tr("Bitte geben Sie einen Steuersatz zwischen 0 und 100 ein, zum Beispiel 7,5."));
            return;
        }
        rate.rate = *percent;
    }
    store()->reference().updateVatRate(rate);
    m_vatRates->resizeColumnsToContents();
    emit edited();
}

void TaxesPage::makeDefault(int rateId)
{
    if (!store() || isLoading())
        return;
    store()->reference().setDefaultVatRate(rateId);
    emit edited();
}

// Takes the selection off the list and closes the editor with it.
void TaxesPage::refreshCities()
{
    if (!store())
        return;
    // After loading, and after a change of the list here, no city is chosen.
    m_cities->setCurrentIndex(QModelIndex());
    // Needed although the selection change already calls it: when no city was current, clearing
    // the index changes nothing and no signal comes.
    showCity();
}

// Stores a rule that has only its name set; the other fields keep the defaults of CityTaxConfig.
// The user then selects the city to fill them in.
void TaxesPage::addCity()
{
    if (!store())
        return;
    bool ok = false;
    const QString name =
        QInputDialog::getText(this, tr("Neue Stadt"), tr("Stadtname:"), QLineEdit::Normal, QString(), &ok);
    if (!ok || name.isEmpty())
        return;
    CityTaxConfig config;
    config.city_name = name;
    store()->reference().saveCityTaxConfig(config);
    refreshCities();
    emit edited();
}

// Removes the current city's rule. refreshCities() follows so that the editor, whose controls
// still carry the removed name, is closed as well.
void TaxesPage::removeCity()
{
    if (!store() || currentCity().isEmpty())
        return;
    store()->reference().removeCityTaxConfig(currentCity());
    refreshCities();
    emit edited();
}

// Runs on each change of the current city and from refreshCities(). The panel is visible exactly
// when an editor exists.
void TaxesPage::showCity()
{
    // One editor at a time: the selected city's, built from its stored rule.
    delete m_editor;
    // Cleared at once because no new editor may follow, either without a current city or when
    // createCityEditor() finds no rule. The pointer would otherwise be deleted a second time on
    // the next call.
    m_editor = nullptr;
    const QString city = currentCity();
    if (store() && !city.isEmpty())
        m_editor = createCityEditor(city);
    if (m_editor)
        m_editorLayout->addWidget(m_editor);
    m_editorPanel->setVisible(m_editor != nullptr);
}

// The text shown in the list doubles as the key for looking up the rule, so a change to what the
// model displays would break the lookups. An invalid index yields an invalid QVariant, which turns
// into an empty string.
QString TaxesPage::currentCity() const
{
    return m_cities->currentIndex().data().toString();
}

// Builds the form for one rule, or returns null when the store has none for the city. Each control
// gets its stored value first and its connection afterwards, so building the form saves nothing.
// The connections hold their own copy of the city name and call changeCity() with the name of
// their field.
QWidget *TaxesPage::createCityEditor(const QString &city)
{
    const CityTaxConfig *found = store()->reference().cityTaxConfig(city);
    if (!found)
        return nullptr;
    const CityTaxConfig config = *found;
    auto *editor = new QWidget;
    editor->setObjectName(QStringLiteral("cityEditor"));
    auto *layout = new QVBoxLayout(editor);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *form = new QFormLayout;
    form->setSpacing(8);
    layout->addLayout(form);
    layout->addStretch();

    auto *amount = new AmountSpinBox;
    amount->setObjectName(QStringLiteral("amount"));
    // The range comes before the value because the spin box clamps what it is given to the range
    // in force. It is the same for a percentage and for a fixed amount.
    amount->setRange(0, 100);
    amount->setValue(config.amount);
    connect(amount, &QDoubleSpinBox::valueChanged, this,
            [this, city](double value) { changeCity(city, QStringLiteral("amount"), value); });
    form->addRow(tr("Betrag:"), amount);

    // The field name serves as object name and as the key that changeCity() compares, so both
    // places must use the same spelling. The outer lambda may capture by reference since it runs
    // only inside this function; the inner one outlives it and therefore copies city, field and
    // combo.
    auto addCombo = [&](const QString &label, const QString &field, const QList<QPair<QString, QVariant>> &items,
                        const QVariant &stored) {
        QComboBox *combo = valueCombo(items, stored);
        combo->setObjectName(field);
        connect(combo, &QComboBox::currentIndexChanged, this,
                [this, city, field, combo] { changeCity(city, field, combo->currentData()); });
        form->addRow(label, combo);
    };
    addCombo(tr("Betragstyp:"), QStringLiteral("amountType"),
             {{tr("Prozent vom Zimmerpreis"), QStringLiteral("percentage")},
              {tr("Fixbetrag pro Person/Nacht"), QStringLiteral("fixed")}},
             config.amount_type);
    addCombo(tr("Berechnungsgrundlage:"), QStringLiteral("amountSource"),
             {{tr("Netto-Zimmerpreis"), QStringLiteral("net_lodging")},
              {tr("Brutto-Zimmerpreis"), QStringLiteral("gross_lodging")}},
             config.amount_source);
    addCombo(tr("Zusatzart:"), QStringLiteral("amountAddition"),
             {{tr("Zusätzlich zum Zimmerpreis"), QStringLiteral("additional")},
              {tr("Im Zimmerpreis enthalten"), QStringLiteral("included")}},
             config.amount_addition);

    auto *vatApplicable = new QCheckBox(tr("Mehrwertsteuer anwendbar"));
    vatApplicable->setObjectName(QStringLiteral("vatApplicable"));
    vatApplicable->setChecked(config.vat_applicable);
    connect(vatApplicable, &QCheckBox::toggled, this,
            [this, city](bool on) { changeCity(city, QStringLiteral("vatApplicable"), on); });
    form->addRow(QString(), vatApplicable);

    // Id 0 stands for no VAT rate. It is the first item, so it is also what valueCombo() shows
    // when the rule's rate id matches none of the rates.
    QList<QPair<QString, QVariant>> rates{{tr("— keiner —"), 0}};
    for (const VatRate &rate : store()->reference().vatRates())
        rates.append({QStringLiteral("%1 (%2)").arg(rate.name, NumberText::percent(rate.rate)), rate.id});
    addCombo(tr("MwSt.-Satz:"), QStringLiteral("vatRateId"), rates, config.vat_rate_id);
    addCombo(tr("MwSt.-Zusatzart:"), QStringLiteral("vatAddition"),
             {{tr("Zusätzlich"), QStringLiteral("additional")}, {tr("Im Preis enthalten"), QStringLiteral("included")}},
             config.vat_addition);
    addCombo(tr("Position:"), QStringLiteral("placement"),
             {{tr("Mit der Unterkunft"), QStringLiteral("with_lodging")},
              {tr("Als separater Posten"), QStringLiteral("separate")}},
             config.placement);

    auto *account = new QLineEdit(config.accounting_account);
    account->setObjectName(QStringLiteral("accountingAccount"));
    // textChanged comes with each keystroke, so typing 8400 saves the rule four times, with 8, 84,
    // 840 and 8400.
    connect(account, &QLineEdit::textChanged, this,
            [this, city](const QString &text) { changeCity(city, QStringLiteral("accountingAccount"), text); });
    form->addRow(tr("Buchhaltungskonto:"), account);
    return editor;
}

// Writes one field of a city's rule. The rule is read from the store afresh on each call, so an
// earlier change to another field is kept when the whole record is saved. Without a rule for the
// city nothing happens.
void TaxesPage::changeCity(const QString &city, const QString &field, const QVariant &value)
{
    if (!store())
        return;
    const CityTaxConfig *found = store()->reference().cityTaxConfig(city);
    if (!found)
        return;
    CityTaxConfig config = *found;
    // The value arrives as a QVariant and each branch converts it to the type of its field. A new
    // control in createCityEditor() needs a branch here, since an unmatched name would save the
    // rule unchanged and still report an edit.
    if (field == QLatin1String("amount"))
        config.amount = value.toDouble();
    else if (field == QLatin1String("amountType"))
        config.amount_type = value.toString();
    else if (field == QLatin1String("amountSource"))
        config.amount_source = value.toString();
    else if (field == QLatin1String("amountAddition"))
        config.amount_addition = value.toString();
    else if (field == QLatin1String("vatAddition"))
        config.vat_addition = value.toString();
    else if (field == QLatin1String("placement"))
        config.placement = value.toString();
    else if (field == QLatin1String("accountingAccount"))
        config.accounting_account = value.toString();
    else if (field == QLatin1String("vatApplicable"))
        config.vat_applicable = value.toBool();
    else if (field == QLatin1String("vatRateId"))
        config.vat_rate_id = value.toInt();
    store()->reference().saveCityTaxConfig(config);
    emit edited();
}
