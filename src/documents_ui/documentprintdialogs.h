#pragma once

#include <QString>

class DocumentPrinter;
class QWidget;

// Printing, print preview and saving as PDF with the dialogs a user
// answers, each with the printer's page set-up. Tests answer the print
// dialog and the file name through DialogPrompts (src/ui).
namespace DocumentPrintDialogs {

// Shows the print dialog for a prepared printer; on acceptance prints the
// HTML with whatever was chosen there. False when cancelled or when the
// printer could not be used (then `error` says why).
bool print(const DocumentPrinter &printer, const QString &html, QWidget *parent, QString *error = nullptr);

// Asks for a file ("PDF speichern", starting at the home folder with the
// suggested name) and writes the PDF to exactly the chosen path. False
// when cancelled (`error` stays empty) or when the file could not be
// written (`error` says why).
bool saveAsPdf(const DocumentPrinter &printer, const QString &html, QWidget *parent,
               const QString &suggestedName, QString *error = nullptr);

// Only the question of saveAsPdf: the chosen path, empty for cancel.
QString askPdfPath(QWidget *parent, const QString &suggestedName);

// The print preview, modal; its pages are drawn as print draws them.
bool preview(const DocumentPrinter &printer, const QString &html, QWidget *parent);

} // namespace DocumentPrintDialogs
