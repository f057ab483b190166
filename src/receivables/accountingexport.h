#pragma once

#include <QString>

class DataStore;

// The bookkeeping file: one semicolon line per invoice (credit of the
// revenue account, "H"), per payment entry of an invoice and per booking
// payment (debit of the bank account, "S"), under the German column names
// of DATEV booking lists. Amounts are unsigned numbers with a decimal
// comma; a credit note or a refund is booked on the other side. UTF-8
// without byte-order mark, CR LF, fields quoted where they need it and
// text fields guarded against spreadsheet formulas.
namespace AccountingExport {

// Replaces the file at `path` only when every byte was written; false with
// the reason in `error` (when given) otherwise.
bool exportToCsv(const DataStore *store, const QString &path, QString *error = nullptr);

// The whole file as it would be written.
QByteArray csvData(const DataStore &store);

} // namespace AccountingExport
