/*
 * Edits one address format per country: the list on the left picks a country, the fields on the
 * right show its entry. Choosing a row leads through showCountry(), which prefers an entry in
 * m_pending to the stored group. A change in the fields goes through onFieldsEdited() into
 * m_pending under m_shownCode, so it survives a switch to another country until takeEdits() hands
 * over the collected entries or load() drops them.
 */
#include "settings_ui/addressformatpage.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

const QString TemplateKey = QStringLiteral("template");
const QString ZipFirstKey = QStringLiteral("zip_before_city");

} // namespace

AddressFormatPage::AddressFormatPage(DataStore *store, QWidget *parent)
    : SettingsPage(store, ModelData::AddressFormatSettings, {}, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 15, 15, 15);
    auto *splitter = new QSplitter(Qt::Horizontal);
    layout->addWidget(splitter);

    m_countries = new QListWidget;
    m_countries->setObjectName(QStringLiteral("addressCountries"));
    m_countries->setMinimumWidth(160);
    for (const SettingsCatalogue::Country &country : SettingsCatalogue::addressCountries()) {
        auto *item = new QListWidgetItem(QCoreApplication::translate("SettingsWindow", country.name), m_countries);
        item->setData(Qt::UserRole, country.code);
    }
    splitter->addWidget(m_countries);

    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    auto *box = new QGroupBox(tr("Adressformat"));
    auto *form = new QFormLayout(box);
    m_template = new QLineEdit;
    m_template->setObjectName(TemplateKey);
    m_template->setPlaceholderText(QStringLiteral("{name}\n{street}\n{zip} {city}\n{country}"));
    form->addRow(tr("Formatvorlage:"), m_template);
    m_order = new QComboBox;
    m_order->setObjectName(ZipFirstKey);
    m_order->addItems({tr("PLZ vor Ort"), tr("Ort vor PLZ")});
    form->addRow(tr("Reihenfolge:"), m_order);
    rightLayout->addWidget(box);
    rightLayout->addStretch();
    splitter->addWidget(right);

    connect(m_countries, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *current) {
        if (current)
            showCountry(current->data(Qt::UserRole).toString());
    });
    whenTyped(m_template, [this] { onFieldsEdited(); });
    connect(m_order, &QComboBox::currentIndexChanged, this, &AddressFormatPage::onFieldsEdited);

    // The signals are connected before this, so selecting the first row already fills the fields
    // through showCountry(); the loading guard keeps that from counting as an edit.
    whileLoading([this] { m_countries->setCurrentRow(0); });
}

QString AddressFormatPage::currentCode() const
{
    const QListWidgetItem *item = m_countries->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

void AddressFormatPage::load()
{
    // Must come before showCountry(), which would otherwise show the pending entry again instead
    // of the stored one.
    m_pending.clear();
    showCountry(currentCode());
}

void AddressFormatPage::showCountry(const QString &code)
{
    // Set even for an empty code, so that onFieldsEdited() ignores input while no country is
    // shown.
    m_shownCode = code;
    if (code.isEmpty())
        return;
    // A value that is no entry (plain text, say) shows the defaults.
    QVariantMap entry = m_pending.contains(code) ? m_pending.value(code) : storedGroup().value(code).toMap();
    // Changing the combo box index fires onFieldsEdited(). Without the guard, merely browsing the
    // countries would create pending entries.
    whileLoading([this, &entry] {
        m_template->setText(entry.value(TemplateKey).toString());
        // A missing flag counts as true and selects index 0, postcode first; a stored false
        // selects index 1.
        m_order->setCurrentIndex(entry.value(ZipFirstKey, true).toBool() ? 0 : 1);
    });
}

void AddressFormatPage::onFieldsEdited()
{
    if (isLoading() || m_shownCode.isEmpty())
        return;
    // Both fields are stored together, replacing any earlier pending entry of this country.
    m_pending.insert(m_shownCode, SettingsCatalogue::addressFormatEntry(m_template->text(), m_order->currentIndex() == 0));
    emit edited();
}

QVariantMap AddressFormatPage::takeEdits()
{
    QVariantMap edits;
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
        edits.insert(it.key(), it.value());
    m_pending.clear();
    return edits;
}
