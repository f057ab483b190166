/*
 * Equality is decided by Fields::equal; the inequality operator negates it.
 */
#include "model/guest.h"


bool operator==(const Guest &a, const Guest &b) { return Fields::equal(a, b); }
bool operator!=(const Guest &a, const Guest &b) { return !(a == b); }
