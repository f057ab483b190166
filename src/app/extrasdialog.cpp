/*
 * Lists the global services in a table and lets three buttons add, edit and delete them. Each
 * action asks its questions first and then makes one call to the store's records; the table is not
 * touched, since its model follows the store. Editing and deleting work on the table's current
 * row, which currentId turns into a service id. Without a store the actions do nothing.
 */
#include "app/extrasdialog.h"

#include "app/globalservicelistmodel.h"

#include "model/bookingitems.h"
#include "model/bookingrecords.h"
#include "model/datastore.h"
#include "ui/messageprompt.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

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

    m_table = new QTableView(this);
    // The table is the parent of its model, so the model is destroyed with it.
    m_rows = new GlobalServiceListModel(m_table);
    m_rows->setDataStore(m_store);
    m_table->setModel(m_rows);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setAlternatingRowColors(true);
    m_table->setColumnHidden(GlobalServiceListModel::IdColumn, true);
    // The rows change through the three buttons and follow the model.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_table);
    fitColumns();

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

// Called once while the dialog is built, after the model is set, as the widths are measured from
// its contents. Rows added later do not change them.
void ExtrasDialog::fitColumns()
{
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->resizeColumnsToContents();
}

// Goes by the current index, not by the selection. 0 means that there is no current row.
int ExtrasDialog::currentId() const
{
    const QModelIndex current = m_table->currentIndex();
    return current.isValid() ? m_rows->serviceIdAt(current.row()) : 0;
}

void ExtrasDialog::addExtra()
{
    if (!m_store)
        return;
    bool ok = false;
    const QString name =
        QInputDialog::getText(this, tr("Extrapost hinzufügen"), tr("Bezeichnung:"), QLineEdit::Normal, QString(), &ok);
    // A cancelled prompt and an empty name both end here, before anything reaches the model.
    if (!ok || name.isEmpty())
        return;
    // Allows 0 to 999999 with two decimals, in steps of 1.
    const double price = QInputDialog::getDouble(this, tr("Preis"), tr("Preis:"), 0, 0, 999999, 2, &ok, {}, 1);
    if (!ok)
        return;
    Service service;
    // Booking id 0 marks the service as global instead of belonging to one booking.
    service.booking_id = 0;
    service.description = name;
    service.setUnitPrice(price);
    service.price_unit = tr("Stück");
    service.category = QStringLiteral("extra");
    service.quantity = 1;
    m_store->records().addGlobalService(service);
}

void ExtrasDialog::editExtra()
{
    if (!m_store)
        return;
    const Service *stored = m_store->records().globalServiceById(currentId());
    if (!stored)
        return;
    // The edit works on a copy, so the stored service changes only through the update call at the
    // end.
    Service service = *stored;
    bool ok = false;
    const QString name = QInputDialog::getText(this, tr("Bearbeiten"), tr("Bezeichnung:"), QLineEdit::Normal,
                                               service.description, &ok);
    // A cancelled or emptied name keeps the old one.
    if (ok && !name.isEmpty())
        service.description = name;
    // The price is asked for even when the name was left alone.
    const double price =
        QInputDialog::getDouble(this, tr("Preis"), tr("Preis:"), service.unitPrice(), 0, 999999, 2, &ok, {}, 1);
    if (ok)
        service.setUnitPrice(price);
    // One update carries both answers; a prompt that was cancelled leaves its old value in the
    // copy.
    m_store->records().updateGlobalService(service);
}

void ExtrasDialog::deleteExtra()
{
    if (!m_store)
        return;
    // The id is read before the question, so the answer applies to the row that was current when
    // the button was pressed, even if the list changes meanwhile.
    const int id = currentId();
    if (id <= 0)
        return;
    if (MessagePrompt::question(this, tr("Löschen"), tr("Wirklich löschen?")) != QMessageBox::Yes)
        return;
    m_store->records().deleteGlobalService(id);
}
