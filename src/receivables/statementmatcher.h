#pragma once

#include <QList>
#include <QString>

#include <QtGlobal>

class BankStatementParser;
class DataStore;
struct BankTransaction;

namespace StatementMatcher {

qint64 toCents(double euros);

// Whether `word` stands in `text` as a whole word: no letter or digit
// right before or after it ("5/2025" is not in "R15/2025").
bool containsWord(const QString &text, const QString &word, Qt::CaseSensitivity cs);

// The mark a booked line leaves in its payment's note, so a later import
// of the same statement finds it: account, date, cents, reference,
// purpose and the rank among equal lines of the statement.
QString fingerprint(const QString &accountId, const BankTransaction &transaction, int rank);
QString paymentNote(const BankTransaction &transaction, const QString &fingerprint);

// Whether a payment method's name or abbreviation stands for a bank
// transfer: "Überweisung", "Banküberweisung", "SEPA-Überweisung", "UEW",
// "Bank transfer", upper or lower case.
bool isTransferMethod(const QString &text);

// The method a statement's lines are booked with: the house's active
// bank-transfer method, the one marked default among several; 0 when the
// house has none.
int transferMethodId(const DataStore &store);

// A booking a line may be assigned to by hand, with what is open on it.
struct OpenBooking {
    int bookingId = 0;
    qint64 openCents = 0;
};

// The bookings that are not cancelled and have money open, in model
// order. Open is the booking's total as its windows and invoices bill it,
// less what was paid on it and on its invoices, as the booking pass counts.
QList<OpenBooking> openBookings(const DataStore &store);

struct ApplyResult {
    int count = 0;
    double sum = 0.0;
};

// Books every matched line that is not already imported: an invoice match
// as an invoice payment (the model's one payment operation; a refused one
// is skipped) capped at what is open on the invoice's account then, a
// booking match as a booking payment, each with the given payment method
// (0: none). Recomputes the payment states once.
ApplyResult apply(DataStore &store, const BankStatementParser &parser, int paymentMethodId);

} // namespace StatementMatcher
