#include "settings_ui/letterlayoutpage.h"

#include "model/datastore.h"
#include "model/referencedata.h"
#include "model/referencerecords.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString defaultKey = QStringLiteral("default_letter_layout_id");
// Layout changes write no settings key; they only mark the window.
const QString recordsKey = QStringLiteral("letter_layouts");
constexpr int HeaderPreview = 80;

// The name as an id ("Brief A4" gives BRIEF_A4), with a number added when
// another layout has it already, so the default names one layout.
QString uniqueId(const QString &name, const QList<LetterLayout> &layouts)
{
    QSet<QString> taken;
    for (const LetterLayout &layout : layouts)
        taken.insert(layout.id);
    const QString base = name.toUpper().replace(QLatin1Char(' '), QLatin1Char('_'));
    QString id = base;
    for (int n = 2; taken.contains(id); ++n)
        id = base + QLatin1Char('_') + QString::number(n);
    return id;
}

} // namespace

LetterLayoutPage::LetterLayoutPage(DataStore *store, QWidget *parent)
    : SettingsPage(store, ModelData::PrintSettings, SettingsCatalogue::letterLayoutKeys(), parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 15, 15, 15);
    auto *box = new QGroupBox(tr("Brieflayouts"));
    auto *column = new QVBoxLayout(box);

    m_table = new QTableWidget(0, 3);
    m_table->setObjectName(QStringLiteral("letterLayouts"));
    m_table->setHorizontalHeaderLabels({tr("ID"), tr("Name"), tr("Kopfzeile")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Layouts change through the buttons only; typed cells would be lost.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    column->addWidget(m_table);

    auto *buttons = new QHBoxLayout;
    auto *add = new QPushButton(tr("Hinzufügen"));
    auto *edit = new QPushButton(tr("Bearbeiten"));
    auto *remove = new QPushButton(tr("Entfernen"));
    connect(add, &QPushButton::clicked, this, &LetterLayoutPage::addLayout);
    connect(edit, &QPushButton::clicked, this, &LetterLayoutPage::editLayout);
    connect(remove, &QPushButton::clicked, this, &LetterLayoutPage::removeLayout);
    buttons->addWidget(add);
    buttons->addWidget(edit);
    buttons->addWidget(remove);
    buttons->addStretch();
    column->addLayout(buttons);

    auto *form = new QFormLayout;
    m_default = new QComboBox;
    m_default->setObjectName(defaultKey);
    m_default->setEditable(false);
    bind(defaultKey, [this] { return m_default->currentData(); },
         [this](const QVariant &value) {
             const int index = m_default->findData(value.toString(), Qt::UserRole,
                                                   Qt::MatchExactly | Qt::MatchCaseSensitive);
             if (index >= 0)
                 m_default->setCurrentIndex(index);
         });
    connect(m_default, &QComboBox::currentIndexChanged, this, [this] { touch(defaultKey); });
    form->addRow(tr("Standard-Layout:"), m_default);
    column->addLayout(form);

    layout->addWidget(box);
    layout->addStretch();
}

void LetterLayoutPage::load()
{
    // The stored default, or the first layout when none is stored.
    {
        const QSignalBlocker blocker(m_default);
        m_default->setCurrentIndex(-1);
    }
    whileLoading([this] { refreshTable(); });
    SettingsPage::load();
}

int LetterLayoutPage::currentUid() const
{
    const int row = m_table->currentRow();
    if (row < 0 || !m_table->item(row, 0))
        return 0;
    return m_table->item(row, 0)->data(Qt::UserRole).toInt();
}

void LetterLayoutPage::refreshTable()
{
    if (!store())
        return;
    // The chosen default stays chosen while its layout is listed.
    const QString chosen = m_default->currentData().toString();
    const QSignalBlocker tableBlocker(m_table);
    const QSignalBlocker comboBlocker(m_default);
    m_table->setRowCount(0);
    m_default->clear();
    for (const LetterLayout &layout : store()->letterLayouts()) {
        if (layout.deleted)
            continue;
        const int row = m_table->rowCount();
        m_table->insertRow(row);
        auto *id = new QTableWidgetItem(layout.id);
        id->setData(Qt::UserRole, layout.uid);
        m_table->setItem(row, 0, id);
        m_table->setItem(row, 1, new QTableWidgetItem(layout.name));
        m_table->setItem(row, 2, new QTableWidgetItem(layout.header_text.left(HeaderPreview)));
        m_default->addItem(layout.name, layout.id);
    }
    const int index = m_default->findData(chosen, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    m_default->setCurrentIndex(index >= 0 ? index : (m_default->count() > 0 ? 0 : -1));
    // The default's layout went: the first one shown is the default now.
    if (!chosen.isEmpty() && index < 0)
        touch(defaultKey);
}

void LetterLayoutPage::changed()
{
    refreshTable();
    touch(recordsKey);
}

void LetterLayoutPage::addLayout()
{
    if (!store())
        return;
    bool ok = false;
    const QString name = QInputDialog::getText(this, tr("Brieflayout hinzufügen"), tr("Name:"), QLineEdit::Normal,
                                               tr("Standard"), &ok)
                             .trimmed();
    if (!ok || name.isEmpty())
        return;
    // Texts as last written by the print page, not its unsaved edits.
    const QVariantMap print = store()->settings(ModelData::PrintSettings);
    LetterLayout layout;
    layout.id = uniqueId(name, store()->letterLayouts());
    layout.name = name;
    layout.header_text = print.value(QStringLiteral("letterhead")).toString();
    layout.footer_text = print.value(QStringLiteral("footer")).toString();
    store()->reference().addLetterLayout(layout);
    changed();
}

void LetterLayoutPage::editLayout()
{
    const int uid = currentUid();
    if (!store() || uid == 0)
        return;
    const LetterLayout *stored = store()->reference().letterLayoutByUid(uid);
    if (!stored)
        return;
    LetterLayout layout = *stored;
    bool ok = false;
    const QString header = QInputDialog::getMultiLineText(this, tr("Kopfzeile bearbeiten"), tr("Kopfzeile:"),
                                                          layout.header_text, &ok);
    if (!ok)
        return;
    // A cancelled footer keeps the layout as it was, header included.
    const QString footer = QInputDialog::getMultiLineText(this, tr("Fußzeile bearbeiten"), tr("Fußzeile:"),
                                                          layout.footer_text, &ok);
    if (!ok)
        return;
    layout.header_text = header;
    layout.footer_text = footer;
    store()->reference().updateLetterLayout(layout);
    changed();
}

void LetterLayoutPage::removeLayout()
{
    const int uid = currentUid();
    if (!store() || uid == 0)
        return;
    store()->reference().deleteLetterLayout(uid);
    changed();
}
