#pragma once

#include <QString>

struct Guest;
struct Invoice;

// Who an invoice is addressed to, as it is stored with the invoice: an
// invoice keeps the name and address it was issued to, even when the
// guest's record changes later.
namespace InvoiceRecipient {

// The company when the guest has one, else title, first and last name.
QString nameOf(const Guest &guest);
// Street, second street line, postal code and town, country; one line
// each, empty lines left out.
QString addressOf(const Guest &guest);
// Empty recipient name and address taken from the guest; filled ones stay.
void fillIfEmpty(Invoice &invoice, const Guest *guest);
// Empty when the invoice names whom it is addressed to; else the German
// reason why it cannot be stored.
QString missing(const Invoice &invoice);

} // namespace InvoiceRecipient
