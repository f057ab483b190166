#include "settings_ui/templatelistmodels.h"

#include "model/datastore.h"
#include "model/documentrecords.h"
#include "model/referencedata.h"
#include "model/referencerecords.h"

namespace {
// How much of a letter layout's header the list shows.
constexpr int HeaderPreview = 80;
} // namespace

InvoiceTemplateListModel::InvoiceTemplateListModel(QObject *parent)
    : CachedTextTableModel(parent)
{
}

QStringList InvoiceTemplateListModel::headers() const
{
    return {tr("ID"), tr("Name"), tr("Sprache"), tr("Anrede")};
}

QList<int> InvoiceTemplateListModel::currentIds() const
{
    QList<int> ids;
    for (const InvoiceTemplate &t : dataStore()->documents().invoiceTemplates())
        ids.append(t.id);
    return ids;
}

QStringList InvoiceTemplateListModel::buildRow(int id) const
{
    const InvoiceTemplate *t = dataStore()->documents().invoiceTemplateById(id);
    if (!t)
        return {};
    return {QString::number(t->id), t->name, t->language, t->salutation.left(60)};
}

RecordTableModel::Touch InvoiceTemplateListModel::touchedBy(const ModelChange &change) const
{
    return Touch::following(change, ModelChange::InvoiceTemplate, {});
}

EmailTemplateListModel::EmailTemplateListModel(QObject *parent)
    : CachedTextTableModel(parent)
{
}

QStringList EmailTemplateListModel::headers() const
{
    return {tr("ID"), tr("Name"), tr("Typ"), tr("Sprache"), tr("Standard")};
}

QList<int> EmailTemplateListModel::currentIds() const
{
    QList<int> ids;
    for (const EmailTemplate &t : dataStore()->documents().emailTemplates())
        ids.append(t.id);
    return ids;
}

QStringList EmailTemplateListModel::buildRow(int id) const
{
    const EmailTemplate *t = dataStore()->documents().emailTemplateById(id);
    if (!t)
        return {};
    return {QString::number(t->id), t->name, t->type, t->language, t->is_default ? tr("Ja") : tr("Nein")};
}

RecordTableModel::Touch EmailTemplateListModel::touchedBy(const ModelChange &change) const
{
    // Saving a default may take the mark from another template of its type.
    return change.kind == ModelChange::EmailTemplate ? Touch::everything() : Touch::nothing();
}

LetterLayoutListModel::LetterLayoutListModel(QObject *parent)
    : CachedTextTableModel(parent)
{
}

QStringList LetterLayoutListModel::headers() const
{
    return {tr("ID"), tr("Name"), tr("Kopfzeile")};
}

QList<int> LetterLayoutListModel::currentIds() const
{
    QList<int> ids;
    for (const LetterLayout &layout : dataStore()->letterLayouts()) {
        if (!layout.deleted)
            ids.append(layout.uid);
    }
    return ids;
}

QStringList LetterLayoutListModel::buildRow(int id) const
{
    const LetterLayout *layout = dataStore()->reference().letterLayoutByUid(id);
    if (!layout)
        return {};
    return {layout->id, layout->name, layout->header_text.left(HeaderPreview)};
}

RecordTableModel::Touch LetterLayoutListModel::touchedBy(const ModelChange &change) const
{
    return Touch::following(change, ModelChange::LetterLayout, {});
}
