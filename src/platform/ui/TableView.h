#pragma once
// A vertical list of rows in one section over a scroll view: the data source
// gives the row count and a cell per row, cells are made only for the rows
// in sight and reused by identifier as rows scroll away; a tap on a row
// tells the delegate. Main thread only.

#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ScrollView.h"

namespace plat {

class TableView;
class TapGestureRecognizer;

class TableViewCell : public View {
 public:
  explicit TableViewCell(std::string reuseIdentifier) : View(Rect()), reuseIdentifier_(std::move(reuseIdentifier)) {}
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  // Everything the cell shows goes here.
  View& contentView();
  virtual void prepareForReuse() {}
  void layoutSubviews() override;

 private:
  std::string reuseIdentifier_;
  std::shared_ptr<View> content_;
};

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual size_t numberOfRows(TableView& table) = 0;
  virtual std::shared_ptr<TableViewCell> cellForRow(TableView& table, size_t row) = 0;
};

class TableViewDelegate {
 public:
  virtual ~TableViewDelegate() = default;
  virtual double heightForRow(TableView& table, size_t row) {
    (void)row;
    return defaultHeight(table);
  }
  virtual void didSelectRow(TableView& table, size_t row) { (void)table; (void)row; }

 protected:
  static double defaultHeight(TableView& table);
};

class TableView : public ScrollView {
 public:
  explicit TableView(const Rect& frame = Rect());

  void setDataSource(TableViewDataSource* d) { dataSource_ = d; }
  void setTableDelegate(TableViewDelegate* d) { delegate_ = d; }
  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double h) { rowHeight_ = h; }
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool a) { allowsSelection_ = a; }

  // Forgets every cell on screen and asks the data source again.
  void reloadData();
  // A cell put aside for reuse under `identifier`, or null.
  std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);
  // The cell on screen for `row`, or null.
  std::shared_ptr<TableViewCell> cellForRow(size_t row) const;
  std::vector<size_t> visibleRows() const;
  Rect rectForRow(size_t row) const;
  // The row under `p` (in the table's content coordinates), if any.
  std::optional<size_t> rowAtPoint(Point p) const;
  void scrollToRow(size_t row, bool animated);

  void layoutSubviews() override;

 private:
  void measure();
  void tapped();
  TableViewDataSource* dataSource_ = nullptr;
  TableViewDelegate* delegate_ = nullptr;
  double rowHeight_ = 44;
  bool allowsSelection_ = true;
  std::vector<double> offsets_;  // top of each row, then the total height
  std::map<size_t, std::shared_ptr<TableViewCell>> visible_;
  std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> reusable_;
  std::shared_ptr<TapGestureRecognizer> tap_;
};

}  // namespace plat
