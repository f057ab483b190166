#pragma once

#include "model/modelservice.h"

#include <QList>

// Records read from an older native data file, ready to be added: ids and
// booking ids as the file has them, paid states already derived.
struct LegacyDocumentBatch {
    QList<Invoice> invoices;
    QList<InvoiceTemplate> templates; // in the order they are to be added
    QList<Offer> offers;
    QList<Confirmation> confirmations;
    QList<LetterLayout> letterLayouts;
    // The highest id the file used anywhere (documents, positions,
    // payments, versions); the counter ends above it.
    int highestId = 0;
    // Why the reading stopped, naming the file; such a batch is not added.
    QString refusal;
};

// Adds such a batch to the model under one write lock. A document of a
// grouped booking moves to the group's main booking. A record the model
// already holds, or one that repeats an earlier one of the batch, is left
// out, so running an import twice adds nothing the second time. A record
// whose id is taken gets a new one from the counter, which ends above every
// id read and added; templates are numbered after all of them.
class LegacyDocuments : public ModelService
{
public:
    explicit LegacyDocuments(DataStore &store) : ModelService(store) {}

    struct Added {
        int invoices = 0;
        int templates = 0;
        int offers = 0;
        int confirmations = 0;
        int letterLayouts = 0;
    };

    Added add(LegacyDocumentBatch &&batch);
};
