#pragma once

#include "documents_ui/mailprogram.h"
#include "model/booking.h"
#include "model/documents.h"
#include "ui/linetablemodel.h"

#include <QDialog>
#include <QString>

class DataStore;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QTextEdit;

// The window in which an offer for one booking is written: the booking's
// stay and extras shown read-only, four letter texts and the validity.
// It stores the offer with the booking's positions and total, prints,
// exports and mails it, and shows the stored offer in the offer viewer.
// Created for one use and run modally.
class OfferDialog : public QDialog
{
    Q_OBJECT

public:
    OfferDialog(DataStore *store, const Booking &booking, QWidget *parent = nullptr, Offer *offer = nullptr);
    ~OfferDialog() override;

    double offerTotal() const;
    void loadOffer(const Offer &offer);

    // "AN-<booking id>-<yyyyMMdd>"; when the booking has an offer of that
    // number already, "-2", "-3", ... is added, so each offer keeps its own.
    static QString newOfferNumber(const DataStore *store, int bookingId, const QDate &day);

    QMenu *createActionMenu();
    // Where this window hands a "mailto:" link; the desktop's mail program when empty.
    void setMailOpener(MailProgram::Opener opener) { m_mailOpener = std::move(opener); }

signals:
    void offerSaved(const Offer &offer);

public slots:
    void saveOffer();
    void previewOffer();
    void printOffer();
    void createPdf();
    void createEmail();
    void createEmailWithPdf();

private:
    QWidget *createServicesTab();
    QWidget *createTextsTab();
    QWidget *createOptionsTab();
    // The stay of the booking (of each booking of its group) and the extras.
    QList<LineTableModel::Line> accommodationLines() const;
    QList<LineTableModel::Line> extraLines() const;
    QString notesText() const;
    // The offer as saving would store it (number and id only once stored).
    Offer buildRecord() const;
    // The offer being written as its complete letter.
    QString documentHtml() const;

    DataStore *m_store = nullptr;
    MailProgram::Opener m_mailOpener;
    Booking m_booking;
    Offer *m_existing = nullptr;
    bool m_editing = false;

    QLineEdit *m_salutation = nullptr;
    QTextEdit *m_introText = nullptr;
    QTextEdit *m_downPaymentText = nullptr;
    QTextEdit *m_closingText = nullptr;
    QDateEdit *m_validUntil = nullptr;
    QCheckBox *m_unlimited = nullptr;
    QCheckBox *m_fixBooking = nullptr;
};
