#pragma once

#include "model/documents.h"
#include "model/recordlist.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <atomic>

// Brings the model's invoices up to date from an older native data file
// (".zqdb"): `run` reads the invoice states and payments into memory
// without touching any model, `mergeInvoices` takes them over into an
// invoice list. It never adds or removes an invoice.
class ZqdbImporter
{
    Q_DECLARE_TR_FUNCTIONS(ZqdbImporter)

public:
    struct InvoiceState {
        QString number; // the legacy key
        double total = 0.0;
        bool paidComplete = false;
        int status = 0; // 1 counts as paid
        bool partialPayment = false;
        QDateTime stornoDate;
    };

    struct Result {
        bool success = false;
        QString errorMessage;
        QHash<QString, InvoiceState> invoicesByKey;
        // A printed number that several legacy invoices share is left out,
        // so it matches none of them.
        QHash<QString, QString> keysByPrintedNumber;
        QHash<QString, QList<InvoicePayment>> paymentsByKey;
    };

    // Opens the file read-only on a connection of its own and removes that
    // connection again before it returns. Any thread. When `cancelled` is
    // set and turns true, reading stops and the run fails with
    // "Import abgebrochen.". A file that gives more than it can hold is
    // refused, naming it (LegacyFile::ReadBound).
    Result run(const QString &path, const std::atomic_bool *cancelled = nullptr) const;

    // Matches each invoice by its zq_key, else by its printed number, and
    // takes over key, missing payments (by payment id), down-payment flag,
    // cancellation date and paid state. Each legacy invoice goes into one
    // invoice: the first that holds its key, else the first its printed
    // number leads to. True when anything changed. The
    // caller holds the model's write lock for a model's list.
    static bool mergeInvoices(const Result &result, QList<Invoice> &invoices);
    static bool mergeInvoices(const Result &result, RecordList<Invoice> &invoices);
    // How many invoices of the list a merge followed by the payment-state
    // pass would change; the list is not touched.
    static int countChangedInvoices(const Result &result, const RecordList<Invoice> &invoices);

private:
    static bool mergeOne(const Result &result, Invoice &invoice);
};
