/*
 * Edits the list of payment methods in a table and the default_method setting in a combo box below
 * it. The setting passes through the base class's bindings, while the methods belong to the store:
 * adding and removing act on it at once, and changes in the table wait until takeEdits writes
 * them. refreshTable rebuilds both widgets from the store's list in the same order, so a table row
 * and the combo box item of that index mean the same method. m_methodsEdited records that the
 * table has changes to write.
 */
#include "settings_ui/paymentmethodspage.h"

#include "model/datastore.h"
#include "model/referencedata.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

enum Column { NameColumn, AbbreviationColumn, ActiveColumn, DefaultColumn };

// Finds the check box inside the container made by centredCheck. It is null for a cell without a
// widget, so callers that use the result directly rely on refreshTable having filled both box
// columns of each row.
QCheckBox *checkIn(QTableWidget *table, int row, int column)
{
    QWidget *cell = table->cellWidget(row, column);
    return cell ? cell->findChild<QCheckBox *>() : nullptr;
}

QWidget *centredCheck(bool checked)
{
    auto *cell = new QWidget;
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(5, 0, 5, 0);
    layout->setAlignment(Qt::AlignCenter);
    auto *box = new QCheckBox;
    box->setChecked(checked);
    layout->addWidget(box);
    return cell;
}

} // namespace

