#include "documents/documentprinter.h"

#include "documents/documentfont.h"
#include "documents/embeddedimage.h"
#include "documents/qrbillslip.h"
#include "foundation/atomicfile.h"
#include "foundation/html.h"
#include "model/datastore.h"
#include "model/referencerecords.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPalette>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// Margins beyond this leave no page to print on.
constexpr double MaxMarginMm = 100.0;

// The one margin of the print settings, all four sides; what is no number
// keeps the default.
double marginSetting(const QVariantMap &settings)
{
    bool ok = false;
    const double mm = settings.value(QStringLiteral("margin"), 15.0).toDouble(&ok);
    return ok ? std::clamp(mm, 0.0, MaxMarginMm) : 15.0;
}

// The stored paper names, exactly as the print page stores them.
QPageSize::PageSizeId paperSetting(const QVariantMap &settings)
{
    const QString paper = settings.value(QStringLiteral("paper_size")).toString();
    if (paper == QLatin1String("A5"))
        return QPageSize::A5;
    if (paper == QLatin1String("Letter"))
        return QPageSize::Letter;
    return QPageSize::A4;
}

bool isEmbedded(const QString &name)
{
    return name.startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
}

// Only resources carried in the document itself: no file, no network, no
// style sheet from elsewhere, whatever the HTML names.
class EmbeddedOnlyDocument : public QTextDocument
{
protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        if (isEmbedded(name.toString()))
            return QTextDocument::loadResource(type, name);
        return QVariant();
    }
};

// The text layout reads an image that no resource supplies straight from
// the file its name gives; such images are taken out before the document
// is laid out for the first time.
void removeOutsideImages(QTextDocument &doc)
{
    QList<QPair<int, int>> outside;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat() && !isEmbedded(format.toImageFormat().name()))
                outside.append({fragment.position(), fragment.length()});
        }
    }
    QTextCursor cursor(&doc);
    for (auto it = outside.crbegin(); it != outside.crend(); ++it) {
        cursor.setPosition(it->first);
        cursor.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
}

// Paper colours: dark text on white, independent of the window theme's
// palette that the text layout would otherwise paint with.
QPalette paperPalette()
{
    QPalette palette(QColor(0xEF, 0xEF, 0xEF));
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, Qt::white);
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::Text, Qt::black);
        palette.setColor(group, QPalette::WindowText, Qt::black);
        palette.setColor(group, QPalette::Link, QColor(0x00, 0x33, 0x99));
        palette.setColor(group, QPalette::LinkVisited, QColor(0x55, 0x1A, 0x8B));
    }
    return palette;
}

// The QR-bill slip is no part of the flow: it is taken out and set at the
// foot of the last page.
QImage takeSlip(QTextDocument &doc)
{
    QImage slip;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isImageFormat() || !QrBillSlip::isSlipImage(format.toImageFormat().name()))
                continue;
            const QString name = format.toImageFormat().name();
            slip = doc.resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
            if (slip.isNull())
                slip.loadFromData(doc.resource(QTextDocument::ImageResource, QUrl(name)).toByteArray());
            QTextCursor cursor(&doc);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            return slip;
        }
    }
    return slip;
}

// Keeping table rows whole. The text layout moves a row to the next page
// only when not even its first line fits; otherwise it carries the row's
// lines over one by one, cutting an invoice line in two or the payment
// request from the account it names. A row that would be cut gets an
// empty spacer row before it that fills the rest of the page. A first row
// goes along with the second, so a heading row is not left alone at the
// foot of a page. A row taller than a page is cut as before.
constexpr int SpacerRowProperty = QTextFormat::UserProperty + 1;
constexpr int MaxPagesKeptWhole = 10;
constexpr int TallRowProperty = QTextFormat::UserProperty + 2;

void collectTables(QTextFrame *frame, QList<QTextTable *> &tables)
{
    for (QTextFrame *child : frame->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(child))
            tables.append(table);
        collectTables(child, tables);
    }
}

bool rowMarked(QTextTable *table, int row, int property)
{
    return table->cellAt(row, 0).format().boolProperty(property);
}

