#pragma once

#include <QString>

// Moves `source` onto `target` in one step, replacing an existing target:
// at every moment `target` holds either its old or its new content, and it
// is never removed first. Both must lie on the same volume. On failure the
// target is untouched and `error` (when given) says why. The target keeps
// the permissions it had; a new target is open to its owner only.
bool replaceFileAtomically(const QString &source, const QString &target, QString *error = nullptr);
