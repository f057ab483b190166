// "Daten exportieren": the bookings of a range as CSV, the whole data file
// as JSON, or the bookings of a range as iCalendar.

#include "app/outputactions.h"

#include "app/modelbounddialog.h"

#include "app/appcontext.h"
#include "ui/forminput.h"
#include "ui/messageprompt.h"
#include "exchange/bookingcsv.h"
#include "exchange/icalexporter.h"
#include "foundation/atomicfile.h"
#include "model/datastore.h"
#include "persistence/jsonpersistence.h"
#include "users/auditlogger.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The values serve twice: as button ids in exportData() and as indexes into kFormats in
// runExport(). ICal is 2 and so must stay the third row of that table; a new format also needs a
// case in the switch.
enum ExportFormat { Csv, Json, ICal };

// What runExport() needs for a format besides its writer: the filter passes through tr() at use,
// the suffix carries its dot because it is appended as it stands, and the audit word is logged
// untranslated.
struct FormatInfo {
    const char *filter;
    const char *suffix;
    const char *auditWord;
};

const FormatInfo kFormats[] = {
    {"CSV-Dateien (*.csv)", ".csv", "CSV"},
    {"JSON-Dateien (*.json)", ".json", "JSON"},
    {"iCal-Dateien (*.ics)", ".ics", "iCal"},
};

// The box must have its layout before this is called, because the radio is added through
// box->layout(), which is null until then.
QRadioButton *addRadio(QGroupBox *box, const QString &text, const char *name, bool checked)
{
    auto *radio = new QRadioButton(text, box);
    radio->setObjectName(QLatin1String(name));
    radio->setChecked(checked);
    box->layout()->addWidget(radio);
    return radio;
}

QDateEdit *addDateField(QWidget *parent, const QDate &date, const char *name)
{
    auto *edit = new QDateEdit(date, parent);
    edit->setObjectName(QLatin1String(name));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(FormInput::dayFormat());
    return edit;
}

} // namespace

// Builds the dialog on the stack and leaves the work to runExport(). The export lambda may capture
// the locals by reference because exec() returns only when the dialog is closed.
void OutputActions::exportData()
{
    QDialog dialog(m_window);
    dialog.setWindowTitle(tr("Daten exportieren"));
    dialog.setMinimumSize(500, 400);
    auto *layout = new QVBoxLayout(&dialog);

    // Only the bookings have a list of their own yet; guests and rooms
    // are offered again once their CSV form is decided.
    auto *typeBox = new QGroupBox(tr("Datentyp"), &dialog);
    typeBox->setLayout(new QVBoxLayout);
    addRadio(typeBox, tr("Buchungen"), "exportBookingsRadio", true);
    layout->addWidget(typeBox);

    auto *formatBox = new QGroupBox(tr("Format"), &dialog);
    formatBox->setLayout(new QVBoxLayout);
    auto *formats = new QButtonGroup(&dialog);
    // The explicit ids make checkedId() return an ExportFormat. Without them QButtonGroup hands
    // out negative ids from -2 downwards, which could not index kFormats.
    formats->addButton(addRadio(formatBox, tr("CSV"), "exportCsvRadio", true), Csv);
    formats->addButton(addRadio(formatBox, tr("JSON"), "exportJsonRadio", false), Json);
    formats->addButton(addRadio(formatBox, tr("iCal (.ics)"), "exportICalRadio", false), ICal);
    layout->addWidget(formatBox);

    auto *rangeBox = new QGroupBox(tr("Zeitraum (Buchungen)"), &dialog);
    auto *rangeRow = new QHBoxLayout(rangeBox);
    const QDate today = QDate::currentDate();
    // The range starts out as one month either way: on 15 May it reads 15 April to 15 June.
    // addMonths() falls back to the last day of a shorter month, so 31 March gives 30 April as the
    // end.
    QDateEdit *fromEdit = addDateField(rangeBox, today.addMonths(-1), "exportFromEdit");
    QDateEdit *toEdit = addDateField(rangeBox, today.addMonths(1), "exportToEdit");
    rangeRow->addWidget(new QLabel(tr("Von:"), rangeBox));
    rangeRow->addWidget(fromEdit);
    rangeRow->addWidget(new QLabel(tr("Bis:"), rangeBox));
    rangeRow->addWidget(toEdit);
    layout->addWidget(rangeBox);

    auto *buttons = new QHBoxLayout;
    auto *exportButton = new QPushButton(tr("Exportieren"), &dialog);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    auto *cancelButton = new QPushButton(tr("Abbrechen"), &dialog);
    buttons->addWidget(exportButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);

    connect(cancelButton, &QPushButton::clicked, &dialog, &QDialog::reject);
    // A failed or cancelled export leaves the dialog open for another try.
    connect(exportButton, &QPushButton::clicked, &dialog, [&] {
        // CSV is checked from the start and the group is exclusive, so there is a checked id at
        // any time, as runExport() requires.
        if (runExport(formats->checkedId(), fromEdit->date(), toEdit->date()))
            dialog.accept();
    });
    bindDialogToModel(&dialog, m_context);
    dialog.exec();
}

