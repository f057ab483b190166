#pragma once

#include <QString>
#include <Qt>

// Which zoom command a key press asks for. Only Ctrl combinations zoom,
// and none with Alt: AltGr arrives as Ctrl+Alt on European keyboards, and
// its characters ("@", "~", "\\") must reach the focused field.
namespace ZoomKeys {

enum class Command { None, ZoomIn, ZoomOut, Reset };

// Ctrl with plus, equal or number sign (by key or by text) zooms in; with
// minus or underscore zooms out; with zero but without Shift resets.
Command classify(int key, Qt::KeyboardModifiers modifiers, const QString &text);

} // namespace ZoomKeys
