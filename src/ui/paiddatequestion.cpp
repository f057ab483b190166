/*
 * Asks for a paid date, and with a store also for a payment method, in a modal dialog built around
 * a PaymentForm. The values are read from the form while the dialog still exists; cancelling
 * returns the untouched Answer, whose null date makes accepted() false.
 */
#include "ui/paiddatequestion.h"

#include "ui/paymentform.h"
#include "ui/widgethelpers.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace PaidDateQuestion {

Answer ask(QWidget *parent, const QDate &initial, DataStore *store)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("paidDateDialog"));
    dialog.setWindowTitle(QObject::tr("Zahlungsstatus"));
    dialog.setMinimumWidth(360);
    auto *layout = new QVBoxLayout(&dialog);
    auto *label = new QLabel(QObject::tr("Rechnung als bezahlt markieren — Bezahldatum:"), &dialog);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto *form = new PaymentForm(store, &dialog,
                                 store ? PaymentForm::Fields::DateAndMethod : PaymentForm::Fields::DateOnly);
    form->setDateLabel(QObject::tr("Bezahlt am:"));
    form->setDate(initial.isValid() ? initial : QDate::currentDate());
    layout->addWidget(form);
    layout->addWidget(okCancelButtons(&dialog));
    Answer answer;
    if (dialog.exec() == QDialog::Accepted) {
        answer.date = form->date();
        // Without a store the form's method box is hidden and empty, and 0 stands for no method.
        answer.paymentMethodId = store ? form->methodId() : 0;
    }
    return answer;
}

} // namespace PaidDateQuestion
