#pragma once

#include <QString>

#include <functional>

class DocumentPrinter;
class QPrinter;
class QWidget;

// Printing, print preview and saving as PDF with the dialogs a user
// answers, each with the printer's page set-up. Tests replace the two
// questions (print dialog, file name) through the askers below; an empty
// asker brings the real dialog back.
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

// Answers the print dialog: true prints on the printer as it then stands.
using PrintAsker = std::function<bool(QPrinter &printer, QWidget *parent)>;
void setPrintAsker(PrintAsker asker);

// Answers the file dialog: the chosen path, empty for cancel.
using FileAsker = std::function<QString(QWidget *parent, const QString &title, const QString &startPath,
                                        const QString &filter)>;
void setFileAsker(FileAsker asker);

} // namespace DocumentPrintDialogs
