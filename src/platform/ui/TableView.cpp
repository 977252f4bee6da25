/*
 * Keeps offsets_, a prefix sum of row heights, and derives row rectangles and hit rows from it.
 * layoutSubviews compares those rows with the current offset, sends rows that left the screen to
 * per-identifier pools, and asks the data source for newly shown rows. Data sources refill their
 * cells through dequeueReusableCell. reloadData empties the screen into the pools and measures
 * again.
 */
#include "platform/ui/TableView.h"

#include <algorithm>

#include "platform/ui/TapGestureRecognizer.h"

namespace plat {

View& TableViewCell::contentView() {
  if (!content_) {
    // The content view is created lazily and inserted at index 0, behind the cell's other
    // subviews.
    content_ = std::make_shared<View>(bounds());
    content_->setBackgroundColor(Color::clear());
    insertSubview(content_, 0);
  }
  return *content_;
}

void TableViewCell::layoutSubviews() {
  if (content_) content_->setFrame(bounds());
}

double TableViewDelegate::defaultHeight(TableView& table) { return table.rowHeight(); }

TableView::TableView(const Rect& frame) : ScrollView(frame) {
  tap_ = std::make_shared<TapGestureRecognizer>();
  // Touches still reach the cells while the tap is tracked.
  tap_->setCancelsTouchesInView(false);
  tap_->addTarget(this, [this](GestureRecognizer&) { tapped(); });
  addGestureRecognizer(tap_);
}

void TableView::measure() {
  size_t n = dataSource_ ? dataSource_->numberOfRows(*this) : 0;
  offsets_.assign(n + 1, 0);
  // Heights 44 and 60 give offsets [0, 44, 104]. Without a delegate, every row uses rowHeight_.
  for (size_t i = 0; i < n; ++i) offsets_[i + 1] = offsets_[i] + (delegate_ ? delegate_->heightForRow(*this, i) : rowHeight_);
  // The content width follows the current bounds width.
  setContentSize({bounds().width(), offsets_.back()});
}

void TableView::reloadData() {
  for (auto& [row, cell] : visible_) {
    cell->removeFromSuperview();
    reusable_[cell->reuseIdentifier()].push_back(cell);
  }
  visible_.clear();
  measure();
  setNeedsLayout();
  layoutIfNeeded();
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier) {
  auto it = reusable_.find(identifier);
  // Null means the data source must construct a new cell.
  if (it == reusable_.end() || it->second.empty()) return nullptr;
  auto cell = it->second.back();
  it->second.pop_back();
  cell->prepareForReuse();
  return cell;
}

std::shared_ptr<TableViewCell> TableView::cellForRow(size_t row) const {
  auto it = visible_.find(row);
  return it == visible_.end() ? nullptr : it->second;
}

std::vector<size_t> TableView::visibleRows() const {
  std::vector<size_t> rows;
  for (const auto& [row, cell] : visible_) rows.push_back(row);
  return rows;
}

Rect TableView::rectForRow(size_t row) const {
  // A row outside the measured rows gets an empty rect.
  if (row + 1 >= offsets_.size()) return Rect();
  return Rect(0, offsets_[row], bounds().width(), offsets_[row + 1] - offsets_[row]);
}

std::optional<size_t> TableView::rowAtPoint(Point p) const {
  if (offsets_.size() < 2 || p.y < 0 || p.y >= offsets_.back()) return std::nullopt;
  auto it = std::upper_bound(offsets_.begin(), offsets_.end(), p.y);
  // upper_bound minus one picks the row whose span holds y. With [0, 44, 104], y = 50 and y = 44
  // both give row 1.
  return size_t(it - offsets_.begin()) - 1;
}

void TableView::scrollToRow(size_t row, bool animated) {
  Rect r = rectForRow(row);
  Point o = contentOffset();
  // Scrolls only as far as needed to bring the whole row into sight.
  if (r.y() < o.y) o.y = r.y();
  else if (r.maxY() > o.y + bounds().height()) o.y = r.maxY() - bounds().height();
  o.y = std::clamp(o.y, 0.0, maxContentOffset().y);
  setContentOffset(o, animated);
}

void TableView::layoutSubviews() {
  // The first layout measures if no reload has done so.
  if (offsets_.empty()) measure();
  if (!dataSource_ || offsets_.size() < 2) return;
  double top = contentOffset().y, bottom = top + bounds().height();
  // Rows that left the screen go to the reuse pool.
  for (auto it = visible_.begin(); it != visible_.end();) {
    Rect r = rectForRow(it->first);
    // Rows past the current count, for example after the count shrinks, are pooled as well.
    if (it->first + 1 >= offsets_.size() || r.maxY() <= top || r.y() >= bottom) {
      it->second->removeFromSuperview();
      reusable_[it->second->reuseIdentifier()].push_back(it->second);
      it = visible_.erase(it);
    } else {
      ++it;
    }
  }
  // The top is clamped to 0 so a bounce above the content still finds row 0.
  auto first = rowAtPoint({0, std::max(0.0, top)});
  if (!first) return;
  // Rows are added until a row's top reaches the bottom edge of the visible area.
  for (size_t row = *first; row + 1 < offsets_.size() && offsets_[row] < bottom; ++row) {
    if (visible_.count(row)) {
      visible_[row]->setFrame(rectForRow(row));
      continue;
    }
    auto cell = dataSource_->cellForRow(*this, row);
    // A null cell leaves its row empty; the next layout asks again.
    if (!cell) continue;
    cell->setFrame(rectForRow(row));
    insertSubview(cell, 0);
    visible_[row] = cell;
  }
}

void TableView::tapped() {
  if (!allowsSelection_ || !delegate_) return;
  // Measured in the table's own coordinates, which include the offset, so the point is in content
  // coordinates.
  Point p = tap_->locationInView(this);
  if (auto row = rowAtPoint(p)) delegate_->didSelectRow(*this, *row);
}

}  // namespace plat
