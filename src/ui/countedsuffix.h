#pragma once

#include <functional>

class QSpinBox;
class QString;

// Gives a spin box the suffix in the counted form of its value ("1 Tag",
// "14 Tage"): `counted` returns the whole counted text for a value, as the
// catalogue's plural forms make it ("%n Tage"), and what follows the number
// becomes the suffix, again on every change of the value.
void countedSuffix(QSpinBox *spin, std::function<QString(int)> counted);