// Whether the text lines of the rows first to last, as laid out now, lie
// on one page.
bool rowsOnOnePage(const QTextDocument &doc, QTextTable *table, int first, int last, double pageHeight)
{
    double top = 0.0;
    double bottom = -1.0;
    for (int row = first; row <= last; ++row) {
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            if (cell.row() != row || cell.column() != column)
                continue;
            for (QTextBlock block = doc.findBlock(cell.firstPosition());
                 block.isValid() && block.position() <= cell.lastPosition(); block = block.next()) {
                const QRectF rect = doc.documentLayout()->blockBoundingRect(block);
                const QTextLayout *layout = block.layout();
                for (int i = 0; layout && i < layout->lineCount(); ++i) {
                    const QTextLine line = layout->lineAt(i);
                    const double lineTop = rect.top() + line.y();
                    top = bottom < top ? lineTop : std::min(top, lineTop);
                    bottom = std::max(bottom, lineTop + line.height());
                }
            }
        }
    }
    if (bottom < top)
        return true;
    // Half a pixel of slack: a line ending on the page edge is on the page.
    return std::floor(top / pageHeight) == std::floor((bottom - 0.5) / pageHeight);
}

void insertSpacerRow(QTextTable *table, int row)
{
    table->insertRows(row, 1);
    QTextTableCellFormat cell;
    cell.setPadding(0.0);
    cell.setBorder(0.0);
    cell.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    cell.setProperty(SpacerRowProperty, true);
    // Its one tiny line is followed by a page break: the row ends where
    // the next page begins.
    QTextBlockFormat block;
    block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysAfter);
    QTextCharFormat text;
    text.setFontPointSize(1.0);
    for (int column = 0; column < table->columns(); ++column) {
        QTextTableCell spacer = table->cellAt(row, column);
        if (spacer.row() != row)
            continue; // a cell of the rows around that spans the new one
        spacer.setFormat(cell);
        QTextCursor cursor = spacer.firstCursorPosition();
        cursor.setBlockFormat(block);
        cursor.setBlockCharFormat(text);
    }
}

// A spacer before row `at`, kept when the rows at to last now lie on one
// page, taken out again when they do not.
bool spacerKeepsTogether(const QTextDocument &doc, QTextTable *table, int at, int last, double pageHeight)
{
    insertSpacerRow(table, at);
    if (rowsOnOnePage(doc, table, at + 1, last + 1, pageHeight))
        return true;
    table->removeRows(at, 1);
    return false;
}

// The position of the text that carries the anchor; -1 when none does.
int anchorPosition(const QTextDocument &doc, const QString &name)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().anchorNames().contains(name))
                return it.fragment().position();
        }
    }
    return -1;
}

// The positions of the part kept on one page; {-1, -1} without one.
QPair<int, int> keptPart(const QTextDocument &doc)
{
    const int from = anchorPosition(doc, QLatin1String(DocumentPrinter::KeepFrom));
    const int to = anchorPosition(doc, QLatin1String(DocumentPrinter::KeepTo));
    if (from < 0 || to < from)
        return {-1, -1};
    QTextCursor cursor(const_cast<QTextDocument *>(&doc));
    cursor.setPosition(to);
    QTextFrame *frame = cursor.currentFrame();
    while (frame && frame->parentFrame() && frame->parentFrame() != doc.rootFrame())
        frame = frame->parentFrame();
    if (frame && frame != doc.rootFrame())
        return {from, frame->lastPosition()};
    return {from, to};
}

// Top of the first and bottom of the last text line from one position to
// another.
QPair<double, double> textSpan(const QTextDocument &doc, int from, int to)
{
    double top = -1.0;
    double bottom = -1.0;
    for (QTextBlock block = doc.findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
        const QRectF rect = doc.documentLayout()->blockBoundingRect(block);
        const QTextLayout *layout = block.layout();
        for (int i = 0; layout && i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            if (block.position() + line.textStart() + line.textLength() < from)
                continue;
            const double lineTop = rect.top() + line.y();
            top = top < 0.0 ? lineTop : std::min(top, lineTop);
            bottom = std::max(bottom, lineTop + line.height());
        }
    }
    return {top, bottom};
}

