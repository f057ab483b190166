#pragma once

// Finds window texts written in the wrong number or date form: an amount
// or rate with a decimal point ("304.50 €", "1.6%", "7.00/19.00") where the
// German form has a comma, English day or month names ("Thu", "Dec") where
// the language's own belong, words spelt with ae/oe/ue/ss for ä/ö/ü/ß and
// English words a German window has its own word for. A window tour can hand every window it opens to
// offendingTexts; a test fails on anything it returns.

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>

namespace TextFormatScan {

// What is wrong with a text, or an empty string when nothing is.
inline QString fault(const QString &text)
{
    // A point between digits right before or after a currency or percent
    // sign; "1.234,50 €" has a comma before its decimals and passes.
    static const QRegularExpression pointNumber(
        QStringLiteral("\\d\\.\\d{1,2}\\s*[€%$£]|[€$£]\\s*-?\\d+\\.\\d{1,2}\\b"));
    // Only names no German form shares: "Jan.", "Apr.", "Aug." and the like
    // are German abbreviations too.
    static const QRegularExpression englishName(QStringLiteral(
        "\\b(Mon|Tue|Wed|Thu|Fri|Sat|Sun|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday|"
        "January|February|March|May|June|July|October|December|Mar|Jun|Jul|Oct|Dec)\\b"));
    // Two decimals after a point with no sign, as in "89.00" or "7.00/19.00";
    // dates ("17.12.2026") and versions ("6.4.2") have more than one point.
    static const QRegularExpression bareDecimals(QStringLiteral("(?<![\\d.,])(?<!Version )(?<!v)\\d+\\.\\d{2}(?![\\d.])"));
    // Stems that German writes with an umlaut or ß; a stand-in spelling is
    // a fault in a display text.
    static const QRegularExpression standIn(
        QStringLiteral("(zunaechst|naechst|\\bStrasse\\b|ueber|zurueck|kapazitaet|faellig|aender|eintraege|schliess|"
                       "\\bfuer\\b|koenn|moecht|waehl|loesch|groess|hinzufueg|pruef|bestaetig|schluessel|gebuehr|"
                       "waehrung|oeffn|gaeste|spaeter|gueltig|moeglich|verfuegbar|rueck|fuehr|erhoeh|muess|zaehl)"),
        QRegularExpression::CaseInsensitiveOption);
    // English words a user might see where the German one belongs.
    static const QRegularExpression englishWord(QStringLiteral(
        "\\b(Archive|Property|Properties|Email|Entity|Default|Cancel|Save|Delete|Edit|Settings|Search|Close|"
        "Open|Print|Amount|Error|Warning|Room|Rooms|Guest|Guests|Booking|Bookings|Invoice|Invoices|Payment|"
        "Payments|Back|Next|Finish|Apply|Yes)\\b"));
    if (pointNumber.match(text).hasMatch() || bareDecimals.match(text).hasMatch())
        return QStringLiteral("decimal point");
    if (const QRegularExpressionMatch m = standIn.match(text); m.hasMatch())
        return QStringLiteral("stand-in spelling \"%1\"").arg(m.captured(1));
    if (const QRegularExpressionMatch m = englishWord.match(text); m.hasMatch())
        return QStringLiteral("English word \"%1\"").arg(m.captured(1));
    const QRegularExpressionMatch name = englishName.match(text);
    if (name.hasMatch())
        return QStringLiteral("English name \"%1\"").arg(name.captured(1));
    return QString();
}

// Display texts of a model, headers included, down to every child row.
inline void collectModelTexts(const QAbstractItemModel *model, const QModelIndex &parent, QStringList *texts)
{
    if (!model)
        return;
    const int rows = model->rowCount(parent);
    const int columns = model->columnCount(parent);
    if (!parent.isValid()) {
        for (int column = 0; column < columns; ++column)
            texts->append(model->headerData(column, Qt::Horizontal).toString());
    }
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QModelIndex index = model->index(row, column, parent);
            texts->append(index.data(Qt::DisplayRole).toString());
            texts->append(index.data(Qt::ToolTipRole).toString());
            if (column == 0 && model->hasChildren(index))
                collectModelTexts(model, index, texts);
        }
    }
}

// Every text the widget and its children show: titles, labels, buttons,
// tabs, group boxes, choices, fields, tool-tips, actions and the cells and
// headers of tables, trees and lists.
inline QStringList visibleTexts(const QWidget *root)
{
    QStringList texts;
    QList<const QWidget *> widgets{root};
    for (const QWidget *child : root->findChildren<QWidget *>())
        widgets.append(child);
    // A combo's pop-up list is its own view of the items read below.
    QSet<const QAbstractItemModel *> comboModels;
    for (const QComboBox *combo : root->findChildren<QComboBox *>())
        comboModels.insert(combo->model());
    for (const QWidget *widget : widgets) {
        texts << widget->windowTitle() << widget->toolTip();
        for (const QAction *action : widget->actions())
            texts << action->text() << action->toolTip();
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            texts << label->text();
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            texts << button->text();
        if (const auto *box = qobject_cast<const QGroupBox *>(widget))
            texts << box->title();
        if (const auto *tabs = qobject_cast<const QTabBar *>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i) << tabs->tabToolTip(i);
        }
        if (const auto *combo = qobject_cast<const QComboBox *>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        }
        if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
            texts << edit->text() << edit->placeholderText();
        if (const auto *edit = qobject_cast<const QTextEdit *>(widget))
            texts << edit->toPlainText();
        if (const auto *edit = qobject_cast<const QPlainTextEdit *>(widget))
            texts << edit->toPlainText();
        if (const auto *view = qobject_cast<const QAbstractItemView *>(widget);
            view && !qobject_cast<const QHeaderView *>(widget) && !comboModels.contains(view->model()))
            collectModelTexts(view->model(), view->rootIndex(), &texts);
    }
    texts.removeAll(QString());
    return texts;
}

// The texts of the widget that fail the check, each with what is wrong.
inline QStringList offendingTexts(const QWidget *root)
{
    QStringList offending;
    for (const QString &text : visibleTexts(root)) {
        const QString wrong = fault(text);
        if (!wrong.isEmpty())
            offending << QStringLiteral("%1 (%2): %3").arg(root->metaObject()->className(), wrong, text);
    }
    offending.removeDuplicates();
    return offending;
}

} // namespace TextFormatScan
