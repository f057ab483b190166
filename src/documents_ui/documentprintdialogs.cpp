#include "documents_ui/documentprintdialogs.h"

#include "documents/documentprinter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace DocumentPrintDialogs {

namespace {

PrintAsker &printAsker()
{
    static PrintAsker asker;
    return asker;
}

FileAsker &fileAsker()
{
    static FileAsker asker;
    return asker;
}

} // namespace

void setPrintAsker(PrintAsker asker)
{
    printAsker() = std::move(asker);
}

void setFileAsker(FileAsker asker)
{
    fileAsker() = std::move(asker);
}

bool print(const DocumentPrinter &printer, const QString &html, QWidget *parent, QString *error)
{
    QPrinter device(QPrinter::HighResolution);
    printer.applyPageLayout(&device);
    bool accepted = false;
    if (printAsker()) {
        accepted = printAsker()(device, parent);
    } else {
        QPrintDialog dialog(&device, parent);
        accepted = dialog.exec() == QDialog::Accepted;
    }
    if (!accepted)
        return false;
    return printer.printOn(html, &device, error);
}

QString askPdfPath(QWidget *parent, const QString &suggestedName)
{
    const QString title = QCoreApplication::translate("DocumentPrinter", "PDF speichern");
    const QString start = QDir::homePath() + QLatin1Char('/') + suggestedName;
    const QString filter = QCoreApplication::translate("DocumentPrinter", "PDF-Dateien (*.pdf)");
    return fileAsker() ? fileAsker()(parent, title, start, filter)
                       : QFileDialog::getSaveFileName(parent, title, start, filter);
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
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&printer, &html](QPrinter *target) { printer.printOn(html, target); });
    dialog.exec();
    return true;
}

} // namespace DocumentPrintDialogs
