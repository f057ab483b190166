#include "settings_ui/taxespage.h"

#include "foundation/numbertext.h"
#include "model/datastore.h"
#include "model/referencedata.h"
#include "settings_ui/pagelayout.h"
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
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

enum VatColumn { VatNameColumn, VatAbbreviationColumn, VatRateColumn, VatDefaultColumn };

// A combo box of (text, stored value) items showing `stored`, or its first
// item when no value matches.
QComboBox *valueCombo(const QList<QPair<QString, QVariant>> &items, const QVariant &stored)
{
    auto *combo = new QComboBox;
    for (const auto &item : items)
        combo->addItem(item.first, item.second);
    combo->setCurrentIndex(qMax(0, combo->findData(stored)));
    return combo;
}

} // namespace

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
    m_vatRates = new QTableWidget(0, 4);
    m_vatRates->setObjectName(QStringLiteral("vatRates"));
    m_vatRates->setHorizontalHeaderLabels({tr("Bezeichnung"), tr("Kürzel"), tr("Satz in %"), tr("Standard")});
    m_vatRates->horizontalHeader()->setStretchLastSection(true);
    m_vatRates->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(m_vatRates, &QTableWidget::cellChanged, this, &TaxesPage::vatCellChanged);
    vatLayout->addWidget(m_vatRates);
    QPushButton *addRate = PageLayout::smallButton(QStringLiteral("+"), QStringLiteral("addVatRate"));
    connect(addRate, &QPushButton::clicked, this, &TaxesPage::addVatRate);
    vatLayout->addLayout(PageLayout::buttonRow({addRate}));
    column->addWidget(vat);

    auto *city = new QGroupBox(tr("Übernachtungssteuer (Bettensteuer, CityTax)"));
    auto *cityLayout = new QVBoxLayout(city);
    cityLayout->addWidget(bindCheck(new QCheckBox(tr("Übernachtungssteuer (Bettensteuer, CityTax) aktivieren")),
                                    QStringLiteral("city_tax_enabled")));
    auto *splitter = new QSplitter(Qt::Horizontal);
    auto *left = new QWidget;
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(tr("Städte:")));
    m_cities = new QListWidget;
    m_cities->setObjectName(QStringLiteral("cities"));
    connect(m_cities, &QListWidget::currentItemChanged, this, &TaxesPage::showCity);
    leftLayout->addWidget(m_cities);
    QPushButton *addCity = PageLayout::smallButton(QStringLiteral("+"), QStringLiteral("addCity"));
    connect(addCity, &QPushButton::clicked, this, &TaxesPage::addCity);
    QPushButton *removeCity = PageLayout::smallButton(QStringLiteral("-"), QStringLiteral("removeCity"));
    connect(removeCity, &QPushButton::clicked, this, &TaxesPage::removeCity);
    leftLayout->addLayout(PageLayout::buttonRow({addCity, removeCity}));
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
    const QSignalBlocker blocker(m_vatRates);
    m_vatRates->setRowCount(0);
    for (const VatRate &rate : store()->reference().vatRates()) {
        const int row = m_vatRates->rowCount();
        m_vatRates->insertRow(row);
        auto *name = new QTableWidgetItem(rate.name);
        name->setData(Qt::UserRole, rate.id);
        m_vatRates->setItem(row, VatNameColumn, name);
        m_vatRates->setItem(row, VatAbbreviationColumn, new QTableWidgetItem(rate.abbreviation));
        m_vatRates->setItem(row, VatRateColumn, new QTableWidgetItem(NumberText::percent(rate.rate)));
        auto *box = new QCheckBox;
        box->setChecked(rate.is_default);
        const int id = rate.id;
        connect(box, &QCheckBox::toggled, this, [this, id](bool on) {
            if (on)
                makeDefault(id);
        });
        m_vatRates->setCellWidget(row, VatDefaultColumn, box);
    }
    m_vatRates->resizeColumnsToContents();
}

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
    const double percent = QInputDialog::getDouble(this, title, tr("Satz in %:"), 19, 0, 100, 2, &ok, {}, 1);
    if (!ok)
        return;
    VatRate rate;
    rate.name = name;
    rate.abbreviation = abbreviation;
    rate.rate = percent;
    store()->reference().saveVatRate(rate);
    refreshVatRates();
    emit edited();
}

void TaxesPage::vatCellChanged(int row, int column)
{
    if (isLoading() || !store())
        return;
    const int id = m_vatRates->item(row, VatNameColumn)->data(Qt::UserRole).toInt();
    const VatRate *found = store()->reference().vatRateById(id);
    if (!found)
        return;
    VatRate rate = *found;
    const QString text = m_vatRates->item(row, column)->text();
    if (column == VatNameColumn) {
        rate.name = text;
    } else if (column == VatAbbreviationColumn) {
        rate.abbreviation = text;
    } else if (column == VatRateColumn) {
        const std::optional<double> percent = NumberText::parse(QString(text).remove(QLatin1Char('%')).trimmed());
        if (!percent || *percent < 0 || *percent > 100) {
            // Never stored as 0: the old rate comes back.
            MessagePrompt::warning(this, tr("Ungültiger Steuersatz"),
                                   tr("Bitte geben Sie einen Steuersatz zwischen 0 und 100 ein, zum Beispiel 7,5."));
            refreshVatRates();
            return;
        }
        rate.rate = *percent;
    }
    store()->reference().updateVatRate(rate);
    refreshVatRates();
    emit edited();
}

void TaxesPage::makeDefault(int rateId)
{
    if (!store() || isLoading())
        return;
    store()->reference().setDefaultVatRate(rateId);
    // Rebuilt later: the box that called us must outlive this slot.
    QMetaObject::invokeMethod(this, &TaxesPage::refreshVatRates, Qt::QueuedConnection);
    emit edited();
}

void TaxesPage::refreshCities()
{
    if (!store())
        return;
    m_cities->clear();
    for (const CityTaxConfig &config : store()->reference().cityTaxConfigs())
        m_cities->addItem(config.city_name);
    showCity();
}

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

void TaxesPage::removeCity()
{
    if (!store() || !m_cities->currentItem())
        return;
    store()->reference().removeCityTaxConfig(m_cities->currentItem()->text());
    refreshCities();
    emit edited();
}

void TaxesPage::showCity()
{
    // One editor at a time: the selected city's, built from its stored rule.
    delete m_editor;
    m_editor = nullptr;
    QListWidgetItem *current = m_cities->currentItem();
    if (store() && current)
        m_editor = createCityEditor(current->text());
    if (m_editor)
        m_editorLayout->addWidget(m_editor);
    m_editorPanel->setVisible(m_editor != nullptr);
}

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
    amount->setRange(0, 100);
    amount->setValue(config.amount);
    connect(amount, &QDoubleSpinBox::valueChanged, this,
            [this, city](double value) { changeCity(city, QStringLiteral("amount"), value); });
    form->addRow(tr("Betrag:"), amount);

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
    connect(account, &QLineEdit::textChanged, this,
            [this, city](const QString &text) { changeCity(city, QStringLiteral("accountingAccount"), text); });
    form->addRow(tr("Buchhaltungskonto:"), account);
    return editor;
}

void TaxesPage::changeCity(const QString &city, const QString &field, const QVariant &value)
{
    if (!store())
        return;
    const CityTaxConfig *found = store()->reference().cityTaxConfig(city);
    if (!found)
        return;
    CityTaxConfig config = *found;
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
