/*
 * Sorts a key press into a zoom command, checking the modifiers first and then the key code or the
 * typed text.
 */
#include "foundation/zoomkeys.h"

namespace ZoomKeys {

Command classify(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    if (!modifiers.testFlag(Qt::ControlModifier) || modifiers.testFlag(Qt::AltModifier))
        return Command::None;
    if (key == Qt::Key_Plus || key == Qt::Key_Equal || key == Qt::Key_NumberSign || text == QLatin1String("+")
        || text == QLatin1String("=") || text == QLatin1String("#"))
        return Command::ZoomIn;
    if (key == Qt::Key_Minus || key == Qt::Key_Underscore || text == QLatin1String("-")
        || text == QLatin1String("_"))
        return Command::ZoomOut;
    // Shift is refused for zero alone; plus and minus above are accepted with or without it.
    if (key == Qt::Key_0 && !modifiers.testFlag(Qt::ShiftModifier))
        return Command::Reset;
    return Command::None;
}

} // namespace ZoomKeys
