/*
 * Edits the display options for amounts, the base currency and a table of exchange rates, which is
 * flattened into numbered keys of the same settings group. The plain fields are bound to their
 * keys in the constructor, while the table keeps its own edited flag that hasEdits and takeEdits
 * combine with the base class's answer. Loading fills the bound fields before the rates, because
 * the base currency's row depends on what the base combo box shows. In the rate column the text is
 * for display, and the number kept under Qt::UserRole is what gets stored.
 */
#include "settings_ui/currencypage.h"

#include "foundation/numbertext.h"
#include "settings/exchangerateservice.h"
#include "ui/messageprompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Used as column indices, so the order has to match the header labels set in the constructor.
enum Column { CodeColumn, NameColumn, ValueColumn };

// For display: takeEdits reads the number from the cell's data, so digits lost in this text are
// not lost in the settings.
QString rateText(double value)
{
    return NumberText::format(value, 4);
}

// The key of one field in one table row: row 2 and "code" give "rate_2_code".
QString rateKey(int row, const char *field)
{
    return QStringLiteral("rate_%1_%2").arg(row).arg(QLatin1String(field));
}

} // namespace

CurrencyPage::CurrencyPage(DataStore *store, QWidget *parent)
    : SettingsPage(store, ModelData::CurrencySettings, SettingsCatalogue::currencyKeys(), parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 15, 15, 15);

    auto *format = new QGroupBox(tr("Währungseinstellungen"));
    auto *form = new QFormLayout(format);
    auto *currency = new QComboBox;
    currency->addItems({QStringLiteral("EUR (€)"), QStringLiteral("USD ($)"), QStringLiteral("CHF (Fr.)"),
                        QStringLiteral("GBP (£)"), QStringLiteral("PLN (zł)")});
    form->addRow(tr("Anzeigewährung:"), bindComboText(currency, QStringLiteral("currency")));
    form->addRow(tr("Dezimalstellen:"), bindSpin(QStringLiteral("decimals"), 0, 4));
    auto *position = new QComboBox;
    position->setObjectName(QStringLiteral("symbol_position"));
    position->addItems({tr("Nach dem Betrag (0,00 €)"), tr("Vor dem Betrag (€ 0,00)")});
    const QString positionKey = QStringLiteral("symbol_position");
    // The position is stored as an index, not as text, so it does not depend on the translation.
    // Reordering the entries would change the meaning of stored values. An index outside the list,
    // such as 2 with two entries, leaves the box as it is.
    bind(positionKey, [position] { return QVariant(position->currentIndex()); },
         [position](const QVariant &value) {
             const int index = value.toInt();
             if (index >= 0 && index < position->count())
                 position->setCurrentIndex(index);
         });
    connect(position, &QComboBox::currentIndexChanged, this, [this, positionKey] { touch(positionKey); });
    form->addRow(tr("Symbolposition:"), position);
    form->addRow(bindCheck(new QCheckBox(tr("Tausendertrennzeichen verwenden")),
                           QStringLiteral("thousands_separator")));
    // Kept as a member because fillRates compares its text with the code column; the entries are
    // therefore bare codes, without a symbol.
    m_base = new QComboBox;
    m_base->addItems({QStringLiteral("EUR"), QStringLiteral("USD"), QStringLiteral("GBP"), QStringLiteral("CHF")});
    form->addRow(tr("Basiswährung (Buchführung):"), bindComboText(m_base, QStringLiteral("base_currency")));
    layout->addWidget(format);

    auto *rates = new QGroupBox(tr("Wechselkurse (relativ zur Basiswährung)"));
    auto *ratesLayout = new QVBoxLayout(rates);
    m_rates = new QTableWidget(0, 3);
    m_rates->setObjectName(QStringLiteral("exchangeRates"));
    m_rates->setHorizontalHeaderLabels({tr("Währung"), tr("Name"), tr("Kurs zur Basis")});
    m_rates->horizontalHeader()->setStretchLastSection(true);
    m_rates->setSelectionBehavior(QAbstractItemView::SelectRows);
    // cellChanged also fires when code changes a cell, which is why the methods that write cells
    // block the table's signals.
    connect(m_rates, &QTableWidget::cellChanged, this, &CurrencyPage::rateCellChanged);
    ratesLayout->addWidget(m_rates);
    auto *buttons = new QHBoxLayout;
    auto *add = new QPushButton(tr("Hinzufügen"));
    connect(add, &QPushButton::clicked, this, [this] {
        // appendRate blocks the table's signals, so the edit has to be reported by hand
        // afterwards.
        appendRate(QStringLiteral("USD"), QStringLiteral("US Dollar"), 1.0);
        ratesEdited();
    });
    auto *remove = new QPushButton(tr("Entfernen"));
    connect(remove, &QPushButton::clicked, this, [this] {
        // Without a current cell currentRow is -1 and no row is removed.
        if (m_rates->currentRow() >= 0)
            m_rates->removeRow(m_rates->currentRow());
        ratesEdited();
    });
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    ratesLayout->addLayout(buttons);
    auto *hint = new QLabel(tr("Hinweis: Basiswährung hat immer Kurs 1.0. Bei Änderung der Basiswährung werden "
                               "bestehende Beträge nicht umgerechnet — nur die Anzeige ändert sich."));
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #f59e0b; font-size: 12px;"));
    ratesLayout->addWidget(hint);
    layout->addWidget(rates);
    layout->addStretch();
}

