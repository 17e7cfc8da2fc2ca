#pragma once

#include "search/TSearchQuery.h"

#include <QAbstractTableModel>

// The rows of the last search as the Database tab's list shows them: name,
// folder, size, date, and the score of an Any search. A plain list until
// the working result tables take over every mode.
class TSearchResultModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { kName, kScore, kSize, kDate, kFolder, kDescription, kColumnCount };

  using QAbstractTableModel::QAbstractTableModel;

  void setRows(QList<TSearchRow> rows, bool scored);
  const QList<TSearchRow>& rows() const { return mRows; }
  bool scored() const { return mScored; }

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : int(mRows.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : kColumnCount;
  }
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QList<TSearchRow> mRows;
  bool mScored = false;
};
