#pragma once

#include "documents/confirmationdocumenthtml.h"
#include "documents/documentprinter.h"

#include <QDialog>

#include <memory>

class DataStore;
class QLabel;
class QTextEdit;

// One stored booking confirmation as its complete letter, under a line
// with its status; printed and saved as PDF from here. It holds copies of
// the records, taken when it opens; print and PDF build the letter anew.
class ConfirmationViewerDialog : public QDialog
{
    Q_OBJECT

public:
    ConfirmationViewerDialog(DataStore *store, int confirmationId, QWidget *parent = nullptr);
    ~ConfirmationViewerDialog() override;

    // The paper page, always light; the view's page follows the theme.
    QString generateHtml() const;
    QString screenHtml() const;

    void printConfirmation();
    void exportPdf();

private:
    void setupUi();
    void loadConfirmation();

    DataStore *m_store = nullptr;
    ConfirmationDocumentHtml::Records m_records;
    std::unique_ptr<DocumentPrinter> m_printer;
    QLabel *m_status = nullptr;
    QTextEdit *m_view = nullptr;
};
