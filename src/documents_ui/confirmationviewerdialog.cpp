#include "documents_ui/confirmationviewerdialog.h"
#include "documents/documentfilename.h"

#include "documents_ui/documentprintdialogs.h"
#include "documents_ui/documentviewerframe.h"
#include "ui/iconfont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

ConfirmationViewerDialog::ConfirmationViewerDialog(DataStore *store, int confirmationId, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_printer(std::make_unique<DocumentPrinter>(store))
{
    m_records = ConfirmationDocumentHtml::load(store, confirmationId);
    const bool named = m_records.confirmation && !m_records.confirmation->confirmation_number.isEmpty();
    setWindowTitle(named ? QStringLiteral("Bestätigung %1").arg(m_records.confirmation->confirmation_number)
                         : QStringLiteral("Bestätigung anzeigen"));
    setMinimumSize(800, 900);
    setupUi();
    loadConfirmation();
}

ConfirmationViewerDialog::~ConfirmationViewerDialog() = default;

void ConfirmationViewerDialog::setupUi()
{
    const DocumentViewerFrame::Widgets frame = DocumentViewerFrame::build(this);
    m_status = frame.status;
    m_view = frame.view;
    if (m_records.confirmation) {
        const bool confirmed = m_records.confirmation->status == 1;
        DocumentViewerFrame::showStatus(
            m_status, confirmed ? QColor(129, 199, 132) : QColor(255, 193, 7),
            IconFont::html(confirmed ? IconFont::Icon::Check : IconFont::Icon::Warning) + QStringLiteral("  ")
                + (confirmed ? QStringLiteral("Bestätigt") : QStringLiteral("Offen")));
    }
    DocumentViewerFrame::addButton(this, frame.buttons, QStringLiteral("Drucken"), &ConfirmationViewerDialog::printConfirmation);
    DocumentViewerFrame::addButton(this, frame.buttons, QStringLiteral("PDF Export"), &ConfirmationViewerDialog::exportPdf);
    DocumentViewerFrame::addCloseButton(this, frame.buttons);
}

void ConfirmationViewerDialog::loadConfirmation()
{
    m_view->setHtml(m_records.confirmation ? screenHtml()
                                           : QStringLiteral("<p>Bestätigung konnte nicht geladen werden.</p>"));
}

QString ConfirmationViewerDialog::generateHtml() const
{
    return DocumentViewerFrame::paperPage(m_records);
}

QString ConfirmationViewerDialog::screenHtml() const
{
    return DocumentViewerFrame::screenPage(m_records);
}

void ConfirmationViewerDialog::printConfirmation()
{
    if (!m_records.confirmation)
        return;
    const QString document = generateHtml();
    if (!document.isEmpty())
        DocumentPrintDialogs::print(*m_printer, document, this);
}

void ConfirmationViewerDialog::exportPdf()
{
    if (!m_records.confirmation)
        return;
    const QString document = generateHtml();
    if (document.isEmpty())
        return;
    DocumentPrintDialogs::saveAsPdf(*m_printer, document, this,
                                    DocumentFileName::pdf(QStringLiteral("Bestaetigung"), m_records.confirmation->confirmation_number));
}