// Returns true only after the file was written, logged and announced. A cancelled prompt, a
// missing model and a failed writer all give false. The format indexes kFormats unchecked, so it
// must be one of the ExportFormat values.
bool OutputActions::runExport(int format, const QDate &from, const QDate &to)
{
    const FormatInfo &info = kFormats[format];
    QString path = MessagePrompt::saveFileName(m_window, tr("Export speichern"), dataDir(), tr(info.filter));
    if (path.isEmpty())
        return false;
    const QString suffix = QLatin1String(info.suffix);
    // "Buchungen" becomes "Buchungen.csv", while a name that already ends in the suffix is kept.
    if (!path.endsWith(suffix))
        path += suffix;
    // The JSON case dereferences the model, so it has to be there by now. Testing after the prompt
    // makes the state at the time of writing count, not the one when the dialog opened.
    if (!m_context.model()) {
        MessagePrompt::warning(m_window, tr("Fehler"), tr("Keine Daten verfügbar."));
        return false;
    }
    // Both days count in full: 1 May to 3 May spans 1 May 00:00:00 to 3 May 23:59:59. The CSV case
    // derives the same limits from the dates itself, and JSON takes no range because it saves the
    // whole model.
    const QDateTime rangeStart(from, QTime(0, 0));
    const QDateTime rangeEnd(to, QTime(23, 59, 59));
    // One message for a failed export, with the reason the writer gave;
    // no reason means the user has been told already.
    QString error;
    bool done = false;
    switch (format) {
    case Csv:
        // Can return false with an empty error, after its own message about a range without
        // bookings; the block below then adds no second one.
        done = exportBookingsCsvInRange(path, from, to, &error);
        break;
    case Json:
        done = JsonPersistence::saveToFile(*m_context.model(), path, &error);
        break;
    case ICal:
        done = ICalExporter(m_context.model().get()).exportRange(rangeStart, rangeEnd, path, &error);
        break;
    }
    if (!done) {
        if (!error.isEmpty())
            MessagePrompt::warning(m_window, tr("Fehler"), tr("Export fehlgeschlagen: %1").arg(error));
        return false;
    }
    // Reached only after a successful write, so a failed or cancelled export leaves no entry here.
    m_context.auditTrail().logExport(QLatin1String(info.auditWord), path);
    MessagePrompt::information(m_window, tr("Erfolg"), tr("Export abgeschlossen:\n%1").arg(path));
    return true;
}

// Builds the complete CSV in memory from a snapshot of the model and then writes it in one call.
// Only that write is handed the error pointer; a missing model or an empty range returns false and
// leaves the text as it was.
bool OutputActions::exportBookingsCsvInRange(const QString &path, const QDate &from, const QDate &to, QString *error)
{
    if (!m_context.model())
        return false;
    const BookingCsv::Result csv =
        BookingCsv::build(m_context.model()->snapshot(), QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(23, 59, 59)));
    // A file with only the header would look like a finished export.
    if (csv.bookings == 0) {
        MessagePrompt::information(m_window, tr("Info"), tr("Keine Buchungen im ausgewählten Zeitraum gefunden."));
        return false;
    }
    return AtomicFile::write(path, csv.data, error);
}
