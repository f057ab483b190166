/*
 * Turns the payment fields of an invoice into a status text and a colour, and asks the user for a
 * payment date. text and color both test isPaid first and then the same limit of more than one
 * cent, so wording and colour agree only while the two limits are changed together.
 */
#include "booking_ui/invoicepaidstate.h"

#include "documents/currencyformat.h"
#include "model/documents.h"
#include "ui/widgethelpers.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace InvoicePaidState {

namespace {
QString tr(const char *text)
{
    return QCoreApplication::translate("InvoicePaidState", text);
}
} // namespace

// With a total of 10000, a paid_amount of 9999 counts as paid and 9998 does not. A total of 0
// counts as paid by the flag alone; without the check for a positive total, 0 >= -1 would make an
// empty invoice paid.
bool isPaid(const Invoice &invoice)
{
    // Amounts are cents: one cent short still counts as paid.
    return invoice.is_paid || (invoice.total_amount > 0 && invoice.paid_amount >= invoice.total_amount - 1);
}

QString text(const Invoice &invoice, const CurrencyFormat &money)
{
    if (isPaid(invoice)) {
        QDate day = invoice.paid_date.date();
        // The issue date stands in for a missing payment date, and today for a missing issue date,
        // so the text has a day to show.
        if (!day.isValid())
            day = invoice.issue_date.date();
        if (!day.isValid())
            day = QDate::currentDate();
        return tr("Bezahlt am: %1").arg(day.toString(QStringLiteral("dd.MM.yyyy")));
    }
    // A single cent paid still reads as open, the same one-cent tolerance as in isPaid.
    if (invoice.paid_amount > 1)
        return tr("Teilweise bezahlt (%1)").arg(money.format(invoice.paidAmount()));
    return tr("Offen");
}

QColor color(const Invoice &invoice)
{
    if (isPaid(invoice))
        return QColor(129, 199, 132);
    if (invoice.paid_amount > 1)
        return QColor(255, 193, 7);
    return QColor(244, 67, 54);
}

QDate askPaidDate(QWidget *parent, const QDate &initial)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("paidDateDialog"));
    dialog.setWindowTitle(tr("Zahlungsstatus"));
    dialog.setMinimumWidth(320);
    auto *layout = new QVBoxLayout(&dialog);
    auto *label = new QLabel(tr("Rechnung als bezahlt markieren — Bezahldatum:"), &dialog);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto *form = new QFormLayout;
    auto *dateEdit = new QDateEdit(initial.isValid() ? initial : QDate::currentDate(), &dialog);
    dateEdit->setCalendarPopup(true);
    dateEdit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    form->addRow(tr("Bezahlt am:"), dateEdit);
    layout->addLayout(form);
    layout->addWidget(okCancelButtons(&dialog));
    // The dialog owns dateEdit and dies with this function, so the date is returned by value.
    return dialog.exec() == QDialog::Accepted ? dateEdit->date() : QDate();
}

bool isInvoiceTypeName(const QString &kind)
{
    return kind == QLatin1String("Rechnung") || kind == QLatin1String("Anzahlungsrechnung")
           || kind == QLatin1String("Korrekturrechnung");
}

} // namespace InvoicePaidState
