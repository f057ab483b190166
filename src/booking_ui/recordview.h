#pragma once

class QAbstractItemModel;
class QTableView;
class QWidget;

// The read-only tables of a booking's records.
namespace RecordView {

enum class Columns { AsSet, FitContents };

// Its last column stretched; with FitContents the columns follow their
// contents as rows come, go and change.
QTableView *create(QAbstractItemModel *model, Columns columns, QWidget *parent);
// The record of the current row of a view on a RecordTableModel; 0 for none.
int currentId(const QTableView *view);

} // namespace RecordView
