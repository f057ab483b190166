/*
 * Routes the file and print questions through two replaceable handlers kept for the life of the
 * process, and shows Qt's own modal dialogs while a handler is empty.
 */
#include "calendar/calendarprintprompts.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace CalendarPrintPrompts {

namespace {
FileChooser &currentChooser()
{
    // Built empty on first use, so setting a handler does not depend on the order in which static
    // objects are initialised.
    static FileChooser chooser;
    return chooser;
}

PrintDialogRunner &currentRunner()
{
    static PrintDialogRunner runner;
    return runner;
}
} // namespace

void setFileChooser(FileChooser chooser)
{
    currentChooser() = std::move(chooser);
}

void setPrintDialogRunner(PrintDialogRunner runner)
{
    currentRunner() = std::move(runner);
}

QString chooseFile(QWidget *parent, const QString &title, const QString &proposedPath, const QString &filter)
{
    if (currentChooser())
        return currentChooser()(parent, title, proposedPath, filter);
    return QFileDialog::getSaveFileName(parent, title, proposedPath, filter);
}

bool runPrintDialog(QPrinter &printer, QWidget *parent)
{
    if (currentRunner())
        return currentRunner()(printer, parent);
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace CalendarPrintPrompts
