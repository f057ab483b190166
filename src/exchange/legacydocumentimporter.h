#pragma once

#include "model/legacydocuments.h"

#include <QString>

class DataStore;
class QSqlDatabase;

// Imports the documents of an older native data file into a model: the
// invoices (with positions, payments, commission, dunning fees and the
// invoice templates their rows carry), the offers, the confirmations and
// the letter layouts. The caller opens the file (LegacyFile::openReadOnly)
// and closes it afterwards. The file is read without the model's lock; what
// it holds is then added in one step (LegacyDocuments::add). Nothing is
// saved. The same thread as the connection. A file that gives more than it
// can hold (LegacyFile::ReadBound) adds nothing; `refusal` then says why.
class LegacyDocumentImporter
{
public:
    static LegacyDocuments::Added importInvoicesFromZqdb(DataStore &store, const QSqlDatabase &db,
                                                     QString *refusal = nullptr);
    static LegacyDocuments::Added importOffersFromZqdb(DataStore &store, const QSqlDatabase &db,
                                                     QString *refusal = nullptr);
    static LegacyDocuments::Added importConfirmationsFromZqdb(DataStore &store, const QSqlDatabase &db,
                                                     QString *refusal = nullptr);
    static LegacyDocuments::Added importLetterLayoutsFromZqdb(DataStore &store, const QSqlDatabase &db,
                                                     QString *refusal = nullptr);

    // The reading alone, into a batch; a refusal stands in its `refusal`.
    static void readInvoices(const QSqlDatabase &db, LegacyDocumentBatch &batch);
    static void readOffers(const QSqlDatabase &db, LegacyDocumentBatch &batch);
    static void readConfirmations(const QSqlDatabase &db, LegacyDocumentBatch &batch);
    static void readLetterLayouts(const QSqlDatabase &db, LegacyDocumentBatch &batch);

    // Adds what was read, or nothing when the reading was refused.
    static LegacyDocuments::Added addRead(DataStore &store, LegacyDocumentBatch &&batch, QString *refusal);
};
