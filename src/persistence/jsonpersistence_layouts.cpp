// Payment methods, letter layouts, document designs and agents in the data
// file.

#include "persistence/jsonarray.h"
#include "persistence/jsonfields.h"
#include "persistence/jsonmembers.h"
#include "persistence/jsonpersistence.h"
#include "persistence/jsonvalue.h"

// Writes payment methods, letter layouts, document designs and agents as members of the root
// object, and reads them back under the same keys. What is saved is not always all that the model
// holds, since letter layouts marked deleted are left out on the way.
void JsonPersistence::writeLayoutsAndAgents(JsonMembers &root, const ModelData &c)
{
    root.insertTableRecords(QStringLiteral("payment_methods"), c.payment_methods);
    QJsonArray layouts;
    for (const LetterLayout &layout : c.letter_layouts) {
        // With three layouts of which one is deleted, two reach the file, and the next load no
        // longer knows the third.
        if (!layout.deleted)
            layouts.append(JsonFields::toJson(layout)); // every field of the layout is kept
    }
    root.insert(QStringLiteral("letter_layouts"), layouts);
    // DocumentDesign brings its own toJson and fromJson, so a change to one has to be matched in
    // the other.
    root.insertRecords(QStringLiteral("document_defaults"), c.document_defaults,
                       [](const DocumentDesign &d) { return d.toJson(); });
    root.insertTableRecords(QStringLiteral("agents"), c.agents);
}

void JsonPersistence::readLayoutsAndAgents(const QJsonObject &root, ModelData &c)
{
    c.payment_methods =
        recordsFromJsonArray<PaymentMethod>(root.value(QStringLiteral("payment_methods")), JsonFields::fromJson<PaymentMethod>);
    c.letter_layouts =
        recordsFromJsonArray<LetterLayout>(root.value(QStringLiteral("letter_layouts")), JsonFields::fromJson<LetterLayout>);
    c.document_defaults = recordsFromJsonArray<DocumentDesign>(root.value(QStringLiteral("document_defaults")),
                                                               DocumentDesign::fromJson);
    c.agents = recordsFromJsonArray<Agent>(root.value(QStringLiteral("agents")), JsonFields::fromJson<Agent>);
}
