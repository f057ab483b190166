// Cells drawn from kept lines look exactly as the style draws them, in
// every shape of cell the lists show, and follow changed texts and widths.

#include "support/testmain.h"

#include "ui/plaintextdelegate.h"
#include "ui/thememanager.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <typeinfo>

namespace {

// None clears the application's style sheet; the other two go through ThemeManager. The data table
// carries the values as int, so the test casts them back.
enum class Sheet { None, Light, Dark };
// Only Colours, Bold, Aligned and Others change what fill() puts into the model. The other four
// share the plain texts, and the test alters the view instead: its selection, elide mode or
// enabled state.
enum class Cells { Names, Selected, Colours, Bold, Aligned, ElidedMiddle, Others, Disabled };

// The list sets the number of rows. The second name is far longer than the rest, so it is the
// likeliest to be cut in a 150 pixel column.
const QStringList kNames{QStringLiteral("Schmitt, Ronja"),
                         QStringLiteral("Müller-Lüdenscheidt, Hans-Joachim Friedrich"),
                         QStringLiteral("Böhme, Stefan"),
                         QStringLiteral("Weiß, Jürgen"),
                         QStringLiteral("Zimmer 101 (1/3)"),
                         QStringLiteral("Ölçek, Ayşe")};

// Appends one row of three cells per name and expects an empty model, as rows already there would
// stay above the new ones. The model takes ownership of the items.
void fill(QStandardItemModel &model, Cells cells)
{
    model.setColumnCount(3);
    for (int row = 0; row < kNames.size(); ++row) {
        // Row 2, for example, reads "Böhme, Stefan", "Zimmer 103 · Doppelzimmer mit Balkon" and
        // "274,50 €", so each row has its own texts.
        QList<QStandardItem *> items{new QStandardItem(kNames.at(row)),
                                     new QStandardItem(QStringLiteral("Zimmer %1 · Doppelzimmer mit Balkon").arg(101 + row)),
                                     new QStandardItem(QStringLiteral("%1,50 €").arg(row * 137))};
        switch (cells) {
        case Cells::Colours:
            // Neighbouring rows differ in text colour, so a colour carried over from the row drawn
            // before shows up in the comparison.
            items[0]->setForeground(row % 2 ? QColor(0x4c, 0xaf, 0x50) : QColor(0xe5, 0x73, 0x73));
            items[1]->setBackground(QColor(0xff, 0xf3, 0xe0));
            break;
        case Cells::Bold: {
            QFont bold;
            bold.setBold(true);
            items[0]->setFont(bold);
            QFont small;
            // Smaller text in the cell beside a bold one: two cells of one row then need lines
            // laid out in different fonts.
            small.setPixelSize(10);
            items[1]->setFont(small);
            break;
        }
        case Cells::Aligned:
            items[1]->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
            items[2]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // One cell sits at the bottom while the rest of its column is centred vertically, so
            // the place of the text has to come from each cell and not from its column.
            if (row == 1)
                items[2]->setTextAlignment(Qt::AlignRight | Qt::AlignBottom);
            break;
        case Cells::Others:
            // A check box, an icon and a line break, one per column: cells that are more than a
            // single plain line and must still come out as the style draws them.
            items[0]->setCheckable(true);
            items[0]->setCheckState(row % 2 ? Qt::Checked : Qt::Unchecked);
            items[1]->setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogSaveButton));
            items[2]->setText(QStringLiteral("zwei\nZeilen"));
            break;
        default:
            break;
        }
        model.appendRow(items);
    }
}

// The sheet belongs to the whole application and stays until the next call, so both tests that
// compare pictures set it before they build their view.
void useSheet(Sheet sheet)
{
    if (sheet == Sheet::None) {
        qApp->setStyleSheet(QString());
        return;
    }
    ThemeManager::instance()->setTheme(sheet == Sheet::Dark ? ThemeManager::Dark : ThemeManager::Light);
    ThemeManager::instance()->applyStyleSheet();
}

