#pragma once

#include "documents/documentprinter.h"
#include "documents/offerdocumenthtml.h"

#include <QDialog>

#include <memory>

class DataStore;
class QLabel;
class QTextEdit;

// One stored offer as its complete letter, under a line with its status.
// The letter is built once, when the viewer opens; print and PDF take
// what the view shows.
class OfferViewerDialog : public QDialog
{
    Q_OBJECT

public:
    OfferViewerDialog(DataStore *store, int offerId, QWidget *parent = nullptr);
    ~OfferViewerDialog() override;

    // The paper page, always light; the view's page follows the theme.
    QString buildOfferHtml() const;
    QString screenHtml() const;

    void printOffer();
    void exportPdf();

private:
    void setupUi();
    void loadOffer();

    DataStore *m_store = nullptr;
    OfferDocumentHtml::Records m_records;
    QString m_paperHtml;
    std::unique_ptr<DocumentPrinter> m_printer;
    QLabel *m_status = nullptr;
    QTextEdit *m_view = nullptr;
};
