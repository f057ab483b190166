#pragma once

#include <QString>

#include <functional>

class QPrinter;
class QWidget;

// The two dialogs of printing the calendar, replaceable so that a test can
// answer them instead of a person. Empty handlers bring the toolkit's
// dialogs back.
namespace CalendarPrintPrompts {

// Returns the chosen file, empty when the user gave up.
using FileChooser = std::function<QString(QWidget *parent, const QString &title, const QString &proposedPath,
                                          const QString &filter)>;
// Returns true when the user accepted the print dialog for `printer`.
using PrintDialogRunner = std::function<bool(QPrinter &printer, QWidget *parent)>;

void setFileChooser(FileChooser chooser);
void setPrintDialogRunner(PrintDialogRunner runner);

QString chooseFile(QWidget *parent, const QString &title, const QString &proposedPath, const QString &filter);
bool runPrintDialog(QPrinter &printer, QWidget *parent);

} // namespace CalendarPrintPrompts