// Takes the viewport alone, without headers and frame. One fixed format is needed because QImage's
// comparison looks at the format as well as the pixels.
QImage picture(QAbstractItemView &view)
{
    return view.viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The same view drawn by the style's delegate and then by ours.
std::pair<QImage, QImage> bothWays(QAbstractItemView &view)
{
    // The view does not own a delegate set on it, so the parent given here is what frees it.
    // Starting from a plain QStyledItemDelegate gives install() Qt's own class to replace.
    view.setItemDelegate(new QStyledItemDelegate(&view));
    // Drawn before install(), since afterwards the view no longer uses the style's delegate.
    const QImage standard = picture(view);
    PlainTextDelegate::install(&view);
    // Twice: the second time from the kept lines.
    picture(view);
    return {standard, picture(view)};
}

} // namespace

class TestPlainTextDelegate : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots, so the style is in place before the first
    // view is built.
    void initTestCase()
    {
        // Standard paths now lead to test locations, so whatever is stored through them stays out
        // of the user's own files.
        QStandardPaths::setTestModeEnabled(true);
        // A fixed style keeps the drawing code the same on each platform. The application takes
        // ownership of it.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }
    void looksAsTheStyleDrawsIt_data();
    void looksAsTheStyleDrawsIt();
    void followsChangedTextsAndWidths();
    void everyViewWithQtsDelegateGetsOne();
};

// Each row names a kind of view, a shape of cell and a sheet. The enums travel as int, which Qt
// Test can store without a metatype declaration.
void TestPlainTextDelegate::looksAsTheStyleDrawsIt_data()
{
    QTest::addColumn<bool>("tree");
    QTest::addColumn<int>("cells");
    QTest::addColumn<int>("sheet");
    QTest::newRow("tree, names, no sheet") << true << int(Cells::Names) << int(Sheet::None);
    QTest::newRow("tree, names") << true << int(Cells::Names) << int(Sheet::Light);
    QTest::newRow("tree, names, dark") << true << int(Cells::Names) << int(Sheet::Dark);
    QTest::newRow("tree, a selected row") << true << int(Cells::Selected) << int(Sheet::Light);
    QTest::newRow("tree, a selected row, no sheet") << true << int(Cells::Selected) << int(Sheet::None);
    QTest::newRow("tree, colours of the model") << true << int(Cells::Colours) << int(Sheet::Light);
    QTest::newRow("tree, fonts of the model") << true << int(Cells::Bold) << int(Sheet::Dark);
    QTest::newRow("table, right and centred") << false << int(Cells::Aligned) << int(Sheet::Light);
    QTest::newRow("table, right and centred, no sheet") << false << int(Cells::Aligned) << int(Sheet::None);
    QTest::newRow("table, elided in the middle") << false << int(Cells::ElidedMiddle) << int(Sheet::Light);
    QTest::newRow("table, a selected cell, dark") << false << int(Cells::Selected) << int(Sheet::Dark);
    QTest::newRow("table, check boxes, icons, two lines") << false << int(Cells::Others) << int(Sheet::Light);
    QTest::newRow("tree, disabled") << true << int(Cells::Disabled) << int(Sheet::Light);
}

// Builds the view the data row describes, brings it into its final state and only then has both
// delegates draw it, so that the delegate is the one thing that differs between the pictures.
void TestPlainTextDelegate::looksAsTheStyleDrawsIt()
{
    QFETCH(bool, tree);
    QFETCH(int, cells);
    QFETCH(int, sheet);
    useSheet(Sheet(sheet));
    const auto shape = Cells(cells);

    // Declared before the view, so it is destroyed after it and the view does not outlive its
    // model.
    QStandardItemModel model;
    fill(model, shape);
    std::unique_ptr<QAbstractItemView> view;
    if (tree) {
        auto *treeView = new QTreeView;
        // Without the decoration top-level rows get no space for a branch arrow, and names start
        // at the column's left edge.
        treeView->setRootIsDecorated(false);
        treeView->setUniformRowHeights(true);
        view.reset(treeView);
    } else {
        view.reset(new QTableView);
    }
    view->setModel(&model);
    view->setAlternatingRowColors(true);
    if (shape == Cells::ElidedMiddle)
        view->setTextElideMode(Qt::ElideMiddle);
    view->resize(460, 260);
    if (auto *treeView = qobject_cast<QTreeView *>(view.get())) {
        // The columns exist only once the model is set, so widths come after setModel(). Here 150
        // + 170 = 320 of the 460 pixels go to the first two.
        treeView->setColumnWidth(0, 150);
        treeView->setColumnWidth(1, 170);
    } else if (auto *table = qobject_cast<QTableView *>(view.get())) {
        table->setColumnWidth(0, 150);
        table->setColumnWidth(1, 170);
    }
    view->show();
    // Focus and selection are set on a window that is already on screen, so both pictures show
    // them in the same state.
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    if (shape == Cells::Selected) {
        view->setFocus();
        view->setCurrentIndex(model.index(1, 1));
        // The tree selects all of row 1, while the table selects only the cell (1, 1). The current
        // index is (1, 1) in both, and ClearAndSelect replaces whatever setCurrentIndex()
        // selected.
        view->selectionModel()->select(model.index(1, tree ? 0 : 1),
                                       tree ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                            : QItemSelectionModel::ClearAndSelect);
    }
    if (shape == Cells::Disabled)
        view->setEnabled(false);

    const auto [standard, ours] = bothWays(*view);
    // Compared first, so that a difference in size is reported as such and not as different
    // pixels.
    QCOMPARE(ours.size(), standard.size());
    QVERIFY2(ours == standard, "the kept lines drew other pixels than the style");
}

