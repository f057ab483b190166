/*
 * Manages the list of letter layouts together with the choice of the default one. Adding, editing
 * and removing write to the store at once, while the default is a bound setting that is marked as
 * touched and taken over with the page's other edits. Both meet in refresh, which rebuilds the
 * combo box from the store and tries to keep the chosen layout.
 */
#include "settings_ui/letterlayoutpage.h"

#include "model/datastore.h"
#include "model/referencedata.h"
#include "model/referencerecords.h"
#include "settings_ui/templatelistmodels.h"

#include <QComboBox>
#include <QFormLayout>
#include <QInputDialog>
#include <QSet>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Serves as settings key, binding key and object name alike.
const QString defaultKey = QStringLiteral("default_letter_layout_id");

// The name as an id ("Brief A4" gives BRIEF_A4), with a number added when
// another layout has it already, so the default names one layout.
QString uniqueId(const QString &name, const QList<LetterLayout> &layouts)
{
    // Deleted layouts still in the list count as well, so their ids are not given out again.
    QSet<QString> taken;
    for (const LetterLayout &layout : layouts)
        taken.insert(layout.id);
    const QString base = name.toUpper().replace(QLatin1Char(' '), QLatin1Char('_'));
    QString id = base;
    // With BRIEF_A4 and BRIEF_A4_2 taken, another "Brief A4" becomes BRIEF_A4_3.
    for (int n = 2; taken.contains(id); ++n)
        id = base + QLatin1Char('_') + QString::number(n);
    return id;
}

} // namespace

LetterLayoutPage::LetterLayoutPage(DataStore *store, QWidget *parent)
    : TemplateListPage(store, ModelData::PrintSettings, SettingsCatalogue::letterLayoutKeys(), tr("Brieflayouts"),
                       QString(), TemplateLists::letterLayouts(), parent)
{
    table()->setObjectName(QStringLiteral("letterLayouts"));
    auto *form = new QFormLayout;
    m_default = new QComboBox;
    m_default->setObjectName(defaultKey);
    m_default->setEditable(false);
    // The layout's id is stored, not its name or position. An id that is not listed leaves the
    // current choice as it is.
    bind(defaultKey, [this] { return m_default->currentData(); },
         [this](const QVariant &value) {
             const int index = m_default->findData(value.toString(), Qt::UserRole,
                                                   Qt::MatchExactly | Qt::MatchCaseSensitive);
             if (index >= 0)
                 m_default->setCurrentIndex(index);
         });
    connect(m_default, &QComboBox::currentIndexChanged, this, [this] { touch(defaultKey); });
    form->addRow(tr("Standard-Layout:"), m_default);
    // Relies on the box having a QVBoxLayout; the cast gives null for another kind of layout.
    qobject_cast<QVBoxLayout *>(box()->layout())->addLayout(form);
    followChanges(ModelChange::LetterLayout, [this] { refresh(); });
}

void LetterLayoutPage::load()
{
    // The stored default, or the first layout when none is stored.
    {
        // Index -1 forgets the earlier choice, so a refresh that follows picks the first layout
        // instead of keeping the old one. The blocker keeps this reset from being recorded as an
        // edit.
        const QSignalBlocker blocker(m_default);
        m_default->setCurrentIndex(-1);
    }
    TemplateListPage::load();
}

void LetterLayoutPage::refresh()
{
    if (!store())
        return;
    // The chosen default stays chosen while its layout is listed.
    const QString chosen = m_default->currentData().toString();
    // Clearing and refilling the box moves its current index, which would otherwise mark the
    // default as edited each time the list changes.
    const QSignalBlocker comboBlocker(m_default);
    QList<LetterLayout> listed;
    for (const LetterLayout &layout : store()->letterLayouts()) {
        if (!layout.deleted)
            listed.append(layout);
    }
    m_default->clear();
    for (const LetterLayout &layout : std::as_const(listed))
        m_default->addItem(layout.name, layout.id);
    // With A, B and C listed and B chosen, deleting B gives -1 here: A is selected and the key is
    // touched, so the new default gets saved. After load nothing was chosen, and picking the first
    // layout is no edit.
    const int index = m_default->findData(chosen, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    m_default->setCurrentIndex(index >= 0 ? index : (listed.isEmpty() ? -1 : 0));
    // The default's layout went: the first one shown is the default now.
    if (!chosen.isEmpty() && index < 0)
        touch(defaultKey);
}

// Creates a layout under a trimmed name; a cancelled or blank input creates nothing. The header
// and footer are copied from the print settings, so later changes there do not reach this layout.
void LetterLayoutPage::add()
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

void LetterLayoutPage::edit()
{
    // An id of 0 stands for no selected row.
    const int uid = currentId();
    if (!store() || uid == 0)
        return;
    const LetterLayout *stored = store()->reference().letterLayoutByUid(uid);
    if (!stored)
        return;
    // Works on a copy, so the store stays unchanged until both dialogs are confirmed, and the
    // pointer into the store is not used once a dialog has been open.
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

// Deletes without asking first. If the layout was the chosen default, the next refresh moves the
// choice to the first one left.
void LetterLayoutPage::remove()
{
    const int uid = currentId();
    if (!store() || uid == 0)
        return;
    store()->reference().deleteLetterLayout(uid);
    changed();
}
