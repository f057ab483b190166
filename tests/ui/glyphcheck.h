#pragma once

// Finds symbol characters a widget would draw as an empty box: each one is
// laid out in the font the widget draws it with (fallback fonts included),
// and the glyph found must exist in that font and render differently from
// the font's missing-glyph box.

#include "ui/iconfont.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QRawFont>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>
#include <QWidget>

namespace GlyphCheck {

// Icon code points, arrows, dingbats, emoji: what plain text fonts may lack.
inline bool isSymbol(char32_t c)
{
    if ((c >= 0xE000 && c <= 0xF8FF) || c > 0xFFFF)
        return true;
    if (c >= 0x2190 && c <= 0x2BFF)
        return true;
    return QChar::category(c) == QChar::Symbol_Other;
}

inline bool sameImage(const QImage &a, const QImage &b)
{
    return a.size() == b.size() && a.convertToFormat(QImage::Format_Alpha8) == b.convertToFormat(QImage::Format_Alpha8);
}

inline bool hasInk(const QImage &image)
{
    const QImage alpha = image.convertToFormat(QImage::Format_Alpha8);
    for (int y = 0; y < alpha.height(); ++y) {
        const uchar *line = alpha.constScanLine(y);
        for (int x = 0; x < alpha.width(); ++x) {
            if (line[x] > 0)
                return true;
        }
    }
    return false;
}

// Empty when the character is drawn from a glyph of a font that has it.
inline QString problem(char32_t c, const QFont &font)
{
    const QString text = QString::fromUcs4(&c, 1);
    const QString name = QStringLiteral("U+%1").arg(quint32(c), 4, 16, QLatin1Char('0')).toUpper();
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.isEmpty())
        return name + QStringLiteral(" draws nothing");
    for (const QGlyphRun &run : runs) {
        const QRawFont raw = run.rawFont();
        if (!raw.supportsCharacter(uint(c)))
            return name + QStringLiteral(" is not in ") + raw.familyName();
        // An icon code point means something only in the icon font.
        if (c >= 0xE000 && c <= 0xF8FF && raw.familyName() != IconFont::family())
            return name + QStringLiteral(" is drawn from ") + raw.familyName() + QStringLiteral(", not the icon font");
        for (quint32 index : run.glyphIndexes()) {
            if (index == 0)
                return name + QStringLiteral(" is the missing glyph of ") + raw.familyName();
            const QImage glyph = raw.alphaMapForGlyph(index, QRawFont::PixelAntialiasing);
            if (!hasInk(glyph))
                return name + QStringLiteral(" renders empty in ") + raw.familyName();
            if (sameImage(glyph, raw.alphaMapForGlyph(0, QRawFont::PixelAntialiasing)))
                return name + QStringLiteral(" renders as the missing-glyph box of ") + raw.familyName();
        }
    }
    return QString();
}

// every: check each character, not just the symbols (for icon buttons).
inline void checkText(const QString &where, const QString &text, const QFont &font, QStringList &problems,
                      bool every = false, int *checked = nullptr)
{
    const QList<uint> chars = text.toUcs4();
    for (uint c : chars) {
        if (!isSymbol(c) && !(every && !QChar::isSpace(c)))
            continue;
        if (checked && isSymbol(c))
            ++*checked;
        const QString found = problem(c, font);
        if (!found.isEmpty())
            problems << where + QStringLiteral(": ") + found;
    }
}

// Rich text: each fragment in the font its format gives it.
inline void checkRichText(const QString &where, const QString &html, const QFont &font, QStringList &problems,
                          int *checked = nullptr)
{
    QTextDocument document;
    document.setDefaultFont(font);
    document.setHtml(html);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            checkText(where, fragment.text(), fragment.charFormat().font().resolve(font), problems, false, checked);
        }
    }
}

inline QString describe(const QWidget *widget)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QLatin1Char('#') + widget->objectName();
    if (!widget->toolTip().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(widget->toolTip());
    return name;
}

inline void checkModel(const QString &where, const QAbstractItemModel *model, const QModelIndex &parent,
                       const QFont &viewFont, QStringList &problems, int *checked)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        for (int column = 0; column < model->columnCount(parent); ++column) {
            const QModelIndex index = model->index(row, column, parent);
            const QVariant fontData = index.data(Qt::FontRole);
            const QFont font = fontData.isValid() ? fontData.value<QFont>().resolve(viewFont) : viewFont;
            checkText(QStringLiteral("%1 row %2 column %3").arg(where).arg(row).arg(column),
                      index.data(Qt::DisplayRole).toString(), font, problems, false, checked);
            if (column == 0 && model->hasChildren(index))
                checkModel(where, model, index, viewFont, problems, checked);
        }
    }
}

// Every button, label and item view under root that shows a symbol;
// checked counts the symbols looked at.
inline QStringList problems(const QWidget *root, int *checked = nullptr)
{
    QStringList found;
    QList<const QWidget *> widgets{root};
    for (const QWidget *child : root->findChildren<QWidget *>())
        widgets << child;
    for (const QWidget *widget : widgets) {
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            // A button of a character or two is an icon button: "+" too.
            checkText(describe(widget), button->text(), button->font(), found,
                      button->text().trimmed().toUcs4().size() <= 2, checked);
        } else if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            const bool rich = label->textFormat() == Qt::RichText
                              || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
            if (rich)
                checkRichText(describe(widget), label->text(), label->font(), found, checked);
            else
                checkText(describe(widget), label->text(), label->font(), found, false, checked);
        } else if (const auto *view = qobject_cast<const QAbstractItemView *>(widget)) {
            if (view->model())
                checkModel(describe(widget), view->model(), view->rootIndex(), view->font(), found, checked);
        }
    }
    return found;
}

} // namespace GlyphCheck