void TestPlainTextDelegate::followsChangedTextsAndWidths()
{
    useSheet(Sheet::Light);
    QStandardItemModel model;
    fill(model, Cells::Names);
    QTreeView view;
    view.setRootIsDecorated(false);
    view.setModel(&model);
    view.resize(460, 260);
    view.setColumnWidth(0, 150);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    PlainTextDelegate::install(&view);
    // Fills the kept lines with the old text at 150 pixels; without this picture there would be
    // nothing outdated to draw by mistake.
    picture(view);

    // A renamed guest and a narrower column: new lines, not the kept ones.
    model.item(2, 0)->setText(QStringLiteral("Böhme-Wagner, Stefanie"));
    // The rename affects one cell, the step from 150 to 90 pixels the whole first column.
    view.setColumnWidth(0, 90);
    const QImage ours = picture(view);
    // The reference is drawn last, from the same changed model and width, so no expected picture
    // has to be stored.
    view.setItemDelegate(new QStyledItemDelegate(&view));
    QVERIFY2(ours == picture(view), "a changed text or width drew the line kept before");
}

void TestPlainTextDelegate::everyViewWithQtsDelegateGetsOne()
{
    PlainTextDelegate::installForApplication();
    // A second call must do no harm: the tree below still ends up with a single delegate.
    PlainTextDelegate::installForApplication();
    QTreeView tree;
    QTableView ownDelegate;
    // A class of the program's own, without a meta object of its own.
    struct Own : QStyledItemDelegate {
        using QStyledItemDelegate::QStyledItemDelegate;
    };
    // Lacking Q_OBJECT, Own reports the meta object of QStyledItemDelegate. Class names and
    // qobject_cast cannot tell the two apart, so the check for Qt's own delegate has to use the
    // real C++ type.
    auto *kept = new Own(&ownDelegate);
    ownDelegate.setItemDelegate(kept);
    QTreeView unshown;
    tree.show();
    ownDelegate.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    QVERIFY(qobject_cast<PlainTextDelegate *>(tree.itemDelegate()));
    // Only Qt's delegate goes, once replaced.
    QCOMPARE(tree.findChildren<QStyledItemDelegate *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    QCOMPARE(ownDelegate.itemDelegate(), static_cast<QAbstractItemDelegate *>(kept));
    // Polishing is enough to get the delegate; this view is not shown at all.
    unshown.ensurePolished();
    QVERIFY(qobject_cast<PlainTextDelegate *>(unshown.itemDelegate()));

    // A combo box's list keeps the combo's own items, also once shown.
    QComboBox combo;
    combo.addItems({QStringLiteral("pro Nacht"), QStringLiteral("pro Person")});
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));
    combo.showPopup();
    // The popup may become visible a little later, so the check is repeated until it does or times
    // out.
    QTRY_VERIFY(combo.view()->isVisible());
    QVERIFY(!qobject_cast<PlainTextDelegate *>(combo.view()->itemDelegate()));
    // Neither ours nor the plain Qt class: the list still has the special delegate that the combo
    // box gave it.
    QVERIFY(typeid(*combo.view()->itemDelegate()) != typeid(QStyledItemDelegate));
    combo.hidePopup();
}

QUELMONT_TEST_MAIN(TestPlainTextDelegate)
#include "TestPlainTextDelegate.moc"
