/*
 * Checks RefList, which keeps items it does not own in the order they were added and finds them by
 * id or position. Items and lists are tied both ways: an id change or the end of an item reaches
 * the lists holding it, and a list that goes away lets go of its items.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "refhost/ref_list.h"

namespace {

class TestItem final : public TrackedItem<HostItem> {};

TEST(RefListTest, FindsTheEarliestItemWithAnIdAndFollowsIdChanges) {
  RefList list;
  TestItem a, b, c;
  a.SetId(7);
  b.SetId(7);
  list.Add(&a);
  list.Add(&b);
  list.Add(&c);
  EXPECT_EQ(list.FindById(7), &a);
  a.SetId(8);  // changed after adding
  EXPECT_EQ(list.FindById(7), &b);
  EXPECT_EQ(list.FindById(8), &a);
  // c takes id 7 but was added after b, so b stays the answer.
  c.SetId(7);
  EXPECT_EQ(list.FindById(7), &b);
  a.SetId(7);
  EXPECT_EQ(list.FindById(7), &a);  // earliest added wins, not earliest renamed
  EXPECT_EQ(list.FindById(99), nullptr);
}

TEST(RefListTest, IndexOfAddAndRemoveKeepOrder) {
  RefList list;
  TestItem items[4];
  for (TestItem& item : items) list.Add(&item);
  // Adding an item already held returns its present index.
  EXPECT_EQ(list.Add(&items[1]), 1);  // not added twice
  EXPECT_EQ(list.Count(), 4);
  EXPECT_TRUE(list.Remove(&items[1]));
  EXPECT_FALSE(list.Remove(&items[1]));
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.IndexOf(&items[1]), -1);
  // The items behind the gap move down: items[2] goes from index 2 to 1.
  EXPECT_EQ(list.IndexOf(&items[2]), 1);
  EXPECT_EQ(list.Item(2), &items[3]);
  EXPECT_EQ(list.Item(3), nullptr);
  EXPECT_EQ(list.Item(-1), nullptr);
}

TEST(RefListTest, RemoveIfTakesOutThePickedItemsInOnePass) {
  RefList list;
  TestItem items[5];
  for (int i = 0; i < 5; ++i) {
    items[i].SetId(i % 2);
    list.Add(&items[i]);
  }
  // Ids run 0, 1, 0, 1, 0; taking out items 0 and 3 leaves items 1, 2 and 4 with ids 1, 0 and 0.
  EXPECT_EQ(list.RemoveIf([&](const HostItem* item) { return item == &items[0] || item == &items[3]; }),
            2);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Item(1), &items[2]);
  EXPECT_EQ(list.IndexOf(&items[4]), 2);
  EXPECT_EQ(list.FindById(0), &items[2]);
  EXPECT_EQ(list.FindById(1), &items[1]);
  items[3].SetId(1);  // no longer in the list: nothing changes there
  EXPECT_EQ(list.FindById(1), &items[1]);
  EXPECT_EQ(list.Add(&items[0]), 3);
}

TEST(RefListTest, DestroyedItemLeavesEveryList) {
  RefList first, second;
  // The item is on the heap so that it can end while both lists still live.
  auto item = std::make_unique<TestItem>();
  item->SetId(3);
  first.Add(item.get());
  second.Add(item.get());
  item.reset();
  EXPECT_EQ(first.Count(), 0);
  EXPECT_EQ(second.FindById(3), nullptr);
}

TEST(RefListTest, DestroyedListLetsItsItemsGo) {
  TestItem item;
  {
    RefList list;
    list.Add(&item);
  }
  item.SetId(5);  // must not touch the gone list
  RefList other;
  other.Add(&item);
  EXPECT_EQ(other.FindById(5), &item);
}

TEST(RefListTest, ManyItemsAreFoundById) {
  RefList list;
  std::vector<std::unique_ptr<TestItem>> items;
  for (int i = 0; i < 20000; ++i) {
    items.push_back(std::make_unique<TestItem>());
    list.Add(items.back().get());
    // The id is set after Add, so it reaches the list as a change.
    items.back()->SetId(i * 3);
  }
  for (int i = 0; i < 20000; i += 997) {
    EXPECT_EQ(list.FindById(i * 3), items[static_cast<size_t>(i)].get());
    EXPECT_EQ(list.IndexOf(items[static_cast<size_t>(i)].get()), i);
  }
}

// A list that is gone holds its items no more: a handed-out list's Release
// deletes it, the scene's own lists outlive it.
TEST(RefListTest, HandedOutListDeletesItselfOnRelease) {
  TestItem item;
  RefList kept;
  kept.Add(&item);
  // Held by a plain pointer because Release deletes the list; it must not be touched afterwards.
  auto* handedOut = new RefList(/*handedOut=*/true);
  handedOut->Add(&item);
  ASSERT_EQ(item.ListCount(), 2u);
  handedOut->Release();
  EXPECT_EQ(item.ListCount(), 1u);
  // kept lives on the stack, so its Release must not delete it: the item still counts one list.
  kept.Release();
  EXPECT_EQ(item.ListCount(), 1u);
  EXPECT_EQ(kept.Count(), 1);
  // The kept list still follows the item's id.
  item.SetId(1);
  EXPECT_EQ(kept.FindById(1), &item);
}

}  // namespace
