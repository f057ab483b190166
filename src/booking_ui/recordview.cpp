/*
 * Creates read-only tables over a given model and reads the record id of the current row. The view
 * does not take ownership of the model, so the model has to be kept alive elsewhere.
 */
#include "booking_ui/recordview.h"

#include "ui/recordtablemodel.h"

#include <QHeaderView>
#include <QTableView>

namespace RecordView {

QTableView *create(QAbstractItemModel *model, Columns columns, QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setModel(model);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (columns == Columns::FitContents) {
        // QTableView does not refit its columns by itself, so this runs on each signal below. The
        // view is the context object, which ends the connections if it is destroyed before the
        // model.
        const auto fit = [view] { view->resizeColumnsToContents(); };
        QObject::connect(model, &QAbstractItemModel::rowsInserted, view, fit);
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, view, fit);
        QObject::connect(model, &QAbstractItemModel::dataChanged, view, fit);
        QObject::connect(model, &QAbstractItemModel::modelReset, view, fit);
        fit();
    }
    return view;
}

int currentId(const QTableView *view)
{
    // A null view, or a model of another class such as a proxy, gives 0.
    const auto *model = view ? qobject_cast<const RecordTableModel *>(view->model()) : nullptr;
    return model ? model->idAt(view->currentIndex().row()) : 0;
}

} // namespace RecordView
