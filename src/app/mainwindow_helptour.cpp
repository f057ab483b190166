// The first-use tour over the main window.

#include "app/bookingoverviewpanel.h"
#include "app/helpoverlay.h"
#include "app/mainwindow.h"
#include "app/sidepanels.h"

#include "calendar_ui/calendarview.h"

#include <QPushButton>
#include <QTreeView>

// Starts a guided tour over the main window. A local table pairs each target widget with a title
// and a text; the loop translates both and passes them to a new overlay, which is started once all
// steps are in. The widgets and m_panels have to be set up before, because the table reads their
// pointers at the moment of the call.
void MainWindow::onShowHelpOverlay()
{
    auto *overlay = new HelpOverlay(this);
    overlay->clearSteps();
    // QT_TR_NOOP only marks the literals for the translation files and leaves them as they are,
    // which is why the table can hold plain char pointers. The order of the rows is the order in
    // which steps are added.
    const QList<std::tuple<QWidget *, const char *, const char *>> steps = {
        {m_selectModeButton, QT_TR_NOOP("Auswahl-Modus"),
         QT_TR_NOOP("Im Auswahl-Modus klicken Sie auf Buchungen im Kalender, um Details zu sehen oder Aktionen "
                    "auszuführen.")},
        {m_drawModeButton, QT_TR_NOOP("Einzeichnen-Modus"),
         QT_TR_NOOP("Im Einzeichnen-Modus ziehen Sie über freie Tage im Kalender, um eine neue Buchung zu "
                    "erstellen.")},
        {m_splitButton, QT_TR_NOOP("Buchung teilen"),
         QT_TR_NOOP("Teilt die ausgewählte Buchung an einem bestimmten Datum. Nützlich für Stornierungen oder "
                    "Umbuchungen.")},
        {m_calendarView, QT_TR_NOOP("Kalender"),
         QT_TR_NOOP("Hier sehen Sie alle Zimmer und Buchungen über die Zeit.\nDoppelklick öffnet Details, "
                    "Rechtsklick zeigt das Kontextmenü.\nZiehen Sie Buchungen, um sie zu verschieben.")},
        {m_panels->roomTree(), QT_TR_NOOP("Zimmer-Liste"),
         QT_TR_NOOP("Liste aller Zimmer und Kategorien. Filter nach Verfügbarkeit oder Status.\nDoppelklick "
                    "öffnet die Zimmerdetails.")},
        {m_panels->guestTree(), QT_TR_NOOP("Gäste-Liste"),
         QT_TR_NOOP("Liste aller Gäste mit aktuellem Status. Suchen und filtern nach Check-in-Status.\n"
                    "Doppelklick öffnet die Gastdetails.")},
        {m_bookingOverviewPanel, QT_TR_NOOP("Buchungsübersicht"),
         QT_TR_NOOP("Übersicht aller Buchungen mit Filter und Paginierung.\nKlicken Sie auf eine Zeile, um die "
                    "Buchung im Kalender zu fokussieren.")},
        {m_navigationBar, QT_TR_NOOP("Navigation"),
         QT_TR_NOOP("Blättern Sie schnell durch Monate und Jahre, oder springen Sie direkt zu einem bestimmten "
                    "Datum.")},
    };
    // The lookup happens here, on each call, so the tour uses the translation installed at that
    // time.
    for (const auto &[target, title, text] : steps)
        overlay->addStep(target, tr(title), tr(text));
    overlay->start();
}
