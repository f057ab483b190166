/*
 * Describes three lists of records to the generic RecordListTable, each through functions for its
 * headers, its ids and the cells of one row. The ids decide which records appear, and the row
 * function looks each one up again by id, returning an empty row when it is gone. The cells must
 * stand in the order of the headers.
 */
#include "settings_ui/templatelistmodels.h"

#include "model/datastore.h"
#include "model/documentrecords.h"
#include "model/referencedata.h"
#include "model/referencerecords.h"

#include <QCoreApplication>

namespace {

// Gives the free functions below a tr() of their own. The struct's name is the translation
// context, so renaming it detaches the existing translations.
struct TemplateListTexts {
    Q_DECLARE_TR_FUNCTIONS(TemplateListTexts)
};
using T = TemplateListTexts;

// How much of a letter layout's header the list shows.
constexpr int HeaderPreview = 80;

} // namespace

RecordListTable *TemplateLists::invoiceTemplates(QObject *parent)
{
    RecordListTable::Description list;
    list.headers = [] { return QStringList{T::tr("ID"), T::tr("Name"), T::tr("Sprache"), T::tr("Anrede")}; };
    list.ids = [](DataStore &store) { return RecordListTable::idsOf(store.documents().invoiceTemplates()); };
    list.row = [](DataStore &store, int id) -> QStringList {
        const InvoiceTemplate *t = store.documents().invoiceTemplateById(id);
        if (!t)
            return {};
        return {QString::number(t->id), t->name, t->language, t->salutation.left(60)};
    };
    list.listed = ModelChange::InvoiceTemplate;
    return new RecordListTable(std::move(list), parent);
}

RecordListTable *TemplateLists::emailTemplates(QObject *parent)
{
    RecordListTable::Description list;
    list.headers = [] {
        return QStringList{T::tr("ID"), T::tr("Name"), T::tr("Typ"), T::tr("Sprache"), T::tr("Standard")};
    };
    list.ids = [](DataStore &store) { return RecordListTable::idsOf(store.documents().emailTemplates()); };
    list.row = [](DataStore &store, int id) -> QStringList {
        const EmailTemplate *t = store.documents().emailTemplateById(id);
        if (!t)
            return {};
        return {QString::number(t->id), t->name, t->type, t->language, t->is_default ? T::tr("Ja") : T::tr("Nein")};
    };
    // Saving a default may take the mark from another template of its type.
    list.shown = {ModelChange::EmailTemplate};
    return new RecordListTable(std::move(list), parent);
}

RecordListTable *TemplateLists::letterLayouts(QObject *parent)
{
    RecordListTable::Description list;
    list.headers = [] { return QStringList{T::tr("ID"), T::tr("Name"), T::tr("Kopfzeile")}; };
    // Lists uids, not the ids shown in the first column. Of the uids 1, 2 and 3 with 2 marked
    // deleted, 1 and 3 remain.
    list.ids = [](DataStore &store) {
        QList<int> ids;
        for (const LetterLayout &layout : store.letterLayouts()) {
            if (!layout.deleted)
                ids.append(layout.uid);
        }
        return ids;
    };
    // Here `id` is the uid from the list above, while the first cell shows the layout's own id.
    // Deleted layouts are filtered out above, not here.
    list.row = [](DataStore &store, int id) -> QStringList {
        const LetterLayout *layout = store.reference().letterLayoutByUid(id);
        if (!layout)
            return {};
        return {layout->id, layout->name, layout->header_text.left(HeaderPreview)};
    };
    list.listed = ModelChange::LetterLayout;
    return new RecordListTable(std::move(list), parent);
}
