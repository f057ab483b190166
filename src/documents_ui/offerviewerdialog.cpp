#include "documents_ui/offerviewerdialog.h"
#include "documents/documentfilename.h"

#include "documents_ui/documentprintdialogs.h"
#include "documents_ui/documentviewerframe.h"
#include "ui/iconfont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

OfferViewerDialog::OfferViewerDialog(DataStore *store, int offerId, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_records(OfferDocumentHtml::load(store, offerId))
    , m_printer(std::make_unique<DocumentPrinter>(store))
{
    const bool named = m_records.offer && !m_records.offer->offer_number.isEmpty();
    setWindowTitle(named ? QStringLiteral("Angebot %1").arg(m_records.offer->offer_number)
                         : QStringLiteral("Angebot anzeigen"));
    setMinimumSize(800, 900);
    setupUi();
    loadOffer();
}

OfferViewerDialog::~OfferViewerDialog() = default;

void OfferViewerDialog::setupUi()
{
    const DocumentViewerFrame::Widgets frame = DocumentViewerFrame::build(this);
    m_status = frame.status;
    m_view = frame.view;
    if (m_records.offer) {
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
    DocumentViewerFrame::addButton(this, frame.buttons, QStringLiteral("Drucken"), &OfferViewerDialog::printOffer);
    DocumentViewerFrame::addButton(this, frame.buttons, QStringLiteral("PDF Export"), &OfferViewerDialog::exportPdf);
    DocumentViewerFrame::addCloseButton(this, frame.buttons);
}

void OfferViewerDialog::loadOffer()
{
    // The paper page as it reads now, so print and PDF say what the view
    // showed when it opened.
    m_paperHtml = m_records.offer ? buildOfferHtml() : QString();
    m_view->setHtml(m_records.offer ? screenHtml()
                                    : QStringLiteral("<p>Angebot konnte nicht geladen werden.</p>"));
}

QString OfferViewerDialog::buildOfferHtml() const
{
    return DocumentViewerFrame::paperPage(m_records);
}

QString OfferViewerDialog::screenHtml() const
{
    return DocumentViewerFrame::screenPage(m_records);
}

void OfferViewerDialog::printOffer()
{
    // The paper page; without an offer, the could-not-load text.
    DocumentPrintDialogs::print(*m_printer, m_records.offer ? m_paperHtml : m_view->toHtml(), this);
}

void OfferViewerDialog::exportPdf()
{
    if (!m_records.offer)
        return;
    DocumentPrintDialogs::saveAsPdf(*m_printer, m_paperHtml, this,
                                    DocumentFileName::pdf(QStringLiteral("Angebot"), m_records.offer->offer_number));
}
