/*
 * Compares two templates through Fields::equal; each inequality negates its equality, so the two
 * cannot disagree.
 */
#include "model/templates.h"


bool operator==(const InvoiceTemplate &a, const InvoiceTemplate &b)
{
    return Fields::equal(a, b);
}
bool operator!=(const InvoiceTemplate &a, const InvoiceTemplate &b) { return !(a == b); }
bool operator==(const EmailTemplate &a, const EmailTemplate &b) { return Fields::equal(a, b); }
bool operator!=(const EmailTemplate &a, const EmailTemplate &b) { return !(a == b); }
