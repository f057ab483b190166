/*
 * Shows one booking confirmation as a letter and prints it or saves it as PDF. The constructor
 * loads the records once into the base class, and the title, the status strip and both outputs
 * read that one copy. setupUi has to run before showPage, because it creates the view that
 * showPage fills.
 */
#include "documents_ui/confirmationviewerdialog.h"

#include "ui/iconfont.h"

#include <QLabel>

ConfirmationViewerDialog::ConfirmationViewerDialog(DataStore *store, int confirmationId, QWidget *parent)
    : DocumentViewerDialog(store, ConfirmationDocumentHtml::load(store, confirmationId), parent)
{
    setDocumentTitle(QStringLiteral("Bestätigung"),
                     m_records.confirmation ? m_records.confirmation->confirmation_number : QString());
    setupUi();
    showPage(m_records.confirmation.has_value(), QStringLiteral("Bestätigung"));
}

void ConfirmationViewerDialog::setupUi()
{
    QHBoxLayout *buttons = buildFrame();
    // Without a confirmation the strip stays an empty label, and showPage puts the message that it
    // could not be loaded into the view.
    if (m_records.confirmation) {
        const bool confirmed = m_records.confirmation->status == 1;
        DocumentViewerFrame::showStatus(
            m_status, confirmed ? QColor(129, 199, 132) : QColor(255, 193, 7),
            IconFont::html(confirmed ? IconFont::Icon::Check : IconFont::Icon::Warning) + QStringLiteral("  ")
                + (confirmed ? QStringLiteral("Bestätigt") : QStringLiteral("Offen")));
    }
    DocumentViewerFrame::addButton(this, buttons, QStringLiteral("Drucken"), &ConfirmationViewerDialog::printConfirmation);
    DocumentViewerFrame::addButton(this, buttons, QStringLiteral("PDF Export"), &ConfirmationViewerDialog::exportPdf);
    DocumentViewerFrame::addCloseButton(this, buttons);
}

void ConfirmationViewerDialog::printConfirmation()
{
    printPaper(m_records.confirmation);
}

void ConfirmationViewerDialog::exportPdf()
{
    // The file name needs the confirmation's number, so a missing confirmation has to stop here
    // before it is dereferenced.
    if (m_records.confirmation)
        savePdf(generateHtml(), QStringLiteral("Bestaetigung"), m_records.confirmation->confirmation_number);
}
