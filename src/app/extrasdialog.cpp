#include "app/extrasdialog.h"

#include "documents/currencyformat.h"
#include "model/bookingitems.h"
#include "model/bookingrecords.h"
#include "model/datastore.h"
#include "ui/messageprompt.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
enum Column { IdColumn, NameColumn, PriceColumn, UnitColumn, CategoryColumn };
} // namespace

ExtrasDialog::ExtrasDialog(DataStore *store, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
{
    setWindowTitle(tr("Extraposten-Verwaltung"));
    setMinimumSize(800, 500);
    auto *layout = new QVBoxLayout(this);

    auto *info = new QLabel(tr("Hier können globale Extraposten (Services) verwaltet werden. "
                               "Diese stehen bei allen Buchungen zur Verfügung."),
                            this);
    info->setWordWrap(true);
    layout->addWidget(info);

    m_table = new QTableWidget(0, 5, this);
    m_table->setHorizontalHeaderLabels({tr("ID"), tr("Bezeichnung"), tr("Preis"), tr("Einheit"), tr("Kategorie")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setAlternatingRowColors(true);
    m_table->setColumnHidden(IdColumn, true);
    // The rows change only through the three buttons.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_table);
    fill();

    auto *buttons = new QHBoxLayout;
    auto *add = new QPushButton(tr("Hinzufügen"), this);
    auto *edit = new QPushButton(tr("Bearbeiten"), this);
    auto *remove = new QPushButton(tr("Löschen"), this);
    auto *close = new QPushButton(tr("Schließen"), this);
    buttons->addWidget(add);
    buttons->addWidget(edit);
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, &ExtrasDialog::addExtra);
    connect(edit, &QPushButton::clicked, this, &ExtrasDialog::editExtra);
    connect(remove, &QPushButton::clicked, this, &ExtrasDialog::deleteExtra);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void ExtrasDialog::fill()
{
    if (!m_store)
        return;
    for (const Service &service : m_store->records().globalServices())
        appendRow(service.id, service.description, service.unitPrice(), service.price_unit, service.category);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->resizeColumnsToContents();
}

void ExtrasDialog::appendRow(int id, const QString &name, double price, const QString &unit,
                             const QString &category)
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    m_table->setItem(row, IdColumn, new QTableWidgetItem(QString::number(id)));
    m_table->setItem(row, NameColumn, new QTableWidgetItem(name));
    m_table->setItem(row, PriceColumn, new QTableWidgetItem(CurrencyFormat::fromDataStore(m_store).format(price)));
    m_table->setItem(row, UnitColumn, new QTableWidgetItem(unit));
    m_table->setItem(row, CategoryColumn, new QTableWidgetItem(category));
}

int ExtrasDialog::currentId() const
{
    const QTableWidgetItem *current = m_table->currentItem();
    if (!current)
        return 0;
    const QTableWidgetItem *idItem = m_table->item(current->row(), IdColumn);
    return idItem ? idItem->text().toInt() : 0;
}

void ExtrasDialog::addExtra()
{
    if (!m_store)
        return;
    bool ok = false;
    const QString name =
        QInputDialog::getText(this, tr("Extrapost hinzufügen"), tr("Bezeichnung:"), QLineEdit::Normal, QString(), &ok);
    if (!ok || name.isEmpty())
        return;
    const double price = QInputDialog::getDouble(this, tr("Preis"), tr("Preis:"), 0, 0, 999999, 2, &ok, {}, 1);
    if (!ok)
        return;
    Service service;
    service.booking_id = 0;
    service.description = name;
    service.setUnitPrice(price);
    service.price_unit = tr("Stück");
    service.category = QStringLiteral("extra");
    service.quantity = 1;
    const int id = m_store->records().addGlobalService(service);
    appendRow(id, name, service.unitPrice(), service.price_unit, service.category);
}

void ExtrasDialog::editExtra()
{
    if (!m_store)
        return;
    const QTableWidgetItem *current = m_table->currentItem();
    const int id = currentId();
    const Service *stored = m_store->records().globalServiceById(id);
    if (!current || !stored)
        return;
    Service service = *stored;
    bool ok = false;
    const QString name = QInputDialog::getText(this, tr("Bearbeiten"), tr("Bezeichnung:"), QLineEdit::Normal,
                                               service.description, &ok);
    if (ok && !name.isEmpty())
        service.description = name;
    // The price is asked for even when the name was left alone.
    const double price =
        QInputDialog::getDouble(this, tr("Preis"), tr("Preis:"), service.unitPrice(), 0, 999999, 2, &ok, {}, 1);
    if (ok)
        service.setUnitPrice(price);
    if (!m_store->records().updateGlobalService(service))
        return;
    const int row = current->row();
    m_table->item(row, NameColumn)->setText(service.description);
    m_table->item(row, PriceColumn)->setText(CurrencyFormat::fromDataStore(m_store).format(service.unitPrice()));
}

void ExtrasDialog::deleteExtra()
{
    if (!m_store)
        return;
    const QTableWidgetItem *current = m_table->currentItem();
    if (!current)
        return;
    const int row = current->row();
    const int id = currentId();
    if (MessagePrompt::question(this, tr("Löschen"), tr("Wirklich löschen?")) != QMessageBox::Yes)
        return;
    m_store->records().deleteGlobalService(id);
    m_table->removeRow(row);
}
