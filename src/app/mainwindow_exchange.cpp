// iCalendar import: the command and what follows the dialog.

#include "app/mainwindow.h"

#include "app/modelbounddialog.h"

#include "app/appcontext.h"
#include "ui/messageprompt.h"
#include "calendar_ui/calendarview.h"
#include "exchange_ui/icalimportdialog.h"
#include "users/auditlogger.h"

void MainWindow::onImportICal()
{
    if (!m_dataStore) {
        MessagePrompt::warning(this, tr("Fehler"), tr("Keine Daten verfügbar."));
        return;
    }
    {
        ICalImportDialog dialog(m_dataStore.get(), this);
        bindDialogToModel(&dialog, *m_context);
        dialog.exec();
    }
    // The views followed the model's change signals already; the file is
    // saved by the next save as usual.
    m_context->auditTrail().logImport(QStringLiteral("iCal"), QString(), 0);
    if (m_calendarView)
        m_calendarView->viewport()->update();
}
