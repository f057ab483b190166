#include "ui/plaintextdelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <QStyle>

#include <cmath>
#include <typeinfo>

namespace {

// Enough for the cells of a few screens of a list in a few widths; past it
// the cache starts again rather than grow with every name ever shown.
constexpr int kMostLines = 4096;
constexpr int kMostFonts = 8;

class ViewFilter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Polish)
            return false;
        auto *view = qobject_cast<QAbstractItemView *>(watched);
        // The delegate every view makes for itself, and nothing else: not
        // a class of our own, with or without its own meta object.
        QAbstractItemDelegate *own = view ? view->itemDelegate() : nullptr;
        if (own && own->parent() == view && typeid(*own) == typeid(QStyledItemDelegate)) {
            PlainTextDelegate::install(view);
            delete own;
        }
        return false;
    }
};

} // namespace

PlainTextDelegate::PlainTextDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void PlainTextDelegate::install(QAbstractItemView *view)
{
    if (view)
        view->setItemDelegate(new PlainTextDelegate(view));
}

void PlainTextDelegate::installForApplication()
{
    static QPointer<ViewFilter> filter;
    if (filter || !qApp)
        return;
    filter = new ViewFilter(qApp);
    qApp->installEventFilter(filter);
}

bool PlainTextDelegate::isPlainLine(const QStyleOptionViewItem &option)
{
    constexpr auto others = QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator;
    if (!(option.features & QStyleOptionViewItem::HasDisplay) || (option.features & others))
        return false;
    // The focus frame is drawn over the text; the one cell that has it
    // is left to the style.
    if (option.text.isEmpty() || option.direction != Qt::LeftToRight || (option.state & QStyle::State_HasFocus))
        return false;
    const Qt::Alignment across = option.displayAlignment & Qt::AlignHorizontal_Mask;
    if (across != Qt::AlignLeft && across != Qt::AlignRight && across != Qt::AlignHCenter)
        return false;
    for (const QChar c : option.text) {
        if (c == QChar::LineSeparator || c == QLatin1Char('\n'))
            return false;
    }
    return true;
}

int PlainTextDelegate::fontIndex(const QFont &font) const
{
    for (int i = 0; i < m_fonts.size(); ++i) {
        if (m_fonts.at(i) == font)
            return i;
    }
    if (m_fonts.size() == kMostFonts) {
        m_fonts.clear();
        m_lines.clear();
    }
    m_fonts.append(font);
    return int(m_fonts.size()) - 1;
}

const PlainTextDelegate::Line &PlainTextDelegate::line(const QString &text, int width,
                                                       const QStyleOptionViewItem &option) const
{
    Key key{text, width, int(option.textElideMode), fontIndex(option.font)};
    const auto found = m_lines.constFind(key);
    if (found != m_lines.cend())
        return *found;
    if (m_lines.size() >= kMostLines)
        m_lines.clear();
    Line made;
    const QString elided = QFontMetrics(option.font).elidedText(text, option.textElideMode, width);
    made.cut = elided != text;
    const QFontMetricsF metrics(option.font);
    made.height = int(std::ceil(metrics.ascent() + metrics.descent()));
    made.text.setText(elided);
    made.text.setTextFormat(Qt::PlainText);
    made.text.setPerformanceHint(QStaticText::AggressiveCaching);
    made.text.prepare(QTransform(), option.font);
    return *m_lines.insert(std::move(key), std::move(made));
}

void PlainTextDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    if (!isPlainLine(cell)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget *widget = cell.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();

    // Where the style puts the text: all of the cell inside its padding,
    // then the focus frame's margin on either side.
    const QString text = cell.text;
    cell.text.clear();
    cell.features &= ~QStyleOptionViewItem::HasDisplay;
    QStyleOptionViewItem place = cell;
    place.showDecorationSelected = true;
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &place, widget)
                               .adjusted(margin, 0, -margin, 0);
    const Line *kept = textRect.width() > 0 ? &line(text, textRect.width(), cell) : nullptr;
    // A wrapping cell whose text is too long breaks it into lines.
    if (kept && kept->cut && (cell.features & QStyleOptionViewItem::WrapText)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    // The cell without its text: background and selection.
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    if (!kept)
        return;
    const QStaticText &shown = kept->text;
    const QRect lineRect = QStyle::alignedRect(Qt::LeftToRight, cell.displayAlignment & Qt::AlignVertical_Mask,
                                               QSize(textRect.width(), kept->height), textRect);
    qreal x = textRect.x();
    const Qt::Alignment across = cell.displayAlignment & Qt::AlignHorizontal_Mask;
    if (across == Qt::AlignRight)
        x += textRect.width() - shown.size().width();
    else if (across == Qt::AlignHCenter)
        x += (textRect.width() - shown.size().width()) / 2;

    QPalette::ColorGroup group = (cell.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(cell.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const QPalette::ColorRole role = (cell.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
    painter->save();
    // As the style does: marks above and below the line stay in the cell.
    painter->setClipRect(cell.rect);
    painter->setPen(cell.palette.color(group, role));
    painter->setFont(cell.font);
    painter->drawStaticText(QPointF(x, lineRect.top()), shown);
    painter->restore();
}
