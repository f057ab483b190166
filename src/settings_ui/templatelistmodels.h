#pragma once

#include "ui/recordlisttable.h"

namespace TemplateLists {

// The invoice templates: id, name, language and the start of the
// salutation.
RecordListTable *invoiceTemplates(QObject *parent = nullptr);
// The e-mail templates: id, name, type, language and whether it is the
// default of its type.
RecordListTable *emailTemplates(QObject *parent = nullptr);
// The letter layouts not marked deleted, by uid: id, name and the start of
// the header.
RecordListTable *letterLayouts(QObject *parent = nullptr);

} // namespace TemplateLists