void keepRowsWhole(QTextDocument &doc, double pageHeight, bool outsideKeptPart)
{
    // A row moved inside a row taller than a page moves what follows, so
    // the rows are looked at again until nothing moves.
    bool changed = false;
    // Only a document with such a part looks for it row by row.
    const bool sparing = outsideKeptPart && keptPart(doc).first >= 0;
    for (int pass = 0; pass < 10; ++pass) {
        QList<QTextTable *> tables;
        collectTables(doc.rootFrame(), tables);
        bool moved = false;
        for (QTextTable *table : tables) {
            const int headerRows = table->format().headerRowCount();
            for (int row = headerRows; row < table->rows(); ++row) {
                if (rowMarked(table, row, SpacerRowProperty) || rowMarked(table, row, TallRowProperty))
                    continue;
                if (sparing) {
                    // That part moves as a whole, after the rows before it.
                    const QPair<int, int> kept = keptPart(doc);
                    const int at = table->cellAt(row, 0).firstPosition();
                    if (kept.first >= 0 && at >= doc.findBlock(kept.first).position() && at <= kept.second)
                        continue;
                }
                if (row == 1 && headerRows == 0 && !rowMarked(table, 0, SpacerRowProperty)
                    && !rowsOnOnePage(doc, table, 0, 1, pageHeight)
                    && spacerKeepsTogether(doc, table, 0, 1, pageHeight)) {
                    moved = true;
                    ++row; // past the spacer
                    continue;
                }
                if (rowsOnOnePage(doc, table, row, row, pageHeight))
                    continue;
                if (spacerKeepsTogether(doc, table, row, row, pageHeight)) {
                    moved = true;
                    ++row;
                } else {
                    QTextTableCell cell = table->cellAt(row, 0);
                    QTextCharFormat format = cell.format();
                    format.setProperty(TallRowProperty, true);
                    cell.setFormat(format);
                }
            }
        }
        changed = changed || moved;
        if (!moved)
            break;
    }
    // The layout after each change reaches only so far; blocks it never
    // reached would stay without lines and go unprinted.
    if (changed)
        doc.markContentsDirty(0, doc.characterCount());
}

// The kept part (an invoice's totals with the payment request and the
// account it names) that a page break would cut begins on the next page,
// unless it is taller than a page.
void keepPartTogether(QTextDocument &doc, double pageHeight)
{
    const QPair<int, int> kept = keptPart(doc);
    if (kept.first < 0)
        return;
    const auto [top, bottom] = textSpan(doc, kept.first, kept.second);
    if (top < 0.0 || bottom - top > pageHeight
        || std::floor(top / pageHeight) == std::floor((bottom - 0.5) / pageHeight))
        return;
    QTextCursor cursor(&doc);
    cursor.setPosition(kept.first);
    if (QTextTable *table = cursor.currentTable()) {
        insertSpacerRow(table, table->cellAt(kept.first).row());
    } else {
        QTextBlockFormat format = cursor.blockFormat();
        format.setPageBreakPolicy(format.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
        cursor.setBlockFormat(format);
    }
    doc.markContentsDirty(0, doc.characterCount());
}

// The line that carries "[PAGE]" or "[PAGES]", taken out of the flow and
// drawn on every page with the numbers filled in.
struct PageNumberLine {
    bool present = false;
    QString pattern;
    QFont font;
    QBrush foreground;
    Qt::Alignment alignment = Qt::AlignLeft;

    QString textFor(int page, int pages) const
    {
        QString text = pattern;
        text.replace(QStringLiteral("[PAGES]"), QString::number(pages));
        text.replace(QStringLiteral("[PAGE]"), QString::number(page));
        return text;
    }
};

PageNumberLine takePageNumberLines(QTextDocument &doc)
{
    static const QRegularExpression token(QStringLiteral("\\[PAGES?\\]"));
    PageNumberLine line;
    int from = 0;
    for (int guard = 0; guard < 10000; ++guard) {
        const QTextCursor found = doc.find(token, from, QTextDocument::FindCaseSensitively);
        if (found.isNull())
            break;
        const QTextBlock block = found.block();
        const QString text = block.text();
        const int at = found.selectionStart() - block.position();
        const int separatorBefore = int(text.lastIndexOf(QChar::LineSeparator, at));
        const int start = separatorBefore < 0 ? 0 : separatorBefore + 1;
        int end = int(text.indexOf(QChar::LineSeparator, at));
        if (end < 0)
            end = int(text.size());
        if (!line.present) {
            line.present = true;
            line.pattern = text.mid(start, end - start).trimmed();
            const QTextCharFormat format = found.charFormat();
            // What the fragment leaves open comes from the document's
            // default font, set explicitly: the painter would fill it in
            // from the window font instead.
            QTextCharFormat merged;
            merged.setFont(doc.defaultFont(), QTextCharFormat::FontPropertiesAll);
            merged.merge(format);
            line.font = merged.font();
            line.foreground = format.foreground();
            line.alignment = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        }
        // The line goes with one of its line breaks. A line that is a whole
        // paragraph goes with the paragraph break before it, so its margins
        // and border leave too; inside a table, or first in its frame, the
        // paragraph stays, emptied and without margins.
        int cutFrom = block.position() + start;
        int cutTo = block.position() + end;
        bool emptyParagraph = false;
        if (start > 0) {
            --cutFrom;
        } else if (end < text.size()) {
            ++cutTo;
        } else {
            const QTextBlock previous = block.previous();
            const QTextCursor here(block);
            if (previous.isValid() && !here.currentTable() && !QTextCursor(previous).currentTable()
                && QTextCursor(previous).currentFrame() == here.currentFrame())
                cutFrom = block.position() - 1;
            else
                emptyParagraph = true;
        }
        QTextCursor cut(&doc);
        cut.setPosition(cutFrom);
        cut.setPosition(cutTo, QTextCursor::KeepAnchor);
        cut.removeSelectedText();
        if (emptyParagraph)
            cut.setBlockFormat(QTextBlockFormat());
        from = cutFrom;
    }
    if (line.foreground.style() == Qt::NoBrush)
        line.foreground = QBrush(Qt::black);
    return line;
}

} // namespace

