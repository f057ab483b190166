#pragma once

class QObject;

// Gives the icon buttons under `container` the interface scale's font and
// size. Each button's unscaled size is kept in its "baseIconW"/"baseIconH"
// properties (taken from the button when first seen), so every zoom scales
// from that base and never from the size the last zoom left.
void rescaleIconButtons(QObject *container, int basePointSize);
