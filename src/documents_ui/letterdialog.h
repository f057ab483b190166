#pragma once

#include "documents_ui/mailprogram.h"
#include "model/booking.h"
#include "model/bookingitems.h"

#include <QDialog>

class DataStore;
class QDateEdit;
class QLineEdit;
class QMenu;
class QTableView;
class QTextEdit;

// A letter to the guest of one booking: previewed and printed in the
// house's letter form, mailed through the house's SMTP server (the
// desktop's mail program only when none is set up), and stored as the
// booking's correspondence of type "Brief". Created for one use and run
// modally.
class LetterDialog : public QDialog
{
    Q_OBJECT

public:
    LetterDialog(DataStore *store, const Booking &booking, QWidget *parent = nullptr,
                 Correspondence *existing = nullptr);

    QMenu *createActionMenu();
    // Where this window hands a "mailto:" link when no SMTP server is set
    // up; the desktop's mail program when empty.
    void setMailOpener(MailProgram::Opener opener) { m_mailOpener = std::move(opener); }

signals:
    void letterSaved(const Correspondence &correspondence);

public slots:
    void saveLetter();
    void previewLetter();
    void printLetter();
    void createEmail();

    // The letter as it is printed and previewed.
    QString documentHtml() const;

private:

    DataStore *m_store = nullptr;
    MailProgram::Opener m_mailOpener;
    Booking m_booking;
    Correspondence *m_existing = nullptr;
    bool m_editing = false;
    QTableView *m_recipients = nullptr;
    QDateEdit *m_date = nullptr;
    QLineEdit *m_subject = nullptr;
    QTextEdit *m_body = nullptr;
};
