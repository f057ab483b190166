/*
 * Shows the payments of a chosen date range in a table, with income, expenses and balance above
 * it. A changed date goes to the table model as a new range; the model computes rows and sums
 * together, and its change signals bring the labels up to date. The CSV is made from the same
 * result as the totals.
 */
#include "app/cashbookdialog.h"

#include "app/cashbooktablemodel.h"
#include "app/recordlistparts.h"
#include "documents/currencyformat.h"
#include "foundation/money.h"
#include "model/datastore.h"
#include "ui/forminput.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QLabel *totalLabel(const QString &text, const char *objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    QFont font = label->font();
    font.setPointSize(13);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

// Amounts stay whole cents until here; the conversion to euros happens only for display, in the
// currency format taken from the store.
QString euros(const DataStore *store, qint64 cents)
{
    return CurrencyFormat::fromDataStore(store).format(Money::toEuros(cents));
}

} // namespace

CashBookDialog::CashBookDialog(DataStore *store, const QString &dataDir, QWidget *parent)
    : RecordListDialog(store, dataDir, tr("Kassenbuch"), parent)
{

    m_fromEdit = new QDateEdit(QDate::currentDate().addMonths(-1), this);
    m_fromEdit->setCalendarPopup(true);
    m_fromEdit->setDisplayFormat(FormInput::dayFormat());
    m_toEdit = new QDateEdit(QDate::currentDate(), this);
    m_toEdit->setCalendarPopup(true);
    m_toEdit->setDisplayFormat(FormInput::dayFormat());
    RecordListParts::addChoiceRow(m_layout, {{tr("Von:"), m_fromEdit}, {tr("Bis:"), m_toEdit}}, this);

    auto *totals = new QHBoxLayout;
    m_incomeLabel = totalLabel(tr("Einnahmen: %1").arg(euros(m_store, 0)), "success", this);
    m_expenseLabel = totalLabel(tr("Ausgaben: %1").arg(euros(m_store, 0)), "error", this);
    m_balanceLabel = totalLabel(tr("Saldo: %1").arg(euros(m_store, 0)), "accent", this);
    totals->addWidget(m_incomeLabel);
    totals->addWidget(m_expenseLabel);
    totals->addWidget(m_balanceLabel);
    totals->addStretch();
    m_layout->addLayout(totals);

    m_model = new CashBookTableModel(this);
    m_table = RecordListParts::addTable(m_layout, m_model, QStringLiteral("cashBookTable"), this);
    QPushButton *exportButton = RecordListParts::addExportRow(m_layout, this);

    connect(m_fromEdit, &QDateEdit::dateChanged, this, &CashBookDialog::fillCashBook);
    connect(m_toEdit, &QDateEdit::dateChanged, this, &CashBookDialog::fillCashBook);
    connect(exportButton, &QPushButton::clicked, this, &CashBookDialog::exportCashBookCsv);
    // A payment booked, changed or removed elsewhere moves the totals too.
    RecordListParts::followRows(m_model, this, [this] { updateTotals(); });
    // An amount can change without a row coming or going; dataChanged covers that case.
    connect(m_model, &QAbstractItemModel::dataChanged, this, &CashBookDialog::updateTotals);

    // The range goes in before the store, so the first rows read from the store are already
    // limited to both dates.
    fillCashBook();
    m_model->setDataStore(m_store);
}

void CashBookDialog::fillCashBook()
{
    m_model->setRange(m_fromEdit->date(), m_toEdit->date());
}

void CashBookDialog::updateTotals()
{
    // The sums come from the model's last computation and nothing is added up here, so the labels
    // match the rows of that same run.
    const CashBook::Result &result = m_model->result();
    m_incomeLabel->setText(tr("Einnahmen: %1").arg(euros(m_store, result.incomeCents)));
    m_expenseLabel->setText(tr("Ausgaben: %1").arg(euros(m_store, result.expenseCents)));
    m_balanceLabel->setText(tr("Saldo: %1").arg(euros(m_store, result.balanceCents())));
}

void CashBookDialog::exportCashBookCsv()
{
    // Hands over a function instead of finished text, so the rows are taken from the model when
    // exportCsv calls it. They carry the plain amounts, not the money text of the table.
    RecordListParts::exportCsv(this, tr("CSV exportieren"), m_dataDir,
                               [this] { return CashBook::csv(m_model->result().rows); }, tr("CSV exportiert:\n%1"));
}
