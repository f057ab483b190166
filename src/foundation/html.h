#pragma once

#include <QString>

// The one HTML escaping of the program: every value from records, settings
// or files goes through here before it becomes part of a page.
namespace Html {

// "&", "<", ">" and the double quote become entities ("&" first, so an
// entity in the input is escaped again); the apostrophe stays.
QString escape(const QString &text);

// escape(), then every line break (LF, CR LF or CR) becomes "<br>".
QString escapeLines(const QString &text);

} // namespace Html
