/*
 * Checks that a table view makes cells only for rows in sight, reuses them through
 * dequeueReusableCell, maps a tap to its row and follows a smaller row count after reload.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/TableView.h"

using namespace plat;

namespace {

// One object serves as both data source and delegate; made counts only the cells built new because
// none could be dequeued, and each cell is tagged with its row.
struct Rows : TableViewDataSource, TableViewDelegate {
  size_t count = 100;
  int made = 0;
  std::vector<size_t> selected;
  size_t numberOfRows(TableView&) override { return count; }
  std::shared_ptr<TableViewCell> cellForRow(TableView& t, size_t row) override {
    auto cell = t.dequeueReusableCell("row");
    if (!cell) {
      cell = std::make_shared<TableViewCell>("row");
      ++made;
    }
    cell->setTag(long(row));
    return cell;
  }
  void didSelectRow(TableView&, size_t row) override { selected.push_back(row); }
};

using TableViewTest = vxtest::UiTest;

TEST_F(TableViewTest, OnlyRowsInSightHaveCellsAndCellsAreReused) {
  Rows rows;
  auto table = std::make_shared<TableView>(Rect(0, 0, 320, 440));
  table->setDataSource(&rows);
  table->setTableDelegate(&rows);
  window->addSubview(table);
  table->reloadData();
  // Rows are 44 high: 100 rows give 4400 of content, and a 440-high table shows rows 0 to 9.
  EXPECT_EQ(table->contentSize().height, 4400);
  EXPECT_EQ(table->visibleRows().size(), 10u);
  EXPECT_EQ(rows.made, 10);
  // An offset of 462 puts the top edge at row 10.5 (462/44) and the bottom at 20.5, so rows 10
  // through 20 are in sight.
  table->setContentOffset({0, 440 + 22});
  table->layoutIfNeeded();
  auto visible = table->visibleRows();
  EXPECT_EQ(visible.front(), 10u);
  EXPECT_EQ(visible.back(), 20u);
  EXPECT_LE(rows.made, 12);  // the rows that left gave their cells to the new ones
  EXPECT_EQ(table->cellForRow(15)->tag(), 15);
  // Row 15 starts at 15 × 44 = 660.
  EXPECT_EQ(table->cellForRow(15)->frame(), Rect(0, 660, 320, 44));
  // A tap at window y 100 lands on content y 562: row 12.
  tap({50, 100});
  EXPECT_EQ(rows.selected, (std::vector<size_t>{12}));
  // With 3 rows reloaded at offset 0, only three rows can be visible.
  rows.count = 3;
  table->reloadData();
  table->setContentOffset({0, 0});
  table->layoutIfNeeded();
  EXPECT_EQ(table->visibleRows().size(), 3u);
}

}  // namespace
