/*
 * Puts the user's choice of printer or file in front of the document printer, which does the
 * drawing and writing. Each function here runs its dialog to the end before it returns.
 */
#include "documents_ui/documentprintdialogs.h"

#include "documents/documentprinter.h"
#include "ui/dialogprompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace DocumentPrintDialogs {

bool print(const DocumentPrinter &printer, const QString &html, QWidget *parent, QString *error)
{
    QPrinter device(QPrinter::HighResolution);
    // The page set-up comes before the dialog, so that what the user chooses there is not
    // overwritten afterwards.
    printer.applyPageLayout(&device);
    if (!DialogPrompts::askPrint(device, parent))
        return false;
    return printer.printOn(html, &device, error);
}

QString askPdfPath(QWidget *parent, const QString &suggestedName)
{
    const QString title = QCoreApplication::translate("DocumentPrinter", "PDF speichern");
    const QString start = QDir::homePath() + QLatin1Char('/') + suggestedName;
    const QString filter = QCoreApplication::translate("DocumentPrinter", "PDF-Dateien (*.pdf)");
    return DialogPrompts::askSaveFile(parent, title, start, filter);
}

bool saveAsPdf(const DocumentPrinter &printer, const QString &html, QWidget *parent,
               const QString &suggestedName, QString *error)
{
    const QString path = askPdfPath(parent, suggestedName);
    if (path.isEmpty())
        return false;
    return printer.writePdf(html, path, error);
}

bool preview(const DocumentPrinter &printer, const QString &html, QWidget *parent)
{
    QPrinter device(QPrinter::HighResolution);
    printer.applyPageLayout(&device);
    QPrintPreviewDialog dialog(&device, parent);
    // The preview asks for its pages again whenever the set-up changes in it. Capturing by
    // reference works because exec returns only after the dialog has closed, while both arguments
    // still exist.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&printer, &html](QPrinter *target) { printer.printOn(html, target); });
    dialog.exec();
    return true;
}

} // namespace DocumentPrintDialogs