PaymentMethodsPage::PaymentMethodsPage(DataStore *store, QWidget *parent)
    : SettingsPage(store, ModelData::PaymentSettings, SettingsCatalogue::paymentKeys(), parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 15, 15, 15);
    auto *box = new QGroupBox(tr("Zahlungsarten"));
    auto *column = new QVBoxLayout(box);

    m_table = new QTableWidget(0, 4);
    m_table->setObjectName(QStringLiteral("paymentMethods"));
    m_table->setHorizontalHeaderLabels({tr("Name"), tr("Kürzel"), tr("Aktiv"), tr("Standard")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // The handler uses m_default, which is created further down. That works because the table
    // still has no rows, so no cell can change before the constructor is done.
    connect(m_table, &QTableWidget::cellChanged, this, [this](int row, int column) {
        // A renamed method stays the chosen one under its new name.
        if (column == NameColumn && row < m_default->count())
            m_default->setItemText(row, m_table->item(row, column)->text());
        methodsEdited();
    });
    column->addWidget(m_table);

    auto *buttons = new QHBoxLayout;
    auto *add = new QPushButton(tr("Hinzufügen"));
    connect(add, &QPushButton::clicked, this, &PaymentMethodsPage::addMethod);
    auto *remove = new QPushButton(tr("Entfernen"));
    connect(remove, &QPushButton::clicked, this, &PaymentMethodsPage::removeMethod);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    column->addLayout(buttons);

    auto *form = new QFormLayout;
    m_default = new QComboBox;
    m_default->setEditable(false);
    form->addRow(tr("Standard-Zahlungsart:"), bindComboText(m_default, QStringLiteral("default_method")));
    column->addLayout(form);

    layout->addWidget(box);
    layout->addStretch();
}

// The table and the combo box items are rebuilt before the base class loads, because
// default_method can only be selected once its name is in the list. The rebuild runs as loading,
// since refilling a bound combo box is not an edit by the user.
void PaymentMethodsPage::load()
{
    whileLoading([this] { refreshTable(); });
    m_methodsEdited = false;
    SettingsPage::load();
}

bool PaymentMethodsPage::hasEdits() const
{
    return m_methodsEdited || SettingsPage::hasEdits();
}

QVariantMap PaymentMethodsPage::takeEdits()
{
    // Rows are matched to methods by the id stored with the name cell, as the name itself may have
    // been edited. method is a copy of the store's entry, so fields without a column keep their
    // values when it is written back. A row whose id the store no longer has writes nothing.
    if (m_methodsEdited && store()) {
        const QList<PaymentMethod> methods = store()->paymentMethods();
        for (int row = 0; row < m_table->rowCount(); ++row) {
            const int id = m_table->item(row, NameColumn)->data(Qt::UserRole).toInt();
            for (PaymentMethod method : methods) {
                if (method.id != id)
                    continue;
                method.name = m_table->item(row, NameColumn)->text();
                method.abbreviation = m_table->item(row, AbbreviationColumn)->text();
                method.is_active = checkIn(m_table, row, ActiveColumn)->isChecked();
                method.is_default = checkIn(m_table, row, DefaultColumn)->isChecked();
                store()->reference().updatePaymentMethod(method);
            }
        }
    }
    // Cleared after writing, so another collection without a new change does not update the store
    // again.
    m_methodsEdited = false;
    return SettingsPage::takeEdits();
}

void PaymentMethodsPage::methodsEdited()
{
    if (isLoading())
        return;
    m_methodsEdited = true;
    emit edited();
}

void PaymentMethodsPage::refreshTable()
{
    if (!store())
        return;
    // Filling cells sends cellChanged, whose handler would mark the methods as edited and rename
    // combo box items while both lists are half built.
    const QSignalBlocker blocker(m_table);
    m_table->setRowCount(0);
    m_default->clear();
    const QList<PaymentMethod> methods = store()->paymentMethods();
    m_table->setRowCount(int(methods.size()));
    for (int row = 0; row < methods.size(); ++row) {
        const PaymentMethod &method = methods.at(row);
        auto *name = new QTableWidgetItem(method.name);
        // The id travels with the name cell, so a row still identifies its method after it has
        // been renamed.
        name->setData(Qt::UserRole, method.id);
        m_table->setItem(row, NameColumn, name);
        m_table->setItem(row, AbbreviationColumn, new QTableWidgetItem(method.abbreviation));
        m_table->setItem(row, ActiveColumn, new QTableWidgetItem);
        // Enabled only, without the editable flag: otherwise a text editor could open in the cell
        // that holds the check box.
        m_table->item(row, ActiveColumn)->setFlags(Qt::ItemIsEnabled);
        m_table->setItem(row, DefaultColumn, new QTableWidgetItem);
        m_table->item(row, DefaultColumn)->setFlags(Qt::ItemIsEnabled);
        m_table->setCellWidget(row, ActiveColumn, centredCheck(method.is_active));
        m_table->setCellWidget(row, DefaultColumn, centredCheck(method.is_default));
        connect(checkIn(m_table, row, ActiveColumn), &QCheckBox::toggled, this, &PaymentMethodsPage::methodsEdited);
        // clicked is sent for a press and not for setChecked, so makeDefault can change the boxes
        // without being called again. The captured row stays right because rows are added or
        // removed only by a complete rebuild, which connects new boxes.
        connect(checkIn(m_table, row, DefaultColumn), &QCheckBox::clicked, this, [this, row] { makeDefault(row); });
        m_default->addItem(method.name);
    }
}

void PaymentMethodsPage::makeDefault(int row)
{
    if (isLoading())
        return;
    // One default: the clicked row, even when its box was unticked.
    for (int i = 0; i < m_table->rowCount(); ++i) {
        // Each box is set, not just the old and the new one. With three rows and a click on row 1
        // the result is off, on, off, whatever was ticked before.
        QCheckBox *box = checkIn(m_table, i, DefaultColumn);
        const QSignalBlocker blocker(box);
        box->setChecked(i == row);
    }
    methodsEdited();
}

void PaymentMethodsPage::addMethod()
{
    if (!store())
        return;
    bool ok = false;
    const QString name =
        QInputDialog::getText(this, tr("Zahlungsart hinzufügen"), tr("Name:"), QLineEdit::Normal, QString(), &ok)
            .trimmed();
    // A cancelled dialog and a name of nothing but spaces, which trimming empties, both leave the
    // store untouched.
    if (!ok || name.isEmpty())
        return;
    PaymentMethod method;
    method.name = name;
    // The abbreviation starts as the first three letters in capitals, "Barzahlung" giving "BAR"; a
    // shorter name is used whole. It can be changed in the table afterwards.
    method.abbreviation = name.left(3).toUpper();
    method.is_active = true;
    // The very first method becomes the default; later ones leave the existing default alone.
    method.is_default = store()->paymentMethods().isEmpty();
    store()->reference().addPaymentMethod(method);
    refreshTable();
    methodsEdited();
}

void PaymentMethodsPage::removeMethod()
{
    // currentRow is -1 when no cell is current, and item() would then give no cell to read the id
    // from.
    if (!store() || m_table->currentRow() < 0)
        return;
    store()->reference().deletePaymentMethod(
        m_table->item(m_table->currentRow(), NameColumn)->data(Qt::UserRole).toInt());
    // The rebuild renumbers the rows, so the handlers of the default boxes match their new
    // positions again.
    refreshTable();
    methodsEdited();
}
