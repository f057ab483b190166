// "Liste drucken": the bookings, guests or rooms as a table, printed or
// saved as PDF.

#include "app/outputactions.h"

#include "app/appcontext.h"
#include "app/modelbounddialog.h"

#include "ui/messageprompt.h"
#include "ui/dialogprompts.h"
#include "ui/iconfont.h"
#include "documents/documentfont.h"
#include "exchange/listhtml.h"
#include "model/datastore.h"

#include <QAbstractTextDocumentLayout>
#include <QDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <memory>

namespace {

// Lays the document out on the printer's pages and draws them; false when
// the printer could not be opened (no file, no device).
bool printDocument(const QTextDocument &document, QPrinter &printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Font, paint device and page size are changed on a clone, so the document in the preview
    // keeps its screen layout.
    std::unique_ptr<QTextDocument> copy(document.clone());
    // The preview shows the list in the window font; paper gets the
    // installed document face.
    copy->setDefaultFont(DocumentFont::font());
    // Makes the layout measure text in the printer's resolution instead of the screen's. Page size
    // and page count below are in printer pixels and fit only a layout measured the same way.
    copy->documentLayout()->setPaintDevice(&printer);
    const QSizeF page = printer.pageRect(QPrinter::DevicePixel).size();
    // A fixed page size is what splits the document into pages; without it there would be no page
    // breaks to count.
    copy->setPageSize(page);
    const int pages = copy->pageCount();
    for (int index = 0; index < pages; ++index) {
        // The painter starts on the first page by itself, so a new page is asked for only between
        // pages: three pages take two calls.
        if (index > 0 && !printer.newPage())
            return false;
        painter.save();
        // The laid out document is one tall strip, a page height per page. With a height of 1000,
        // index 2 moves the strip up by 2000 and draws its part from 2000 to 3000 at the top of
        // the paper. The save and restore around it keep the shifts from adding up.
        painter.translate(0, -index * page.height());
        copy->drawContents(&painter, QRectF(QPointF(0, index * page.height()), page));
        painter.restore();
    }
    return painter.end();
}

} // namespace

// The preview is the source of both outputs: printing and PDF hand its document to
// printDocument(), so the paper carries the list that was last built there. The dialog lives on
// the stack, and the lambdas that use it run only while exec() is active.
void OutputActions::printList()
{
    QDialog dialog(m_window);
    dialog.setWindowTitle(tr("Liste drucken"));
    dialog.setMinimumSize(700, 500);
    auto *layout = new QVBoxLayout(&dialog);

    auto *choice = new QGroupBox(tr("Liste auswählen"), &dialog);
    auto *choiceLayout = new QVBoxLayout(choice);
    auto *bookings = new QRadioButton(tr("Buchungen (aktuelle Ansicht)"), choice);
    bookings->setObjectName(QStringLiteral("listBookingsRadio"));
    bookings->setChecked(true);
    auto *guests = new QRadioButton(tr("Alle Gäste"), choice);
    guests->setObjectName(QStringLiteral("listGuestsRadio"));
    auto *rooms = new QRadioButton(tr("Alle Zimmer"), choice);
    rooms->setObjectName(QStringLiteral("listRoomsRadio"));
    for (QRadioButton *radio : {bookings, guests, rooms})
        choiceLayout->addWidget(radio);
    layout->addWidget(choice);

    auto *preview = new QTextEdit(&dialog);
    preview->setObjectName(QStringLiteral("listPreview"));
    preview->setReadOnly(true);
    layout->addWidget(preview);

    auto *buttons = new QHBoxLayout;
    auto *printButton = new QPushButton(&dialog);
    printButton->setText(IconFont::drawable(tr("🖨 Drucken"), printButton->font()));
    auto *pdfButton = new QPushButton(tr("PDF speichern"), &dialog);
    auto *closeButton = new QPushButton(tr("Schließen"), &dialog);
    buttons->addWidget(printButton);
    buttons->addWidget(pdfButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);

    // The bookings list holds every booking of the model, not only those
    // the calendar shows.
    const auto rebuild = [this, bookings, guests, preview] {
        // Without a model the preview keeps what it last showed, which is nothing at first.
        if (!m_context.model())
            return;
        // The radios share a parent box and exclude each other, so Rooms is what remains when
        // neither of the other two is checked.
        const ListHtml::List list = bookings->isChecked() ? ListHtml::List::Bookings
                                    : guests->isChecked() ? ListHtml::List::Guests
                                                          : ListHtml::List::Rooms;
        preview->setHtml(ListHtml::build(*m_context.model(), list));
    };
    // A change of choice toggles two radios, one off and one on, so rebuild runs for both; it
    // reads the radios itself instead of relying on the signal's argument.
    for (QRadioButton *radio : {bookings, guests, rooms})
        connect(radio, &QRadioButton::toggled, &dialog, rebuild);
    // The bookings radio was checked before the signals were connected, so the first preview has
    // to be built by hand.
    rebuild();

    connect(printButton, &QPushButton::clicked, &dialog, [preview, &dialog] {
        // Each click makes its own printer, so what was set for one print does not carry over to
        // the next one or to the PDF.
        QPrinter printer(QPrinter::HighResolution);
        // Over the list dialog, not as a window of its own.
        if (DialogPrompts::askPrint(printer, &dialog))
            printDocument(*preview->document(), printer);
    });
    connect(pdfButton, &QPushButton::clicked, &dialog, [this, preview] {
        QString path = MessagePrompt::saveFileName(m_window, tr("PDF speichern"), dataDir(), tr("PDF-Dateien (*.pdf)"));
        if (path.isEmpty())
            return;
        if (!path.endsWith(QLatin1String(".pdf")))
            path += QLatin1String(".pdf");
        // Needs no print dialog: format and file name send the pages to the file. Both must be set
        // before printDocument(), which opens the printer with painter.begin().
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        // Success is claimed only for a file that is really there.
        if (printDocument(*preview->document(), printer) && QFileInfo(path).size() > 0)
            MessagePrompt::information(m_window, tr("Erfolg"), tr("PDF gespeichert:\n%1").arg(path));
        else
            MessagePrompt::warning(m_window, tr("Fehler"), tr("PDF konnte nicht gespeichert werden:\n%1").arg(path));
    });
    connect(closeButton, &QPushButton::clicked, &dialog, &QDialog::accept);
    bindDialogToModel(&dialog, m_context);
    dialog.exec();
}
