/*
 * Shows one stored offer as a letter with a coloured status line and buttons to print, export and
 * close. The records are loaded for the base class before the constructor body runs; the body then
 * sets the title, builds the frame, keeps the letter in m_paperHtml and shows the page. An offer
 * that was not found is an empty m_records.offer, which title, status line, printing and export
 * each test before use.
 */
#include "documents_ui/offerviewerdialog.h"

#include "ui/iconfont.h"

#include <QLabel>

OfferViewerDialog::OfferViewerDialog(DataStore *store, int offerId, QWidget *parent)
    : DocumentViewerDialog(store, OfferDocumentHtml::load(store, offerId), parent)
{
    setDocumentTitle(QStringLiteral("Angebot"), m_records.offer ? m_records.offer->offer_number : QString());
    setupUi();
    // The paper page as it reads now, so print and PDF say what the view
    // showed when it opened.
    m_paperHtml = m_records.offer ? generateHtml() : QString();
    showPage(m_records.offer.has_value(), QStringLiteral("Angebot"));
}

void OfferViewerDialog::setupUi()
{
    QHBoxLayout *buttons = buildFrame();
    if (m_records.offer) {
        // Any status other than 1 or 2 is shown as open, so an unexpected value still gets a
        // status line.
        switch (m_records.offer->status) {
        case 1:
            DocumentViewerFrame::showStatus(m_status, QColor(129, 199, 132),
                                            IconFont::html(IconFont::Icon::Check) + QStringLiteral("  Angenommen"));
            break;
        case 2:
            DocumentViewerFrame::showStatus(m_status, QColor(244, 67, 54),
                                            IconFont::html(IconFont::Icon::Clear) + QStringLiteral(" Abgelehnt"));
            break;
        default:
            DocumentViewerFrame::showStatus(m_status, QColor(255, 193, 7), QStringLiteral("Offen"));
        }
    }
    DocumentViewerFrame::addButton(this, buttons, QStringLiteral("Drucken"), &OfferViewerDialog::printOffer);
    DocumentViewerFrame::addButton(this, buttons, QStringLiteral("PDF Export"), &OfferViewerDialog::exportPdf);
    DocumentViewerFrame::addCloseButton(this, buttons);
}

void OfferViewerDialog::printOffer()
{
    // The paper page; without an offer, the could-not-load text.
    printPage(m_records.offer ? m_paperHtml : m_view->toHtml());
}

void OfferViewerDialog::exportPdf()
{
    // Without an offer there is no number for the file and nothing is exported, whereas printing
    // still puts out the text in the view.
    if (m_records.offer)
        savePdf(m_paperHtml, QStringLiteral("Angebot"), m_records.offer->offer_number);
}
