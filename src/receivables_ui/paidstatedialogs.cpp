/*
 * Asks for a single date in a small modal dialog. The frame builder fills a dialog that the caller
 * owns and hands back the date edit, which the caller reads once exec() has returned.
 */
#include "receivables_ui/paidstatedialogs.h"

#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// A word-wrapped label, a form with the date and OK / Cancel; returns the
// form and the date edit in it.
QFormLayout *buildFrame(QDialog &dialog, const QString &title, int minimumWidth,
                        const QString &label, const QDate &initial, QDateEdit **dateEdit)
{
    dialog.setWindowTitle(title);
    dialog.setMinimumWidth(minimumWidth);
    auto *layout = new QVBoxLayout(&dialog);
    auto *intro = new QLabel(label, &dialog);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    // Created without a parent; addLayout() below places it in the dialog's layout, which then
    // owns it.
    auto *form = new QFormLayout;
    *dateEdit = new QDateEdit(initial.isValid() ? initial : QDate::currentDate(), &dialog);
    (*dateEdit)->setCalendarPopup(true);
    (*dateEdit)->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    form->addRow(QStringLiteral("Bezahlt am:"), *dateEdit);
    layout->addLayout(form);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(box);
    return form;
}

} // namespace

QDate askInvoicePaidDate(QWidget *parent, const QDate &initial)
{
    QDialog dialog(parent);
    QDateEdit *dateEdit = nullptr;
    buildFrame(dialog, QStringLiteral("Zahlungsstatus"), 320,
               QStringLiteral("Rechnung als bezahlt markieren — Bezahldatum:"), initial, &dateEdit);
    // The dialog and its date edit die with this call, so the date is copied out here. Escape and
    // the window's close button reject the dialog too and so give the null date.
    return dialog.exec() == QDialog::Accepted ? dateEdit->date() : QDate();
}
