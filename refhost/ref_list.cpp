/*
 * Keeps list membership in step from both sides: a list holds its entries with an index by item
 * and one by id, and an item's links name the lists that hold it. Add writes all of these, and
 * Forget, RemoveIf and the destructors take them back. An order number from a growing counter ties
 * them together, since entries and id buckets are both sorted by it and searched by halves.
 */
#include "refhost/ref_list.h"

#include <algorithm>

ItemLinks::~ItemLinks() {
  // Copy: Forget edits lists_ through the list.
  std::vector<RefList*> lists = lists_;
  for (RefList* list : lists) list->Forget(this);
}

// The old id must leave the indexes before id_ changes, because IndexId files the entry under the
// id the links hold at that moment. FindEntry cannot give null here, as lists_ names only lists
// that hold the item.
void ItemLinks::ChangeId(int32_t id) {
  if (id == id_) return;
  for (RefList* list : lists_) list->UnindexId(id_, this);
  id_ = id;
  for (RefList* list : lists_) list->IndexId(*list->FindEntry(this));
}

void ItemLinks::LeaveAllLists() {
  std::vector<RefList*> lists = lists_;
  for (RefList* list : lists) list->Forget(this);
}

// The items outlive the list; only their back pointers to it go.
RefList::~RefList() {
  for (const Entry& entry : entries_) {
    auto& lists = entry.links->lists_;
    lists.erase(std::find(lists.begin(), lists.end(), this));
  }
}

int RefList::Count() const { return static_cast<int>(entries_.size()); }

HostItem* RefList::Item(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return entries_[static_cast<size_t>(index)].item;
}

int RefList::Add(HostItem* item) {
  auto* links = dynamic_cast<ItemLinks*>(item);
  if (links == nullptr) return -1;
  if (orderOf_.count(links) != 0) return IndexOf(item);
  Entry entry{item, links, nextOrder_++};
  entries_.push_back(entry);
  orderOf_.emplace(links, entry.order);
  links->lists_.push_back(this);
  IndexId(entry);
  return Count() - 1;
}

const RefList::Entry* RefList::FindEntry(const ItemLinks* links) const {
  auto found = orderOf_.find(links);
  if (found == orderOf_.end()) return nullptr;
  // Order numbers are not positions: after three adds, removing the second leaves orders 0 and 2,
  // and order 2 is found at index 1.
  auto at =
      std::lower_bound(entries_.begin(), entries_.end(), found->second,
                       [](const Entry& entry, uint64_t order) { return entry.order < order; });
  return &*at;
}

int RefList::IndexOf(const HostItem* item) const {
  auto* links = dynamic_cast<const ItemLinks*>(item);
  const Entry* entry = links ? FindEntry(links) : nullptr;
  return entry ? static_cast<int>(entry - entries_.data()) : -1;
}

HostItem* RefList::FindById(int32_t id) const {
  auto found = byId_.find(id);
  return found == byId_.end() ? nullptr : found->second.front().item;
}

void RefList::Release() {
  if (handedOut_) delete this;
}

bool RefList::Remove(HostItem* item) {
  auto* links = dynamic_cast<ItemLinks*>(item);
  return links != nullptr && Forget(links);
}

bool RefList::Forget(ItemLinks* links) {
  const Entry* entry = FindEntry(links);
  if (entry == nullptr) return false;
  // This comes before orderOf_ is erased, because UnindexId looks up the order there.
  UnindexId(links->id_, links);
  entries_.erase(entries_.begin() + (entry - entries_.data()));
  orderOf_.erase(links);
  auto& lists = links->lists_;
  lists.erase(std::find(lists.begin(), lists.end(), this));
  return true;
}

void RefList::IndexId(const Entry& entry) {
  auto& bucket = byId_[entry.links->id_];
  // An item that takes over an id goes in by age, not last: order 1 joining orders 0 and 4 lands
  // between them, so FindById still answers the earliest added.
  auto at = std::lower_bound(bucket.begin(), bucket.end(), entry.order,
                             [](const Entry& held, uint64_t order) { return held.order < order; });
  bucket.insert(at, entry);
}

void RefList::UnindexId(int32_t id, const ItemLinks* links) {
  auto found = byId_.find(id);
  if (found == byId_.end()) return;
  auto& bucket = found->second;
  // Buckets are in add order: a binary search keeps many equal ids cheap.
  const uint64_t order = orderOf_.at(links);
  bucket.erase(
      std::lower_bound(bucket.begin(), bucket.end(), order,
                       [](const Entry& held, uint64_t wanted) { return held.order < wanted; }));
  if (bucket.empty()) byId_.erase(found);
}

int RefList::RemoveIf(const std::function<bool(const HostItem*)>& remove) {
  size_t kept = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry& entry = entries_[i];
    if (!remove(entry.item)) {
      // Kept entries slide down over removed ones with their order numbers unchanged, so entries_
      // stays sorted.
      entries_[kept++] = entry;
      continue;
    }
    orderOf_.erase(entry.links);
    auto& lists = entry.links->lists_;
    lists.erase(std::find(lists.begin(), lists.end(), this));
  }
  const auto removed = static_cast<int>(entries_.size() - kept);
  entries_.resize(kept);
  // Rebuilt whole: erasing one by one from a large bucket would be quadratic.
  byId_.clear();
  // Walking in add order leaves each bucket sorted without a search.
  for (const Entry& entry : entries_) byId_[entry.links->id_].push_back(entry);
  return removed;
}