DocumentPrinter::DocumentPrinter(const DataStore *store)
    : m_store(store)
{
    loadSettings();
}

void DocumentPrinter::loadSettings()
{
    if (!m_store)
        return;
    loadSettings(m_store->settings(ModelData::PrintSettings));
}

void DocumentPrinter::loadSettings(const QVariantMap &print)
{
    const double margin = marginSetting(print);
    m_margins = QMarginsF(margin, margin, margin, margin);
    m_pageSizeId = paperSetting(print);
}

void DocumentPrinter::setMargins(double left, double top, double right, double bottom)
{
    const auto mm = [](double value) { return std::clamp(value, 0.0, MaxMarginMm); };
    m_margins = QMarginsF(mm(left), mm(top), mm(right), mm(bottom));
}

QPageLayout DocumentPrinter::pageLayout() const
{
    return QPageLayout(QPageSize(m_pageSizeId), m_orientation, m_margins, QPageLayout::Millimeter);
}

void DocumentPrinter::applyPageLayout(QPagedPaintDevice *device) const
{
    if (!device)
        return;
    if (!device->setPageLayout(pageLayout())) {
        // Margins the paper cannot take: the page without them.
        device->setPageLayout(QPageLayout(QPageSize(m_pageSizeId), m_orientation, QMarginsF(),
                                          QPageLayout::Millimeter));
    }
}

bool DocumentPrinter::printOn(const QString &html, QPagedPaintDevice *device, QString *error) const
{
    if (!device) {
        if (error)
            *error = tr("Kein Ausgabegerät für das Dokument.");
        return false;
    }
    EmbeddedOnlyDocument doc;
    // Text the HTML gives no family is set in the installed document face,
    // not in the window font.
    doc.setDefaultFont(DocumentFont::font());
    doc.setHtml(html);
    removeOutsideImages(doc);
    // Paper is white: a page background a screen document carried (a dark
    // window theme's body colour) is not printed.
    QTextFrameFormat root = doc.rootFrame()->frameFormat();
    root.clearBackground();
    doc.rootFrame()->setFrameFormat(root);
    doc.documentLayout()->setPaintDevice(device);
    const QImage slip = takeSlip(doc);
    const PageNumberLine numbers = takePageNumberLines(doc);

    const double width = device->width();
    const double height = device->height();
    double stripHeight = 0.0;
    if (numbers.present)
        stripHeight = QFontMetricsF(numbers.font, device).height() * 2.0;
    const double bodyHeight = std::max(1.0, height - stripHeight);
    doc.setPageSize(QSizeF(width, bodyHeight));
    // Each moved row lays its table out again, which a long list print of
    // hundreds of pages would wait minutes for; such prints are cut as
    // they were. Letters, invoices and offers are far shorter.
    if (doc.pageCount() <= MaxPagesKeptWhole) {
        keepRowsWhole(doc, bodyHeight, true);
        keepPartTogether(doc, bodyHeight);
        keepRowsWhole(doc, bodyHeight, false);
    }
    const int textPages = std::max(1, doc.pageCount());
    int pages = textPages;

    // The slip sits on the paper's lower edge, full width, whatever the
    // margins; a last page too full for it gets a page of its own.
    QRectF slipRect;
    if (!slip.isNull()) {
        const QPageLayout layout = device->pageLayout();
        const double dpi = device->logicalDpiY();
        const QRectF paint = layout.paintRectPixels(int(dpi));
        const QRectF full = layout.fullRectPixels(int(dpi));
        const double slipWidth = QrBillSlip::WidthMm / 25.4 * dpi;
        const double slipHeight = QrBillSlip::HeightMm / 25.4 * dpi;
        const double scaleX = double(width) / std::max(1.0, paint.width());
        const double scaleY = double(height) / std::max(1.0, paint.height());
        slipRect = QRectF((full.left() - paint.left()) * scaleX, (full.bottom() - paint.top()) * scaleY - slipHeight * scaleY,
                          slipWidth * scaleX, slipHeight * scaleY);
        const double used = doc.documentLayout()->documentSize().height() - (textPages - 1) * bodyHeight;
        if (used > slipRect.top() - stripHeight)
            ++pages;
    }

    QPainter painter;
    if (!painter.begin(device)) {
        if (error)
            *error = tr("Das Dokument konnte nicht ausgegeben werden.");
        return false;
    }
    const QPalette palette = paperPalette();
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            device->newPage();
        const QRectF view(0.0, page * bodyHeight, width, bodyHeight);
        painter.save();
        painter.translate(0.0, -view.top());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = palette;
        context.clip = view;
        doc.documentLayout()->draw(&painter, context);
        painter.restore();

        const bool slipHere = !slipRect.isNull() && page == pages - 1;
        if (slipHere)
            painter.drawImage(slipRect, slip);
        if (numbers.present) {
            painter.save();
            painter.setFont(numbers.font);
            painter.setPen(QPen(numbers.foreground, 0));
            const double stripTop = slipHere ? std::min(bodyHeight, slipRect.top() - stripHeight) : bodyHeight;
            const QRectF strip(0.0, stripTop, width, stripHeight);
            painter.drawText(strip, int(numbers.alignment | Qt::AlignBottom), numbers.textFor(page + 1, pages));
            painter.restore();
        }
    }
    painter.end();
    return true;
}

