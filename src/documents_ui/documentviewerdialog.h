#pragma once

#include "documents/documentfilename.h"
#include "documents/documentprinter.h"
#include "documents_ui/documentprintdialogs.h"
#include "documents_ui/documentviewerframe.h"

#include <QDialog>
#include <QTextEdit>

#include <optional>
#include <utility>

class DataStore;

// A viewer of one document: its page in the frame's view, built from
// copies of the records taken when it opens (`generate` next to Records
// builds it), printed and saved with the print settings of then.
template<typename Records>
class DocumentViewerDialog : public QDialog
{
public:
    // The paper page, always light; the view's page follows the theme.
    QString generateHtml() const { return DocumentViewerFrame::paperPage(m_records); }
    QString screenHtml() const { return DocumentViewerFrame::screenPage(m_records); }

protected:
    DocumentViewerDialog(DataStore *store, Records records, QWidget *parent)
        : QDialog(parent)
        , m_store(store)
        , m_records(std::move(records))
        , m_printer(store)
    {
        setMinimumSize(800, 900);
    }

    // "Rechnung RE-1", or "Rechnung anzeigen" without a number.
    void setDocumentTitle(const QString &kind, const QString &number)
    {
        setWindowTitle(number.isEmpty() ? kind + QStringLiteral(" anzeigen") : kind + QLatin1Char(' ') + number);
    }

    // The status strip and the view; the buttons go into the row returned.
    QHBoxLayout *buildFrame()
    {
        const DocumentViewerFrame::Widgets frame = DocumentViewerFrame::build(this);
        m_status = frame.status;
        m_view = frame.view;
        return frame.buttons;
    }

    // The screen page, or that the document of that kind could not be loaded.
    void showPage(bool loaded, const QString &kind)
    {
        m_view->setHtml(loaded ? screenHtml() : QStringLiteral("<p>%1 konnte nicht geladen werden.</p>").arg(kind));
    }

    // The paper page printed while there is a document.
    template<typename Document>
    void printPaper(const std::optional<Document> &document)
    {
        if (document)
            printPage(generateHtml());
    }

    // Print and PDF of a page; an empty page does neither.
    void printPage(const QString &page)
    {
        if (!page.isEmpty())
            DocumentPrintDialogs::print(m_printer, page, this);
    }
    void savePdf(const QString &page, const QString &fileStem, const QString &number)
    {
        if (!page.isEmpty())
            DocumentPrintDialogs::saveAsPdf(m_printer, page, this, DocumentFileName::pdf(fileStem, number));
    }

    DataStore *m_store = nullptr;
    Records m_records;
    DocumentPrinter m_printer;
    QLabel *m_status = nullptr;
    QTextEdit *m_view = nullptr;
};
