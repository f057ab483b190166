// Receivables: the dunning command.

#include "app/mainwindow.h"

#include "app/appcontext.h"
#include "app/modelbounddialog.h"

#include "ui/messageprompt.h"
#include "receivables_ui/paymentreminderdialog.h"

void MainWindow::onShowPaymentReminders()
{
    if (!m_dataStore) {
        MessagePrompt::warning(this, tr("Fehler"), tr("Daten nicht geladen."));
        return;
    }
    PaymentReminderDialog dialog(m_dataStore.get(), this);
    bindDialogToModel(&dialog, *m_context);
    dialog.exec();
    // Recorded reminders reach the file with the next save, like every
    // other change of the model.
}
