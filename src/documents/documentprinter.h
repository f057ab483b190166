#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QVariantMap>

class DataStore;
class QPagedPaintDevice;
struct LetterLayout;

// The one path from an HTML document to pages: a page set-up (portrait,
// paper and margin from the print settings, A4 and 15 mm by default) applied to every
// output. Pages always use light document colours, whatever the window
// theme; the tokens "[PAGE]" and "[PAGES]" become the page's number and
// the page count on every page; the HTML may use embedded images only
// (data: URLs), nothing is loaded from files or the network. The dialogs
// for printing, preview and choosing a PDF file live with the windows.
class DocumentPrinter
{
    Q_DECLARE_TR_FUNCTIONS(DocumentPrinter)

public:
    // Anchors ("<a name='...'></a>") around a part that stays on one page
    // when a page can hold it: from the text after KeepFrom to the end of
    // the outermost table holding the text after KeepTo.
    static constexpr const char KeepFrom[] = "keep-from";
    static constexpr const char KeepTo[] = "keep-to";

    explicit DocumentPrinter(const DataStore *store = nullptr);

    // Reads "margin" (millimetres on all sides, default 15) and
    // "paper_size" ("A4", "A5" or "Letter", default A4) of the print
    // settings; no store changes nothing.
    void loadSettings();
    // The same from a copy of the print settings group, for work on a
    // snapshot of the model.
    void loadSettings(const QVariantMap &printSettings);

    QPageSize::PageSizeId pageSize() const { return m_pageSizeId; }
    QPageLayout::Orientation orientation() const { return m_orientation; }
    // Left, top, right, bottom in millimetres.
    QMarginsF margins() const { return m_margins; }
    QPageLayout pageLayout() const;

    void setPageSize(QPageSize::PageSizeId id) { m_pageSizeId = id; }
    void setOrientation(QPageLayout::Orientation orientation) { m_orientation = orientation; }
    void setMargins(double left, double top, double right, double bottom);
    // Not owned; must outlive the calls of buildLetterHtml.
    void setLetterLayout(const LetterLayout *layout) { m_letterLayout = layout; }
    void setLogoPath(const QString &path) { m_logoPath = path; }
    void setSenderAddress(const QString &address) { m_senderAddress = address; }

    // Page size, orientation and margins onto a printer or PDF writer.
    void applyPageLayout(QPagedPaintDevice *device) const;

    // Lays the HTML out on the device's pages as they are set up and paints
    // every page. False, with the reason, when painting cannot start.
    bool printOn(const QString &html, QPagedPaintDevice *device, QString *error = nullptr) const;

    // The PDF of the HTML, made in memory; empty on failure, with the reason.
    QByteArray renderPdf(const QString &html, QString *error = nullptr) const;
    // The PDF written to exactly that path through a temporary file beside
    // it; false, with the reason, when it could not be written.
    bool writePdf(const QString &html, const QString &path, QString *error = nullptr) const;

    // The letter page around a body: logo, sender line, the letter layout's
    // header and footer text (their RTF reduced to text). Everything but
    // the body is escaped.
    QString buildLetterHtml(const QString &bodyHtml) const;

    // The readable text of an RTF fragment: control words, braces and
    // backslashes removed, trimmed.
    static QString rtfToPlainText(const QString &text);

private:
    const DataStore *m_store = nullptr;
    QPageSize::PageSizeId m_pageSizeId = QPageSize::A4;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QMarginsF m_margins{15.0, 15.0, 15.0, 15.0};
    const LetterLayout *m_letterLayout = nullptr;
    QString m_logoPath;
    QString m_senderAddress;
};
