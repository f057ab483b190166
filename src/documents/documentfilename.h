#pragma once

#include <QString>

// The file names a document is offered or sent under. A document number may
// hold "/" ("1/2026"): unchanged, a save dialog would read it as a folder
// and a client saving the name would leave its folder.
namespace DocumentFileName {

// "/", "\" and control characters replaced by "_".
QString safePart(const QString &text);
// "<kind>_<number>.pdf", e.g. "Rechnung_1_2026.pdf".
QString pdf(const QString &kind, const QString &number);

} // namespace DocumentFileName
