#pragma once

class DataStore;
class QWidget;

// Before an invoice is made or mailed: an invoice without an account
// gives the guest nothing to pay to. Every window that makes or mails an
// invoice (the invoice window, the invoice viewer, the calendar's
// check-out) asks here.
namespace BankDetailsCheck {

// True when the invoices name an account: bank details that are shown, or
// a Swiss IBAN of the sender, which the QR-bill slip carries.
bool present(const DataStore &store);

// True to go on. Without an account the user is asked whether to go on
// anyway; "Ja" holds for the rest of the program run, "Nein" only for
// this time, so the invoice stays as entered. No store: nothing to ask.
bool confirmMissing(QWidget *parent, const DataStore *store);

// As at the start of a run: the next invoice without an account asks
// again. For tests, which run many cases in one program.
void forgetAnswer();

} // namespace BankDetailsCheck
