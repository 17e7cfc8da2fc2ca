#pragma once

#include <QList>
#include <QString>

// The layout of the detail grid of the file list ("Grid" group of the
// settings file): four switches and, for every column, its visibility,
// position, grouping, width and sort state. Plain data.
struct TGridLayout {
  struct Column {
    QString name;  // the column's own name; values are name + "_Visible" ...
    bool visible = true;
    int index = 0;
    int groupIndex = -1;
    int width = 64;
    int sorted = 0;
  };

  bool showGroupPanel = false;
  bool flatStyle = true;
  bool autoWidth = false;
  bool autoPreview = false;
  QList<Column> columns;
};
