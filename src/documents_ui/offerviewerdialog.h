#pragma once

#include "documents/offerdocumenthtml.h"
#include "documents_ui/documentviewerdialog.h"

// One stored offer as its complete letter, under a line with its status.
// The letter is built once, when the viewer opens; print and PDF take
// what the view shows.
class OfferViewerDialog : public DocumentViewerDialog<OfferDocumentHtml::Records>
{
    Q_OBJECT

public:
    OfferViewerDialog(DataStore *store, int offerId, QWidget *parent = nullptr);

    QString buildOfferHtml() const { return generateHtml(); }

    void printOffer();
    void exportPdf();

private:
    void setupUi();

    QString m_paperHtml;
};