QByteArray DocumentPrinter::renderPdf(const QString &html, QString *error) const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Quelmont"));
        applyPageLayout(&writer);
        if (!printOn(html, &writer, error))
            return QByteArray();
    }
    if (!bytes.startsWith("%PDF")) {
        if (error)
            *error = tr("Die PDF-Datei konnte nicht erzeugt werden.");
        return QByteArray();
    }
    return bytes;
}

bool DocumentPrinter::writePdf(const QString &html, const QString &path, QString *error) const
{
    const QByteArray pdf = renderPdf(html, error);
    if (pdf.isEmpty())
        return false;
    return AtomicFile::write(path, pdf, error);
}

QString DocumentPrinter::buildLetterHtml(const QString &bodyHtml) const
{
    QString html = QStringLiteral(
        "<html><head><style>"
        "body { font-family: %1; font-size: 11pt; line-height: 1.4; margin: 0; padding: 20px; "
        "color: #000; background-color: #fff; }"
        ".header { margin-bottom: 25px; white-space: pre-line; font-size: 11pt; line-height: 1.3; }"
        ".address { margin: 0 0 15px 0; font-size: 11pt; line-height: 1.4; }"
        ".sender-address { text-align: right; font-size: 9pt; margin-bottom: 10px; color: #666; }"
        ".footer { margin-top: 25px; padding-top: 15px; border-top: 1px solid #ddd; font-size: 9pt; "
        "white-space: pre-line; line-height: 1.3; }"
        "p { margin: 0 0 4px 0; font-size: 11pt; line-height: 1.4; }"
        ".logo { max-width: 200px; max-height: 80px; margin-bottom: 15px; }"
        "</style></head><body>").arg(DocumentFont::css());
    const QString logo = EmbeddedImage::pngDataUrl(m_logoPath);
    if (!logo.isEmpty())
        html += QStringLiteral("<img class='logo' src='%1' alt='Logo'/>").arg(logo);
    if (!m_senderAddress.isEmpty())
        html += QStringLiteral("<div class='sender-address'>%1</div>").arg(Html::escapeLines(m_senderAddress));
    if (m_letterLayout && !m_letterLayout->header_text.isEmpty()) {
        html += QStringLiteral("<div class='header'>%1</div>")
                    .arg(Html::escapeLines(rtfToPlainText(m_letterLayout->header_text)));
    }
    html += bodyHtml;
    if (m_letterLayout && !m_letterLayout->footer_text.isEmpty()) {
        html += QStringLiteral("<div class='footer'>%1</div>")
                    .arg(Html::escapeLines(rtfToPlainText(m_letterLayout->footer_text)));
    }
    return html + QStringLiteral("</body></html>");
}

QString DocumentPrinter::rtfToPlainText(const QString &text)
{
    static const QRegularExpression controlWord(QStringLiteral("\\\\[a-z]+[0-9]*\\s?"));
    QString plain = text;
    if (plain.startsWith(QLatin1String("{\\rtf"))) {
        const qsizetype uc0 = plain.indexOf(QLatin1String("\\uc0"));
        if (uc0 > 0)
            plain.remove(0, uc0 + 4);
    }
    plain.remove(controlWord);
    plain.remove(QLatin1Char('{')).remove(QLatin1Char('}')).remove(QLatin1Char('\\'));
    return plain.trimmed();
}