// The base class has to load first, since fillRates reads the base currency from its combo box.
// The flag is cleared last, so a freshly loaded page starts without rate edits.
void CurrencyPage::load()
{
    SettingsPage::load();
    const QVariantMap stored = storedGroup();
    whileLoading([this, &stored] { fillRates(stored); });
    m_ratesEdited = false;
}

// Rebuilds the table from rate_0_* up to rate_count - 1. Without a stored count it ends up with
// just the base currency's row.
void CurrencyPage::fillRates(const QVariantMap &stored)
{
    // appendRate sets a blocker of its own inside this one; each restores the state it found, so
    // signals stay blocked until this method returns.
    const QSignalBlocker blocker(m_rates);
    m_rates->setRowCount(0);
    const int count = stored.value(QStringLiteral("rate_count"), 0).toInt();
    for (int i = 0; i < count; ++i) {
        // An entry without a code is skipped and the later ones move up: with entries 0 to 2 and
        // no code in 1, entry 2 becomes table row 1 and is written under that number at the next
        // rate edit.
        const QString code = stored.value(rateKey(i, "code")).toString();
        if (!code.isEmpty())
            appendRate(code, stored.value(rateKey(i, "name")).toString(),
                       stored.value(rateKey(i, "value"), 1.0).toDouble());
    }
    // The base currency always has its row at rate 1.
    const QString base = m_base->currentText();
    // A stored rate for the base is overridden: with base EUR, a EUR row at 1.08 shows 1 again.
    // Text and data are set together so that display and stored number agree.
    for (int row = 0; row < m_rates->rowCount(); ++row) {
        if (m_rates->item(row, CodeColumn)->text() == base) {
            m_rates->item(row, ValueColumn)->setText(rateText(1.0));
            m_rates->item(row, ValueColumn)->setData(Qt::UserRole, 1.0);
            return;
        }
    }
    // Reached when no row carries the base code; the new row goes to the end.
    appendRate(base, ExchangeRateService::currencyInfo(base).name, 1.0);
}

// Adds a row at the end without emitting cellChanged, so half-filled rows never reach
// rateCellChanged. A caller acting for the user reports the edit itself.
void CurrencyPage::appendRate(const QString &code, const QString &name, double value)
{
    const QSignalBlocker blocker(m_rates);
    const int row = m_rates->rowCount();
    m_rates->insertRow(row);
    m_rates->setItem(row, CodeColumn, new QTableWidgetItem(code));
    m_rates->setItem(row, NameColumn, new QTableWidgetItem(name));
    auto *rate = new QTableWidgetItem(rateText(value));
    rate->setData(Qt::UserRole, value); // the last accepted rate
    m_rates->setItem(row, ValueColumn, rate);
}

// Checks a typed rate and marks the table as edited. Codes and names are taken as typed.
void CurrencyPage::rateCellChanged(int row, int column)
{
    if (isLoading())
        return;
    if (column == ValueColumn) {
        QTableWidgetItem *item = m_rates->item(row, column);
        const std::optional<double> value = NumberText::parse(item->text().trimmed());
        // setText and setData would each emit cellChanged again and call this method from within
        // itself.
        const QSignalBlocker blocker(m_rates);
        // After an accepted 1.08, typing "abc", "0" or "-2" brings 1.08 back and returns before
        // ratesEdited, so no edit is recorded.
        if (!value || *value <= 0) {
            // Never taken as 0: the last accepted rate comes back.
            item->setText(rateText(item->data(Qt::UserRole).toDouble()));
            MessagePrompt::warning(this, tr("Ungültiger Kurs"),
                                   tr("Bitte geben Sie einen Kurs größer als 0 ein, zum Beispiel 1,08."));
            return;
        }
        item->setText(rateText(*value));
        item->setData(Qt::UserRole, *value);
    }
    ratesEdited();
}

void CurrencyPage::ratesEdited()
{
    if (isLoading())
        return;
    m_ratesEdited = true;
    emit edited();
}

bool CurrencyPage::hasEdits() const
{
    return m_ratesEdited || SettingsPage::hasEdits();
}

// Writes the whole table whenever a rate was edited, because removing a row renumbers those below
// it. After going from three rows to two, rate_count is 2 and fillRates no longer reads any
// rate_2_* keys.
QVariantMap CurrencyPage::takeEdits()
{
    QVariantMap edits = SettingsPage::takeEdits();
    if (m_ratesEdited) {
        edits.insert(QStringLiteral("rate_count"), m_rates->rowCount());
        for (int row = 0; row < m_rates->rowCount(); ++row) {
            edits.insert(rateKey(row, "code"), m_rates->item(row, CodeColumn)->text());
            edits.insert(rateKey(row, "name"), m_rates->item(row, NameColumn)->text());
            // The accepted number, not the rounded text of the cell.
            edits.insert(rateKey(row, "value"), m_rates->item(row, ValueColumn)->data(Qt::UserRole).toDouble());
        }
    }
    // Taking the edits ends them: a second call returns no rates until the table is edited again.
    m_ratesEdited = false;
    return edits;
}
