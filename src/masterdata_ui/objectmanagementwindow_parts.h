#pragma once

#include <QFormLayout>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <functional>

class QAbstractItemModel;
class QComboBox;
class QHBoxLayout;
class QListView;
class QSplitter;
class QWidget;

// Pieces both pages of the properties window are built from.
namespace PropertyWindowParts {

// Marks a combo entry that stands for a stored value the list lacks.
constexpr int kKeptEntryRole = Qt::UserRole + 1;

// Sets the flag for the length of one of the window's own model writes.
class OwnWrite
{
public:
    explicit OwnWrite(bool &flag) : m_flag(flag) { m_flag = true; }
    ~OwnWrite() { m_flag = false; }
    OwnWrite(const OwnWrite &) = delete;
    OwnWrite &operator=(const OwnWrite &) = delete;

private:
    bool &m_flag;
};

inline QFormLayout *alignedForm()
{
    auto *form = new QFormLayout;
    form->setSpacing(8);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return form;
}

// A list of records on `model`; `removing` is set while the model takes
// rows away (see watchRowRemoval).
QListView *recordListView(QWidget *parent, QAbstractItemModel *model, bool &removing);

// The list side and the form side in a splitter that does not collapse.
QSplitter *listBesideForm(QWidget *page, QWidget *left, QWidget *right);

// Add, edit and delete as icon buttons, then a stretch.
QHBoxLayout *iconButtonRow(QWidget *owner, const QStringList &toolTips,
                           const QList<std::function<void()>> &actions);

// Selects entry `index`; with -1 the stored value joins as an entry of
// its own (text `text`, data `stored`), so the next edit stores it again.
// Such an entry from an earlier record is removed first.
void selectKeeping(QComboBox *combo, int index, const QVariant &stored, const QString &text);

} // namespace PropertyWindowParts
