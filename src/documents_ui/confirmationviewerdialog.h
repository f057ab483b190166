#pragma once

#include "documents/confirmationdocumenthtml.h"
#include "documents_ui/documentviewerdialog.h"

// One stored booking confirmation as its complete letter, under a line
// with its status; printed and saved as PDF from here. Print and PDF build
// the letter anew from the records taken when it opened.
class ConfirmationViewerDialog : public DocumentViewerDialog<ConfirmationDocumentHtml::Records>
{
    Q_OBJECT

public:
    ConfirmationViewerDialog(DataStore *store, int confirmationId, QWidget *parent = nullptr);

    void printConfirmation();
    void exportPdf();

private:
    void setupUi();
};
